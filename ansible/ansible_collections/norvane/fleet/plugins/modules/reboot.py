#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright: Norvane developers
# Apache License 2.0 (see https://www.apache.org/licenses/LICENSE-2.0)
"""Restarts a site's cameras."""

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
---
module: reboot
short_description: Restart a site's cameras
description:
  - Runs C(norvane-cli --format json reboot --yes) on the site host for the cameras chosen and waits
    until each is seen restarting.
  - Changed when at least one camera came back verified.
  - In check mode norvane-cli only shows what it would send (C(--dry-run)); nothing reaches a camera
    and every camera chosen counts as a change.
  - Fails when norvane-cli exits non-zero (a camera did not answer or did not restart), still returning
    every camera's outcome.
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
    support: none
  platform:
    platforms: posix
options:
  all_clones:
    description:
      - Send although several cameras answer with one MAC address; every one of them restarts
        (C(--all-clones)). Without it norvane-cli refuses and nothing is sent.
    type: bool
    default: false
"""

EXAMPLES = r"""
- name: Restart the cameras of one block
  norvane.fleet.reboot:
    ip: 10.20.0.0/24

- name: Restart two cameras by MAC address
  norvane.fleet.reboot:
    macs: ["02:4E:56:00:00:01", "02:4E:56:00:00:07"]
"""

RETURN = r"""
planned:
  description: In check mode, the dry run - every camera chosen, with the restart it would get.
  returned: check mode
  type: list
  elements: dict
  sample:
    - mac: "02:4E:56:00:00:01"
      address: "127.10.0.1"
      changes: [{setting: restart, now: "", new: restarted}]
cameras:
  description: What became of each camera; empty in check mode.
  returned: always
  type: list
  elements: dict
  sample:
    - mac: "02:4E:56:00:00:01"
      address: "127.10.0.1"
      outcome: verified
      reason: null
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
    CAMERA_CHOICE_ARGUMENT_SPEC,
    CAMERA_CHOICE_RULES,
    COMMON_ARGUMENT_SPEC,
    NorvaneCli,
    any_outcome,
    argument_spec,
    differs,
)

ARGUMENT_SPEC = argument_spec(
    COMMON_ARGUMENT_SPEC,
    CAMERA_CHOICE_ARGUMENT_SPEC,
    dict(all_clones=dict(type="bool", default=False)),
)


def main():
    module = AnsibleModule(argument_spec=ARGUMENT_SPEC, supports_check_mode=True, **CAMERA_CHOICE_RULES)
    cli = NorvaneCli(module)
    command = ["reboot", "--yes"] + (["--all-clones"] if module.params["all_clones"] else []) + cli.camera_choice()
    if module.check_mode:
        plan = cli.dry_run(command)
        cli.finish(plan, changed=any(differs(camera) for camera in plan.cameras), planned=plan.cameras, cameras=[])
    run = cli.run(command)
    cli.finish(run, changed=any_outcome(run.cameras, "verified"), cameras=run.cameras)


if __name__ == "__main__":
    main()
