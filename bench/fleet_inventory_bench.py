#!/usr/bin/env python3
"""Times the norvane.fleet inventory playbook over simulated sites: each site a
network namespace of its own with its simulated cameras, Ansible reaching each
through the local connection, the controller merging every site's scan into
one fleet inventory. Prints the wall time, the controller's peak memory and
how many cameras the fleet file holds. Run it inside the private namespace:

  scripts/in-private-netns python3 bench/fleet_inventory_bench.py --sites 3 --cameras 1000
"""
import argparse
import json
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "ansible"))
import fleet_sites  # noqa: E402  (shared with the collection's test)

MIB = 1024 * 1024


def proportional_memory(pid):
    """A process's proportional set size in bytes: its resident memory with
    each page shared by N processes counted 1/N, so that a tree's sum is the
    memory the tree really holds (forked Ansible workers share most pages)."""
    with open("/proc/%d/smaps_rollup" % pid) as rollup:
        for line in rollup:
            if line.startswith("Pss:"):
                return int(line.split()[1]) * 1024
    return 0


def process_table():
    """Each live process's parent, name and proportional memory, from /proc."""
    table = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as stat:
                text = stat.read()
            memory = proportional_memory(int(entry))
        except OSError:
            continue  # ended meanwhile
        name = text[text.index("(") + 1:text.rindex(")")]
        parent = int(text[text.rindex(")") + 2:].split()[1])
        table[int(entry)] = (parent, name, memory)
    return table


def descendants(table, root):
    """The root and every process below it that is still in the table."""
    tree = {root} if root in table else set()
    grew = True
    while grew:
        below = {pid for pid, (parent, _, _) in table.items() if parent in tree} - tree
        tree |= below
        grew = bool(below)
    return tree


class TreeMemory:
    """Samples the memory of a process and all its descendants until stopped:
    the peak of the whole tree, and of the norvane-cli processes within it
    (which run on the site hosts, not on the controller, in a real fleet)."""

    SITE_PROGRAMS = ("norvane-cli", "nsenter")

    def __init__(self, root, every_s=0.05):
        self.root = root
        self.every_s = every_s
        self.peak_controller = 0
        self.peak_sites = 0
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._sample, daemon=True)
        self._thread.start()

    def _sample(self):
        while not self._stop.is_set():
            table = process_table()
            tree = [table[pid] for pid in descendants(table, self.root)]
            self.peak_controller = max(self.peak_controller,
                                       sum(rss for _, name, rss in tree if name not in self.SITE_PROGRAMS))
            self.peak_sites = max(self.peak_sites, sum(rss for _, name, rss in tree if name in self.SITE_PROGRAMS))
            self._stop.wait(self.every_s)

    def stop(self):
        self._stop.set()
        self._thread.join()


def start_sites(fleet, count, cameras):
    """The sites, each with its own simulator of the same cameras: the same
    MAC addresses and addresses at every site, as separate networks allow."""
    for number in range(1, count + 1):
        fleet.add_site("site-%d" % number).start_simulator("--cameras", str(cameras))


def run_inventory(folder, inventory, seconds, expect):
    """Runs the inventory playbook, sampling its process tree; returns its
    exit status, the wall time and the memory figures."""
    env = fleet_sites.ansible_environment(folder)
    started = time.monotonic()
    with open(os.path.join(folder, "ansible-playbook.log"), "w") as log:
        playbook = subprocess.Popen(["ansible-playbook", "-i", inventory, "norvane.fleet.inventory",
                                     "-e", json.dumps({"norvane_scan_seconds": seconds, "norvane_expect": expect})],
                                    cwd=folder, env=env, stdout=log, stderr=subprocess.STDOUT)
        memory = TreeMemory(playbook.pid)
        rc = playbook.wait()
    wall_s = time.monotonic() - started
    memory.stop()
    # Only ansible-playbook has been waited for so far (the sites still run):
    # the children's figure is the largest single process of its tree.
    largest = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss * 1024
    return rc, wall_s, memory, largest


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--sites", type=int, default=3)
    parser.add_argument("--cameras", type=int, default=1000, help="cameras per site")
    parser.add_argument("--seconds", type=float, default=5, help="how long each site's scan searches")
    parser.add_argument("--timeout", type=float, default=5, help="norvane-cli --timeout on each site")
    args = parser.parse_args()
    fleet_sites.require_private_namespace()

    folder = tempfile.mkdtemp(prefix="norvane-fleet-bench-")
    with fleet_sites.FleetSites(folder) as fleet:
        start_sites(fleet, args.sites, args.cameras)
        inventory = fleet.write_inventory(os.path.join(folder, "sites.json"), timeout=args.timeout)
        rc, wall_s, memory, largest = run_inventory(folder, inventory, args.seconds, args.cameras)
    with open(os.path.join(folder, "fleet", "fleet-inventory.json")) as text:
        listed = len(json.load(text)["cameras"])
    expected = args.sites * args.cameras
    print("%d sites x %d cameras, scans of %g s: exit %d, %.1f s wall time"
          % (args.sites, args.cameras, args.seconds, rc, wall_s))
    print("peak memory (proportional set size): controller (ansible-playbook, its workers and modules) %.0f MiB; "
          "norvane-cli of all sites together %.0f MiB; largest single process (max RSS) %.0f MiB"
          % (memory.peak_controller / MIB, memory.peak_sites / MIB, largest / MIB))
    print("fleet inventory: %d cameras of %d expected" % (listed, expected))
    if rc != 0 or listed != expected:
        sys.exit("the fleet inventory is not complete: see %s/ansible-playbook.log" % folder)
    shutil.rmtree(folder)


if __name__ == "__main__":
    main()
