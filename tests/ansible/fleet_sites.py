"""Simulated Norvane sites on one machine, for the tests and the benchmark of
the norvane.fleet collection.

Each site is a network namespace of its own (a sleeping process keeps it
alive), with its simulated cameras inside, so that each site's multicast
search reaches its own cameras only, as on real sites behind their routers.
Ansible reaches each site through the local connection and runs norvane-cli
behind `nsenter --net=/proc/PID/ns/net --`. Everything runs inside the private
loopback-only namespace of scripts/in-private-netns: a site namespace has
nothing but its own loopback either.
"""

import json
import os
import subprocess
import time

REPOSITORY = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# Where Ansible finds norvane.fleet (CTest names it; else this checkout's).
COLLECTIONS_PATH = os.path.realpath(os.environ.get("NORVANE_ANSIBLE_COLLECTIONS", os.path.join(REPOSITORY, "ansible")))
SCHEMA_FOLDER = os.path.join(REPOSITORY, "docs", "schema")
CALLBACK_FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "callback_plugins")

# A site's namespace: loopback up, multicast on it and the camera group routed
# to it, as scripts/in-private-netns makes the outer one; "ready" once it is.
SITE_NAMESPACE_SCRIPT = ("set -e; ip link set lo up; ip link set lo multicast on; ip route add 239.0.0.0/8 dev lo; "
                         "echo ready; exec sleep infinity")

# The simulator's datagram log names these for what a search brings: the
# search itself and the scan's echo of each reply. Anything else is a command.
SEARCH_ACTIONS = frozenset(("search", "listed"))

# Long enough for a loaded two-core machine; only a guard against a hang.
READY_WITHIN_S = 60
ANSIBLE_WITHIN_S = 900


def require_private_namespace():
    """Refuses to start anything outside scripts/in-private-netns: nothing
    here may send on a real network."""
    if os.environ.get("NORVANE_PRIVATE_NETNS") != "1":
        raise SystemExit("run this inside scripts/in-private-netns: it starts simulated cameras and searches for them")


def program(variable, build_path):
    """A program's path from the environment (as CTest gives it), else from
    the build folder."""
    path = os.environ.get(variable) or os.path.join(REPOSITORY, "build", build_path)
    if not os.access(path, os.X_OK):
        raise SystemExit("%s not found: build it, or set %s" % (path, variable))
    return os.path.abspath(path)


def norvane_cli():
    return program("NORVANE_CLI", "tools/cli/norvane-cli")


def norvane_camsim():
    return program("NORVANE_CAMSIM", "tools/camsim/norvane-camsim")


def wait_until_ready(read, what, process):
    """Waits until what read() returns says "ready"; fails when the process
    ends first or the wait outlasts any sane start."""
    deadline = time.monotonic() + READY_WITHIN_S
    while time.monotonic() < deadline:
        if "ready" in read():
            return
        if process.poll() is not None:
            raise RuntimeError("%s ended before it was ready (exit %s): %s" % (what, process.returncode, read()))
        time.sleep(0.05)
    raise RuntimeError("%s was not ready within %d s: %s" % (what, READY_WITHIN_S, read()))


class Site:
    """One site: its namespace, kept by a sleeper, and the simulators in it."""

    def __init__(self, name, folder, processes):
        self.name = name
        self.folder = folder
        self._processes = processes
        self.simulator_logs = []
        self._sleeper = self._start(["unshare", "--net", "bash", "-c", SITE_NAMESPACE_SCRIPT],
                                    stdout=subprocess.PIPE, text=True)
        wait_until_ready(self._sleeper.stdout.readline, "the namespace of site " + name, self._sleeper)

    @property
    def pid(self):
        return self._sleeper.pid

    @property
    def command_prefix(self):
        """What runs a command inside the site's namespace."""
        return ["nsenter", "--net=/proc/%d/ns/net" % self.pid, "--"]

    def _start(self, command, **streams):
        process = subprocess.Popen(command, stdin=subprocess.DEVNULL, **streams)
        self._processes.append(process)
        return process

    def start_simulator(self, *options):
        """Starts norvane-camsim in the site with these options and a datagram
        log of its own; returns the log's path once the cameras answer."""
        number = len(self.simulator_logs) + 1
        log = os.path.join(self.folder, "%s-camsim-%d.jsonl" % (self.name, number))
        output_path = os.path.join(self.folder, "%s-camsim-%d.out" % (self.name, number))
        with open(output_path, "w") as output:
            simulator = self._start(self.command_prefix + [norvane_camsim(), "--log", log] + list(options),
                                    stdout=output, stderr=subprocess.STDOUT)

        def read_output():
            with open(output_path) as text:
                return text.read()

        wait_until_ready(read_output, "the simulator of site " + self.name, simulator)
        self.simulator_logs.append(log)
        return log

    def host_vars(self, folder, timeout):
        """The site's host in the Ansible inventory: reached by the local
        connection, its norvane-cli run in its namespace with an inventory
        file and a rollout report of its own in the run's folder."""
        return dict(
            ansible_connection="local",
            ansible_python_interpreter="/usr/bin/python3",
            norvane_cli=norvane_cli(),
            norvane_command_prefix=self.command_prefix,
            norvane_timeout=timeout,
            norvane_inventory_file=os.path.join(folder, self.name + "-inventory.sqlite"),
            norvane_report_file=os.path.join(folder, self.name + "-rollout.json"))


class FleetSites:
    """Every site of one test or benchmark run, and every process it started,
    all ended by close() whatever happened."""

    def __init__(self, folder):
        self.folder = folder
        self.sites = []
        self._processes = []

    def add_site(self, name):
        site = Site(name, self.folder, self._processes)
        self.sites.append(site)
        return site

    def close(self):
        """Ends each process this run started, by its own id."""
        for process in reversed(self._processes):
            if process.poll() is None:
                process.terminate()
        for process in self._processes:
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
            if process.stdout:
                process.stdout.close()
        self._processes.clear()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def add_unreachable_site(self, name):
        """A site whose host Ansible cannot reach: SSH to a loopback port
        nothing listens on, refused at once."""
        self.sites.append(UnreachableSite(name))

    def write_inventory(self, path, timeout=1.5, **site_vars):
        """The Ansible inventory: each site a host of group norvane_sites,
        in the order they were added."""
        hosts = {site.name: dict(site.host_vars(self.folder, timeout), **site_vars) for site in self.sites}
        with open(path, "w") as out:
            json.dump({"all": {"children": {"norvane_sites": {"hosts": hosts}}}}, out, indent=2)
        return path


class UnreachableSite:
    """A site in the inventory with no host behind it."""

    def __init__(self, name):
        self.name = name

    @staticmethod
    def host_vars(folder, timeout):
        return dict(ansible_connection="ssh", ansible_host="127.0.0.1", ansible_port=9, norvane_timeout=timeout)


def ansible_environment(folder):
    """The environment for Ansible: this repository's collection, every file
    Ansible keeps in the run's folder (not the home folder) and none in the
    source tree, no colours."""
    env = dict(os.environ)
    env.update(
        ANSIBLE_COLLECTIONS_PATH=COLLECTIONS_PATH,
        ANSIBLE_HOME=os.path.join(folder, "ansible-home"),
        ANSIBLE_LOCAL_TEMP=os.path.join(folder, "ansible-local"),
        ANSIBLE_REMOTE_TEMP=os.path.join(folder, "ansible-remote"),
        ANSIBLE_NOCOLOR="1",
        ANSIBLE_RETRY_FILES_ENABLED="0",
        PYTHONDONTWRITEBYTECODE="1",
    )
    env.pop("ANSIBLE_CONFIG", None)
    return env


def run_ansible(folder, arguments, **extra_env):
    """Runs an Ansible program in the run's folder (so that a relative fleet
    folder lands there and no ansible.cfg of the caller's is read)."""
    env = ansible_environment(folder)
    env.update(extra_env)
    return subprocess.run(arguments, cwd=folder, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                          timeout=ANSIBLE_WITHIN_S, check=False)


def run_playbook(folder, arguments):
    """Runs ansible-playbook and returns how it ended with each task's result
    on each host, as the task_results callback beside this file keeps them."""
    results_path = os.path.join(folder, "task-results.json")
    if os.path.exists(results_path):
        os.remove(results_path)
    done = run_ansible(folder, ["ansible-playbook"] + list(arguments), ANSIBLE_CALLBACK_PLUGINS=CALLBACK_FOLDER,
                       ANSIBLE_CALLBACKS_ENABLED="task_results", NORVANE_TASK_RESULTS=results_path)
    if not os.path.exists(results_path):
        raise RuntimeError("ansible-playbook ended (exit %d) before any result: %s\n%s"
                           % (done.returncode, done.stdout[-3000:], done.stderr[-3000:]))
    with open(results_path) as results:
        return done, json.load(results)


def firmware_image(path, version, size=200000, marker_at=1000):
    """A firmware image the simulated cameras take: random bytes with the
    version marker they read it from."""
    marker = b"FIRMWARE-VERSION=" + version.encode() + b"\0"
    data = bytearray(os.urandom(size))
    data[marker_at:marker_at + len(marker)] = marker
    with open(path, "wb") as out:
        out.write(data)
    return path


def log_entries(path):
    """Every line a simulator logged: one per datagram received, and one per
    upload event."""
    if not os.path.exists(path):
        return []
    with open(path) as log:
        return [json.loads(line) for line in log if line.strip()]


def commands_received(entries):
    """The log entries that are no part of a search: commands and uploads."""
    return [entry for entry in entries if entry.get("action") not in SEARCH_ACTIONS]
