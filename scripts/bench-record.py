#!/usr/bin/env python3
"""What the job record costs a whole process: each pass over a simulated 27512 with
`--log FILE --map DIR` against the same command without them.

    scripts/bench-record.py [EPROM] [ROUNDS]      # default build/eprom, 100 rounds
    scripts/bench-record.py --callgrind [EPROM]   # instructions instead, once each (valgrind)

The passes: `read` (the part into a raw file), `verify` (against the image it holds), `blank`
(an erased part) and `program` (the image into an erased part, the socket file put back to
erased before each run, untimed). Each round runs every command once, in a fresh random order,
so that a change in the machine's load falls on both sides of a pair; the figures are medians
over the rounds of the time with the record over the time without, pair by pair. The log and
the map folder are emptied before each run, untimed, so that every run writes the same.

With --callgrind each command runs once under `valgrind --tool=callgrind`, which counts the
instructions of every thread (the record's writer among them): the same count every time, so
the ratio holds on a loaded machine."""
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench_process import whole_process_ms  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
PASSES = ("read", "verify", "blank", "program")


class Jobs:
    """The files the commands work on, and the commands: (pass, recorded) -> argv."""

    def __init__(self, eprom, scratch):
        self.scratch = scratch
        path = self.path
        image = random.Random(1).randbytes(0x10000)
        for name, data in (("image.bin", image), ("part.bin", image),
                           ("erased.bin", b"\xff" * 0x10000), ("blank.bin", b"\xff" * 0x10000)):
            with open(path(name), "wb") as f:
                f.write(data)
        part = ["-q", "-t", "27512", "--socket"]
        plain = {
            "read": [eprom, "read", *part, path("part.bin"), path("out.bin")],
            "verify": [eprom, "verify", *part, path("part.bin"), path("image.bin")],
            "blank": [eprom, "blank", *part, path("blank.bin")],
            "program": [eprom, "program", *part, path("socket.bin"), path("image.bin")],
        }
        record = ["--log", path("log.jsonl"), "--map", path("maps")]
        self.commands = {}
        for name, argv in plain.items():
            self.commands[(name, False)] = argv
            self.commands[(name, True)] = argv + record

    def path(self, name):
        return os.path.join(self.scratch, name)

    def prepare(self, job):
        """What each run starts from: an erased socket to program, and the log and the map
        folder there but empty, as a run finds them that follows another (a folder of earlier
        maps is a figure of its own)."""
        if job[0] == "program":
            shutil.copyfile(self.path("erased.bin"), self.path("socket.bin"))
        open(self.path("log.jsonl"), "wb").close()
        os.makedirs(self.path("maps"), exist_ok=True)
        for name in os.listdir(self.path("maps")):
            os.remove(os.path.join(self.path("maps"), name))


def timed(jobs, rounds):
    times = {job: [] for job in jobs.commands}
    order = list(jobs.commands)
    for _ in range(3):  # warm the caches
        for job in order:
            jobs.prepare(job)
            whole_process_ms(jobs.commands[job], quiet_errors=True)
    for _ in range(rounds):
        random.shuffle(order)
        for job in order:
            jobs.prepare(job)
            times[job].append(whole_process_ms(jobs.commands[job], quiet_errors=True))
    print(f"whole process, wall time, {rounds} rounds of shuffled pairs (medians):")
    for name in PASSES:
        plain, recorded = times[(name, False)], times[(name, True)]
        ratios = [r / p for r, p in zip(recorded, plain)]
        q = statistics.quantiles(ratios, n=4)
        print(f"  {name:<8} {statistics.median(plain):7.2f} ms -> {statistics.median(recorded):7.2f} ms"
              f"  with --log --map: {statistics.median(ratios):.3f}"
              f" (quartiles {q[0]:.3f}-{q[2]:.3f})")


def instructions(argv):
    done = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null",
                           *argv], capture_output=True, text=True, check=False)
    found = re.search(r"Collected : (\d+)", done.stderr)
    if done.returncode != 0 or not found:
        sys.exit("failed under valgrind: " + " ".join(argv) + "\n" + done.stderr)
    return int(found.group(1))


def counted(jobs):
    print("whole process, instructions of every thread (callgrind):")
    for name in PASSES:
        counts = {}
        for recorded in (False, True):
            jobs.prepare((name, recorded))
            counts[recorded] = instructions(jobs.commands[(name, recorded)])
        print(f"  {name:<8} {counts[False] / 1e6:8.2f} M -> {counts[True] / 1e6:8.2f} M"
              f"  with --log --map: {counts[True] / counts[False]:.3f}")


def main():
    args = sys.argv[1:]
    callgrind = "--callgrind" in args
    args = [a for a in args if a != "--callgrind"]
    eprom = os.path.abspath(args[0] if args else os.path.join(ROOT, "build/eprom"))
    rounds = int(args[1]) if len(args) > 1 else 100
    with tempfile.TemporaryDirectory() as scratch:
        jobs = Jobs(eprom, scratch)
        if callgrind:
            counted(jobs)
        else:
            timed(jobs, rounds)


if __name__ == "__main__":
    main()
