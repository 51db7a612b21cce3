#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need, when any is missing.
#   install-deps.sh           build and test dependencies
# scdoc writes the manual pages; man-db with groff-base, desktop-file-utils and
# appstream check the installed tree; dpkg-dev lets cpack find the Debian package's
# dependencies (dpkg-shlibdeps) and lintian checks that package. ansible-core runs the fleet playbooks' tests (its
# ssh connection, from openssh-client, stands for a site host out of reach) and
# python3-jsonschema checks the JSON the tool writes against docs/schema; ansible-lint checks the collection.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config clang clang-format clang-tidy libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev nlohmann-json3-dev libssl-dev libsqlite3-dev
  qt6-base-dev fonts-dejavu-core
  qt6-tools-dev qt6-l10n-tools qt6-tools-dev-tools qt6-translations-l10n
  iproute2 util-linux
  scdoc man-db groff-base desktop-file-utils appstream dpkg-dev lintian
  ansible-core ansible-lint python3-jsonschema openssh-client
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
