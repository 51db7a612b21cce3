"""The norvane.fleet collection with real Ansible against simulated sites.

Three sites, each a network namespace of its own with its own simulated
cameras, are Ansible hosts reached by the local connection; the collection's
modules run norvane-cli inside each site's namespace. Runs inside
scripts/in-private-netns (CTest wraps it); the programs come from NORVANE_CLI
and NORVANE_CAMSIM, the collection from NORVANE_ANSIBLE_COLLECTIONS (each
defaulting to this checkout). Without arguments each class of tests runs
in a process of its own, all at once; with a class's name, only that class.
"""

import collections
import csv
import importlib
import itertools
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import unittest.mock

import jsonschema

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fleet_sites  # noqa: E402  (beside this file)

COLLECTION = os.path.join(fleet_sites.COLLECTIONS_PATH, "ansible_collections", "norvane", "fleet")
PLAYBOOKS = ("inventory", "rollout", "site_host", "plans")
MODULES = ("scan", "apply_plan", "network_mode", "reboot", "firmware_update", "fleet_inventory", "fleet_report")

# The columns of norvane-cli scan --format csv, which the fleet CSV follows.
SCAN_CSV_COLUMNS = ["mac", "ip", "gateway", "netmask", "dns1", "dns2", "http_port", "rtsp_port", "fw_ver", "firmware",
                    "run_time_s", "auto_ip", "dhcp", "user_id", "seen_via", "flags"]

FIRST_MAC = "02:4E:56:00:00:01"
SECOND_MAC = "02:4E:56:00:00:02"
THIRD_MAC = "02:4E:56:00:00:03"

# Dumps what the tests compare the documentation with, run by the Python that
# runs Ansible (the one the tests run on need not have Ansible).
SPECS_SCRIPT = """
import importlib, json, sys, yaml
sys.path.insert(0, sys.argv[1])
specs = {name: importlib.import_module("ansible_collections.norvane.fleet.plugins.modules." + name).ARGUMENT_SPEC
         for name in sys.argv[3:]}
with open(sys.argv[2]) as defaults:
    json.dump({"modules": specs, "role_defaults": yaml.safe_load(defaults)}, sys.stdout)
"""


def schema(name):
    with open(os.path.join(fleet_sites.SCHEMA_FOLDER, name + ".schema.json"), encoding="utf-8") as text:
        return json.load(text)


def ansible_python():
    """The interpreter ansible-playbook runs on, as its first line names it."""
    with open(shutil.which("ansible-playbook")) as script:
        return script.readline()[2:].split()


class ModuleFailed(Exception):
    """What fail_json raises in FakeModule, carrying the failure's fields."""


class FakeModule:
    """Just enough of AnsibleModule for the runner: its parameters, a
    recorded run_command answering as told, fail_json that raises."""

    def __init__(self, answer=(0, "", ""), version=(0, "norvane-cli 1.4.0\n", ""), **params):
        self.params = dict(cli="norvane-cli", command_prefix=[], interface=None, timeout=None, inventory_file=None,
                           no_inventory=False, all=None, ip=None, macs=None, from_file=None)
        self.params.update(params)
        self.answer = answer
        self.version = version
        self.commands = []
        self.environments = []
        self._name = "norvane.fleet.set_ip"

    def run_command(self, cmd, check_rc=False, environ_update=None):
        self.commands.append(cmd)
        self.environments.append(environ_update or {})
        return self.version if cmd[-1:] == ["--version"] else self.answer

    def fail_json(self, **fields):
        raise ModuleFailed(fields)


def module_utils(name):
    """One of the collection's shared files, which need nothing of Ansible to load."""
    sys.path.insert(0, fleet_sites.COLLECTIONS_PATH)
    try:
        return importlib.import_module("ansible_collections.norvane.fleet.plugins.module_utils." + name)
    finally:
        sys.path.remove(fleet_sites.COLLECTIONS_PATH)


class CliRunnerTest(unittest.TestCase):
    """How the modules call norvane-cli and what of its output they trust."""

    runner = module_utils("norvane_cli")

    def cli(self, answer=(0, "", ""), **params):
        module = FakeModule(answer, **params)
        return module, self.runner.NorvaneCli(module)

    def failure(self, call, *arguments, **keywords):
        """The fields of the failure the call ends in."""
        with self.assertRaises(ModuleFailed) as failed:
            call(*arguments, **keywords)
        return failed.exception.args[0]

    def test_global_options_go_before_the_subcommand(self):
        _, cli = self.cli(command_prefix=["nsenter", "--net=/proc/7/ns/net", "--"], cli="/opt/norvane-cli",
                          interface="127.0.0.1", timeout=2.5, inventory_file="/var/lib/n.sqlite")
        self.assertEqual(cli.command(["scan", "--seconds", "3.0"]),
                         ["nsenter", "--net=/proc/7/ns/net", "--", "/opt/norvane-cli", "--format", "json",
                          "--interface", "127.0.0.1", "--timeout", "2.5", "--inventory", "/var/lib/n.sqlite",
                          "scan", "--seconds", "3.0"])
        _, cli = self.cli(no_inventory=True)
        self.assertEqual(cli.command(["scan"]), ["norvane-cli", "--format", "json", "--no-inventory", "scan"])
        failed = self.failure(self.cli, (0, "", ""), inventory_file="/x", no_inventory=True)
        self.assertIn("exclude each other", failed["msg"])

    def test_the_audit_log_is_told_the_task_each_command_runs_for(self):
        answer = (0, json.dumps({"schema": 1, "cameras": []}), "")
        for told, task in [(None, "norvane.fleet.set_ip"), ("Give the lobby cameras their addresses",
                                                               "Give the lobby cameras their addresses")]:
            with self.subTest(told=told):
                with unittest.mock.patch.dict(os.environ, {} if told is None else {"NORVANE_ANSIBLE_TASK": told}):
                    if told is None:
                        os.environ.pop("NORVANE_ANSIBLE_TASK", None)
                    module, cli = self.cli(answer)
                    cli.run(["scan"], sends=False)
                self.assertEqual(module.environments[-1], {"NORVANE_ANSIBLE_TASK": task})

    def test_each_camera_choice_becomes_its_arguments(self):
        self.assertEqual(self.cli(all=True)[1].camera_choice(), ["--all"])
        self.assertEqual(self.cli(ip="127.10.0.0/24")[1].camera_choice(), ["--ip", "127.10.0.0/24"])
        self.assertEqual(self.cli(from_file="/tmp/list.csv")[1].camera_choice(), ["--from", "/tmp/list.csv"])
        self.assertEqual(self.cli(macs=[FIRST_MAC, SECOND_MAC])[1].camera_choice(), [FIRST_MAC, SECOND_MAC])
        self.assertIn("chooses no camera", self.failure(self.cli(all=False)[1].camera_choice)["msg"])
        # Anything but MAC addresses could be read as an option ("--all") and reach other cameras.
        for macs in [[FIRST_MAC, "--all"], ["-v"], []]:
            self.assertIn("macs:", self.failure(self.cli(macs=macs)[1].camera_choice)["msg"])

    def test_only_json_of_schema_1_is_trusted(self):
        result = json.dumps({"schema": 1, "command": "dhcp", "cameras": [{"mac": FIRST_MAC, "outcome": "verified"}]})
        run = self.cli((1, result, "norvane-cli: 02:4E:56:00:00:02 did not answer\n"))[1].run(["dhcp", "on"])
        self.assertEqual((run.rc, run.cameras), (1, [{"mac": FIRST_MAC, "outcome": "verified"}]))
        scan = json.dumps([{"schema": 1, "mac": FIRST_MAC}, {"schema": 1, "mac": SECOND_MAC}])
        self.assertEqual(len(self.cli((0, scan, ""))[1].run(["scan"]).document), 2)
        for answer, words in [
                ((2, "", "Error: --ip: not an address\n"), "refused the command line"),
                ((1, "", "norvane-cli: no camera answered\n"), "no camera answered"),
                ((0, "MAC Address  Answers from\n", ""), "printed no JSON"),
                ((0, json.dumps({"schema": 2, "cameras": []}), ""), "schema 2"),
                ((0, json.dumps([{"schema": 1}, {"mac": FIRST_MAC}]), ""), "schema None")]:
            with self.subTest(answer=answer):
                self.assertIn(words, self.failure(self.cli(answer)[1].run, ["scan"])["msg"])

    def test_a_value_that_looks_like_an_option_is_refused_before_anything_runs(self):
        for params in [dict(inventory_file="--no-inventory"), dict(interface="--all"), dict(ip="-5"),
                       dict(from_file="--all"), dict(image="--force"), dict(report="--dry-run"),
                       dict(src="-"), dict(expect_version="--reinstall")]:
            with self.subTest(params=params):
                module = FakeModule(**params)
                failed = self.failure(self.runner.NorvaneCli, module)
                self.assertIn("would be read as an option", failed["msg"])
                self.assertEqual(module.commands, [])
        _, cli = self.cli(inventory_file="./--no-inventory")
        self.assertIn("./--no-inventory", cli.command(["scan"]))

    def test_the_version_is_asked_once_and_an_unknown_one_runs_nothing(self):
        module, cli = self.cli((0, json.dumps({"schema": 1, "cameras": []}), ""),
                               command_prefix=["nsenter", "--net=/proc/7/ns/net", "--"])
        cli.run(["reboot", "--yes", "--all"])
        cli.run(["reboot", "--yes", "--all"])
        self.assertEqual(module.commands[0], ["nsenter", "--net=/proc/7/ns/net", "--", "norvane-cli", "--version"])
        self.assertEqual([command[-1] for command in module.commands], ["--version", "--all", "--all"])
        for version, words in [((0, "norvane-cli 1.3.9\n", ""), "norvane-cli 1.3.9 on the site host"),
                               ((0, "norvane-cli 2.0.0\n", ""), "norvane-cli 2.0.0 on the site host"),
                               ((0, "camera tool 5\n", ""), "cannot tell which norvane-cli"),
                               ((127, "", "nsenter: failed to execute norvane-cli\n"), "exit status 127")]:
            with self.subTest(version=version):
                module = FakeModule((0, json.dumps({"schema": 1, "cameras": []}), ""), version=version)
                failed = self.failure(self.runner.NorvaneCli(module).run, ["update", "--file", "fw.bin", "--all"])
                self.assertIn(words, failed["msg"])
                self.assertIn("Nothing was run", failed["msg"])
                self.assertEqual(module.commands, [["norvane-cli", "--version"]])

    def test_a_result_that_cannot_be_read_says_what_is_known_and_never_unchanged(self):
        for answer, words in [((0, "Updated 20 camera(s)\n", "norvane-cli: done\n"), "printed no JSON"),
                              ((0, json.dumps({"schema": 2, "cameras": []}), ""), "schema 2"),
                              ((130, "", "norvane-cli: interrupted\n"), "printed no result")]:
            # A real update may have reached the cameras; its dry run never does.
            for call, sends in [("run", True), ("dry_run", False)]:
                with self.subTest(answer=answer, call=call):
                    _, cli = self.cli(answer)
                    failed = self.failure(getattr(cli, call), ["update", "--file", "fw.bin", "--all"])
                    self.assertIn("norvane-cli ran (exit status %d" % answer[0], failed["msg"])
                    self.assertIn(words, failed["msg"])
                    self.assertEqual((failed["rc"], failed["stderr"]), (answer[0], answer[2]))
                    self.assertIs(failed["changed"], sends)
                    self.assertEqual("cameras may have changed" in failed["msg"], sends)

    def test_a_failure_quotes_the_findings_not_the_progress(self):
        stderr = ("Image fw.bin: 200000 bytes\n02:4E:56:00:00:01  127.10.0.1  Uploading\n"
                  "norvane-cli: 02:4E:56:00:00:01 was not updated (failed: the camera refused the upload)\n"
                  "0 of 1 camera(s) updated in 0.01 s\n")
        self.assertEqual(self.runner.explanation(stderr),
                         "norvane-cli: 02:4E:56:00:00:01 was not updated (failed: the camera refused the upload)\n"
                         "0 of 1 camera(s) updated in 0.01 s")

    def test_a_camera_changes_only_when_a_setting_differs(self):
        self.assertTrue(self.runner.differs({"changes": [{"setting": "DHCP", "now": "off", "new": "on"}]}))
        self.assertFalse(self.runner.differs({"changes": [{"setting": "DHCP", "now": "on", "new": "on"},
                                                          {"setting": "(nothing to change)", "now": "", "new": ""}]}))
        self.assertEqual(self.runner.macs_of([{"mac": SECOND_MAC}, {"mac": FIRST_MAC}, {"mac": SECOND_MAC}]),
                         [SECOND_MAC, FIRST_MAC])


class FleetCsvTest(unittest.TestCase):
    """The fleet CSV's cells: as norvane-cli's own CSV writes them, and never
    a formula a spreadsheet would run, whatever a camera calls itself."""

    fleet_csv = module_utils("fleet_csv")

    def test_text_that_starts_like_a_formula_is_kept_as_text(self):
        for name, shown in [("=HYPERLINK(\"x\")", "'=HYPERLINK(\"x\")"), ("+1", "'+1"), ("-1", "'-1"),
                            ("@SUM(A1)", "'@SUM(A1)"), ("\uff1dcmd", "'\uff1dcmd"), (" \u200b=1", "' \u200b=1"),
                            ("\tname", "'\tname"), ("lobby-2", "lobby-2"), ("", "")]:
            with self.subTest(name=name):
                self.assertEqual(self.fleet_csv.cell(name), shown)

    def test_values_are_written_as_norvane_cli_writes_them(self):
        self.assertEqual([self.fleet_csv.cell(value) for value in (True, False, -3, None, ["duplicate MAC", "x"])],
                         ["true", "false", "-3", "", "duplicate MAC; x"])

    def test_site_first_then_the_scan_columns_then_new_fields(self):
        text = self.fleet_csv.csv_text([{"site": "a", "mac": FIRST_MAC, "ip": "127.10.0.1", "zoom": 2,
                                         "user_id": "=1", "flags": []}])
        rows = list(csv.reader(text.splitlines()))
        self.assertEqual(rows[0], ["site"] + SCAN_CSV_COLUMNS + ["zoom"])
        cells = dict(zip(rows[0], rows[1]))
        self.assertEqual((cells["site"], cells["mac"], cells["user_id"], cells["zoom"], cells["flags"]),
                         ("a", FIRST_MAC, "'=1", "2", ""))


class FleetTestCase(unittest.TestCase):
    """Sites made once for the class, and every process ended whatever
    happens, a failing set-up too."""

    @classmethod
    def setUpClass(cls):
        fleet_sites.require_private_namespace()
        cls.folder = tempfile.mkdtemp(prefix="norvane-fleet-test-")
        cls.addClassCleanup(shutil.rmtree, cls.folder, ignore_errors=True)
        cls.fleet = fleet_sites.FleetSites(cls.folder)
        cls.addClassCleanup(cls.fleet.close)

    @classmethod
    def playbook(cls, inventory, playbook, *arguments):
        """Runs a playbook of the collection (or a file); returns its exit
        status, each task's results by host, and what it printed."""
        done, results = fleet_sites.run_playbook(cls.folder, ["-i", inventory, playbook, *arguments])
        return done.returncode, results["tasks"], done.stdout + done.stderr


class CollectionFilesTest(unittest.TestCase):
    """The files of the collection as Ansible reads them, without a site."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="norvane-fleet-files-")
        cls.addClassCleanup(shutil.rmtree, cls.folder, ignore_errors=True)

    def ansible(self, *arguments):
        return fleet_sites.run_ansible(self.folder, list(arguments))

    def test_every_playbook_passes_the_syntax_check(self):
        inventory = os.path.join(self.folder, "inventory.json")
        with open(inventory, "w") as out:
            json.dump({"all": {"children": {"norvane_sites": {"hosts": {"site-a": {}}}}}}, out)
        done = self.ansible("ansible-playbook", "--syntax-check", "-i", inventory,
                            *("norvane.fleet." + name for name in PLAYBOOKS))
        self.assertEqual(done.returncode, 0, done.stderr)
        for name in PLAYBOOKS:
            self.assertIn(os.path.join(COLLECTION, "playbooks", name + ".yml"), done.stdout)

    def test_documentation_matches_what_modules_and_role_take(self):
        done = self.ansible("ansible-doc", "-t", "module", "-j", *("norvane.fleet." + name for name in MODULES))
        self.assertEqual(done.returncode, 0, done.stderr)
        docs = json.loads(done.stdout)
        dump_specs = ansible_python() + ["-B", "-c", SPECS_SCRIPT, fleet_sites.COLLECTIONS_PATH,
                                         os.path.join(COLLECTION, "roles", "site_host", "defaults", "main.yml"),
                                         *MODULES]
        specs = json.loads(subprocess.run(dump_specs, check=True, capture_output=True, text=True).stdout)
        for name in MODULES:
            with self.subTest(module=name):
                doc = docs["norvane.fleet." + name]["doc"]
                self.assertTrue(docs["norvane.fleet." + name]["examples"].strip())
                self.assertTrue(docs["norvane.fleet." + name]["return"])
                self.assert_documents(doc["options"], specs["modules"][name])
        self.assert_role_documented(specs["role_defaults"])

    def assert_documents(self, options, spec):
        """Every option documented as the module takes it: name, type, default,
        whether required, choices and element type."""
        self.assertEqual(sorted(options), sorted(spec))
        for option, taken in spec.items():
            documented = options[option]
            self.assertEqual(documented.get("type", "str"), taken.get("type", "str"), option)
            self.assertEqual(documented.get("default"), taken.get("default"), option)
            self.assertEqual(bool(documented.get("required")), bool(taken.get("required")), option)
            self.assertEqual(documented.get("choices"), taken.get("choices"), option)
            self.assertEqual(documented.get("elements"), taken.get("elements"), option)
            self.assertTrue(documented.get("description"), option)

    def assert_role_documented(self, defaults):
        """The role's argument spec names every default with its value, and
        the package as the one required variable."""
        done = self.ansible("ansible-doc", "-t", "role", "-j", "norvane.fleet.site_host")
        self.assertEqual(done.returncode, 0, done.stderr)
        options = json.loads(done.stdout)["norvane.fleet.site_host"]["entry_points"]["main"]["options"]
        self.assertEqual(sorted(options), sorted(list(defaults) + ["norvane_package"]))
        self.assertTrue(options["norvane_package"].get("required"))
        for name, value in defaults.items():
            self.assertEqual(options[name].get("default"), value, name)

    def test_fleet_schemas_are_valid_json_schemas(self):
        for name in ("fleet-inventory", "fleet-report"):
            with self.subTest(schema=name):
                jsonschema.Draft202012Validator.check_schema(schema(name))


def systemd_words(line):
    """A command line as systemd splits ExecStart= into words: double quotes
    keep a space inside, a backslash escapes as in C, "%%" is "%" and "$$" is
    "$"; a lone "%" or "$" would be a specifier or a variable."""
    words, word, quoted, position = [], None, False, 0
    escapes = {"n": "\n", "t": "\t", "r": "\r", "\\": "\\", "\"": "\"", "'": "'"}
    while position < len(line):
        character = line[position]
        position += 1
        if character == "\\":
            word = (word or "") + escapes[line[position]]
            position += 1
        elif character == '"':
            quoted = not quoted
            word = word or ""
        elif character == " " and not quoted:
            if word is not None:
                words.append(word)
            word = None
        elif character in "%$":
            if line[position:position + 1] != character:
                raise AssertionError("a lone %r in %r" % (character, line))
            word = (word or "") + character
            position += 1
        else:
            word = (word or "") + character
    if quoted:
        raise AssertionError("an unclosed quote in %r" % line)
    return words + ([word] if word is not None else [])


class SiteHostRoleTest(unittest.TestCase):
    """The site_host role's watch options: each variable checked before
    anything is copied or written, and each value one word of the service's
    command line, whatever characters it holds."""

    ROLE = os.path.join(COLLECTION, "roles", "site_host")
    GOOD = dict(norvane_watch=True, norvane_watch_interface="", norvane_watch_every=60, norvane_watch_seconds=15,
                norvane_watch_gone_after=3, norvane_watch_inventory="/var/lib/norvane/inventory.sqlite",
                norvane_watch_metrics="/run/norvane/norvane.prom")
    # Each would add a directive, a word or a path outside the service's folders.
    REFUSED = {
        "interface-newline": dict(norvane_watch_interface="127.0.0.1\nExecStartPre=+/bin/sh -c id"),
        "interface-space": dict(norvane_watch_interface="127.0.0.1 --all"),
        "interface-name": dict(norvane_watch_interface="eth0"),
        "inventory-dotdot": dict(norvane_watch_inventory="/var/lib/norvane/../../etc/norvane.sqlite"),
        "inventory-newline": dict(norvane_watch_inventory="/var/lib/norvane/a.sqlite\nExecStartPre=+/bin/sh"),
        "inventory-folder": dict(norvane_watch_inventory="/var/lib/norvane/"),
        "metrics-dotdot": dict(norvane_watch_metrics="/run/norvane/../../etc/cron.d/x"),
        "every-newline": dict(norvane_watch_every="60\nExecStartPre=+/bin/sh"),
        "gone-after-word": dict(norvane_watch_gone_after="3 --metrics /tmp/x"),
        "seconds-zero": dict(norvane_watch_seconds=0),
    }
    # The tasks that check, as the results name them (a role's tasks carry its name first).
    CHECKS = ("Validating arguments against arg spec", "Check the watch's options")

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="norvane-fleet-role-")
        cls.addClassCleanup(shutil.rmtree, cls.folder, ignore_errors=True)
        cls.package = os.path.join(cls.folder, "norvane_1.0.0_amd64.deb")
        with open(cls.package, "w") as out:
            out.write("not a package: no task may reach it\n")

    def write(self, name, document):
        path = os.path.join(self.folder, name)
        with open(path, "w") as out:
            json.dump(document, out)
        return path

    def local_hosts(self, hosts):
        return self.write("hosts.json", {"all": {"hosts": {
            name: dict(ansible_connection="local", ansible_python_interpreter="/usr/bin/python3", **values)
            for name, values in hosts.items()}}})

    def test_each_unfit_value_stops_the_role_at_its_checks(self):
        hosts = {name: dict(self.GOOD, norvane_package=self.package, norvane_package_dir=self.folder, **bad)
                 for name, bad in self.REFUSED.items()}
        playbook = self.write("role.json", [{"hosts": "all", "gather_facts": False,
                                             "roles": [{"role": "norvane.fleet.site_host"}]}])
        done, results = fleet_sites.run_playbook(self.folder, ["--check", "-i", self.local_hosts(hosts), playbook])
        self.assertNotEqual(done.returncode, 0)
        checks = [hosts for task, hosts in results["tasks"].items() if any(check in task for check in self.CHECKS)]
        later = [hosts for task, hosts in results["tasks"].items() if "Copy the Norvane package" in task]
        self.assertEqual(len(checks), 2, sorted(results["tasks"]))
        for name in self.REFUSED:
            with self.subTest(host=name):
                self.assertTrue(any(hosts.get(name, {}).get("failed") for hosts in checks), done.stdout[-3000:])
                self.assertFalse(any(name in hosts for hosts in later))

    def test_every_value_is_one_word_of_the_command_line(self):
        values = dict(self.GOOD, norvane_watch_interface="127.0.0.1",
                      norvane_watch_inventory='/var/lib/norvane/site 1/100%h/$HOME/"q"\\x.sqlite',
                      norvane_watch_metrics="/run/norvane/a b;%n.prom")
        dropin = os.path.join(self.folder, "ansible.conf")
        playbook = self.write("render.json", [{"hosts": "all", "gather_facts": False, "tasks": [
            {"name": "Check", "ansible.builtin.include_role": {"name": "norvane.fleet.site_host",
                                                               "tasks_from": "watch_checks"}},
            {"name": "Render", "ansible.builtin.template": {
                "src": os.path.join(self.ROLE, "templates", "norvane-watch-options.conf.j2"), "dest": dropin}}]}])
        done, _ = fleet_sites.run_playbook(self.folder, ["-i", self.local_hosts({"site": values}), playbook])
        self.assertEqual(done.returncode, 0, done.stdout[-3000:])
        with open(dropin) as text:
            lines = [line for line in text.read().splitlines() if line and not line.startswith("#")]
        self.assertEqual(lines[:2], ["[Service]", "ExecStart="])
        self.assertEqual(len(lines), 3, lines)
        self.assertEqual(systemd_words(lines[2][len("ExecStart="):]),
                         ["/usr/bin/norvane-cli", "--interface", "127.0.0.1", "--inventory",
                          values["norvane_watch_inventory"], "watch", "--every", "60.0", "--seconds", "15.0",
                          "--gone-after", "3", "--metrics", values["norvane_watch_metrics"]])


class SiteNameTest(FleetTestCase):
    """A site whose name would lead out of the fleet folder ("../escape"):
    the rollout touches no site, and the fleet report refuses the name."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.log = cls.fleet.add_site("site-a").start_simulator("--cameras", "1")
        cls.fleet.add_unreachable_site("../escape")
        cls.image = fleet_sites.firmware_image(os.path.join(cls.folder, "fw.bin"), "2.0.1")
        cls.inventory = cls.fleet.write_inventory(os.path.join(cls.folder, "sites.json"), norvane_image=cls.image)

    def test_the_rollout_touches_no_site(self):
        os.makedirs(os.path.join(self.folder, "work"))
        rc, tasks, printed = self.playbook(self.inventory, "norvane.fleet.rollout", "-e",
                                           "norvane_fleet_dir=" + os.path.join(self.folder, "work", "fleet"))
        self.assertNotEqual(rc, 0, printed)
        self.assertTrue(tasks["Refuse a site whose name is no file name"]["../escape"]["failed"])
        self.assertNotIn("Upload the image to every camera of the site and check it runs it", tasks)
        self.assertEqual(fleet_sites.commands_received(fleet_sites.log_entries(self.log)), [])
        self.assertFalse(os.path.exists(os.path.join(self.folder, "work", "fleet", "fleet-report.json")))

    def test_the_fleet_report_reads_no_file_outside_its_folder(self):
        with open(os.path.join(self.folder, "escape.json"), "w") as planted:
            json.dump({"schema": 1, "planted": True}, planted)
        playbook = os.path.join(self.folder, "report.json")
        with open(playbook, "w") as out:
            json.dump([{"hosts": "localhost", "gather_facts": False, "tasks": [{
                "name": "Write the fleet report", "norvane.fleet.fleet_report": {
                    "sites": ["site-a", "../../escape"], "statuses": {"../../escape": "failed"},
                    "report_dir": os.path.join(self.folder, "fleet", "reports"),
                    "dest": os.path.join(self.folder, "fleet", "fleet-report.json")}}]}], out)
        rc, tasks, printed = self.playbook(self.inventory, playbook)
        self.assertNotEqual(rc, 0, printed)
        self.assertIn("no file name", tasks["Write the fleet report"]["localhost"]["msg"])
        self.assertFalse(os.path.exists(os.path.join(self.folder, "fleet", "fleet-report.json")))


class FleetInventoryTest(FleetTestCase):
    """inventory.yml over three sites: A has a pair of clones, B a camera of
    a second simulator at other addresses, C the same MAC addresses and
    addresses as A (no flag: they are separate networks; only also_at names
    the other sites a MAC address answered at), and D no camera at all."""

    # What each site holds: (MAC, address) per camera, a clone pair at A.
    SITES = {
        "site-a": [(FIRST_MAC, "127.10.0.1"), (SECOND_MAC, "127.10.0.2"), (SECOND_MAC, "127.10.0.3")],
        "site-b": [(FIRST_MAC, "127.10.0.1"), (SECOND_MAC, "127.10.0.2"), ("02:4E:56:20:00:01", "127.20.0.1")],
        "site-c": [(FIRST_MAC, "127.10.0.1"), (SECOND_MAC, "127.10.0.2"), (THIRD_MAC, "127.10.0.3")],
        "site-d": [],
    }

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.fleet.add_site("site-a").start_simulator("--cameras", "3", "--duplicate-mac", "3")
        site_b = cls.fleet.add_site("site-b")
        site_b.start_simulator("--cameras", "2")
        site_b.start_simulator("--cameras", "1", "--first-address", "127.20.0.1", "--first-mac", "02:4E:56:20:00:01")
        cls.fleet.add_site("site-c").start_simulator("--cameras", "3")
        cls.fleet.add_site("site-d")  # a dead site: no camera answers there
        inventory = cls.fleet.write_inventory(os.path.join(cls.folder, "sites.json"), norvane_scan_seconds=2)
        cls.sites_inventory = inventory
        # A relative fleet folder: the files land where ansible-playbook runs.
        cls.rc, cls.tasks, cls.printed = cls.playbook(inventory, "norvane.fleet.inventory",
                                                      "-e", "norvane_fleet_dir=out/fleet")
        cls.scans = cls.tasks["Search the site's networks for cameras"]
        fleet_folder = os.path.join(cls.folder, "out", "fleet")
        with open(os.path.join(fleet_folder, "fleet-inventory.json"), encoding="utf-8") as text:
            cls.inventory = json.load(text)
        with open(os.path.join(fleet_folder, "fleet-inventory.csv"), encoding="utf-8", newline="") as text:
            cls.csv_rows = list(csv.reader(text))

    def cameras_of(self, site):
        return [camera for camera in self.inventory["cameras"] if camera["site"] == site]

    def test_the_playbook_succeeds_on_every_site(self):
        self.assertEqual(self.rc, 0, self.printed)
        self.assertEqual(sorted(self.scans), sorted(self.SITES))
        for site, result in self.scans.items():
            self.assertFalse(result["changed"], site)
            self.assertEqual(result["ansible_facts"]["norvane_cameras"], result["cameras"], site)

    def test_every_camera_of_every_site_appears_once_with_its_site(self):
        self.assertEqual(self.inventory["sites"], list(self.SITES))
        listed = collections.Counter((camera["site"], camera["mac"], camera["ip"])
                                     for camera in self.inventory["cameras"])
        expected = collections.Counter((site, mac, ip) for site, cameras in self.SITES.items() for mac, ip in cameras)
        self.assertEqual(listed, expected)

    def test_each_camera_is_what_its_own_site_scan_listed(self):
        for site, result in self.scans.items():
            with self.subTest(site=site):
                scanned = [{key: value for key, value in camera.items() if key != "schema"}
                           for camera in result["cameras"]]
                merged = [{key: value for key, value in camera.items() if key not in ("site", "also_at")}
                          for camera in self.cameras_of(site)]
                self.assertEqual(merged, scanned)

    def test_clones_are_flagged_within_their_site_and_not_across_sites(self):
        clones = [camera for camera in self.cameras_of("site-a") if camera["mac"] == SECOND_MAC]
        self.assertEqual(len(clones), 2)
        for camera in clones:
            self.assertIn("duplicate MAC", camera["flags"], camera)
        for site in ("site-b", "site-c"):
            for camera in self.cameras_of(site):
                self.assertEqual(camera["flags"], [], camera)
        at_a = [camera for camera in self.cameras_of("site-a") if camera["mac"] == FIRST_MAC]
        self.assertEqual([camera["flags"] for camera in at_a], [[]])

    def test_an_empty_site_is_a_warning_and_named_unless_expect_asks_for_cameras(self):
        self.assertEqual(self.inventory["empty_sites"], ["site-d"])
        self.assertEqual({site: result["empty"] for site, result in self.scans.items()},
                         {"site-a": False, "site-b": False, "site-c": False, "site-d": True})
        self.assertEqual(self.scans["site-d"]["status"], "ok")
        self.assertIn("no camera answered at this site", self.printed)
        self.assertIn("no camera answered at site site-d", self.printed)

        rc, tasks, printed = self.playbook(self.sites_inventory, "norvane.fleet.inventory", "--limit", "site-d",
                                           "-e", "norvane_expect=1", "-e", "norvane_fleet_dir=out/expect")
        self.assertNotEqual(rc, 0, printed)
        self.assertTrue(tasks["Search the site's networks for cameras"]["site-d"]["failed"])

    def test_the_csv_lists_the_same_cameras_site_first(self):
        header, rows = self.csv_rows[0], self.csv_rows[1:]
        self.assertEqual(header, ["site"] + SCAN_CSV_COLUMNS + ["also_at"])
        self.assertEqual(len(rows), len(self.inventory["cameras"]))
        for row, camera in zip(rows, self.inventory["cameras"]):
            cells = dict(zip(header, row))
            self.assertEqual(cells["site"], camera["site"])
            self.assertEqual(cells["mac"], camera["mac"])
            self.assertEqual(cells["ip"], camera["ip"])
            self.assertEqual(cells["flags"], "; ".join(camera["flags"]))
            self.assertEqual(cells["also_at"], "; ".join(camera["also_at"]))
            self.assertEqual(cells["dhcp"], "true" if camera["dhcp"] else "false")
            self.assertEqual(cells["run_time_s"], str(camera["run_time_s"]))

    def test_the_json_follows_its_schema(self):
        jsonschema.validate(self.inventory, schema("fleet-inventory"), cls=jsonschema.Draft202012Validator)
        self.assertEqual(self.inventory["schema"], 1)


class RolloutTest(FleetTestCase):
    """rollout.yml over sites A, B and C, one site a wave: B's cameras refuse
    the upload, so A is updated, B fails and C is never reached."""

    SITES = ("site-a", "site-b", "site-c")
    TIMING = ("--write-ms", "200", "--restart-ms", "300")

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.logs = {
            "site-a": cls.fleet.add_site("site-a").start_simulator("--cameras", "3", *cls.TIMING),
            "site-b": cls.fleet.add_site("site-b").start_simulator("--cameras", "2", "--fault-reject", "1,2",
                                                                   *cls.TIMING),
            "site-c": cls.fleet.add_site("site-c").start_simulator("--cameras", "3", *cls.TIMING),
        }
        cls.image = fleet_sites.firmware_image(os.path.join(cls.folder, "fw.bin"), "2.0.1")
        inventory = cls.fleet.write_inventory(
            os.path.join(cls.folder, "sites.json"), norvane_image=cls.image, norvane_expect_version="2.0.1",
            norvane_parallel=2, norvane_max_failures=1, norvane_canary=True, norvane_return_timeout=30)
        cls.report_path = os.path.join(cls.folder, "reports", "fleet-report.json")
        cls.rc, cls.tasks, cls.printed = cls.playbook(inventory, "norvane.fleet.rollout",
                                                      "-e", "norvane_fleet_dir=reports")
        with open(cls.report_path, encoding="utf-8") as text:
            cls.report = json.load(text)
        cls.sites = {entry["site"]: entry for entry in cls.report["sites"]}

    def test_the_playbook_fails_at_site_b_and_stops(self):
        self.assertNotEqual(self.rc, 0)
        updates = self.tasks["Upload the image to every camera of the site and check it runs it"]
        self.assertEqual(sorted(updates), ["site-a", "site-b"])
        self.assertTrue(updates["site-a"]["changed"])
        self.assertFalse(updates["site-a"]["failed"])
        self.assertTrue(updates["site-b"]["failed"])
        self.assertFalse(updates["site-b"]["changed"])

    def test_the_fleet_report_tells_every_site(self):
        self.assertEqual(self.report["image"], self.image)
        self.assertEqual([(entry["site"], entry["status"]) for entry in self.report["sites"]],
                         [("site-a", "updated"), ("site-b", "failed"), ("site-c", "not started")])
        updated = self.sites["site-a"]["report"]["cameras"]
        self.assertEqual(sorted(camera["mac"] for camera in updated), [FIRST_MAC, SECOND_MAC, THIRD_MAC])
        self.assertEqual({(camera["outcome"], camera["firmware_after"]) for camera in updated}, {("updated", "2.0.1")})
        refused = self.sites["site-b"]["report"]["cameras"]
        self.assertIn("failed", [camera["outcome"] for camera in refused])
        self.assertNotIn("updated", [camera["outcome"] for camera in refused])
        self.assertIsNone(self.sites["site-c"]["report"])

    def test_each_site_ran_with_the_rollout_options(self):
        for site in ("site-a", "site-b"):
            self.assertEqual(self.sites[site]["report"]["plan"], {"parallel": 2, "canary": True, "max_failures": 1})

    def test_the_reports_follow_their_schemas(self):
        jsonschema.validate(self.report, schema("fleet-report"), cls=jsonschema.Draft202012Validator)
        for site in ("site-a", "site-b"):
            jsonschema.validate(self.sites[site]["report"], schema("rollout-report"),
                                cls=jsonschema.Draft202012Validator)

    def test_the_cameras_got_what_the_report_says(self):
        uploads = [entry for entry in fleet_sites.log_entries(self.logs["site-a"]) if entry.get("event") == "upload"]
        self.assertEqual(sorted(entry["camera"] for entry in uploads), [1, 2, 3])
        self.assertEqual({entry["image_firmware"] for entry in uploads}, {"2.0.1"})
        refused = [entry for entry in fleet_sites.log_entries(self.logs["site-b"]) if entry.get("event")]
        self.assertTrue(refused)
        self.assertNotIn("upload", [entry["event"] for entry in refused])

    def test_site_c_is_never_touched(self):
        self.assertEqual(fleet_sites.commands_received(fleet_sites.log_entries(self.logs["site-c"])), [])


class UnreachableSiteRolloutTest(FleetTestCase):
    """rollout.yml when a site host cannot be reached: that site fails, the
    rollout stops there and the fleet report still tells every site."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.fleet.add_site("site-a").start_simulator("--cameras", "1", *RolloutTest.TIMING)
        cls.fleet.add_unreachable_site("site-u")
        cls.log_c = cls.fleet.add_site("site-c").start_simulator("--cameras", "1", *RolloutTest.TIMING)
        image = fleet_sites.firmware_image(os.path.join(cls.folder, "fw.bin"), "2.0.1")
        inventory = cls.fleet.write_inventory(os.path.join(cls.folder, "sites.json"), norvane_image=image)
        cls.rc, _, cls.printed = cls.playbook(inventory, "norvane.fleet.rollout")
        with open(os.path.join(cls.folder, "fleet", "fleet-report.json"), encoding="utf-8") as text:
            cls.report = json.load(text)

    def test_the_unreachable_site_fails_and_stops_the_rollout(self):
        self.assertNotEqual(self.rc, 0, self.printed)
        self.assertEqual([(entry["site"], entry["status"], entry["report"] is None) for entry in self.report["sites"]],
                         [("site-a", "updated", False), ("site-u", "failed", True), ("site-c", "not started", True)])
        jsonschema.validate(self.report, schema("fleet-report"), cls=jsonschema.Draft202012Validator)
        self.assertEqual(fleet_sites.commands_received(fleet_sites.log_entries(self.log_c)), [])


class WavesRolloutTest(FleetTestCase):
    """rollout.yml in waves of several sites over A, B, C and D, B's cameras
    refusing the upload: a wave with B stops the rollout whatever its size;
    a later run limited to D merges into the fleet report."""

    SITES = ("site-a", "site-b", "site-c", "site-d")

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.logs = {}
        for site in cls.SITES:
            faults = ("--fault-reject", "1") if site == "site-b" else ()
            cls.logs[site] = cls.fleet.add_site(site).start_simulator("--cameras", "1", *faults, *RolloutTest.TIMING)
        cls.inventory = cls.fleet.write_inventory(os.path.join(cls.folder, "sites.json"))
        cls.report_path = os.path.join(cls.folder, "fleet", "fleet-report.json")

    def rollout(self, version, *arguments):
        """Runs the rollout of an image of this version; returns its exit
        status, the fleet report's statuses and the sites whose cameras were
        sent anything beyond a search meanwhile."""
        seen = {site: len(fleet_sites.log_entries(log)) for site, log in self.logs.items()}
        image = fleet_sites.firmware_image(os.path.join(self.folder, version + ".bin"), version)
        rc, _, printed = self.playbook(self.inventory, "norvane.fleet.rollout", "-e", "norvane_image=" + image,
                                       *arguments)
        with open(self.report_path, encoding="utf-8") as text:
            report = json.load(text)
        jsonschema.validate(report, schema("fleet-report"), cls=jsonschema.Draft202012Validator)
        touched = sorted(site for site, log in self.logs.items()
                         if fleet_sites.commands_received(fleet_sites.log_entries(log)[seen[site]:]))
        return rc, [(entry["site"], entry["status"]) for entry in report["sites"]], touched, report, printed

    def test_a_failing_site_stops_waves_of_two_and_three_and_a_limited_run_merges(self):
        for per_wave, version, statuses, uploaded in [
                ("2", "2.1.0", ["updated", "failed", "not started", "not started"], ["site-a", "site-b"]),
                ("3", "2.2.0", ["updated", "failed", "updated", "not started"], ["site-a", "site-b", "site-c"])]:
            with self.subTest(per_wave=per_wave):
                rc, listed, took, _, printed = self.rollout(version, "-e", "norvane_sites_per_wave=" + per_wave)
                self.assertNotEqual(rc, 0, printed)
                self.assertEqual(listed, list(zip(self.SITES, statuses)), printed)
                self.assertEqual(took, uploaded)
                self.assertIn("the rollout stops after this wave: site-b failed", printed)

        rc, listed, took, report, printed = self.rollout("2.2.0", "--limit", "site-d")
        self.assertEqual(rc, 0, printed)
        self.assertEqual(took, ["site-d"])
        self.assertEqual(listed, list(zip(self.SITES, ["updated", "failed", "updated", "updated"])), printed)
        kept = {entry["site"]: entry["report"] for entry in report["sites"]}
        self.assertEqual([camera["firmware_after"] for camera in kept["site-c"]["cameras"]], ["2.2.0"])

        # A report of another image starts a new record.
        rc, listed, took, _, printed = self.rollout("2.3.0", "--limit", "site-d")
        self.assertEqual((rc, listed, took), (0, [("site-d", "updated")], ["site-d"]), printed)


class RolloutAgainTest(FleetTestCase):
    """rollout.yml run again after it updated a site: with the expected
    version given, the cameras already on it get nothing and the site is
    done, so a rollout that stopped can be started again as it was."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.log = cls.fleet.add_site("site-a").start_simulator("--cameras", "2", *RolloutTest.TIMING)
        image = fleet_sites.firmware_image(os.path.join(cls.folder, "fw.bin"), "2.0.1")
        cls.inventory = cls.fleet.write_inventory(os.path.join(cls.folder, "sites.json"), norvane_image=image,
                                                  norvane_expect_version="2.0.1", norvane_return_timeout=30)

    def rollout(self):
        seen = len(fleet_sites.log_entries(self.log))
        rc, tasks, printed = self.playbook(self.inventory, "norvane.fleet.rollout")
        self.assertEqual(rc, 0, printed)
        update = tasks["Upload the image to every camera of the site and check it runs it"]["site-a"]
        return update, fleet_sites.commands_received(fleet_sites.log_entries(self.log)[seen:])

    def test_a_second_run_sends_nothing_to_cameras_already_on_the_version(self):
        first, received = self.rollout()
        self.assertTrue(first["changed"])
        self.assertEqual({camera["outcome"] for camera in first["cameras"]}, {"updated"})
        self.assertTrue(received)

        again, received = self.rollout()
        self.assertFalse(again["changed"])
        self.assertEqual({camera["outcome"] for camera in again["cameras"]}, {"already on version"})
        self.assertEqual(received, [], "nothing was uploaded again")


class EmptySiteRolloutTest(FleetTestCase):
    """rollout.yml when a site has no camera at all (site-e, between A and
    C): nothing to do there, and the rollout goes on; with
    norvane_min_cameras the empty site fails and stops it."""

    versions = itertools.count(1)

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.log_a = cls.fleet.add_site("site-a").start_simulator("--cameras", "1", *RolloutTest.TIMING)
        cls.fleet.add_site("site-e")
        cls.log_c = cls.fleet.add_site("site-c").start_simulator("--cameras", "2", *RolloutTest.TIMING)
        cls.inventory = cls.fleet.write_inventory(os.path.join(cls.folder, "sites.json"))

    def rollout(self, folder, *arguments):
        """Runs the rollout into its own fleet folder; returns its exit status,
        the update task's results, the fleet report's statuses and what was
        printed, with the uploads each site's cameras took meanwhile."""
        seen = {log: len(fleet_sites.log_entries(log)) for log in (self.log_a, self.log_c)}
        # An image of its own each run: a camera that comes back on the version it had is no update.
        image = fleet_sites.firmware_image(os.path.join(self.folder, folder + ".bin"), "2.0.%d" % next(self.versions))
        rc, tasks, printed = self.playbook(self.inventory, "norvane.fleet.rollout", "-e", "norvane_fleet_dir=" + folder,
                                           "-e", "norvane_image=" + image, *arguments)
        with open(os.path.join(self.folder, folder, "fleet-report.json"), encoding="utf-8") as text:
            report = json.load(text)
        jsonschema.validate(report, schema("fleet-report"), cls=jsonschema.Draft202012Validator)
        uploads = {log: [entry for entry in fleet_sites.log_entries(log)[seen[log]:] if entry.get("event") == "upload"]
                   for log in seen}
        updates = tasks["Upload the image to every camera of the site and check it runs it"]
        return rc, updates, [(entry["site"], entry["status"]) for entry in report["sites"]], uploads, printed

    def test_an_empty_site_is_nothing_to_do_unless_a_minimum_is_asked(self):
        rc, updates, statuses, uploads, printed = self.rollout("plain")
        self.assertEqual(rc, 0, printed)
        self.assertEqual(statuses, [("site-a", "updated"), ("site-e", "nothing to do"), ("site-c", "updated")])
        self.assertEqual((updates["site-e"]["failed"], updates["site-e"]["changed"]), (False, False))
        self.assertTrue(updates["site-e"]["nothing_to_do"])
        self.assertEqual((len(uploads[self.log_a]), len(uploads[self.log_c])), (1, 2))

        rc, updates, statuses, uploads, printed = self.rollout("minimum", "-e", "norvane_min_cameras=1")
        self.assertNotEqual(rc, 0, printed)
        self.assertEqual(statuses, [("site-a", "updated"), ("site-e", "failed"), ("site-c", "not started")])
        self.assertIn("min_cameras asks for 1", updates["site-e"]["msg"])
        self.assertEqual((len(uploads[self.log_a]), len(uploads[self.log_c])), (1, 0))

        # A site with fewer cameras than asked fails before anything is sent.
        rc, updates, statuses, uploads, printed = self.rollout("two", "-e", "norvane_min_cameras=2")
        self.assertNotEqual(rc, 0, printed)
        self.assertEqual(statuses, [("site-a", "failed"), ("site-e", "not started"), ("site-c", "not started")])
        self.assertIn("1 camera(s) answered; min_cameras asks for 2", updates["site-a"]["msg"])
        self.assertEqual(uploads, {self.log_a: [], self.log_c: []})


class NetworkModeTest(FleetTestCase):
    """network_mode on one site, step by step: only the cameras whose DHCP
    differs get the command; check mode sends nothing; a second run changes
    nothing."""

    PLAYBOOK = {
        "hosts": "norvane_sites",
        "gather_facts": False,
        "module_defaults": {"group/norvane.fleet.cli": {
            "cli": "{{ norvane_cli }}",
            "command_prefix": "{{ norvane_command_prefix }}",
            "timeout": "{{ norvane_timeout }}",
            "inventory_file": "{{ norvane_inventory_file }}",
        }},
        "tasks": [{
            "name": "Switch DHCP on",
            "norvane.fleet.network_mode": {
                "mode": "dhcp",
                "state": "on",
                "all": "{{ choose_all | default(omit) }}",
                "macs": "{{ choose_macs | default(omit) }}",
            },
        }],
    }

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.log = cls.fleet.add_site("site-c").start_simulator("--cameras", "3")
        cls.inventory = cls.fleet.write_inventory(os.path.join(cls.folder, "sites.json"))
        cls.playbook_path = os.path.join(cls.folder, "dhcp-on.json")
        with open(cls.playbook_path, "w") as out:
            json.dump([cls.PLAYBOOK], out)

    def switch_dhcp_on(self, choice, *arguments):
        """Runs the module; returns its result and what the cameras received
        meanwhile (beyond searches)."""
        seen = len(fleet_sites.log_entries(self.log))
        rc, tasks, printed = self.playbook(self.inventory, self.playbook_path, "-e", json.dumps(choice), *arguments)
        self.assertEqual(rc, 0, printed)
        result = tasks["Switch DHCP on"]["site-c"]
        return result, fleet_sites.commands_received(fleet_sites.log_entries(self.log)[seen:])

    def assert_dhcp_sent_to(self, received, cameras):
        # A command goes out in a burst of datagrams: each camera is named once or more.
        self.assertEqual(sorted({number for entry in received for number in entry["camera_numbers"]}), cameras)
        self.assertEqual({entry["action"] for entry in received}, {"set-dhcp"})

    def test_dhcp_goes_only_where_it_differs_and_check_mode_sends_nothing(self):
        first, received = self.switch_dhcp_on({"choose_macs": [SECOND_MAC]})
        self.assertTrue(first["changed"])
        self.assertEqual(first["to_change"], [SECOND_MAC])
        self.assertEqual([(camera["mac"], camera["outcome"]) for camera in first["cameras"]],
                         [(SECOND_MAC, "verified")])
        self.assert_dhcp_sent_to(received, [2])

        checked, received = self.switch_dhcp_on({"choose_all": True}, "--check", "--diff")
        self.assertTrue(checked["changed"])
        setting = checked["planned"][0]["changes"][0]["setting"]
        self.assertEqual(checked["diff"], {
            "before": "".join("%s (%s) %s: off\n" % (mac, address, setting)
                              for mac, address in ((FIRST_MAC, "127.10.0.1"), (THIRD_MAC, "127.10.0.3"))),
            "after": "".join("%s (%s) %s: on\n" % (mac, address, setting)
                             for mac, address in ((FIRST_MAC, "127.10.0.1"), (THIRD_MAC, "127.10.0.3")))})
        self.assertEqual(checked["to_change"], [FIRST_MAC, THIRD_MAC])
        self.assertEqual(checked["cameras"], [])
        self.assertEqual({camera["mac"]: camera["changes"][0]["now"] for camera in checked["planned"]},
                         {FIRST_MAC: "off", SECOND_MAC: "on", THIRD_MAC: "off"})
        self.assertEqual(received, [])

        applied, received = self.switch_dhcp_on({"choose_all": True})
        self.assertTrue(applied["changed"])
        self.assertEqual([(camera["mac"], camera["outcome"]) for camera in applied["cameras"]],
                         [(FIRST_MAC, "verified"), (THIRD_MAC, "verified")])
        self.assert_dhcp_sent_to(received, [1, 3])

        again, received = self.switch_dhcp_on({"choose_all": True})
        self.assertFalse(again["changed"])
        self.assertEqual(again["to_change"], [])
        self.assertEqual({camera["changes"][0]["now"] for camera in again["planned"]}, {"on"})
        self.assertEqual(received, [])


class PlanAndRebootTest(FleetTestCase):
    """apply_plan and reboot on one site of two cameras: check mode sends
    nothing; a plan's second run changes nothing; a restart is a change."""

    NEW_ADDRESS = "127.10.1.1"

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.log = cls.fleet.add_site("site-a").start_simulator("--cameras", "2", "--restart-ms", "300")
        cls.inventory = cls.fleet.write_inventory(os.path.join(cls.folder, "sites.json"))
        plan = os.path.join(cls.folder, "plan.csv")
        with open(plan, "w") as out:
            out.write("mac,ip\n%s,%s\n%s,\n" % (FIRST_MAC, cls.NEW_ADDRESS, SECOND_MAC))
        apply_plan = {"norvane.fleet.apply_plan": {"src": plan}}
        cls.playbook_path = os.path.join(cls.folder, "plan-and-reboot.json")
        with open(cls.playbook_path, "w") as out:
            json.dump([dict(NetworkModeTest.PLAYBOOK, tasks=[
                dict(name="Apply the plan", **apply_plan),
                dict(name="Apply the plan again", **apply_plan),
                {"name": "Restart every camera", "norvane.fleet.reboot": {"all": True}},
            ])], out)

    def run_tasks(self, *arguments):
        """Runs the three tasks; returns their results on the site and what
        the cameras received meanwhile (beyond searches)."""
        seen = len(fleet_sites.log_entries(self.log))
        rc, tasks, printed = self.playbook(self.inventory, self.playbook_path, *arguments)
        self.assertEqual(rc, 0, printed)
        results = {name: hosts["site-a"] for name, hosts in tasks.items()}
        return results, fleet_sites.commands_received(fleet_sites.log_entries(self.log)[seen:])

    def test_check_mode_then_a_real_run(self):
        checked, received = self.run_tasks("--check")
        self.assertEqual(received, [])
        planned = {camera["mac"]: camera["changes"] for camera in checked["Apply the plan"]["planned"]}
        self.assertEqual([(change["now"], change["new"]) for change in planned[FIRST_MAC]],
                         [("127.10.0.1", self.NEW_ADDRESS)])
        self.assertTrue(checked["Apply the plan"]["changed"])
        self.assertTrue(checked["Restart every camera"]["changed"])
        self.assertEqual(sorted(camera["mac"] for camera in checked["Restart every camera"]["planned"]),
                         [FIRST_MAC, SECOND_MAC])

        applied, received = self.run_tasks()
        self.assertTrue(applied["Apply the plan"]["changed"])
        self.assertEqual({(camera["mac"], camera["changed"], camera["outcome"])
                          for camera in applied["Apply the plan"]["cameras"]},
                         {(FIRST_MAC, True, "verified"), (SECOND_MAC, False, "verified")})
        self.assertFalse(applied["Apply the plan again"]["changed"])
        self.assertTrue(applied["Restart every camera"]["changed"])
        self.assertEqual(self.cameras_given(received, "reboot"), {1, 2})
        self.assertIn(1, self.cameras_given(received, "set-ip"))

    @staticmethod
    def cameras_given(received, action):
        """The numbers of the cameras that took this command."""
        return {number for entry in received if entry["action"] == action for number in entry["camera_numbers"]}


class SitePlansTest(FleetTestCase):
    """plans.yml over two sites: site-a has a plan file on the controller,
    site-b none. Check mode with --diff shows the change and sends nothing;
    the real run gives site-a's camera its planned address; site-b is left
    alone."""

    NEW_ADDRESS = "127.10.2.1"

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.log_a = cls.fleet.add_site("site-a").start_simulator("--cameras", "1")
        cls.log_b = cls.fleet.add_site("site-b").start_simulator("--cameras", "1")
        cls.inventory = cls.fleet.write_inventory(os.path.join(cls.folder, "sites.json"),
                                                  norvane_plan_dir=os.path.join(cls.folder, "on-site"))
        os.makedirs(os.path.join(cls.folder, "plans"))
        with open(os.path.join(cls.folder, "plans", "site-a.csv"), "w") as out:
            out.write("mac,ip\n%s,%s\n" % (FIRST_MAC, cls.NEW_ADDRESS))

    def run_plans(self, *arguments):
        rc, tasks, printed = self.playbook(self.inventory, "norvane.fleet.plans", *arguments)
        self.assertEqual(rc, 0, printed)
        return tasks, printed

    def test_check_and_diff_then_the_real_run(self):
        tasks, printed = self.run_plans("--check", "--diff")
        checked = tasks["Apply the plan to the site's cameras"]
        self.assertEqual(sorted(checked), ["site-a"], "site-b has no plan")
        self.assertTrue(checked["site-a"]["changed"])
        self.assertIn(self.NEW_ADDRESS, checked["site-a"]["diff"]["after"])
        self.assertNotIn(self.NEW_ADDRESS, checked["site-a"]["diff"]["before"])
        self.assertIn("+%s (127.10.0.1)" % FIRST_MAC, printed)
        self.assertEqual(fleet_sites.commands_received(fleet_sites.log_entries(self.log_a)), [])

        tasks, _ = self.run_plans()
        applied = tasks["Apply the plan to the site's cameras"]["site-a"]
        self.assertTrue(applied["changed"])
        self.assertEqual([(camera["mac"], camera["outcome"]) for camera in applied["cameras"]],
                         [(FIRST_MAC, "verified")])
        self.assertEqual(fleet_sites.commands_received(fleet_sites.log_entries(self.log_b)), [])


def run_classes_side_by_side():
    """Runs each class of tests in a process of its own, all at once, and
    prints each one's report in turn: their time goes to waiting on the
    simulated sites and on ansible-playbook, and each class makes its own
    sites, so they do not meet. Fails when any class fails."""
    classes = [name for name, value in globals().items()
               if isinstance(value, type) and issubclass(value, unittest.TestCase)
               and value is not FleetTestCase and unittest.defaultTestLoader.getTestCaseNames(value)]
    runs = []
    for name in classes:
        # A file, not a pipe: a process a class leaves behind cannot hold the report open.
        report = tempfile.TemporaryFile(mode="w+", encoding="utf-8")
        runs.append((name, report, subprocess.Popen([sys.executable, os.path.abspath(__file__), name],
                                                    stdin=subprocess.DEVNULL, stdout=report, stderr=subprocess.STDOUT)))
    failed = []
    for name, report, run in runs:
        run.wait()
        report.seek(0)
        print("=== %s\n%s" % (name, report.read()), end="", flush=True)
        report.close()
        if run.returncode != 0:
            failed.append(name)
    if failed:
        print("failed: %s" % " ".join(failed))
    return 1 if failed else 0


if __name__ == "__main__":
    if len(sys.argv) == 1:
        sys.exit(run_classes_side_by_side())
    unittest.main(verbosity=2)
