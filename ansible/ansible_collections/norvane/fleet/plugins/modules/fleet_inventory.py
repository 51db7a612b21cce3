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
    flagged C(duplicate MAC)). Sites are separate networks, so one IP address seen at two sites is no
    fault; one MAC address seen at two sites is a camera moved, or a clone across sites, and each such
    camera names the other sites in C(also_at) (with a warning).
  - Each site whose scan failed is named in C(failed_sites) with the reason, and its cameras are not
    listed. When every site failed, the file keeps the cameras it held and is marked C(stale), so an
    old inventory never looks current.
  - A site whose scan listed no camera is named in C(empty_sites) of the JSON inventory, and the task
    warns of it, so that a dead site does not pass unseen among the others.
  - A file is rewritten only when its content changes, in one rename, so a reader never sees it half
    written.
  - Changed only when the fleet changed - a camera new, gone, or with other settings, or a site failed
    or back - not when only the cameras' run times moved on. With C(--diff) the before and after show
    what changed.
version_added: 1.0.0
author: Norvane developers
extends_documentation_fragment:
  - ansible.builtin.action_common_attributes
attributes:
  check_mode:
    support: full
  diff_mode:
    support: full
  platform:
    platforms: posix
options:
  scans:
    description:
      - Each site's name with the cameras its scan listed (the C(cameras) that M(norvane.fleet.scan)
        returns), in the order the sites are to be listed.
    type: dict
    required: true
  failed_sites:
    description:
      - Each site whose scan failed with the reason, in the order the sites are to be listed.
    type: dict
    default: {}
  json_dest:
    description:
      - Where to write the JSON inventory - an object with C(schema) 1, the list of C(sites), those of them
        where no camera answered (C(empty_sites)), the C(failed_sites) with their reasons, and the list of
        C(cameras), each camera with C(site) first, then the scan's fields, then C(also_at).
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
failed_sites:
  description: The sites whose scan failed, each with its reason.
  returned: always
  type: list
  elements: dict
  sample:
    - site: site-07
      reason: "The task exceeded the timeout of 120 seconds"
stale:
  description: Whether every site failed, so that the file keeps the cameras of an earlier run.
  returned: always
  type: bool
sites:
  description: The sites in the inventory, in order.
  returned: always
  type: list
  elements: str
empty_sites:
  description: The sites where no camera answered, in order.
  returned: always
  type: list
  elements: str
camera_count:
  description: How many cameras the inventory lists, over all sites.
  returned: always
  type: int
  sample: 3000
"""

import json

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.norvane.fleet.plugins.module_utils.fleet_csv import csv_text
from ansible_collections.norvane.fleet.plugins.module_utils.fleet_files import current_text, json_text, write_if_changed

ARGUMENT_SPEC = dict(
    scans=dict(type="dict", required=True),
    failed_sites=dict(type="dict", default={}),
    json_dest=dict(type="path", required=True),
    csv_dest=dict(type="path"),
)

# The version each scan element carries: the fleet document carries it once.
PER_ELEMENT_KEYS = ("schema",)

# What moves on between two runs without the fleet changing.
VOLATILE_KEYS = ("run_time_s",)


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
    name_other_sites(module, cameras)
    return cameras


def name_other_sites(module, cameras):
    """Gives each camera the other sites its MAC address answered at, and
    warns once per such address."""
    sites_of = {}
    for camera in cameras:
        sites = sites_of.setdefault(camera.get("mac"), [])
        if camera["site"] not in sites:
            sites.append(camera["site"])
    for camera in cameras:
        camera["also_at"] = [site for site in sites_of[camera.get("mac")] if site != camera["site"]]
    for mac, sites in sites_of.items():
        if len(sites) > 1:
            module.warn("%s answered at %s: a camera moved, or a clone across sites" % (mac, ", ".join(sites)))


def previous_document(path):
    """The inventory an earlier run wrote, or None."""
    text = current_text(path)
    try:
        document = json.loads(text) if text else None
    except ValueError:
        return None
    return document if isinstance(document, dict) else None


def stale_document(previous, failed):
    """Every site failed: the cameras an earlier run listed, marked stale."""
    document = {"schema": 1, "sites": [], "empty_sites": [], "cameras": []}
    if previous and previous.get("schema") == 1:
        document.update((key, previous[key]) for key in ("sites", "empty_sites", "cameras")
                        if isinstance(previous.get(key), list))
    document["failed_sites"] = failed
    document["stale"] = True
    return document


def fleet_view(document):
    """What the fleet is, without what moves on by itself: the text that
    decides `changed` and that --diff shows."""
    if not document:
        return ""
    view = {key: value for key, value in document.items() if key != "cameras"}
    view["cameras"] = [{key: value for key, value in camera.items() if key not in VOLATILE_KEYS}
                       for camera in document.get("cameras", []) if isinstance(camera, dict)]
    return json_text(view)


def main():
    module = AnsibleModule(argument_spec=ARGUMENT_SPEC, supports_check_mode=True)
    scans = module.params["scans"]
    failed = [{"site": site, "reason": str(reason)} for site, reason in module.params["failed_sites"].items()]
    previous = previous_document(module.params["json_dest"])
    if failed and not scans:
        document = stale_document(previous, failed)
        cameras = document["cameras"]
    else:
        cameras = fleet_cameras(module, scans)
        empty = [site for site, listed in scans.items() if not listed]
        for site in empty:
            module.warn("no camera answered at site %s: it is listed in empty_sites" % site)
        document = {"schema": 1, "sites": list(scans), "empty_sites": empty, "failed_sites": failed, "stale": False,
                    "cameras": cameras}
    before, after = fleet_view(previous), fleet_view(document)
    write_if_changed(module, module.params["json_dest"], json_text(document))
    if module.params["csv_dest"]:
        write_if_changed(module, module.params["csv_dest"], csv_text(cameras))
    result = dict(changed=before != after, sites=document["sites"], empty_sites=document["empty_sites"],
                  failed_sites=failed, stale=document["stale"], camera_count=len(cameras))
    if module._diff and before != after:
        result["diff"] = dict(before=before, after=after, before_header=module.params["json_dest"],
                              after_header=module.params["json_dest"])
    if document["stale"]:
        module.fail_json(msg="no site could be scanned (%s): %s keeps the cameras of an earlier run, marked stale"
                         % ("; ".join("%s: %s" % (f["site"], f["reason"]) for f in failed), module.params["json_dest"]),
                         **result)
    module.exit_json(**result)


if __name__ == "__main__":
    main()
