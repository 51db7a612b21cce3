#!/usr/bin/env python3
"""Times norvane-cli apply: a plan giving every simulated camera a new address,
sent in waves, to the last camera verified at its new address; with the tool's
peak memory. Run it inside the private namespace:

  scripts/in-private-netns python3 bench/apply_plan_bench.py --cameras 1000 --parallel 50
"""
import argparse
import os
import resource
import subprocess
import sys
import tempfile
import time


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cameras", type=int, default=1000)
    parser.add_argument("--parallel", type=int, default=50)
    parser.add_argument("--build", default="build", help="the build folder (default: build)")
    parser.add_argument("--runs", type=int, default=1)
    args = parser.parse_args()
    if args.cameras > 65000:
        sys.exit("at most 65,000 cameras")

    cli = os.path.join(args.build, "tools/cli/norvane-cli")
    camsim = os.path.join(args.build, "tools/camsim/norvane-camsim")
    folder = tempfile.mkdtemp(prefix="norvane-apply-bench-")
    sim = subprocess.Popen([camsim, "--cameras", str(args.cameras)], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                           text=True)
    try:
        for line in sim.stdout:
            if line.strip() == "ready" or line.endswith("ready\n"):
                break
        else:
            sys.exit("the simulator ended before it was ready")
        for run in range(args.runs):
            # Run 1 moves every camera from 127.10.x.y to 127.20.x.y; run 2 moves it back, and so on.
            source, target = (10, 20) if run % 2 == 0 else (20, 10)
            plan = os.path.join(folder, "plan.csv")
            with open(plan, "w") as out:
                out.write("mac,ip\n")
                for n in range(1, args.cameras + 1):
                    out.write("02:4E:56:%02X:%02X:%02X,127.%d.%d.%d\n" % (n >> 16, (n >> 8) & 0xFF, n & 0xFF,
                                                                          target, n >> 8, n & 0xFF))
            started = time.monotonic()
            tool = subprocess.Popen([cli, "apply", plan, "--parallel", str(args.parallel), "--timeout", "20",
                                     "--format", "json"], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            out, err = tool.communicate()
            seconds = time.monotonic() - started
            # The simulator is not reaped until the end: the children's peak is the tool's
            # (the largest of the runs so far).
            peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
            verified = out.decode().count('"outcome": "verified"')
            print("run %d: %d lines, %d at a time: exit %d, %d verified, %.2f s to the last verified camera, "
                  "peak memory of norvane-cli %.1f MiB" % (run + 1, args.cameras, args.parallel, tool.returncode,
                                                            verified, seconds, peak / 1024))
            if tool.returncode != 0:
                sys.stderr.write(err.decode()[-2000:])
    finally:
        sim.terminate()
        sim.wait()


if __name__ == "__main__":
    main()
