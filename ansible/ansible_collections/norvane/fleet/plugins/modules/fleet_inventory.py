#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright: Norvane developers
# Apache License 2.0 (see https://www.apache.org/licenses/LICENSE-2.0)
"""Merges the sites' scans into one fleet inventory on the controller."""

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
---
module: fleet_inventory
short_description: Write one inventory of every site's cameras, as JSON and CSV
description:
  - Runs on the controller, delegated to localhost once for the play, after M(norvane.fleet.scan) ran on
    every site, and writes every camera of every site once, each with the name of its site.
  - Each camera keeps the flags its own site's scan gave it (a clone within a site is two cameras, both
    flagged C(duplicate MAC)). Sites are separate networks, so one MAC address or IP address seen at two
    sites is no fault and adds no flag.
  - A file is rewritten only when its content changes, in one rename, so a reader never sees it half
    written.
version_added: 1.0.0
author: Norvane developers
extends_documentation_fragment:
  - ansible.builtin.action_common_attributes
attributes:
  check_mode:
    support: full
  diff_mode:
    support: none
  platform:
    platforms: posix
options:
  scans:
    description:
      - Each site's name with the cameras its scan listed (the C(cameras) that M(norvane.fleet.scan)
        returns), in the order the sites are to be listed.
    type: dict
    required: true
  json_dest:
    description:
      - Where to write the JSON inventory - an object with C(schema) 1, the list of C(sites) and the list of
        C(cameras), each camera with C(site) first, then the scan's fields.
    type: path
    required: true
  csv_dest:
    description:
      - Where to write the CSV inventory - a title line, C(site) first, then the columns of
        C(norvane-cli scan --format csv), flags joined with C("; "). Not written without it.
    type: path
"""

EXAMPLES = r"""
- name: Write the fleet inventory
  norvane.fleet.fleet_inventory:
    scans: "{{ dict(ansible_play_hosts | zip(ansible_play_hosts | map('extract', hostvars, 'norvane_cameras'))) }}"
    json_dest: fleet/fleet-inventory.json
    csv_dest: fleet/fleet-inventory.csv
  delegate_to: localhost
  run_once: true
"""

RETURN = r"""
sites:
  description: The sites in the inventory, in order.
  returned: always
  type: list
  elements: str
camera_count:
  description: How many cameras the inventory lists, over all sites.
  returned: always
  type: int
  sample: 3000
"""

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.norvane.fleet.plugins.module_utils.fleet_csv import csv_text
from ansible_collections.norvane.fleet.plugins.module_utils.fleet_files import json_text, write_if_changed

ARGUMENT_SPEC = dict(
    scans=dict(type="dict", required=True),
    json_dest=dict(type="path", required=True),
    csv_dest=dict(type="path"),
)

# The version each scan element carries: the fleet document carries it once.
PER_ELEMENT_KEYS = ("schema",)


def fleet_cameras(module, scans):
    """Every camera of every site once, with its site first, flags as its own
    site's scan gave them."""
    cameras = []
    for site, listed in scans.items():
        if not isinstance(listed, list) or not all(isinstance(camera, dict) for camera in listed):
            module.fail_json(msg="the scan of site %s is not a list of cameras" % site)
        for camera in listed:
            entry = {"site": site}
            entry.update((key, value) for key, value in camera.items() if key not in PER_ELEMENT_KEYS)
            cameras.append(entry)
    return cameras


def main():
    module = AnsibleModule(argument_spec=ARGUMENT_SPEC, supports_check_mode=True)
    scans = module.params["scans"]
    cameras = fleet_cameras(module, scans)
    document = {"schema": 1, "sites": list(scans), "cameras": cameras}
    changed = write_if_changed(module, module.params["json_dest"], json_text(document))
    if module.params["csv_dest"]:
        changed = write_if_changed(module, module.params["csv_dest"], csv_text(cameras)) or changed
    module.exit_json(changed=changed, sites=list(scans), camera_count=len(cameras))


if __name__ == "__main__":
    main()
