# -*- coding: utf-8 -*-
# Copyright: Norvane developers
# Apache License 2.0 (see https://www.apache.org/licenses/LICENSE-2.0)
"""The fleet inventory as CSV: the columns and cells norvane-cli scan
--format csv writes, with the site first, so that a spreadsheet made for one
site's list reads the fleet's too."""

from __future__ import absolute_import, division, print_function

__metaclass__ = type

import csv
import io

# The scan's fields in the order norvane-cli scan --format csv writes them;
# a field a newer scan adds follows them.
SCAN_COLUMNS = ("mac", "ip", "gateway", "netmask", "dns1", "dns2", "http_port", "rtsp_port", "fw_ver", "firmware",
                "run_time_s", "auto_ip", "dhcp", "user_id", "seen_via", "flags")

# What makes a spreadsheet take a cell for a formula, and what it passes over
# before looking (spaces, zero-width and bidirectional marks), as norvane-cli's
# own CSV guards its cells.
FORMULA_SIGNS = frozenset(u"=+-@\uff1d\uff0b\uff0d\uff20")
SPACES = frozenset(u" \u00a0\u1680\u2028\u2029\u202f\u205f\u2060\u3000\ufeff\u061c"
                   u"\u202a\u202b\u202c\u202d\u202e\u2066\u2067\u2068\u2069") | frozenset(
    chr(c) for c in range(0x2000, 0x2010))


def csv_columns(cameras):
    """site, the scan's columns, then any field a newer scan added."""
    known = ("site",) + SCAN_COLUMNS
    extra = sorted({key for camera in cameras for key in camera} - set(known))
    return list(known) + extra


def is_blank(character):
    """A character a spreadsheet passes over before it looks for a formula."""
    return character in SPACES or ord(character) < 0x20 or 0x7F <= ord(character) <= 0x9F


def guard_cell(text):
    """A text cell a spreadsheet shows as text, never runs as a formula (a
    camera's user id can be anything): the same apostrophe norvane-cli's own
    CSV puts before one."""
    if text[:1] in ("\t", "\r"):
        return "'" + text
    for character in text:
        if not is_blank(character):
            return "'" + text if character in FORMULA_SIGNS else text
    return text


def cell(value):
    """One value as the CSV cell norvane-cli would write for it."""
    if value is None:
        return ""
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, (int, float)):
        return str(value)
    if isinstance(value, list):
        return guard_cell("; ".join(str(item) for item in value))
    return guard_cell(str(value))


def csv_text(cameras):
    """The inventory as CSV, a title line first."""
    columns = csv_columns(cameras)
    out = io.StringIO()
    writer = csv.writer(out, lineterminator="\n")
    writer.writerow(columns)
    for camera in cameras:
        writer.writerow([cell(camera.get(column)) for column in columns])
    return out.getvalue()
