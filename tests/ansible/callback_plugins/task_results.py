# Copyright: Norvane developers
# Apache License 2.0 (see https://www.apache.org/licenses/LICENSE-2.0)
"""Keeps every task's result of a playbook run in a JSON file, for the tests
of norvane.fleet: ansible-core has no JSON output of its own, and the tests
read what each module returned on each site."""

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
name: task_results
type: aggregate
short_description: Write each task's result on each host to a JSON file
description:
  - At the end of the run, writes {"tasks" - task name to host to result, "stats" - host to counts} to the
    file named by the environment variable NORVANE_TASK_RESULTS. Each result also says how the task ended
    (status ok, failed, skipped or unreachable, and failed true or false). A play run in waves adds each
    wave's hosts to the same task.
requirements:
  - enabled in callbacks_enabled (ANSIBLE_CALLBACKS_ENABLED=task_results)
"""

import json
import os

from ansible.plugins.callback import CallbackBase


class CallbackModule(CallbackBase):
    CALLBACK_VERSION = 2.0
    CALLBACK_TYPE = "aggregate"
    CALLBACK_NAME = "task_results"
    CALLBACK_NEEDS_ENABLED = True

    def __init__(self):
        super(CallbackModule, self).__init__()
        self.tasks = {}

    def _keep(self, result, status):
        """The module's result with how the task ended (the result handed to
        a callback no longer says it failed)."""
        kept = dict(result._result, failed=status == "failed", status=status)
        self.tasks.setdefault(result._task.get_name(), {})[result._host.get_name()] = kept

    def v2_runner_on_ok(self, result):
        self._keep(result, "ok")

    def v2_runner_on_failed(self, result, ignore_errors=False):
        self._keep(result, "failed")

    def v2_runner_on_skipped(self, result):
        self._keep(result, "skipped")

    def v2_runner_on_unreachable(self, result):
        self._keep(result, "unreachable")

    def v2_playbook_on_stats(self, stats):
        hosts = sorted(stats.processed)
        with open(os.environ["NORVANE_TASK_RESULTS"], "w") as out:
            json.dump({"tasks": self.tasks, "stats": {host: stats.summarize(host) for host in hosts}}, out,
                      default=str)
