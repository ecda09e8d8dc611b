#!/usr/bin/env python3
"""Peak memory and speed of `eprom report` over a large log: a few real program runs of
simulated 27256s (some weak at a stretch of cells, one with a cell that never programs) are
repeated under new run ids until the log is SIZE MB, then `eprom report` reads it once.
  scripts/bench-report.py [SIZE_MB] [BUILD_DIR...]     (default: 100 build)
The log is made with the first build's program; each build's report reads the same log, three
times: its best wall time, speed in MB a second, and peak RSS."""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench_process import whole_process_ms  # noqa: E402

CHIPS = [
    "27256,slow=0x1200-0x12FF:0x600",
    "27256",
    "27256,slow=0x4A10:0x1400,dead=0x6A00",
    "27256,pulse=0x200,slow=0x1200-0x12FF:0x800",
]


def seed_runs(eprom, work):
    """The lines of each real run, as lists, the run's id in them."""
    image = os.path.join(work, "image.bin")
    with open(image, "wb") as f:
        f.write(bytes((i * 131 + 7) % 256 for i in range(32768)))
    runs = []
    for n, chip in enumerate(CHIPS):
        log = os.path.join(work, "seed%d.log" % n)
        subprocess.run([eprom, "program", "-t", "27256", "--socket",
                        os.path.join(work, "part%d.bin" % n), "--chip", chip, image, "--log", log,
                        "-q"], stderr=subprocess.DEVNULL, check=False)
        with open(log) as f:
            lines = f.read().splitlines()
        run_id = lines[0].split('"run":"', 1)[1].split('"', 1)[0]
        runs.append((run_id, lines))
    return runs


def peak_rss_mb(argv):
    """The peak RSS of `argv` run once, its output to /dev/null."""
    with open(os.devnull, "w") as devnull:
        child = subprocess.Popen(argv, stdout=devnull, stderr=devnull)
        _, _, usage = os.wait4(child.pid, 0)
    return usage.ru_maxrss / 1024


def main():
    size_mb = float(sys.argv[1]) if len(sys.argv) > 1 else 100
    builds = sys.argv[2:] or ["build"]
    eprom = os.path.abspath(os.path.join(builds[0], "eprom"))
    with tempfile.TemporaryDirectory() as work:
        runs = seed_runs(eprom, work)
        log = os.path.join(work, "big.log")
        target = int(size_mb * 1e6)
        written = 0
        n = 0
        with open(log, "w") as f:
            while written < target:
                run_id, lines = runs[n % len(runs)]
                fresh = "%s-%07d" % (run_id[:24], n)
                block = "\n".join(lines).replace(run_id, fresh) + "\n"
                f.write(block)
                written += len(block)
                n += 1
        print("log %.1f MB, %d runs" % (written / 1e6, n))
        for build in builds:
            program = os.path.abspath(os.path.join(build, "eprom"))
            ms = min(whole_process_ms([program, "report", log], quiet_errors=True)
                     for _ in range(3))
            peak = peak_rss_mb([program, "report", log])
            print("  %s: report %.0f ms, %.1f MB/s, peak RSS %.1f MB" %
                  (build, ms, written / 1e6 / (ms / 1000), peak))


if __name__ == "__main__":
    main()
