#!/usr/bin/env bash
# Lints the norvane.fleet collection (ansible/) with every rule of ansible-lint.
# Offline and in a private loopback-only namespace: it installs the collection
# into a cache of its own and must reach no server.
set -euo pipefail
repository=$(cd "$(dirname "$0")/.." && pwd)
cd "$repository/ansible/ansible_collections/norvane/fleet"
exec "$repository/scripts/in-private-netns" ansible-lint --offline --nocolor "$@"
