#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright: Norvane developers
# Apache License 2.0 (see https://www.apache.org/licenses/LICENSE-2.0)
"""Switches DHCP or Auto-IP on or off on a site's cameras, idempotently."""

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
---
module: network_mode
short_description: Switch DHCP or Auto-IP on or off on a site's cameras
description:
  - Runs C(norvane-cli --format json dhcp on|off) or C(auto-ip on|off) on the site host for the cameras
    chosen.
  - First asks norvane-cli for a dry run, then sends the command only to the cameras whose setting
    differs from I(state). When none differs nothing is sent and nothing changed, so the task is
    idempotent.
  - Changed when at least one camera it was sent to came back verified.
  - In check mode only the dry run runs - nothing is sent to any camera - and the task reports the
    change the cameras listed in C(to_change) would make.
  - With C(--diff), each setting that differs is shown as it is (before) and as it is to be (after).
  - Fails when norvane-cli exits non-zero (a camera did not answer or its change was not verified),
    still returning every camera's outcome.
version_added: 1.0.0
author: Norvane developers
extends_documentation_fragment:
  - norvane.fleet.cli
  - norvane.fleet.cli.camera_choice
  - ansible.builtin.action_common_attributes
attributes:
  check_mode:
    support: full
  diff_mode:
    support: full
  platform:
    platforms: posix
options:
  mode:
    description:
      - Which setting - C(dhcp) or C(auto_ip).
    type: str
    choices: [dhcp, auto_ip]
    required: true
  state:
    description:
      - Switch it on or off. Quote the value (C("on")) - unquoted, YAML reads it as a boolean.
    type: str
    choices: ["on", "off"]
    required: true
  all_clones:
    description:
      - Send although several cameras answer with one MAC address; every one of them takes the command
        (C(--all-clones)). Without it norvane-cli refuses and nothing is sent.
    type: bool
    default: false
"""

EXAMPLES = r"""
- name: Every camera of the site takes its address from DHCP
  norvane.fleet.network_mode:
    mode: dhcp
    state: "on"
    all: true

- name: No Auto-IP on the cameras of one block
  norvane.fleet.network_mode:
    mode: auto_ip
    state: "off"
    ip: 10.20.0.0/24
    timeout: 5
"""

RETURN = r"""
planned:
  description: The dry run - every camera chosen, with the settings it has now and would have.
  returned: always
  type: list
  elements: dict
  sample:
    - mac: "02:4E:56:00:00:01"
      address: "127.10.0.1"
      changes: [{setting: DHCP, now: "off", new: "on"}]
to_change:
  description: The MAC addresses of the cameras whose setting differs - those the command was (or in
    check mode would be) sent to.
  returned: always
  type: list
  elements: str
cameras:
  description: What became of each camera the command was sent to; empty when nothing was sent.
  returned: always
  type: list
  elements: dict
  sample:
    - mac: "02:4E:56:00:00:01"
      address: "127.10.0.1"
      outcome: verified
      reason: null
cmd:
  description: The last command that ran.
  returned: always
  type: list
  elements: str
rc:
  description: The last command's exit status.
  returned: always
  type: int
stderr:
  description: What the last command said on standard error.
  returned: always
  type: str
"""

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.norvane.fleet.plugins.module_utils.norvane_cli import (
    CAMERA_CHOICE_ARGUMENT_SPEC,
    CAMERA_CHOICE_RULES,
    COMMON_ARGUMENT_SPEC,
    NorvaneCli,
    any_outcome,
    argument_spec,
    differs,
    macs_of,
    plan_diff,
)

ARGUMENT_SPEC = argument_spec(
    COMMON_ARGUMENT_SPEC,
    CAMERA_CHOICE_ARGUMENT_SPEC,
    dict(
        mode=dict(type="str", choices=["dhcp", "auto_ip"], required=True),
        state=dict(type="str", choices=["on", "off"], required=True),
        all_clones=dict(type="bool", default=False),
    ),
)

SUBCOMMANDS = {"dhcp": "dhcp", "auto_ip": "auto-ip"}


def mode_command(params):
    """The subcommand and its state, with --all-clones when asked for."""
    command = [SUBCOMMANDS[params["mode"]], params["state"]]
    if params["all_clones"]:
        command.append("--all-clones")
    return command


def main():
    module = AnsibleModule(argument_spec=ARGUMENT_SPEC, supports_check_mode=True, **CAMERA_CHOICE_RULES)
    cli = NorvaneCli(module)
    command = mode_command(module.params)
    plan = cli.dry_run(command + cli.camera_choice())
    to_change = macs_of([camera for camera in plan.cameras if differs(camera)])
    summary = dict(planned=plan.cameras, to_change=to_change)
    if module._diff:
        summary["diff"] = plan_diff(plan.cameras)
    if module.check_mode or not to_change:
        cli.finish(plan, changed=bool(to_change), cameras=[], **summary)
    sent = cli.run(command + to_change)
    cli.finish(sent, changed=any_outcome(sent.cameras, "verified"), cameras=sent.cameras, **summary)


if __name__ == "__main__":
    main()
