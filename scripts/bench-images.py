#!/usr/bin/env python3
"""Reading and writing 64 KB of Intel HEX and of S-records: eprom against objcopy, whole process.

    scripts/bench-images.py [EPROM] [ROUNDS]     # default build/eprom, 200 rounds

Each round runs the commands of a job once each, in a fresh random order, so that a change in
the machine's load falls on both sides of a pair; the figures are medians over the rounds.

- read: `eprom checksum IMAGE` (reads the file and sums it, no card) against
  `objcopy -I ihex|srec -O binary IMAGE out.bin`, on the files objcopy itself wrote; and
  `eprom convert IMAGE out.bin`, which does what that objcopy does.
- write: `eprom convert part.bin OUT` (reads the raw file and writes OUT, no card) against
  `objcopy -I binary -O ihex|srec part.bin OUT`, and the same command writing a raw OUT: the
  format's own cost is the difference of the two, set against objcopy's whole process.
- write through a read of the part: `eprom read -t 27512 --socket part.bin OUT`, which reads the
  simulated part first (a 64 KB pass over the card that objcopy has no counterpart of), against
  the same objcopy, and the same read writing a raw OUT; reported for what a user sees who
  reads a part into a file.

The same difference is given for reading (checksum of the HEX file less checksum of the raw
one). The files are written in a scratch folder under TMPDIR: eprom's writes are synced to the
disk (file and folder) before they are renamed into place, objcopy's are not, so on a disk the
writing figures hold that sync, and with TMPDIR=/dev/shm they leave it out. Needs objcopy
(binutils)."""
import os
import random
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench_process import whole_process_ms  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")


def rounds_of(commands, rounds):
    """Times of each named command over the rounds, each round in a random order."""
    times = {name: [] for name in commands}
    order = list(commands)
    for _ in range(5):  # warm the caches
        for name in order:
            whole_process_ms(commands[name])
    for _ in range(rounds):
        random.shuffle(order)
        for name in order:
            times[name].append(whole_process_ms(commands[name]))
    return times


def quartiles(values):
    q = statistics.quantiles(values, n=4)
    return q[0], statistics.median(values), q[2]


def report(job, times, ours, theirs, baseline, also=None):
    print(f"{job}:")
    for name, values in times.items():
        low, mid, high = quartiles(values)
        print(f"  {name:<34} median {mid:6.2f} ms  (quartiles {low:.2f}-{high:.2f})")
    whole = [a / b for a, b in zip(times[ours], times[theirs])]
    share = [(a - c) / b for a, b, c in zip(times[ours], times[theirs], times[baseline])]
    print(f"  whole process, eprom / objcopy:    median {statistics.median(whole):5.2f}")
    if also:
        ratio = [a / b for a, b in zip(times[also], times[theirs])]
        print(f"  {also} / objcopy:{'':<{max(0, 17 - len(also))}} median "
              f"{statistics.median(ratio):5.2f}")
    print(f"  the format's own cost / objcopy:   median {statistics.median(share):5.2f}")


def file_system(path):
    """The type of the file system that holds `path`, from /proc/self/mounts."""
    best, kind = "", "?"
    try:
        with open("/proc/self/mounts") as mounts:
            for line in mounts:
                fields = line.split()
                point = fields[1]
                if (path == point or path.startswith(point.rstrip("/") + "/")) and \
                        len(point) >= len(best):
                    best, kind = point, fields[2]
    except OSError:
        pass
    return kind


def main():
    eprom = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build/eprom"))
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    objcopy = "/usr/bin/objcopy"
    with tempfile.TemporaryDirectory() as scratch:
        # eprom syncs what it writes, file and folder, before it renames it into place; objcopy
        # does not. On tmpfs (TMPDIR=/dev/shm) the syncs cost nothing and the work alone is
        # compared; on a disk they are the program's whole excess.
        print(f"scratch folder {scratch} on {file_system(os.path.realpath(scratch))}")
        def path(name):
            return os.path.join(scratch, name)

        part = path("part.bin")
        with open(part, "wb") as f:
            f.write(random.Random(1).randbytes(0x10000))
        for bfd, ext in (("ihex", "hex"), ("srec", "s19")):
            whole_process_ms([objcopy, "-I", "binary", "-O", bfd, part, path("image." + ext)])
        socket = ["--socket", part]
        for bfd, ext, name in (("ihex", "hex", "Intel HEX"), ("srec", "s19", "S-records")):
            image = path("image." + ext)
            times = rounds_of({
                "eprom checksum IMAGE": [eprom, "checksum", image],
                "eprom checksum RAW": [eprom, "checksum", part],
                "eprom convert IMAGE RAW": [eprom, "convert", "-q", image, path("r.bin")],
                "objcopy to binary": [objcopy, "-I", bfd, "-O", "binary", image, path("o.bin")],
            }, rounds)
            report(f"read 64 KB of {name}", times, "eprom checksum IMAGE", "objcopy to binary",
                   "eprom checksum RAW", also="eprom convert IMAGE RAW")
            times = rounds_of({
                "eprom convert RAW OUT": [eprom, "convert", "-q", part, path("c." + ext)],
                "eprom convert RAW RAW": [eprom, "convert", "-q", part, path("c.bin")],
                "objcopy from binary": [objcopy, "-I", "binary", "-O", bfd, part,
                                        path("o." + ext)],
            }, rounds)
            report(f"write 64 KB of {name}", times, "eprom convert RAW OUT",
                   "objcopy from binary", "eprom convert RAW RAW")
            times = rounds_of({
                "eprom read OUT": [eprom, "read", "-q", "-t", "27512", *socket, path("w." + ext)],
                "eprom read RAW": [eprom, "read", "-q", "-t", "27512", *socket, path("w.bin")],
                "objcopy from binary": [objcopy, "-I", "binary", "-O", bfd, part,
                                        path("o." + ext)],
            }, rounds)
            report(f"write 64 KB of {name} by reading the part (the card's pass as well)", times,
                   "eprom read OUT", "objcopy from binary", "eprom read RAW")

if __name__ == "__main__":
    main()
