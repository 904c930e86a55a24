#!/usr/bin/python3
"""A pretend plotter on the far end of a pty: reads at a line rate, may pause once, may stop.

Usage: slow_peer.py <pty> <out> <bytes per second> [--pause-after N --pause S] [--stop-after N]
Writes what it read to <out> as it goes and ends when the line hangs up (or after a bound).
"""
import argparse
import os
import select
import time

parser = argparse.ArgumentParser()
parser.add_argument("pty")
parser.add_argument("out")
parser.add_argument("rate", type=int)
parser.add_argument("--pause-after", type=int, default=-1)
parser.add_argument("--pause", type=float, default=0.0)
parser.add_argument("--stop-after", type=int, default=-1)
parser.add_argument("--limit", type=float, default=120.0)
args = parser.parse_args()

fd = os.open(args.pty, os.O_RDONLY | os.O_NOCTTY)
# A tenth of a second's worth each tenth of a second, like a plotter on a 9600-baud line.
step = max(1, args.rate // 10)
received = 0
paused = False
deadline = time.monotonic() + args.limit
with open(args.out, "wb", buffering=0) as out:
    while time.monotonic() < deadline:
        if args.stop_after >= 0 and received >= args.stop_after:
            time.sleep(0.1)  # holds the line open and takes nothing, for good
            continue
        if not paused and args.pause_after >= 0 and received >= args.pause_after:
            paused = True
            time.sleep(args.pause)
        want = step
        if args.stop_after >= 0:
            want = min(want, args.stop_after - received)
        ready, _, _ = select.select([fd], [], [], 0.1)
        if ready:
            try:
                data = os.read(fd, want)
            except OSError:
                break
            if not data:
                break
            out.write(data)
            received += len(data)
        time.sleep(0.1)
