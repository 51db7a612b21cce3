"""Every JSON document norvane-cli writes for other programs, produced by the
real tool against the simulator and checked against its schema in docs/schema.

Runs inside a private network namespace (the caller wraps it). Paths come
from the environment: NORVANE_CLI, NORVANE_CAMSIM, NORVANE_SCHEMA_DIR.
"""

import hashlib
import json
import os
import signal
import subprocess
import tempfile
import time
import unittest

import jsonschema

CLI = os.environ["NORVANE_CLI"]
CAMSIM = os.environ["NORVANE_CAMSIM"]
SCHEMA_DIR = os.environ["NORVANE_SCHEMA_DIR"]

CAMERAS = 4
# Camera 4 answers with camera 3's MAC address; camera 2 refuses an upload.
SIM_OPTIONS = ["--duplicate-mac", "4", "--fault-reject", "2", "--restart-ms", "300", "--write-ms", "200"]


def schema(name):
    with open(os.path.join(SCHEMA_DIR, name + ".schema.json"), encoding="utf-8") as file:
        return json.load(file)


def firmware_image(path, version):
    """Random bytes that name `version` for the simulated cameras."""
    body = bytearray(os.urandom(200_000))
    body[1000:1000] = b"FIRMWARE-VERSION=" + version.encode() + b"\0"
    with open(path, "wb") as file:
        file.write(body)


class OutputSchemas(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if os.environ.get("NORVANE_PRIVATE_NETNS") != "1":
            raise unittest.SkipTest("runs only inside a private network namespace")
        cls.folder = tempfile.TemporaryDirectory(prefix="norvane-schemas-")
        cls.inventory = os.path.join(cls.folder.name, "inventory.sqlite")
        cls.sim = subprocess.Popen([CAMSIM, "--cameras", str(CAMERAS), *SIM_OPTIONS],
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        # The simulator says when its cameras answer; it ends instead when it cannot start.
        for line in cls.sim.stdout:
            if "cameras ready" in line:
                break
        else:
            raise RuntimeError("norvane-camsim ended before its cameras were ready (exit %s)" % cls.sim.wait())

    @classmethod
    def tearDownClass(cls):
        cls.sim.terminate()
        cls.sim.wait()
        cls.sim.stdout.close()
        cls.folder.cleanup()

    def cli(self, *args, expect=(0,), inventory=True):
        where = ["--inventory", self.inventory] if inventory else ["--no-inventory"]
        done = subprocess.run([CLI, "--format", "json", "--timeout", "2", *where, *args],
                              capture_output=True, text=True, timeout=120, check=False)
        self.assertIn(done.returncode, expect, done.stderr)
        return done.stdout

    def assertValid(self, document, name):
        errors = sorted(jsonschema.Draft202012Validator(schema(name)).iter_errors(document), key=str)
        self.assertEqual([], [f"{list(e.absolute_path)}: {e.message}" for e in errors], name)

    def test_every_document_matches_its_schema(self):
        folder = self.folder.name
        image = os.path.join(folder, "fw.bin")
        firmware_image(image, "2.0.1")
        plan = os.path.join(folder, "plan.csv")
        with open(plan, "w", encoding="utf-8") as file:
            file.write("mac,ip\n02:4E:56:00:00:01,127.10.0.41\n02:4E:56:00:00:02,127.10.0.2\n")
        baseline = os.path.join(folder, "baseline.json")

        # Each step: what it writes, the schema it must match, and the exit
        # statuses it may end with (camera 2 refuses its image, the clones
        # make the plan's run and the update end with a failure).
        steps = [
            ("scan", ["scan", "--seconds", "2"], "scan", (0,)),
            ("dry run dhcp", ["dhcp", "on", "--ip", "127.10.0.0/24", "--all-clones", "--dry-run"], "dry-run", (0,)),
            ("dry run set-ip", ["set-ip", "02:4E:56:00:00:01", "--ip", "127.10.0.31", "--dry-run"], "dry-run", (0,)),
            ("dry run reboot", ["reboot", "--ip", "127.10.0.1-2", "--dry-run"], "dry-run", (0,)),
            ("dry run update", ["update", "--ip", "127.10.0.1-2", "--file", image, "--dry-run"], "dry-run", (0,)),
            ("dry run apply", ["apply", plan, "--dry-run"], "dry-run", (0, 1)),
            ("dhcp", ["dhcp", "off", "--ip", "127.10.0.1-2"], "result", (0,)),
            ("apply", ["apply", plan, "--force"], "result", (0, 1)),
            ("update", ["update", "02:4E:56:00:00:01", "02:4E:56:00:00:02", "--file", image, "--return-timeout", "5"],
             "rollout-report", (1,)),
            ("scan after", ["scan", "--seconds", "2"], "scan", (0,)),
            ("inventory", ["inventory"], "inventory", (0,)),
            ("history", ["history", "02:4E:56:00:00:01"], "history", (0,)),
            ("diff", ["diff"], "diff", (0, 1)),
        ]
        documents = {}
        for name, args, schema_name, statuses in steps:
            with self.subTest(name):
                documents[name] = json.loads(self.cli(*args, expect=statuses))
                self.assertValid(documents[name], schema_name)

        with self.subTest("diff against a saved list"):
            with open(baseline, "w", encoding="utf-8") as file:
                json.dump(documents["scan"], file)
            self.assertValid(json.loads(self.cli("diff", "--baseline", baseline, expect=(0, 1))), "diff")

        # What the documents say, beyond their shape: the run really reached
        # the cases the schemas have branches for.
        # The audit log of the commands above: each line a record, the camera's under its history.
        with self.subTest("audit"):
            lines = [json.loads(line) for line in self.cli("audit").splitlines() if line.strip()]
            self.assertTrue(lines)
            for line in lines:
                self.assertValid(line, "audit-record")
            self.assertTrue({"dhcp", "apply", "update"} <= {line["action"] for line in lines})
            # A plan's and an image's records name the file by the hash of what was read.
            for action, field, path in [("apply", "plan", plan), ("update", "image", image)]:
                with open(path, "rb") as file:
                    digest = hashlib.sha256(file.read()).hexdigest()
                records = [line for line in lines if line["action"] == action]
                self.assertTrue(records, action)
                for record in records:
                    self.assertEqual(record["request"][field]["sha256"], digest, action)
            for record in documents["history"]["audit"]:
                self.assertValid(record, "audit-record")

        outcomes = {camera["outcome"] for camera in documents["update"]["cameras"]}
        self.assertEqual({"updated", "failed"}, outcomes)
        self.assertIn("duplicate MAC", {flag for camera in documents["scan"] for flag in camera["flags"]})
        self.assertTrue(documents["diff"]["changed"] or documents["diff"]["moved"])

    def test_watch_lines_match_their_schema(self):
        events = os.path.join(self.folder.name, "events.jsonl")
        watch = subprocess.Popen([CLI, "--no-inventory", "--timeout", "2", "watch", "--every", "1", "--seconds", "1",
                                  "--events", events], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        try:
            deadline = time.monotonic() + 30
            while time.monotonic() < deadline and not (os.path.exists(events) and os.path.getsize(events) > 0):
                time.sleep(0.2)
        finally:
            watch.send_signal(signal.SIGTERM)
            watch.wait(timeout=30)
        with open(events, encoding="utf-8") as file:
            lines = [json.loads(line) for line in file if line.strip()]
        self.assertTrue(lines, "the watch wrote no event")
        self.assertIn("appeared", {line["event"] for line in lines})
        for line in lines:
            self.assertValid(line, "watch-event")

    def test_the_schemas_refuse_documents_of_another_version_or_shape(self):
        scan = json.loads(self.cli("scan", "--seconds", "1", inventory=False))
        validator = jsonschema.Draft202012Validator(schema("scan"))
        spoiled = [
            ("another version", lambda cameras: cameras[0].update(schema=2)),
            ("no version", lambda cameras: cameras[0].pop("schema")),
            ("a port as text", lambda cameras: cameras[0].update(http_port="80")),
            ("a MAC address in lower case", lambda cameras: cameras[0].update(mac=cameras[0]["mac"].lower())),
        ]
        self.assertTrue(validator.is_valid(scan))
        for name, spoil in spoiled:
            with self.subTest(name):
                document = json.loads(json.dumps(scan))
                spoil(document)
                self.assertFalse(validator.is_valid(document))


if __name__ == "__main__":
    unittest.main(verbosity=2)
