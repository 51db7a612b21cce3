# -*- coding: utf-8 -*-
# Copyright: Norvane developers
# Apache License 2.0 (see https://www.apache.org/licenses/LICENSE-2.0)
"""Writes the fleet's files on the controller: whole or not at all, and only
when their content changes, so that a file another program is reading is never
half written and a run that changes nothing reports no change."""

from __future__ import absolute_import, division, print_function

__metaclass__ = type

import json
import os
import tempfile


def json_text(document):
    """A document as the fleet's files hold it: indented, keys in their order,
    UTF-8 as it is."""
    return json.dumps(document, indent=2, ensure_ascii=False) + "\n"


def current_text(path):
    """The file's content, or None when there is none to compare with."""
    try:
        with open(path, encoding="utf-8", newline="") as existing:
            return existing.read()
    except (OSError, UnicodeDecodeError):
        return None


def write_if_changed(module, path, text):
    """Replaces the file with the text when it differs (not in check mode);
    returns whether it differed. The new content goes to a temporary file
    beside it first, then takes its place in one rename."""
    if current_text(path) == text:
        return False
    if module.check_mode:
        return True
    folder = os.path.dirname(os.path.abspath(path))
    try:
        os.makedirs(folder, exist_ok=True)
        handle, temporary = tempfile.mkstemp(dir=folder, prefix=".%s." % os.path.basename(path))
    except OSError as error:
        module.fail_json(msg="cannot write %s: %s" % (path, error))
    try:
        with os.fdopen(handle, "w", encoding="utf-8", newline="") as out:
            out.write(text)
        os.chmod(temporary, 0o666 & ~current_umask())
        os.replace(temporary, path)
    except OSError as error:
        os.unlink(temporary)
        module.fail_json(msg="cannot write %s: %s" % (path, error))
    return True


def current_umask():
    """The process's umask: a new file gets the mode any other file written
    here would (mkstemp's own is 0600)."""
    umask = os.umask(0o022)
    os.umask(umask)
    return umask
