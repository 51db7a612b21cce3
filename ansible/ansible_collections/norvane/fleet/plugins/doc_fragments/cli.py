# -*- coding: utf-8 -*-
# Copyright: Norvane developers
# Apache License 2.0 (see https://www.apache.org/licenses/LICENSE-2.0)
"""The options every norvane.fleet module that runs norvane-cli shares, and
the camera choice of the modules that send commands."""

from __future__ import absolute_import, division, print_function

__metaclass__ = type


class ModuleDocFragment(object):
    DOCUMENTATION = r"""
options:
  cli:
    description:
      - The norvane-cli program on the site host, by name (looked up in C(PATH)) or path.
    type: str
    default: norvane-cli
  command_prefix:
    description:
      - Words put before the program, for example C([nsenter, --net=/proc/123/ns/net, --]) to search from
        another network namespace, or C([sudo, -u, norvane]).
    type: list
    elements: str
    default: []
  interface:
    description:
      - Send the search only through this local IPv4 address (C(--interface)). Without it, norvane-cli
        searches through every interface of the host.
    type: str
  timeout:
    description:
      - Seconds to wait for the cameras to answer (C(--timeout)); norvane-cli's default is 10.
    type: float
  inventory_file:
    description:
      - The inventory file on the site host that norvane-cli writes each scan and each command's outcome
        to (C(--inventory)). Without it and without C(no_inventory), norvane-cli uses its own default
        under the user's data folder.
      - Excludes C(no_inventory).
    type: path
  no_inventory:
    description:
      - Neither read nor write an inventory on the site host (C(--no-inventory)).
    type: bool
    default: false
notes:
  - The options cli, command_prefix, interface, timeout, inventory_file and no_inventory can be given once
    for every module of the collection that runs norvane-cli, with
    C(module_defaults) and the group C(group/norvane.fleet.cli).
  - Exit status of norvane-cli 2 (the command line was wrong; nothing was sent) and 130 (interrupted)
    always fail the task, as does output that is not JSON of schema 1.
  - Before its first command the module runs C(norvane-cli --version) and refuses, having run nothing, a
    norvane-cli older than 1.4.0 or of a major version other than 1.
  - When a result cannot be read the task fails with the command, its exit status and standard error; a
    command that may have reached the cameras (anything but a scan or a dry run) is then changed.
requirements:
  - norvane-cli 1.4.0 or later of major version 1 on the site host, with C(--format json) results of
    schema 1.
"""

    CAMERA_CHOICE = r"""
options:
  all:
    description:
      - Every camera that answers within C(timeout), in the order of their addresses (C(--all)).
      - Exactly one of C(all), C(ip), C(macs) and C(from_file) must be given; C(all=false) chooses nothing
        and is refused.
    type: bool
  ip:
    description:
      - The cameras answering from an address (C(127.10.0.5)), a range (C(127.10.0.5-20)) or a block
        (C(127.10.0.0/24)) (C(--ip)).
    type: str
  macs:
    description:
      - The cameras by MAC address, each of which must answer.
    type: list
    elements: str
  from_file:
    description:
      - A file on the site host listing the cameras (C(--from)) - MAC addresses one a line, or what
        C(norvane-cli scan) writes as JSON or CSV.
    type: path
"""
