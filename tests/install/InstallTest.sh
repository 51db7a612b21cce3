#!/usr/bin/env bash
# Installs a built tree into a temporary prefix and checks it as a user meets
# it: the exact list of files, the desktop entry, the AppStream metadata and
# the manual pages validated by their own tools (each where it is installed),
# the version every installed program reports, the copyright file and the
# changelog, and, where dpkg-deb and dpkg-shlibdeps are installed, the Debian
# package that cpack builds, with lintian's verdict on it where lintian is.
#   InstallTest.sh BUILD_DIR VERSION gui|nogui
set -euo pipefail

build=$1 version=$2 gui=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

have() { command -v "$1" >/dev/null; }

expected_files() {
  local app=io.github.norvane.Norvane
  echo bin/norvane-cli
  echo lib/norvane/norvane-camsim
  echo share/bash-completion/completions/norvane-cli
  echo lib/systemd/system/norvane-watch.service
  echo share/doc/norvane/changelog.gz
  echo share/doc/norvane/copyright
  echo share/man/man1/norvane-camsim.1.gz
  echo share/man/man1/norvane-cli.1.gz
  if [ "$gui" = gui ]; then
    echo bin/norvane
    echo share/applications/$app.desktop
    echo share/icons/hicolor/scalable/apps/$app.svg
    echo share/man/man1/norvane.1.gz
    echo share/metainfo/$app.metainfo.xml
  fi
}

# Each program where it is installed: the simulator is kept off the PATH.
programs() {
  echo bin/norvane-cli lib/norvane/norvane-camsim
  [ "$gui" = gui ] && echo bin/norvane
  return 0
}

echo "--- cmake --install into $prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || {
  cat "$work/install.log" >&2
  echo "FAIL: cmake --install failed (are the programs built? cmake --build first)" >&2
  exit 1
}

echo "--- the installed files"
(cd "$prefix" && find . \( -type f -o -type l \) -printf '%P\n' | LC_ALL=C sort) >"$work/actual"
expected_files | LC_ALL=C sort >"$work/expected"
diff -u "$work/expected" "$work/actual" || fail "the installed files differ from the list above (- expected, + installed)"
for program in $(programs); do
  [ -x "$prefix/$program" ] || fail "$program is not executable"
done

echo "--- the version of each program"
for path in $(programs); do
  program=$(basename "$path")
  runtime=$work/runtime-$program temp=$work/tmp-$program
  mkdir -m 700 "$runtime" "$temp"
  # No display and the X11 platform: a program that started Qt here would abort.
  # The empty runtime and temporary folders must stay empty: --version leaves
  # the single-instance lock and socket alone.
  if output=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$runtime" TMPDIR="$temp" \
    "$prefix/$path" --version 2>"$work/version.err"); then
    [ "$output" = "$program $version" ] || fail "$program --version printed '$output', not '$program $version'"
  else
    fail "$program --version failed: $(cat "$work/version.err")"
  fi
  left=$(find "$runtime" "$temp" -mindepth 1)
  [ -z "$left" ] || fail "$program --version left files: $left"
done

echo "--- the watch service"
unit=$prefix/lib/systemd/system/norvane-watch.service
grep -q "^ExecStart=$prefix/bin/norvane-cli .* watch " "$unit" || fail "the service does not start the installed norvane-cli watch"
grep -qx "DynamicUser=yes" "$unit" || fail "the service does not run as a user of its own"
grep -qx "CapabilityBoundingSet=" "$unit" || fail "the service keeps capabilities"
if have systemd-analyze; then
  # Its Documentation= names the installed manual page, which man finds there.
  if ! verified=$(MANPATH=$prefix/share/man systemd-analyze verify "$unit" 2>&1) || [ -n "$verified" ]; then
    fail "systemd-analyze verify rejects the service: $verified"
  fi
else
  echo "systemd-analyze is not installed: the service is not verified"
fi

echo "--- manual pages"
for page in "$prefix"/share/man/man1/*.1.gz; do
  gzip -t "$page" || fail "$(basename "$page") is not gzip-compressed"
  zgrep -q "Norvane $version" "$page" || fail "$(basename "$page") does not carry the version $version"
done
if have man; then
  for page in "$prefix"/share/man/man1/*.1.gz; do
    warnings=$(man --warnings -l -Tutf8 "$page" 2>&1 >/dev/null) || fail "man cannot format $(basename "$page")"
    [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
  done
else
  echo "man is not installed: the pages' formatting is not checked"
fi

echo "--- licence, copyright and changelog"
doc=$prefix/share/doc/norvane
[ "$(head -n 1 "$doc/copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
  fail "the copyright file is not in Debian's machine-readable format"
grep -qx "License: Apache-2.0" "$doc/copyright" || fail "the copyright file does not name the licence Apache-2.0"
grep -q "/usr/share/common-licenses/Apache-2.0" "$doc/copyright" || fail "the copyright file does not point to the licence's text"
grep -q "^Source: https://" "$doc/copyright" || fail "the copyright file names no source"
source_dir=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
grep -q "Apache License" "$source_dir/LICENSE" || fail "LICENSE does not hold the Apache License"
if have dpkg-parsechangelog; then
  top=$(zcat "$doc/changelog.gz" | dpkg-parsechangelog -l - -S Version) || fail "the changelog does not parse"
  [ "$top" = "$version" ] || fail "the changelog's latest entry is $top, not $version"
else
  echo "dpkg-parsechangelog is not installed: the changelog is not parsed"
fi

if [ "$gui" = gui ]; then
  app=io.github.norvane.Norvane
  desktop=$prefix/share/applications/$app.desktop
  metainfo=$prefix/share/metainfo/$app.metainfo.xml
  echo "--- desktop entry, icon and metadata"
  grep -qx "Exec=norvane" "$desktop" || fail "the desktop entry does not start norvane"
  grep -qx "Icon=$app" "$desktop" || fail "the desktop entry does not name the icon $app"
  grep -q "<svg" "$prefix/share/icons/hicolor/scalable/apps/$app.svg" || fail "the icon is not an SVG picture"
  grep -q "<release version=\"$version\"" "$metainfo" || fail "the metadata's release is not $version"
  grep -q "<launchable type=\"desktop-id\">$app.desktop</launchable>" "$metainfo" ||
    fail "the metadata does not launch $app.desktop"
  grep -q "<project_license>Apache-2.0</project_license>" "$metainfo" || fail "the metadata names no licence"
  grep -q "<url type=\"homepage\">https://" "$metainfo" || fail "the metadata names no home page"
  if have desktop-file-validate; then
    # A hint (such as two main categories) counts as much as an error.
    verdict=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate rejects the desktop entry: $verdict"
    [ -z "$verdict" ] || fail "desktop-file-validate: $verdict"
  else
    echo "desktop-file-validate is not installed: the entry is not validated"
  fi
  if have appstreamcli; then
    appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects the metadata"
  else
    echo "appstreamcli is not installed: the metadata is not validated"
  fi
fi

echo "--- the Debian package"
if have dpkg-deb && have dpkg-shlibdeps && have cpack; then
  cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log" >&2
    fail "cpack -G DEB failed"
  }
  debs=("$work"/package/*.deb)
  if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    fail "cpack made no single .deb: ${debs[*]}"
  else
    deb=${debs[0]}
    echo "$(basename "$deb")"
    dpkg-deb -c "$deb" | awk '{ print $NF }' | sed 's|^\./||' >"$work/contents"
    expected_files | while read -r file; do
      grep -qx "usr/$file" "$work/contents" || echo "usr/$file"
    done >"$work/missing"
    [ ! -s "$work/missing" ] || fail "the package lacks: $(tr '\n' ' ' <"$work/missing")"
    dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/lib/systemd/system/norvane-watch.service |
      grep -q "^ExecStart=/usr/bin/norvane-cli " || fail "the package's service does not start /usr/bin/norvane-cli"
    field() { dpkg-deb -f "$deb" "$1"; }
    [ "$(field Package)" = norvane ] || fail "Package is '$(field Package)'"
    [ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
    [ "$(field Section)" = net ] || fail "Section is '$(field Section)', not net"
    # A name and an address that can be written to: no placeholder domain.
    [[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[a-z0-9.-]+\.[a-z]+\>$ ]] || fail "Maintainer '$(field Maintainer)' is no name and address"
    [[ $(field Maintainer) != *.invalid\> && $(field Maintainer) != *example.* ]] || fail "Maintainer '$(field Maintainer)' is a placeholder"
    [[ $(field Homepage) == https://* ]] || fail "Homepage is '$(field Homepage)'"
    ! grep -qx "usr/bin/norvane-camsim" "$work/contents" || fail "the package puts the simulator on the PATH"
    [ -n "$(field Description)" ] || fail "no Description"
    depends=$(field Depends)
    echo "Depends: $depends"
    [[ $depends == *libc6* ]] || fail "Depends does not name the C library: '$depends'"
    if [ "$gui" = gui ]; then
      [[ $depends == *libqt6widgets6* ]] || fail "Depends does not name Qt's widgets: '$depends'"
    fi
    if have lintian; then
      # Errors fail the test; warnings and notes are listed (README: "The package").
      echo "--- lintian"
      if ! lintian --fail-on error --display-info --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1; then
        fail "lintian finds errors in the package"
      fi
      cat "$work/lintian.log"
      echo "lintian: $(grep -c '^E:' "$work/lintian.log") error(s), $(grep -c '^W:' "$work/lintian.log") warning(s), $(grep -c '^I:' "$work/lintian.log") note(s)"
    else
      echo "lintian is not installed: the package is not checked"
    fi
  fi
else
  echo "dpkg-deb, dpkg-shlibdeps or cpack is not installed: no package is built"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "The installed tree is complete."
