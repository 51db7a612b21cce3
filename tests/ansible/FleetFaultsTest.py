"""The fleet inventory playbook when sites fail, hang or change, and the
site host playbook in check mode on a new host, with real Ansible against
simulated sites (as FleetPlaybooksTest.py, whose helpers it uses). Runs
inside scripts/in-private-netns (CTest wraps it).
"""

import json
import os
import sys
import unittest

import jsonschema

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fleet_sites  # noqa: E402  (beside this file)
from FleetPlaybooksTest import FIRST_MAC, SECOND_MAC, FleetTestCase, schema  # noqa: E402

INVENTORY_TASK = "Write the fleet inventory on the controller"
ADDED_MAC = "02:4E:56:20:00:01"
# How a task of the site host role is named in the results.
ROLE = "norvane.fleet.site_host : "

# A site host whose norvane-cli never answers, as a hung host does; it ends
# by itself, so nothing it leaves behind outlives the test for long.
HUNG_CLI = "#!/bin/sh\nexec sleep 30\n"


class FleetInventoryFaultsTest(FleetTestCase):
    """Five sites: A (three cameras) and B (one camera with A's first MAC
    address) answer; H hangs, U cannot be reached, X has fewer cameras than
    it expects. Then the same run again, a camera added at B in check mode,
    and a run where every site fails."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.fleet.add_site("site-a").start_simulator("--cameras", "3")
        cls.site_b = cls.fleet.add_site("site-b")
        cls.site_b.start_simulator("--cameras", "1")
        hung_cli = os.path.join(cls.folder, "hung-cli")
        with open(hung_cli, "w") as out:
            out.write(HUNG_CLI)
        os.chmod(hung_cli, 0o755)
        cls.fleet.add_site("site-h")
        cls.fleet.add_unreachable_site("site-u")
        cls.fleet.add_site("site-x").start_simulator("--cameras", "1", "--first-address", "127.30.0.1")
        sites = os.path.join(cls.folder, "sites.json")
        cls.fleet.write_inventory(sites, norvane_scan_seconds=2)
        with open(sites) as text:
            hosts = json.load(text)
        every_site = hosts["all"]["children"]["norvane_sites"]["hosts"]
        every_site["site-h"].update(norvane_cli=hung_cli, norvane_site_timeout=3)
        every_site["site-x"].update(norvane_expect=2)
        with open(sites, "w") as out:
            json.dump(hosts, out)
        failing = os.path.join(cls.folder, "failing-sites.json")
        with open(failing, "w") as out:
            only = {name: every_site[name] for name in ("site-h", "site-u")}
            json.dump({"all": {"children": {"norvane_sites": {"hosts": only}}}}, out)

        cls.first = cls.run_inventory(sites)
        cls.second = cls.run_inventory(sites)
        cls.site_b.start_simulator("--cameras", "1", "--first-address", "127.20.0.1", "--first-mac", ADDED_MAC)
        cls.checked = cls.run_inventory(sites, "--check", "--diff")
        cls.all_failed = cls.run_inventory(failing)

    @classmethod
    def run_inventory(cls, inventory, *arguments):
        """One run: its exit status, task results, recap counts, output and
        the fleet inventory it left."""
        done, results = fleet_sites.run_playbook(cls.folder, ["-i", inventory, "norvane.fleet.inventory", *arguments])
        with open(os.path.join(cls.folder, "fleet", "fleet-inventory.json"), encoding="utf-8") as text:
            document = json.load(text)
        return dict(rc=done.returncode, tasks=results["tasks"], stats=results["stats"],
                    printed=done.stdout + done.stderr, inventory=document)

    def test_failed_sites_fail_in_the_recap_and_the_others_are_listed(self):
        run = self.first
        self.assertNotEqual(run["rc"], 0, run["printed"])
        failed = sorted(site for site, counts in run["stats"].items() if counts["failures"] or counts["unreachable"])
        self.assertEqual(failed, ["site-h", "site-u", "site-x"], run["stats"])
        self.assertEqual(run["inventory"]["sites"], ["site-a", "site-b"])
        self.assertEqual(sorted({camera["site"] for camera in run["inventory"]["cameras"]}), ["site-a", "site-b"])
        self.assertEqual(len(run["inventory"]["cameras"]), 4)
        jsonschema.validate(run["inventory"], schema("fleet-inventory"), cls=jsonschema.Draft202012Validator)

    def test_each_failed_site_is_named_with_its_reason(self):
        reasons = {entry["site"]: entry["reason"] for entry in self.first["inventory"]["failed_sites"]}
        self.assertEqual(sorted(reasons), ["site-h", "site-u", "site-x"])
        self.assertIn("expected time frame (3) and was terminated", reasons["site-h"])
        for site, reason in reasons.items():
            self.assertTrue(reason.strip(), site)
        self.assertFalse(self.first["inventory"]["stale"])

    def test_a_mac_address_at_two_sites_names_the_other_site(self):
        also_at = {(camera["site"], camera["mac"]): camera["also_at"] for camera in self.first["inventory"]["cameras"]}
        self.assertEqual(also_at[("site-a", FIRST_MAC)], ["site-b"])
        self.assertEqual(also_at[("site-b", FIRST_MAC)], ["site-a"])
        self.assertEqual(also_at[("site-a", SECOND_MAC)], [])
        warnings = self.first["tasks"][INVENTORY_TASK]["site-a"]["warnings"]
        self.assertEqual(warnings, ["%s answered at site-a, site-b: a camera moved, or a clone across sites" % FIRST_MAC])

    def test_a_run_that_finds_the_same_fleet_changes_nothing(self):
        self.assertEqual(self.first["tasks"][INVENTORY_TASK]["site-a"]["changed"], True)
        self.assertEqual(self.second["tasks"][INVENTORY_TASK]["site-a"]["changed"], False, self.second["printed"])
        self.assertEqual([camera["mac"] for camera in self.second["inventory"]["cameras"]],
                         [camera["mac"] for camera in self.first["inventory"]["cameras"]])

    def test_check_mode_shows_the_new_camera_and_writes_nothing(self):
        run = self.checked
        self.assertTrue(run["tasks"][INVENTORY_TASK]["site-a"]["changed"], run["printed"])
        added = [line for line in run["printed"].splitlines() if ADDED_MAC in line]
        self.assertTrue(added and all(line.startswith("+") for line in added), run["printed"])
        self.assertEqual(run["inventory"], self.second["inventory"], "check mode wrote the file")

    def test_when_every_site_fails_the_file_is_marked_stale(self):
        run = self.all_failed
        self.assertNotEqual(run["rc"], 0, run["printed"])
        self.assertTrue(run["inventory"]["stale"])
        self.assertEqual(sorted(entry["site"] for entry in run["inventory"]["failed_sites"]), ["site-h", "site-u"])
        self.assertEqual(run["inventory"]["cameras"], self.second["inventory"]["cameras"],
                         "the cameras of the last good run are kept")
        self.assertIn("marked stale", run["printed"])
        jsonschema.validate(run["inventory"], schema("fleet-inventory"), cls=jsonschema.Draft202012Validator)


class NewSiteHostCheckModeTest(FleetTestCase):
    """site_host.yml in check mode on a host that has no Norvane yet: the
    package is not copied, so neither it nor its service can be looked into,
    and the run says what it would do instead of failing."""

    def test_check_mode_on_a_new_host_tells_the_install_and_fails_nothing(self):
        package = os.path.join(self.folder, "norvane_1.0.0_amd64.deb")
        with open(package, "w") as out:
            out.write("not looked into in check mode\n")
        inventory = os.path.join(self.folder, "new-host.json")
        with open(inventory, "w") as out:
            json.dump({"all": {"children": {"norvane_sites": {"hosts": {"new-host": {
                "ansible_connection": "local", "ansible_python_interpreter": "/usr/bin/python3",
                "ansible_become": False, "norvane_package": package,
                "norvane_package_dir": os.path.join(self.folder, "never-made")}}}}}}, out)
        done, results = fleet_sites.run_playbook(self.folder, ["-i", inventory, "norvane.fleet.site_host", "--check"])
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        tasks = results["tasks"]
        self.assertEqual(tasks[ROLE + "Install the Norvane package"]["new-host"]["status"], "skipped")
        told = tasks[ROLE + "Tell that the new package would be installed"]["new-host"]
        self.assertTrue(told["changed"])
        self.assertIn("it would be copied there and installed", told["msg"])
        self.assertFalse(os.path.exists(os.path.join(self.folder, "never-made")))


if __name__ == "__main__":
    unittest.main(verbosity=2)
