#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright: Norvane developers
# Apache License 2.0 (see https://www.apache.org/licenses/LICENSE-2.0)
"""Uploads a firmware image to a site's cameras and checks they run it."""

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
---
module: firmware_update
short_description: Upload a firmware image to a site's cameras and check that they run it
description:
  - Runs C(norvane-cli --format json update --file IMAGE) on the site host for the cameras chosen.
    norvane-cli uploads the image, follows each camera's write and searches for it until it is back on
    the new firmware; its report (one entry per camera) is the module's result.
  - Changed when at least one camera ended C(updated). With I(expect_version), a camera that already
    reports it gets nothing and ends C(already on version), which is no change; so a rollout that stopped
    can be run again as it was.
  - With I(all) or I(ip), a site where no camera answers is nothing to do - nothing is sent, the task is
    ok and not changed, and C(nothing_to_do) is true - unless I(min_cameras) asks for more.
  - In check mode norvane-cli only shows which cameras would get the image, in which order
    (C(--dry-run)); nothing reaches a camera, no report is written, and every camera chosen counts as
    a change.
  - Fails when norvane-cli exits non-zero (a camera failed, was skipped, did not come back, or came back
    on another firmware than I(expect_version)), still returning the report.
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
  image:
    description:
      - The firmware image on the site host (C(--file)).
    type: path
    required: true
  parallel:
    description:
      - At most this many cameras upload and write at a time (C(--parallel)); all at once without it.
    type: int
  max_failures:
    description:
      - Start no further camera after this many failures (C(--max-failures)); those not started end
        C(skipped).
    type: int
  canary:
    description:
      - Update the first camera alone and start the others only once it is back on the new firmware
        (C(--canary)).
    type: bool
    default: false
  expect_version:
    description:
      - A camera counts as updated only when it comes back reporting this firmware text
        (C(--expect-version)).
    type: str
  reinstall:
    description:
      - Send the image also to the cameras that already report I(expect_version) (C(--reinstall)).
    type: bool
    default: false
  retry:
    description:
      - Try the cameras that failed or were skipped up to this many more times (C(--retry)).
    type: int
  return_timeout:
    description:
      - Seconds a camera may take to come back after writing its image (C(--return-timeout));
        norvane-cli's default is 180.
    type: float
  write_limit:
    description:
      - Seconds a camera may take from the upload's first byte to its last write report
        (C(--write-limit)); norvane-cli's default is 900.
    type: float
  force:
    description:
      - Send an image that looks like text, such as a web page saved by mistake (C(--force)).
    type: bool
    default: false
  min_cameras:
    description:
      - Fail, sending nothing, when fewer cameras answer (a site whose cameras are all gone is then a
        failure, not nothing to do). norvane-cli's dry run counts them first, which takes one more search.
    type: int
  report:
    description:
      - Also write the report to this JSON file on the site host (C(--report)), for example to fetch it to
        the controller afterwards. norvane-cli checks it can write there before anything is sent. Not
        written in check mode.
    type: path
"""

EXAMPLES = r"""
- name: Update the site's cameras four at a time, one first as a canary
  norvane.fleet.firmware_update:
    image: /var/tmp/camera-2.0.1.bin
    all: true
    parallel: 4
    canary: true
    max_failures: 1
    expect_version: "2.0.1"
    report: /var/tmp/norvane-rollout.json
  register: update

- name: List the cameras that were not updated
  ansible.builtin.debug:
    msg: "{{ update.cameras | rejectattr('outcome', 'eq', 'updated') | map(attribute='mac') | list }}"
"""

RETURN = r"""
report:
  description: norvane-cli's update report - the image, the plan and one entry per camera; in check
    mode, the dry run instead.
  returned: always
  type: dict
  sample:
    schema: 1
    image: {file: fw.bin, size: 200000, sha256: "4ed4f198..."}
    plan: {parallel: 4, canary: true, max_failures: 1}
    cameras:
      - mac: "02:4E:56:00:00:01"
        address: "127.10.0.1"
        firmware_before: "4352.0"
        firmware_after: "2.0.1"
        outcome: updated
        attempts: 1
        upload_started: "2026-12-18T08:05:37.153Z"
        upload_ended: "2026-12-18T08:05:37.157Z"
        write_ended: "2026-12-18T08:05:37.461Z"
        reason: null
cameras:
  description: The report's cameras. Each outcome is one of C(updated), C(already on version),
    C(version unchanged), C(not back), C(not restarted), C(failed), C(skipped), C(disputed) or
    C(pending); in check mode, the dry run's cameras with the change each would get.
  returned: always
  type: list
  elements: dict
nothing_to_do:
  description: True when no camera answered, so nothing was sent (I(all) or I(ip) only).
  returned: always
  type: bool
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
  description: norvane-cli's progress and its findings, from standard error.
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
    dict(
        image=dict(type="path", required=True),
        parallel=dict(type="int"),
        max_failures=dict(type="int"),
        canary=dict(type="bool", default=False),
        expect_version=dict(type="str"),
        retry=dict(type="int"),
        return_timeout=dict(type="float"),
        write_limit=dict(type="float"),
        force=dict(type="bool", default=False),
        min_cameras=dict(type="int"),
        reinstall=dict(type="bool", default=False),
        report=dict(type="path"),
    ),
)

# Options passed on as they are, by the flag norvane-cli knows them by.
VALUED_OPTIONS = (
    ("parallel", "--parallel"),
    ("max_failures", "--max-failures"),
    ("expect_version", "--expect-version"),
    ("retry", "--retry"),
    ("return_timeout", "--return-timeout"),
    ("write_limit", "--write-limit"),
)
SWITCHES = (("canary", "--canary"), ("force", "--force"), ("reinstall", "--reinstall"))


def update_arguments(params):
    """The update subcommand with the options a dry run shares with a real run."""
    arguments = ["update", "--file", params["image"]]
    for name, flag in VALUED_OPTIONS:
        if params[name] is not None:
            arguments += [flag, str(params[name])]
    arguments += [flag for name, flag in SWITCHES if params[name]]
    return arguments


def nothing_to_do(module, cli):
    """Ends the task when no camera answered: nothing was sent, so there was
    nothing to do, unless the operator asked for a minimum."""
    wanted = module.params["min_cameras"]
    if wanted:
        module.fail_json(msg="no camera answered; min_cameras asks for %d: nothing was sent" % wanted,
                         changed=False, nothing_to_do=False, report=None, cameras=[], **cli.last_facts)
    # failed=False said outright: Ansible takes an exit status other than 0 (rc 1 here) for a failure.
    module.exit_json(changed=False, failed=False, nothing_to_do=True, msg="no camera answered: nothing to do",
                     report=None, cameras=[], **cli.last_facts)


def main():
    module = AnsibleModule(argument_spec=ARGUMENT_SPEC, supports_check_mode=True, **CAMERA_CHOICE_RULES)
    cli = NorvaneCli(module)
    arguments = update_arguments(module.params) + cli.camera_choice()
    # Only a search for whatever answers can find nothing to do; named cameras must answer.
    searching = bool(module.params["all"] or module.params["ip"])
    wanted = module.params["min_cameras"]
    if module.check_mode or wanted:
        plan = cli.dry_run(arguments, none_answered=searching)
        if plan is None:
            nothing_to_do(module, cli)
        if wanted and len(plan.cameras) < wanted:
            module.fail_json(msg="%d camera(s) answered; min_cameras asks for %d: nothing was sent"
                             % (len(plan.cameras), wanted), changed=False, nothing_to_do=False,
                             report=plan.document, cameras=plan.cameras, **plan.facts())
        if module.check_mode:
            cli.finish(plan, changed=any(differs(camera) for camera in plan.cameras), report=plan.document,
                       cameras=plan.cameras, nothing_to_do=False)
    if module.params["report"]:
        arguments += ["--report", module.params["report"]]
    run = cli.run(arguments, none_answered=searching)
    if run is None:
        nothing_to_do(module, cli)
    cli.finish(run, changed=any_outcome(run.cameras, "updated"), report=run.document, cameras=run.cameras,
               nothing_to_do=False)


if __name__ == "__main__":
    main()
