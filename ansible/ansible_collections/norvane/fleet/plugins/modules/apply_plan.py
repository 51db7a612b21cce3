#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright: Norvane developers
# Apache License 2.0 (see https://www.apache.org/licenses/LICENSE-2.0)
"""Gives a site's cameras the settings of an addressing plan."""

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
---
module: apply_plan
short_description: Give a site's cameras the settings an addressing plan lists
description:
  - Runs C(norvane-cli --format json apply PLAN.csv) on the site host. norvane-cli checks the plan as a
    whole against itself and the cameras that answer, sends it wave by wave and verifies each camera by
    a fresh answer from its planned address.
  - Changed when at least one camera whose settings differed from the plan came back verified.
  - In check mode norvane-cli only shows what it would send (C(--dry-run)); nothing reaches a camera,
    no report is written, and the task is changed when any camera's settings differ from the plan;
    with C(--diff) each setting that differs is shown as it is (before) and as planned (after).
  - Fails when norvane-cli exits non-zero (a finding in the plan without I(force), a camera that did not
    answer or was not verified), still returning every line's outcome.
version_added: 1.0.0
author: Norvane developers
extends_documentation_fragment:
  - norvane.fleet.cli
  - ansible.builtin.action_common_attributes
attributes:
  check_mode:
    support: full
  diff_mode:
    support: full
  platform:
    platforms: posix
options:
  src:
    description:
      - The plan on the site host - a CSV file whose title line names the columns mac, ip, mask, gateway,
        dns1, dns2, dhcp, auto_ip; an empty cell keeps the camera's value. Copy it there first, for example
        with M(ansible.builtin.copy).
    type: path
    required: true
  force:
    description:
      - Send although the plan's checks found something (an address in use, a camera that did not answer,
        a clone) (C(--force)).
    type: bool
    default: false
  parallel:
    description:
      - Send to at most this many cameras at a time, wave by wave (C(--parallel)); all at once without it.
    type: int
  report:
    description:
      - Also write what became of each line to this JSON file on the site host (C(--report)). Not written
        in check mode.
    type: path
"""

EXAMPLES = r"""
- name: Put the plan on the site host
  ansible.builtin.copy:
    src: "plans/{{ inventory_hostname }}.csv"
    dest: /var/tmp/addressing-plan.csv
    mode: "0644"

- name: Give the cameras their planned addresses, fifty at a time
  norvane.fleet.apply_plan:
    src: /var/tmp/addressing-plan.csv
    parallel: 50
    report: /var/tmp/addressing-plan-result.json
"""

RETURN = r"""
cameras:
  description: What became of each line of the plan; in check mode, the dry run's cameras instead.
  returned: always
  type: list
  elements: dict
  sample:
    - line: 3
      mac: "02:4E:56:00:00:01"
      address: "127.10.0.1"
      new_address: "127.10.1.1"
      outcome: verified
      reason: null
      changed: true
planned:
  description: In check mode, every camera of the plan with the settings it would change.
  returned: check mode
  type: list
  elements: dict
  sample:
    - mac: "02:4E:56:00:00:01"
      address: "127.10.0.1"
      changes: [{setting: IP, now: "127.10.0.1", new: "127.10.1.1"}]
cmd:
  description: The command that ran.
  returned: always
  type: list
  elements: str
rc:
  description: norvane-cli's exit status.
  returned: always
  type: int
stderr:
  description: What norvane-cli said on standard error.
  returned: always
  type: str
"""

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.norvane.fleet.plugins.module_utils.norvane_cli import (
    COMMON_ARGUMENT_SPEC,
    NorvaneCli,
    argument_spec,
    differs,
    plan_diff,
)

ARGUMENT_SPEC = argument_spec(
    COMMON_ARGUMENT_SPEC,
    dict(
        src=dict(type="path", required=True),
        force=dict(type="bool", default=False),
        parallel=dict(type="int"),
        report=dict(type="path"),
    ),
)


def apply_arguments(params):
    """The apply subcommand with the options a dry run shares with a real run."""
    arguments = ["apply", params["src"]]
    if params["force"]:
        arguments.append("--force")
    if params["parallel"] is not None:
        arguments += ["--parallel", str(params["parallel"])]
    return arguments


def really_changed(camera):
    """A line whose camera had settings to change and was verified with them."""
    return camera.get("changed") is True and camera.get("outcome") == "verified"


def main():
    module = AnsibleModule(argument_spec=ARGUMENT_SPEC, supports_check_mode=True)
    cli = NorvaneCli(module)
    arguments = apply_arguments(module.params)
    if module.check_mode:
        plan = cli.dry_run(arguments)
        shown = dict(diff=plan_diff(plan.cameras)) if module._diff else {}
        cli.finish(plan, changed=any(differs(camera) for camera in plan.cameras), planned=plan.cameras,
                   cameras=plan.cameras, **shown)
    if module.params["report"]:
        arguments += ["--report", module.params["report"]]
    run = cli.run(arguments)
    cli.finish(run, changed=any(really_changed(camera) for camera in run.cameras), cameras=run.cameras)


if __name__ == "__main__":
    main()
