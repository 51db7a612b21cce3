# -*- coding: utf-8 -*-
# Copyright: Norvane developers
# Apache License 2.0 (see https://www.apache.org/licenses/LICENSE-2.0)
"""Runs norvane-cli on a site host for the modules of norvane.fleet.

Every module speaks to the cameras only through norvane-cli with
``--format json``: this file builds its command line (global options before
the subcommand, as norvane-cli wants them), runs it without a shell, and turns
what it printed into data, failing the task when the output cannot be trusted
(a usage error, no output at all, text that is not JSON, or JSON of another
schema version than the one this collection reads).
"""

from __future__ import absolute_import, division, print_function

__metaclass__ = type

import json
import os
import re

# The JSON version this collection reads: norvane-cli raises it when a field
# is removed, renamed or retyped, so any other value means the fields below
# may not mean what these modules think.
SCHEMA_VERSION = 1

# The norvane-cli releases this collection knows, by what --version says
# ("norvane-cli 1.4.0"): from this one on, and of a major version whose JSON
# schema it reads. A schema raised is a change of major version.
MINIMUM_CLI_VERSION = (1, 4, 0)
SCHEMA_OF_MAJOR_VERSION = {1: SCHEMA_VERSION}
VERSION_LINE = re.compile(r"\Anorvane-cli (\d+)\.(\d+)\.(\d+)\b")

EXIT_DONE = 0
EXIT_USAGE = 2

# What norvane-cli's exit statuses other than 0 and 2 mean, for messages.
EXIT_MEANINGS = {
    1: "a camera or a check failed, a camera did not answer, or no search could be sent",
    130: "interrupted",
}

# How many of norvane-cli's findings a failure message quotes: enough for the
# cameras that failed; the whole standard error is returned beside it.
MESSAGE_LINES = 15
FINDING_PREFIX = "norvane-cli: "

# What norvane-cli says when a command for every camera (or an address block)
# found none to send to: it then sent nothing and printed no result.
NONE_ANSWERED = FINDING_PREFIX + "no camera answered"

COMMON_ARGUMENT_SPEC = dict(
    cli=dict(type="str", default="norvane-cli"),
    command_prefix=dict(type="list", elements="str", default=[]),
    interface=dict(type="str"),
    timeout=dict(type="float"),
    inventory_file=dict(type="path"),
    no_inventory=dict(type="bool", default=False),
)

CAMERA_CHOICES = ("all", "ip", "macs", "from_file")

# The parameters whose text follows one of norvane-cli's options. One that
# starts with "-" would be read as an option of its own: "inventory_file:
# --no-inventory" would make a file of that name, "image: --force" would send
# a text file.
OPTION_VALUES = ("interface", "inventory_file", "ip", "from_file", "image", "report", "src", "expect_version")

# "02:4E:56:00:00:01" or "02-4e-56-00-00-01", as norvane-cli reads them.
MAC_ADDRESS = re.compile(r"\A[0-9A-Fa-f]{2}([:-][0-9A-Fa-f]{2}){5}\Z")

CAMERA_CHOICE_ARGUMENT_SPEC = dict(
    # No default: a default would count as given and clash with the others.
    all=dict(type="bool"),
    ip=dict(type="str"),
    macs=dict(type="list", elements="str"),
    from_file=dict(type="path"),
)

CAMERA_CHOICE_RULES = dict(
    mutually_exclusive=[CAMERA_CHOICES],
    required_one_of=[CAMERA_CHOICES],
)


def argument_spec(*parts):
    """One module's argument spec from the shared parts and its own, copied so
    that no module changes what the others get."""
    merged = {}
    for part in parts:
        merged.update((name, dict(option)) for name, option in part.items())
    return merged


def explanation(stderr):
    """What norvane-cli said went wrong: its own lines of standard error
    (those it starts with its name) and its closing line, without the
    progress lines in between; the closing lines when it said nothing so."""
    lines = stderr.strip().splitlines()
    findings = [line for line in lines if line.startswith(FINDING_PREFIX)]
    if not findings:
        return "\n".join(lines[-MESSAGE_LINES:])
    closing = lines[-1:] if lines[-1] not in findings else []
    return "\n".join(findings[-MESSAGE_LINES:] + closing)


def version_text(version):
    return ".".join(str(number) for number in version)


def cli_version(output):
    """The version norvane-cli --version names, or None when the output is
    not what norvane-cli says."""
    found = VERSION_LINE.match(output.strip())
    return tuple(int(number) for number in found.groups()) if found else None


def exit_text(rc):
    """An exit status with what it means."""
    meaning = EXIT_MEANINGS.get(rc)
    return "exit status %d%s" % (rc, ": " + meaning if meaning else "")


class CliRun:
    """One finished norvane-cli run: its command, exit status, standard error
    and the JSON document it printed."""

    def __init__(self, cmd, rc, document, stderr):
        self.cmd = cmd
        self.rc = rc
        self.document = document
        self.stderr = stderr

    @property
    def cameras(self):
        """The per-camera list of a command's result, dry run or report."""
        return self.document.get("cameras", [])

    def facts(self):
        """What every module returns about the run itself."""
        return dict(cmd=self.cmd, rc=self.rc, stderr=self.stderr)


class NorvaneCli:
    """norvane-cli as the module's parameters describe it: which program,
    behind which prefix, with which global options."""

    def __init__(self, module):
        self.module = module
        # cmd, rc and stderr of the last run that returned no result.
        self.last_facts = {}
        self.version = None
        params = module.params
        if params.get("inventory_file") and params.get("no_inventory"):
            module.fail_json(msg="inventory_file and no_inventory exclude each other")
        for name in OPTION_VALUES:
            value = params.get(name)
            if isinstance(value, str) and value.startswith("-"):
                module.fail_json(msg="%s: %r starts with \"-\" and would be read as an option; nothing was run "
                                     "(a file of that name is ./%s; no inventory at all is no_inventory: true)"
                                     % (name, value, value))

    def global_options(self):
        """The options norvane-cli reads before its subcommand."""
        params = self.module.params
        options = ["--format", "json"]
        if params.get("interface"):
            options += ["--interface", params["interface"]]
        if params.get("timeout") is not None:
            options += ["--timeout", repr(float(params["timeout"]))]
        if params.get("inventory_file"):
            options += ["--inventory", params["inventory_file"]]
        elif params.get("no_inventory"):
            options.append("--no-inventory")
        return options

    def command(self, subcommand):
        """The whole command line: prefix, program, global options, subcommand."""
        params = self.module.params
        return list(params["command_prefix"]) + [params["cli"]] + self.global_options() + list(subcommand)

    def camera_choice(self):
        """The arguments naming the cameras: all, an address block, MACs or a file."""
        params = self.module.params
        if params.get("all") is not None:
            if not params["all"]:
                self.module.fail_json(msg="all: false chooses no camera; give ip, macs or from_file instead")
            return ["--all"]
        if params.get("ip"):
            return ["--ip", params["ip"]]
        if params.get("from_file"):
            return ["--from", params["from_file"]]
        # Each one must be a MAC address: anything else (say "--all") would be
        # read as an option and change which cameras the command reaches.
        bad = [mac for mac in params["macs"] if not MAC_ADDRESS.match(mac)]
        if bad or not params["macs"]:
            self.module.fail_json(msg="macs: not MAC addresses: %s" % ", ".join(repr(mac) for mac in bad)
                                  if bad else "macs: the list is empty")
        return list(params["macs"])

    def check_version(self):
        """Asks norvane-cli its version before any command runs, and refuses
        one this collection does not know: a result it cannot read comes only
        after the command, when the cameras may already have changed."""
        if self.version is not None:
            return
        cmd = list(self.module.params["command_prefix"]) + [self.module.params["cli"], "--version"]
        rc, stdout, stderr = self.module.run_command(cmd, check_rc=False)
        version = cli_version(stdout) if rc == EXIT_DONE else None
        facts = dict(cmd=cmd, rc=rc, stderr=stderr)
        made_for = "this collection needs norvane-cli %s or later of major version %s (JSON schema %d)" % (
            version_text(MINIMUM_CLI_VERSION), " or ".join(str(major) for major in SCHEMA_OF_MAJOR_VERSION),
            SCHEMA_VERSION)
        if version is None:
            self.module.fail_json(msg="cannot tell which norvane-cli this is (%s --version: %s, %r); %s. "
                                      "Nothing was run" % (self.module.params["cli"], exit_text(rc),
                                                           (stdout.strip() or stderr.strip())[:200], made_for),
                                  **facts)
        if version < MINIMUM_CLI_VERSION or SCHEMA_OF_MAJOR_VERSION.get(version[0]) != SCHEMA_VERSION:
            self.module.fail_json(msg="norvane-cli %s on the site host: %s. Nothing was run; install the "
                                      "Norvane package made with this collection (norvane.fleet.site_host)"
                                      % (version_text(version), made_for), **facts)
        self.version = version

    def run(self, subcommand, none_answered=False, sends=True):
        """Runs norvane-cli and returns its parsed output; fails the task when
        nothing trustworthy came back (usage error, no JSON, another schema).
        With none_answered, a command that found no camera to send to (and so
        sent nothing) returns None instead of failing. sends is False for a
        command that reaches no camera (a scan, a dry run): only then may a
        result that cannot be read say nothing changed."""
        self.check_version()
        cmd = self.command(subcommand)
        # The audit log names Ansible as the actor, with the task: Ansible
        # gives a module no task name of its own, so the one a play sets in
        # NORVANE_ANSIBLE_TASK (environment:), else the module's name.
        task = os.environ.get("NORVANE_ANSIBLE_TASK") or getattr(self.module, "_name", "") or "ansible"
        rc, stdout, stderr = self.module.run_command(cmd, check_rc=False,
                                                     environ_update={"NORVANE_ANSIBLE_TASK": task})
        facts = dict(cmd=cmd, rc=rc, stderr=stderr)
        if rc == EXIT_USAGE:
            self.module.fail_json(msg="norvane-cli refused the command line, nothing was sent: %s"
                                  % explanation(stderr), changed=False, **facts)
        if none_answered and found_none(rc, stdout, stderr):
            self.last_facts = facts
            return None
        document, unreadable = self._parse(stdout)
        unreadable = unreadable or self._schema_fault(document)
        if unreadable:
            self._fail_unread(unreadable, sends, stdout, facts)
        return CliRun(cmd, rc, document, stderr)

    def _fail_unread(self, why, sends, stdout, facts):
        """Fails with what is known of a run whose result cannot be read: that
        it ran, its exit status, what it said. A command that may have reached
        the cameras is never reported unchanged."""
        said = explanation(facts["stderr"])
        msg = "norvane-cli ran (%s), but its result cannot be read: %s%s" % (
            exit_text(facts["rc"]), why, "; it said: " + said if said else "")
        if sends:
            msg += (". The cameras may have changed: see norvane-cli history on the site host before running "
                    "this again")
        self.module.fail_json(msg=msg, changed=sends, stdout=stdout, **facts)

    @staticmethod
    def _parse(stdout):
        """The JSON on standard output and None, or None and why there is none:
        without any output norvane-cli stopped before a result; with something
        else, the program is not the norvane-cli these modules know."""
        if not stdout.strip():
            return None, "it printed no result"
        try:
            return json.loads(stdout), None
        except ValueError:
            return None, "it printed no JSON (its output began with %r)" % stdout.strip().splitlines()[0][:200]

    @staticmethod
    def _schema_fault(document):
        """Why the JSON's fields may mean something else than what the modules
        read, or None; a list (the scan) carries the version on each element."""
        elements = document if isinstance(document, list) else [document]
        for element in elements:
            version = element.get("schema") if isinstance(element, dict) else None
            if version != SCHEMA_VERSION:
                return ("it wrote JSON of schema %r; this collection reads schema %d: use a norvane-cli and a "
                        "norvane.fleet made for each other" % (version, SCHEMA_VERSION))
        return None

    def dry_run(self, subcommand, none_answered=False):
        """The command's dry run: what would be sent to which camera, as
        {mac, address, changes: [{setting, now, new}]} per camera; None when
        none_answered allows it and no camera answered."""
        run = self.run(list(subcommand) + ["--dry-run"], none_answered=none_answered, sends=False)
        if run is None:
            return None
        if not isinstance(run.document, dict) or run.document.get("dry_run") is not True:
            self.module.fail_json(msg="norvane-cli's dry run did not say it was one (no \"dry_run\": true)",
                                  **run.facts())
        if run.rc != EXIT_DONE:
            self.module.fail_json(msg="norvane-cli's dry run failed: %s" % explanation(run.stderr),
                                  planned=run.cameras, **run.facts())
        return run

    def finish(self, run, changed, **result):
        """Ends the task: failed with everything parsed when norvane-cli's exit
        status says a camera or a check failed, otherwise done."""
        result.update(run.facts())
        if run.rc != EXIT_DONE:
            self.module.fail_json(msg="norvane-cli failed (%s): %s" % (exit_text(run.rc), explanation(run.stderr)),
                                  changed=changed, **result)
        self.module.exit_json(changed=changed, **result)


def found_none(rc, stdout, stderr):
    """Whether norvane-cli stopped because no camera answered its search: exit
    status 1, no result, and its own line saying so."""
    return (rc == 1 and not stdout.strip()
            and any(line.startswith(NONE_ANSWERED) for line in stderr.splitlines()))


def differs(camera):
    """Whether a camera of a dry run would really change: one of its settings
    has a new value other than the one it has now."""
    return any(change.get("now") != change.get("new") for change in camera.get("changes", []))


def plan_diff(cameras):
    """A dry run's changes as --diff shows them: one line per setting that
    would change, with its value now (before) and its new value (after)."""
    before, after = [], []
    for camera in cameras:
        for change in camera.get("changes", []):
            if change.get("now") != change.get("new"):
                name = "%s (%s) %s: " % (camera.get("mac"), camera.get("address"), change.get("setting"))
                before.append(name + str(change.get("now")) + "\n")
                after.append(name + str(change.get("new")) + "\n")
    return dict(before="".join(before), after="".join(after))


def macs_of(cameras):
    """The cameras' MAC addresses, each once, in their order."""
    macs = []
    for camera in cameras:
        if camera["mac"] not in macs:
            macs.append(camera["mac"])
    return macs


def any_outcome(cameras, outcome):
    """Whether any camera ended with this outcome."""
    return any(camera.get("outcome") == outcome for camera in cameras)
