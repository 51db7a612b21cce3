"""The README's command-line examples, run as written against this build.

Each shell block of the README that tries the tools against the simulator
(scripts/in-private-netns bash -c ...) runs in a folder of its own, with the
paths scripts/ and build/ pointing at this checkout and this build. It must
end with status 0 and print the camera lines and the summary line the README
shows after it. The first example must also fail when one of its steps fails:
without the simulator or without norvane-cli, it ends with a status other
than 0.

    ReadmeExamplesTest.py SOURCE_DIR BUILD_DIR
"""

import os
import re
import subprocess
import sys
import tempfile
import unittest

SOURCE, BUILD = (os.path.abspath(path) for path in sys.argv[1:3])
del sys.argv[1:3]

FENCE = re.compile(r"^```(\w*)\n(.*?)^```\n", re.M | re.S)
# A camera's line, after the time an update's line starts with.
TIME = r"(?:\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ  )?"
CAMERA_LINE = re.compile(r"^" + TIME + r"(02:4E:56:[0-9A-F:]{8})\s+(\S+)", re.M)
SUMMARY_LINE = re.compile(r"^(\d+ camera\(s\)|\d+ of \d+ camera\(s\) updated)", re.M)


def examples():
    """Each trial block of the README with the output block shown after it."""
    with open(os.path.join(SOURCE, "README.md"), encoding="utf-8") as text:
        blocks = [(m.group(1), m.group(2)) for m in FENCE.finditer(text.read())]
    found = []
    for index, (kind, body) in enumerate(blocks):
        if kind == "sh" and "scripts/in-private-netns bash -c" in body:
            shown = blocks[index + 1][1] if index + 1 < len(blocks) and blocks[index + 1][0] == "" else ""
            found.append((body, shown))
    return found


def as_here(script, build):
    """The block with its scripts/ and build/ paths pointing here."""
    script = re.sub(r"(?<![\w/.])scripts/", SOURCE + "/scripts/", script)
    return re.sub(r"(?<![\w/.])build/", build + "/", script)


def run(script, build):
    with tempfile.TemporaryDirectory(prefix="norvane-readme-") as folder:
        return subprocess.run(["bash", "-c", "set -e\n" + as_here(script, build)], cwd=folder,
                              capture_output=True, text=True, timeout=120, check=False)


class ReadmeExamples(unittest.TestCase):
    def test_there_are_examples_to_run(self):
        self.assertGreaterEqual(len(examples()), 2)

    def test_each_example_succeeds_and_prints_what_the_readme_shows(self):
        for script, shown in examples():
            with self.subTest(script.splitlines()[-1][:80]):
                done = run(script, BUILD)
                self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
                cameras = CAMERA_LINE.findall(shown)
                self.assertTrue(cameras, "the README shows no camera after this example")
                for mac, address in cameras:
                    self.assertRegex(done.stdout, r"(?m)^%s%s\s+%s\b" % (TIME, re.escape(mac), re.escape(address)))
                summary = SUMMARY_LINE.search(shown)
                self.assertIsNotNone(summary, "the README shows no summary after this example")
                self.assertIn(summary.group(1), done.stdout)

    def test_the_first_example_fails_when_a_step_fails(self):
        # A build with one of the two programs only: ./run.sh once built no
        # norvane-cli, and the example still ended with status 0.
        programs = {"norvane-cli": ("tools", "cli"), "norvane-camsim": ("tools", "camsim")}
        for missing in programs:
            with self.subTest("without " + missing), tempfile.TemporaryDirectory(prefix="norvane-readme-") as partial:
                for name, folder in programs.items():
                    if name != missing:
                        os.makedirs(os.path.join(partial, *folder))
                        os.symlink(os.path.join(BUILD, *folder, name), os.path.join(partial, *folder, name))
                done = run(examples()[0][0], partial)
                self.assertNotEqual(done.returncode, 0, done.stdout + done.stderr)

if __name__ == "__main__":
    unittest.main(verbosity=2)
