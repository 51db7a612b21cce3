#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright: Norvane developers
# Apache License 2.0 (see https://www.apache.org/licenses/LICENSE-2.0)
"""Lists the cameras that answer a site host's search."""

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
---
module: scan
short_description: List the IP cameras that answer on a site's network
description:
  - Runs C(norvane-cli --format json scan) on the site host. The search is multicast and stops at the
    first router, so it finds the cameras of the site host's own networks only.
  - Only reads; it runs in check mode too and never reports a change.
  - A site where no camera answers is no failure - norvane-cli lists none and exits 0 - but it is never
    silent either, as a dead site would hide among the live ones - the task is ok, warns "no camera
    answered at this site", and returns C(empty) true with no C(cameras). Give C(expect) to have it fail.
  - Fails when norvane-cli exits non-zero - no search could be sent, or fewer than C(expect) cameras
    answered - still returning the cameras it listed.
version_added: 1.0.0
author: Norvane developers
extends_documentation_fragment:
  - norvane.fleet.cli
  - ansible.builtin.action_common_attributes
attributes:
  check_mode:
    support: full
  diff_mode:
    support: none
  platform:
    platforms: posix
options:
  seconds:
    description:
      - How long to search (C(--seconds)); norvane-cli's default is 15, a full search cycle.
    type: float
  expect:
    description:
      - Fail when fewer cameras answer (C(--expect)); with it, a site where none answers fails.
    type: int
"""

EXAMPLES = r"""
- name: List the site's cameras
  norvane.fleet.scan:
    seconds: 5
    expect: 40
    inventory_file: /var/lib/norvane/inventory.sqlite
  register: site_scan

- name: Name the cameras flagged by their own site's scan
  ansible.builtin.debug:
    msg: "{{ norvane_cameras | selectattr('flags') | map(attribute='mac') | list }}"
"""

RETURN = r"""
cameras:
  description: Every camera that answered, as norvane-cli scan lists it; empty when none did.
  returned: always
  type: list
  elements: dict
  sample:
    - mac: "02:4E:56:00:00:01"
      ip: "127.10.0.1"
      netmask: "255.0.0.0"
      gateway: "127.10.255.254"
      dns1: "127.0.0.53"
      dns2: "127.0.0.54"
      dhcp: false
      auto_ip: false
      firmware: "4352.0"
      fw_ver: "1100"
      flags: ["duplicate MAC"]
      http_port: 80
      rtsp_port: 554
      run_time_s: 601
      seen_via: "eth0 192.0.2.10"
      user_id: "camera-0001"
      schema: 1
empty:
  description: True when no camera answered.
  returned: always
  type: bool
ansible_facts:
  description: The same list as the fact C(norvane_cameras).
  returned: always
  type: dict
  contains:
    norvane_cameras:
      description: Every camera that answered.
      type: list
      elements: dict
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
)

ARGUMENT_SPEC = argument_spec(
    COMMON_ARGUMENT_SPEC,
    dict(
        seconds=dict(type="float"),
        expect=dict(type="int"),
    ),
)


def scan_arguments(params):
    """The scan subcommand with its own options."""
    arguments = ["scan"]
    if params["seconds"] is not None:
        arguments += ["--seconds", repr(float(params["seconds"]))]
    if params["expect"] is not None:
        arguments += ["--expect", str(params["expect"])]
    return arguments


def main():
    module = AnsibleModule(argument_spec=ARGUMENT_SPEC, supports_check_mode=True)
    cli = NorvaneCli(module)
    run = cli.run(scan_arguments(module.params), sends=False)
    empty = run.rc == 0 and run.document == []
    if empty:
        module.warn("no camera answered at this site (%s): its network or its cameras may be down; "
                    "expect makes this a failure" % " ".join(run.cmd))
    cli.finish(run, changed=False, empty=empty, cameras=run.document,
               ansible_facts=dict(norvane_cameras=run.document))


if __name__ == "__main__":
    main()
