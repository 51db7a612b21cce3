#!/usr/bin/env python3
"""Prints the translation units clang-tidy must read so that every source of
src/ and tools/ is checked once, from a build's compile commands:

    scripts/tidy-units.py BUILD_DIR

A source the build compiles alone is its own unit. The sources of a library
or program compiled as one (a unity build) are checked through the file that
includes them all, so the headers they share are read once for them all.
Files the build generates (moc, rcc) are left out. A source of src/ or tools/
that no unit reaches is an error: the check would silently skip it.
"""
import json
import pathlib
import re
import subprocess
import sys

root = pathlib.Path(__file__).resolve().parent.parent
build = pathlib.Path(sys.argv[1]).resolve()
ours = re.compile(r"^(src|tools)/.*\.cpp$")
included = re.compile(r'^#include "(.*)"$', re.M)

commands = json.loads((build / "compile_commands.json").read_text())
units = []
covered = set()
for entry in commands:
    file = pathlib.Path(entry["directory"], entry["file"]).resolve()
    if file.is_relative_to(root) and not file.is_relative_to(build):
        relative = file.relative_to(root).as_posix()
        if ours.match(relative):
            units.append(file)
            covered.add(relative)
    elif file.is_relative_to(build) and "/Unity/unity_" in file.as_posix():
        sources = [pathlib.Path(s).resolve() for s in included.findall(file.read_text())]
        relative = [s.relative_to(root).as_posix() for s in sources if s.is_relative_to(root)]
        if any(ours.match(r) for r in relative):
            units.append(file)
            covered.update(relative)

tracked = subprocess.run(["git", "-C", str(root), "ls-files", "src/*.cpp", "tools/*.cpp"],
                         capture_output=True, text=True, check=True).stdout.split()
missed = sorted(set(tracked) - covered)
if missed:
    sys.exit(f"tidy-units: {build} compiles none of these, so clang-tidy would not check them: {' '.join(missed)}")
print("\n".join(sorted(str(u) for u in set(units))))
