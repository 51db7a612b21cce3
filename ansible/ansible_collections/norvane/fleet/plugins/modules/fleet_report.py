#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright: Norvane developers
# Apache License 2.0 (see https://www.apache.org/licenses/LICENSE-2.0)
"""Assembles the sites' update reports into one fleet report on the controller."""

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
---
module: fleet_report
short_description: Write one report of a firmware rollout over every site
description:
  - Runs on the controller, delegated to localhost once per wave of a rollout, and writes the fleet
    report - the image, then each site in order with its status and its own update report as
    M(norvane.fleet.firmware_update) wrote it, fetched to the controller.
  - A site is C(updated), C(failed) or C(nothing to do) (no camera answered, nothing was sent) as
    I(statuses) says; a site missing from I(statuses) is
    C(not started) and its report is null, whatever file may lie in I(report_dir) from an earlier run
    (unless the report already at I(dest) tells it, as below).
  - Written again after every wave, in one rename, so the file is whole and tells every site even when
    the rollout stops at a failing site.
  - Merges into the report already at I(dest) when it is of the same image, so that a run limited to
    some sites (C(--limit)) keeps the record of the others - each site in the order it first appeared, the
    sites this run reached with their new status, and a site this run did not start with what the earlier
    run said of it. A report of another image is replaced - a rollout of a new image starts a new record.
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
  sites:
    description:
      - Every site of the rollout, in order, those not reached yet too.
      - Each name must be a file name (no C(/), not C(.) or C(..) alone), as it names the site's report
        in I(report_dir); the task fails on any other before it reads or writes anything.
    type: list
    elements: str
    required: true
  statuses:
    description:
      - The status of each site the rollout has reached, C(updated), C(failed) or C(nothing to do), by site
        name.
    type: dict
    default: {}
  report_dir:
    description:
      - The folder on the controller holding each reached site's report as C(SITE.json). A reached site
        without one (its update stopped before norvane-cli wrote it) has a null report.
    type: path
    required: true
  image:
    description:
      - The firmware image the rollout sends, as the operator named it.
    type: str
  dest:
    description:
      - Where to write the fleet report.
    type: path
    required: true
"""

EXAMPLES = r"""
- name: Write the fleet report after this wave
  norvane.fleet.fleet_report:
    sites: "{{ ansible_play_hosts_all }}"
    statuses: "{{ dict(ansible_play_hosts_all | zip(ansible_play_hosts_all | map('extract', hostvars)
                  | map(attribute='norvane_site_status', default='not started'))) }}"
    report_dir: /srv/rollout/reports
    image: /var/tmp/camera-2.0.1.bin
    dest: /srv/rollout/fleet-report.json
  delegate_to: localhost
  run_once: true
"""

RETURN = r"""
sites:
  description: Each site of the written report with its status, without the reports.
  returned: always
  type: list
  elements: dict
  sample: [{site: a, status: updated}, {site: b, status: failed}, {site: c, status: not started}]
"""

import json
import os

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.norvane.fleet.plugins.module_utils.fleet_files import json_text, write_if_changed

ARGUMENT_SPEC = dict(
    sites=dict(type="list", elements="str", required=True),
    statuses=dict(type="dict", default={}),
    report_dir=dict(type="path", required=True),
    image=dict(type="str"),
    dest=dict(type="path", required=True),
)

REACHED = ("updated", "failed", "nothing to do")
NOT_STARTED = "not started"


def is_file_name(site):
    """Whether a site's name can name its report file in the report folder
    and nothing else: a site called "../../x" must not read a file outside."""
    return site not in ("", ".", "..") and "/" not in site and "\0" not in site


def site_report(module, report_dir, site):
    """The site's own update report, or None when norvane-cli wrote none."""
    path = os.path.join(report_dir, site + ".json")
    try:
        with open(path, encoding="utf-8") as report:
            return json.load(report)
    except FileNotFoundError:
        return None
    except (OSError, ValueError) as error:
        module.fail_json(msg="cannot read the report of site %s (%s): %s" % (site, path, error))


def site_entry(module, site):
    """One site's status with its report; a site not reached has none."""
    status = module.params["statuses"].get(site, NOT_STARTED)
    if status == NOT_STARTED:
        return {"site": site, "status": status, "report": None}
    if status not in REACHED:
        module.fail_json(msg="site %s has status %r; a reached site is one of %s" % (site, status, ", ".join(REACHED)))
    return {"site": site, "status": status, "report": site_report(module, module.params["report_dir"], site)}


def earlier_entries(path, image):
    """The sites of the report already at path, by name, when it is a report
    of the same image; none when there is none or it is of another."""
    try:
        with open(path, encoding="utf-8") as existing:
            document = json.load(existing)
    except (OSError, ValueError):
        return {}
    if not isinstance(document, dict) or document.get("schema") != 1 or document.get("image") != image:
        return {}
    entries = document.get("sites")
    if not isinstance(entries, list):
        return {}
    return {entry["site"]: entry for entry in entries
            if isinstance(entry, dict) and isinstance(entry.get("site"), str) and is_file_name(entry["site"])}


def merged(earlier, entries):
    """The earlier sites in their order, each replaced by this run's entry
    unless this run did not start it, then this run's new sites."""
    ours = {entry["site"]: entry for entry in entries}
    kept = [ours[site] if site in ours and ours[site]["status"] != NOT_STARTED else entry
            for site, entry in earlier.items()]
    return kept + [entry for entry in entries if entry["site"] not in earlier]


def main():
    module = AnsibleModule(argument_spec=ARGUMENT_SPEC, supports_check_mode=True)
    sites = module.params["sites"]
    unfit = [site for site in sites if not is_file_name(site)]
    if unfit:
        module.fail_json(msg="site names that are no file name in the report folder (a \"/\", or \".\" or "
                             "\"..\" alone): %s" % ", ".join(repr(site) for site in unfit))
    unknown = sorted(set(module.params["statuses"]) - set(sites))
    if unknown:
        module.fail_json(msg="statuses name sites that are not in sites: %s" % ", ".join(unknown))
    entries = merged(earlier_entries(module.params["dest"], module.params["image"]),
                     [site_entry(module, site) for site in sites])
    document = {"schema": 1, "image": module.params["image"], "sites": entries}
    changed = write_if_changed(module, module.params["dest"], json_text(document))
    module.exit_json(changed=changed, sites=[{"site": e["site"], "status": e["status"]} for e in entries])


if __name__ == "__main__":
    main()
