#!/usr/bin/env python3
"""Fails the calls that put the program's data on disk, and the ways a run ends, in every job
that writes a file, and checks what each run left.

The jobs come from the program itself: `eprom help --io` names, for every command, each file it
reads or writes and what the file holds. Every file a command writes is a job here, run from a
known command line with that file given where the command takes it; a kind of file this script
has no way to check, or a command it cannot run, fails the script rather than go untried.

What a run may leave:
  - an output that did not get its new data means a non-zero status and a message naming it;
  - a file that held data before holds it whole, or the new data whole (a file appended to
    keeps what it held and gains whole lines; a trace, written as the run goes, may be cut
    short only with a message);
  - a failed call on the way to an output (its data, its sync, its folder's sync) or to
    standard output is told, even where the file looks right afterwards: a sync that failed
    is data a power cut takes;
  - the next run, with nothing failing, does its job and leaves only what a clean run leaves.

The failures:
  once        one call fails (strace's `inject=CALL:error=E:when=K`), ENOSPC, EIO or EDQUOT
  from-K      every call from the K-th on fails (a disk that stays full)
  efbig       the write fails with EFBIG and SIGXFSZ arrives, as past a file size limit
  fsize       a real file size limit (RLIMIT_FSIZE) below the output's size
  folder-sync the sync of an output's folder after its rename fails
  epipe       standard output is a pipe whose reader has gone
  signals     the run is stopped, and a second and third signal arrive while it cleans up
  hard-link   an output with a second name, which is written in place
  ro-folder   an output in a folder that may not be written, which is written in place
  serial      a series with a serial file: a serial drawn and not carried is told
Each reference run, with nothing failing, must change its output, and leave no other file.

  scripts/faults.sh [--without KIND,...] [--only JOB,...] [--quick] [BINARY]
  FAULTS_IO=FILE     the command table's listing from FILE instead of BINARY help --io
  FAULTS_SEED=N      the seed for the data and the sampled calls and moments (printed)
"""

import argparse
import concurrent.futures
import ctypes
import json
import os
import pty
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import zlib
from dataclasses import dataclass, field

KINDS = ["once", "from-K", "efbig", "fsize", "folder-sync", "epipe", "signals", "hard-link",
         "ro-folder", "serial"]
KIND_TITLES = {
    "once": "one call fails (ENOSPC, EIO, EDQUOT)",
    "from-K": "every call from the K-th on fails",
    "efbig": "EFBIG with SIGXFSZ",
    "fsize": "file size limit (ulimit -f)",
    "folder-sync": "the folder's sync fails",
    "epipe": "EPIPE on standard output",
    "signals": "a stop, then a 2nd and 3rd signal",
    "hard-link": "in place: a hard-linked output",
    "ro-folder": "in place: a read-only folder",
    "serial": "the serial file of a series",
}

# The calls that put data on disk, under the names strace knows them by.
WRITE_CALLS = ["write", "pwrite64", "writev"]
DISK_CALLS = ["openat", *WRITE_CALLS, "fsync", "fdatasync", "rename", "renameat", "renameat2",
              "linkat", "ftruncate", "close", "unlinkat"]
ERRNOS = ["ENOSPC", "EIO", "EDQUOT"]
# Calls whose failure the program must tell when they were on the way to an output, even where
# the output looks right afterwards. A failed open put nothing anywhere (what it cost shows in
# the output), a close after the data was synced and renamed loses nothing, an unlink of a
# temporary name leaves a file the next run sweeps (the left-behind check sees the rest).
MUST_TELL = {"write", "pwrite64", "writev", "fsync", "fdatasync", "rename", "renameat",
             "renameat2", "linkat", "ftruncate"}

PART = 8192  # a 2764

# ---------------------------------------------------------------------------------------------
# The command table's listing.


@dataclass(frozen=True)
class FileLine:
    command: str
    where: str
    direction: str
    kind: str


def read_io_listing(eprom):
    if os.environ.get("FAULTS_IO"):
        with open(os.environ["FAULTS_IO"], encoding="utf-8") as f:
            text = f.read()
        source = os.environ["FAULTS_IO"]
    else:
        with tempfile.TemporaryDirectory(prefix="eprom-faults-listing-") as folder:
            run = subprocess.run([eprom, "help", "--io"], capture_output=True, text=True,
                                 check=False, cwd=folder)
        if run.returncode != 0 or not run.stdout.strip():
            raise Failure(f"{eprom} help --io gave no listing of the command table "
                          f"(status {run.returncode}): {run.stderr.strip()}")
        text, source = run.stdout, f"{eprom} help --io"
    lines = []
    for number, line in enumerate(text.splitlines(), 1):
        if not line.strip():
            continue
        fields = line.split("\t")
        if len(fields) != 4 or fields[2] not in ("in", "out", "inout"):
            raise Failure(f"{source}:{number}: not COMMAND<TAB>WHERE<TAB>in|out|inout<TAB>KIND: "
                          f"{line!r}")
        lines.append(FileLine(*fields))
    if not any(line.direction != "in" for line in lines):
        raise Failure(f"{source}: no command writes a file")
    return lines


class Failure(Exception):
    """A check that could not run: the script fails."""


# ---------------------------------------------------------------------------------------------
# The files a job's folder starts with, the same in every run of the script with one seed.


class Data:
    def __init__(self, seed):
        r = random.Random(seed)
        self.part = r.randbytes(PART)
        self.image = r.randbytes(1024)
        self.old = r.randbytes(PART)
        self.board = r.randbytes(2 * PART)
        self.old_fixture = r.randbytes(2048)
        record = {"sequence": 1, "key": "p", "operation": "Copy MEMORY to EPROM", "type": "2764",
                  "outcome": "ok",
                  "pulses": {"bytes": [8192] + [0] * 13 + [1], "failed": 0,
                             "most": [{"address": 16, "pulses": 15}]},
                  "pass": "programming"}
        self.report_log = (json.dumps(record, separators=(",", ":")) + "\n").encode()


ERASED = b"\xff" * PART

# What an output holds before its job runs, by kind; None: missing.
def old_contents(kind, data):
    return {
        "image": data.old,
        "socket": ERASED,
        "board-image": data.board,
        "log": b'{"sequence":1,"an":"older record"}\n',
        "trace": b"OUT 317 06\nIN 318 FF\n",
        "screen": b"an older screen\n",
        "chart": data.old[:4096],
        "printer-file": b"an older listing\r\n",
        "fixture": data.old_fixture,
        "serial-file": b"700\n",
    }.get(kind)


# How each kind of output is written, and so how it is judged: whole (replaced at once),
# append (added to), log (whole JSON lines added), stream (written as the run goes, or, for
# the screen, opened at the start so that a name that cannot be written is refused before the
# card is touched), folder (files made in it).
MODES = {"image": "whole", "socket": "whole", "board-image": "whole", "log": "log",
         "map-folder": "folder", "trace": "stream", "screen": "stream", "chart": "whole",
         "printer-file": "append", "fixture": "whole", "serial-file": "whole"}
# The file an option's output goes to when the command line does not already name one.
DEFAULT_NAMES = {"image": "out.bin", "socket": "socket.bin", "board-image": "board.bin",
                 "log": "log.jsonl", "map-folder": "maps", "trace": "trace.txt",
                 "screen": "screen.txt", "chart": "chart.png", "printer-file": "paper.txt",
                 "fixture": "fixture.bin", "serial-file": "serial.txt"}


@dataclass
class Base:
    """A command line that runs the command well: its options and its operands."""
    options: list
    operands: list
    stdin: bytes = b""
    files: dict = field(default_factory=dict)  # name -> contents beyond the common ones
    tty: bool = False  # standard input a terminal, which STDIN is typed at


MENU_SAVE_KEYS = b"s1m jout.bin<Enter>"


def bases(data):
    return {
        "read": Base(["read", "-t", "2764", "--socket", "part.bin"], ["out.bin"]),
        "program": Base(["program", "-t", "2764", "--socket", "socket.bin", "-q"], ["image.bin"]),
        "verify": Base(["verify", "-t", "2764", "--socket", "part.bin"], ["part-copy.bin"]),
        "blank": Base(["blank", "-t", "2764", "--socket", "erased.bin"], []),
        "list": Base(["list", "-t", "2764", "--socket", "part.bin", "--printer", "paper.txt"], []),
        "checksum": Base(["checksum"], ["part.bin"]),
        "convert": Base(["convert"], ["part.bin", "out.hex"]),
        "report": Base(["report", "--chart", "chart.png"], ["report.jsonl"]),
        "menu": Base(["--socket", "part.bin", "--keys", "save.keys", "--screen", "screen.txt"],
                     []),
    }


# Command lines of their own, where the command needs more than its base to write the file.
def special_lines(data):
    return {
        ("read", "--into"): (Base(["read", "-t", "2764", "--split", "2:1", "--socket", "part.bin",
                                   "--into", "board.bin"], []), "board.bin"),
        ("program", "--serial-file"): (Base(
            ["program", "-t", "2764", "--socket", "s%d.bin", "--count", "2",
             "--serial", "0x3F0:4:500", "--serial-file", "serial.txt"], ["image.bin"],
            stdin=b"\n", files={"s1.bin": ERASED, "s2.bin": ERASED}), "serial.txt"),
        # The transfer waits for Enter at its three instructions, from a terminal.
        ("program", "--fixture"): (Base(["program", "-t", "MC68701", "--fixture", "fixture.bin"],
                                        ["fixture-image.bin"], stdin=b"\r\r\r",
                                        files={"fixture-image.bin": data.image * 2}, tty=True),
                                   "fixture.bin"),
        ("menu", "--fixture"): (Base(["--keys", "fixture.keys", "--fixture", "fixture.bin",
                                      "--screen", "screen.txt"], []), "fixture.bin"),
        # The buffer (zero at the start) programmed into the part.
        ("menu", "--socket"): (Base(["--socket", "socket.bin", "--keys", "program.keys",
                                     "--screen", "screen.txt"], []), "socket.bin"),
        ("menu", "--printer"): (Base(["--socket", "part.bin", "--keys", "print.keys",
                                      "--printer", "paper.txt", "--screen", "screen.txt"], []),
                                "paper.txt"),
    }


# Outputs a command declares that its run here does not write, and why; each is checked to stay
# as it was, and one that is written after all fails the script (the list is out of date).
UNWRITTEN = {
    ("read", "--socket"): "a read leaves the part as it is",
    ("verify", "--socket"): "a verify leaves the part as it is",
    ("blank", "--socket"): "a blank check leaves the part as it is",
    ("list", "--socket"): "a listing leaves the part as it is",
    ("read", "--fixture"): "only an MC68701 transfer fills the fixture",
    ("verify", "--fixture"): "only an MC68701 transfer fills the fixture",
    ("blank", "--fixture"): "only an MC68701 transfer fills the fixture",
    ("list", "--fixture"): "only an MC68701 transfer fills the fixture",
    ("checksum", "--map"): "a checksum reads no part, so makes no picture",
}


def common_files(data):
    return {
        "part.bin": data.part,
        "part-copy.bin": data.part,
        "erased.bin": ERASED,
        "image.bin": data.image,
        "socket.bin": ERASED,
        "report.jsonl": data.report_log,
        "save.keys": MENU_SAVE_KEYS,
        "fixture.keys": b"s8p   ",
        "print.keys": b"s1h<Enter>",
        "program.keys": b"s1p<Enter> ",
        "out.bin": data.old,
        "out.hex": data.old,
        "screen.txt": b"an older screen\n",
    }


@dataclass
class Job:
    name: str
    argv: list
    output: str             # the file (or folder) judged, relative to the job's folder
    kind: str               # the table's kind of file
    mode: str
    files: dict             # name -> contents before the run (None: missing)
    stdin: bytes = b""
    tty: bool = False       # standard input a terminal
    variant: str = ""       # "", "hard-link" or "ro-folder"
    depth: str = "full"     # full or light: how many calls are sampled
    unwritten: str = ""     # why the reference run leaves the output as it was
    menu: bool = False
    series: list = field(default_factory=list)  # socket files of a series
    serial: bool = False
    ref_status: int = 0
    ref: dict = field(default_factory=dict)     # name -> contents after the reference run
    before: dict = field(default_factory=dict)  # name -> contents before
    ref_names: list = field(default_factory=list)
    ref_seconds: float = 0.0
    trace: list = field(default_factory=list)   # the reference's calls: (tid, call, n, target)


def make_jobs(lines, data, quick):
    """One job for every file a command writes, and the variants of the files written whole."""
    base = bases(data)
    special = special_lines(data)
    jobs, problems = [], []
    seen = set()
    for line in lines:
        if line.direction == "in":
            continue
        key = (line.command, line.where)
        if key in seen:
            continue
        seen.add(key)
        if line.kind not in MODES:
            problems.append(f"no check for the output kind {line.kind!r} ({line.command} "
                            f"{line.where}): add one to scripts/faults.py")
            continue
        if key in special:
            b, output = special[key]
        elif line.command in base:
            b = base[line.command]
            output = None
        else:
            problems.append(f"no command line to run {line.command!r} with ({line.where}, "
                            f"{line.kind}): add one to scripts/faults.py")
            continue
        options, operands = list(b.options), list(b.operands)
        if output is None:
            if line.where.startswith("operand:"):
                place = line.where.split(":", 1)[1]
                index = 0 if place == "*" else int(place) - 1
                if index >= len(operands):
                    problems.append(f"{line.command} {line.where}: the base command line has "
                                    f"no such operand")
                    continue
                output = operands[index]
            elif line.where in options:
                output = options[options.index(line.where) + 1]
            else:
                output = DEFAULT_NAMES[line.kind]
                options += [line.where, output]
        files = dict(common_files(data))
        files.update(b.files)
        if output not in files:
            files[output] = old_contents(line.kind, data)
        if line.kind == "map-folder":
            files[output] = "folder"
        job = Job(name=f"{line.command} {line.where}", argv=options + operands, output=output,
                  kind=line.kind, mode=MODES[line.kind], files=files, stdin=b.stdin, tty=b.tty,
                  menu=line.command == "menu",
                  unwritten=UNWRITTEN.get(key, ""))
        if "%d" in " ".join(options):
            job.series = [n for n in b.files if n.startswith("s") and n.endswith(".bin")]
        job.serial = line.kind == "serial-file"
        jobs.append(job)
    # The menu's own saves: a file named at its prompt, which no option declares.
    files = dict(common_files(data))
    jobs.append(Job(name="menu save", argv=bases(data)["menu"].options, output="out.bin",
                    kind="image", mode="whole", files=files, menu=True))
    # A series: one socket file for each part.
    files = dict(common_files(data))
    files.update({"s1.bin": ERASED, "s2.bin": ERASED, "s3.bin": ERASED})
    jobs.append(Job(name="program series", argv=["program", "-t", "2764", "--socket", "s%d.bin",
                                                 "--count", "3", "-q", "image.bin"],
                    output="s1.bin", kind="socket", mode="whole", files=files, stdin=b"\n\n",
                    series=["s1.bin", "s2.bin", "s3.bin"]))
    # The first job of each kind is tried call by call; the others (the same kind under another
    # command) at a sample of their calls.
    first = set()
    for job in jobs:
        if job.kind in first or job.unwritten:
            job.depth = "light"
        first.add(job.kind)
    # The in-place path, for files written whole: a second name, and a folder not writable.
    variants = []
    for job in jobs:
        if job.mode != "whole" or job.unwritten or job.depth != "full" or job.series:
            continue
        for variant in ("hard-link", "ro-folder"):
            v = Job(**{**job.__dict__, "name": f"{job.name} [{variant}]", "variant": variant,
                       "depth": "light", "files": dict(job.files)})
            if v.files.get(v.output) is None:
                v.files[v.output] = b"an older file\n"
            variants.append(v)
    jobs += variants
    if quick:
        # A file written whole and one appended to, by a command and by the menu.
        jobs = [next(j for j in jobs if j.kind == kind and j.depth == "full" and not j.variant)
                for kind in ("image", "log")]
    return jobs, problems


# ---------------------------------------------------------------------------------------------
# Running the program.


def lay_out(job, folder):
    os.makedirs(folder)
    for name, contents in job.files.items():
        path = os.path.join(folder, name)
        if contents is None:
            continue
        if contents == "folder":
            os.mkdir(path)
            continue
        with open(path, "wb") as f:
            f.write(contents)
    if job.kind == "map-folder":
        # A picture of an earlier run, which must stay as it is.
        with open(os.path.join(folder, job.output, "20260101T000000Z-1-0-001-read.png"),
                  "wb") as f:
            f.write(b"an older picture")
    if job.variant == "hard-link":
        os.link(os.path.join(folder, job.output), os.path.join(folder, job.output + ".link"))
    if job.variant == "ro-folder":
        os.chmod(folder, 0o555)


def snapshot(folder):
    """name -> contents ("folder" for a folder) of everything under FOLDER."""
    found = {}
    for top, dirs, names in os.walk(folder):
        for d in dirs:
            found[os.path.relpath(os.path.join(top, d), folder)] = "folder"
        for n in names:
            path = os.path.join(top, n)
            rel = os.path.relpath(path, folder)
            try:
                with open(path, "rb") as f:
                    found[rel] = f.read()
            except OSError as e:
                found[rel] = f"unreadable: {e}".encode()
    return found


def remove(folder):
    if os.path.exists(folder):
        os.chmod(folder, 0o755)
        shutil.rmtree(folder)


def drop_dac_override():
    """The folder's permissions apply to root too: CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH
    leave the bounding set, so the program runs without them."""
    if os.geteuid() != 0:
        return
    libc = ctypes.CDLL(None, use_errno=True)
    for cap in (1, 2):  # CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH
        if libc.prctl(24, cap, 0, 0, 0) != 0:  # PR_CAPBSET_DROP
            raise OSError(ctypes.get_errno(), "prctl(PR_CAPBSET_DROP)")


@dataclass
class Run:
    status: int
    out: str            # standard output and error
    err: str = ""       # standard error alone, where standard output went elsewhere
    injected: list = field(default_factory=list)  # (call, target) of each injected failure
    messages: str = ""  # messages whose write to standard error was failed
    seconds: float = 0.0
    trace: list = field(default_factory=list)
    screen: str = ""


TRACE_LINE = re.compile(r"^(\d+) +(\w+)\((.*)$")
RESUMED = re.compile(r"^(\d+) +<\.\.\. \w+ resumed>(.*)$")


def joined(trace):
    """The trace with each call whole: strace splits one that another thread's call interrupts
    into its start ("<unfinished ...>") and its end ("<... write resumed>")."""
    started, lines = {}, []
    for line in trace:
        if line.endswith(" <unfinished ...>"):
            tid = line.split(" ", 1)[0]
            started[tid] = len(lines)
            lines.append(line[: -len(" <unfinished ...>")])
            continue
        m = RESUMED.match(line)
        if m and m.group(1) in started:
            lines[started.pop(m.group(1))] += m.group(2)
            continue
        lines.append(line)
    return lines


def run(eprom, job, folder, strace=None, limit=None, timeout=60):
    """Runs JOB's command line in FOLDER, under strace with the arguments STRACE where given.
    Standard output and error go to a pipe, which no file size limit cuts short."""
    argv = [eprom, *job.argv]
    trace_file = folder + ".strace"
    if strace is not None and "-e" in strace:
        # Every disk call is traced, whatever fails: what the program did after the failure
        # (a retry, a rewrite) is read from the trace.
        strace = [a if not a.startswith("trace=") else
                  "trace=" + ",".join(sorted(set(a[6:].split(",")) | set(DISK_CALLS)))
                  for a in strace]
    if strace is not None:
        # strace's seccomp filter loses the signals injected into a sleep: runs that inject
        # signals go without it.
        fast = [] if "signal=SIG" in " ".join(strace) else ["--seccomp-bpf"]
        argv = ["strace", "-f", "-qq", "-y", *fast, "-s", "200", "-o", trace_file,
                *strace, "--", *argv]

    def prepare():
        if job.variant == "ro-folder":
            drop_dac_override()
        if limit is not None:
            import resource
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

    start = time.monotonic()
    terminal = pty.openpty() if job.tty else None
    p = subprocess.Popen(argv, cwd=folder, stdin=terminal[1] if terminal else subprocess.PIPE,
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, preexec_fn=prepare)
    try:
        if terminal:
            os.close(terminal[1])
            os.write(terminal[0], job.stdin)
        output, _ = p.communicate(None if terminal else job.stdin, timeout=timeout)
    except subprocess.TimeoutExpired:
        p.kill()
        p.wait()
        raise Failure(f"{job.name}: a run took more than {timeout} s: {' '.join(argv)}")
    finally:
        if terminal:
            os.close(terminal[0])
    seconds = time.monotonic() - start
    text = output.decode("utf-8", "replace")
    status = p.returncode if p.returncode >= 0 else 128 - p.returncode
    r = Run(status=status, out=text, seconds=seconds)
    if strace is not None:
        with open(trace_file, encoding="utf-8", errors="replace") as f:
            trace = joined(f.read().splitlines())
        os.unlink(trace_file)
        if strace and not trace:
            raise Failure(f"{job.name}: strace left no trace: {text.strip()}")
        for line in trace:
            if "(INJECTED)" in line:
                m = TRACE_LINE.match(line)
                if m:
                    r.injected.append((m.group(2), line))
                    said = re.search(r'write\(2<[^>]*>, "(eprom: (?:[^"\\]|\\.)*)"', line)
                    if said:
                        r.messages += said.group(1).encode("latin-1", "replace").decode(
                            "unicode_escape", "replace") + "\n"
        r.trace = trace
    return r


def calls_of(trace, folder, out_file):
    """The calls of a reference trace: (tid, call, ordinal in its thread, target) where target
    is "output" (a file or folder under FOLDER, written), "folder" (a sync of a folder there),
    "input" (read there), "stdio" (standard output or error) or "other"."""
    counts, calls = {}, []
    for line in trace:
        m = TRACE_LINE.match(line)
        if not m:
            continue
        tid, call, args = m.groups()
        n = counts[(tid, call)] = counts.get((tid, call), 0) + 1
        target = "other"
        paths = re.findall(r"<([^<>]*)>", args.split(" = ")[0]) + \
            re.findall(r'"([^"]*)"', args.split(" = ")[0])
        inside = [p for p in paths if p == folder or p.startswith(folder + "/")]
        if re.match(r"[12]<", args) or any(p == out_file for p in paths):
            target = "stdio" if call in ("write", "writev", "pwrite64", "close") else "other"
        elif call in ("fsync", "fdatasync") and inside and os.path.isdir(inside[0].split(">")[0]):
            target = "folder"
        elif inside or (call == "openat" and re.search(r'^AT_FDCWD<' + re.escape(folder), args)):
            writes = call != "openat" or re.search(r"O_WRONLY|O_RDWR|O_CREAT|O_TMPFILE", args)
            target = "output" if writes else "input"
        calls.append((tid, call, n, target))
    return calls


# ---------------------------------------------------------------------------------------------
# Judging a run.


MAP_NAME = re.compile(r"^(.*/)?\d{8}T\d{6}Z-\d+-[0-9a-f]+-(\d{3}-.*\.png)$")


def map_key(name):
    """A map's name without the run's own part (its time, process and number), which differs
    from run to run."""
    m = MAP_NAME.match(name)
    return (m.group(1) or "") + m.group(2) if m else name


def whole_png(data):
    """The file is a PNG with every chunk whole, up to its end chunk."""
    if not data.startswith(b"\x89PNG\r\n\x1a\n"):
        return False
    at = 8
    while at + 12 <= len(data):
        length = int.from_bytes(data[at:at + 4], "big")
        kind = data[at + 4:at + 8]
        end = at + 12 + length
        if end > len(data) or zlib.crc32(data[at + 4:end - 4]) != \
                int.from_bytes(data[end - 4:end], "big"):
            return False
        if kind == b"IEND":
            return end == len(data)
        at = end
    return False


def state_of(job, now):
    """What the job's output holds after a run: new, old, partial (cut short, for what is
    added to or streamed; some of a folder's files), damaged or missing."""
    name = job.output
    if job.mode == "folder":
        old = {n: c for n, c in job.before.items() if n.startswith(name + "/")}
        made = {map_key(n) for n in job.ref if n.startswith(name + "/") and n not in old}
        got = {n: c for n, c in now.items() if n.startswith(name + "/") and n not in old}
        if any(now.get(n) != c for n, c in old.items()):
            return "damaged"  # a picture of an earlier run changed
        if any(not whole_png(c) for c in got.values()):
            return "damaged"
        keys = {map_key(n) for n in got}
        if keys == made:
            return "new"
        if not keys:
            return "old"
        return "partial" if keys < made else "damaged"
    names = [name] + job.series if job.series and name not in job.series else \
        (job.series or [name])
    states = {one_state(job, n, now) for n in names}
    if len(states) == 1:
        return states.pop()
    if states <= {"new", "old"}:
        return "partial"  # a series stopped part way: each socket whole
    return "damaged" if "damaged" in states else "partial"


def one_state(job, name, now):
    before, ref, got = job.before.get(name), job.ref.get(name), now.get(name)
    if got is None:
        return "old" if before is None else "missing"
    if job.mode == "whole":
        if got == ref:
            return "new"
        if got == before:
            return "old"
        if job.serial and re.fullmatch(rb"\d+\n?", got):
            return "partial"  # a serial between the first and the next, whole
        return "damaged"
    if job.mode == "stream":
        return "new" if got == ref else "old" if got == before else "partial"
    before = before or b""
    if not got.startswith(before):
        return "damaged"
    if got == ref:
        return "new"
    if got == before:
        return "old"
    if job.mode == "log":
        tail = got[len(before):]
        if tail.endswith(b"\n"):
            try:
                [json.loads(l) for l in tail.splitlines()]
                return "new"
            except ValueError:
                pass
        return "partial"
    return "partial"


def told(job, r):
    text = r.out + r.messages
    # A message starts a line, or follows a prompt that the operator's Enter would have ended.
    if r.status != 0 and re.search(r"(^|\] )eprom: |error while loading shared libraries", text,
                                   re.M):
        return True
    if job.menu and r.status == 3:
        return bool(re.search(r"error|not on line|cannot|could not", r.screen, re.I))
    return False


def names_the_file(job, r):
    text = r.out + r.messages
    if job.menu and told(job, Run(status=3, out="", screen=r.screen)):
        return True  # the menu's own messages, as DOS gave them, name no file
    words = [w for w in job.argv if ("." in w or "/" in w) and "%" not in w] + \
        [job.output, "standard output", *job.series]
    return any(w in text for w in words)


LOSSES = ("DAMAGED", "SILENT", "UNNAMED", "NEXT RUN", "LEFT BEHIND", "LINK BROKEN",
          "SPENT SERIAL", "PULSED BYTES", "LOG LINE", "NOT REACHED")


def judge(job, r, now, hit_must_tell=False):
    """The outcome of a run that had something fail: written, told ... or a loss (in capitals)."""
    state = state_of(job, now)
    if job.menu:
        r.screen = now.get("screen.txt", b"").decode("latin-1")
    said = told(job, r)
    if "error while loading shared libraries" in r.out:
        return "did not start, told"
    if not said:
        if r.status == job.ref_status and state == "new" and not hit_must_tell:
            return "written"
        if r.status == job.ref_status and state == "new":
            what = ", ".join(sorted({c for c, _ in r.injected}))
            return f"SILENT (a failed {what} on the way to the output, status {r.status})"
        return f"SILENT LOSS (status {r.status}, output {state})"
    if state == "damaged" and job.variant and re.search(r"could not be put back", r.out):
        return "told, damaged in place (old contents could not be put back)"
    if state in ("damaged", "missing"):
        which = [n for n in [job.output, *job.series] if one_state(job, n, now) in
                 ("damaged", "missing")] if job.mode != "folder" else [job.output]
        return f"DAMAGED ({state}: {' '.join(which)}), told"
    if state != "new" and not names_the_file(job, r):
        return f"UNNAMED ({state}): told without naming {job.output}"
    return {"old": "told, old data whole", "new": "told, new data whole",
            "partial": "told, cut short"}[state]


def check_next(eprom, job, folder, outcome):
    """The next run, with nothing failing, does the job and leaves what a clean run leaves."""
    for name in {*job.series, "socket.bin"}:
        # New blank parts in the sockets, as the operator puts them in for the next run.
        if name in job.before and (job.argv[0] == "program" or job.menu):
            with open(os.path.join(folder, name), "wb") as f:
                f.write(job.before[name])
    r = run(eprom, job, folder)
    now = snapshot(folder)
    if r.status != job.ref_status:
        return f"{outcome}; NEXT RUN FAILED (status {r.status}): {r.out.strip()[:200]}"
    extra = sorted(n for n in set(now) - set(job.ref_names)
                   if not (MAP_NAME.match(n) and whole_png(now[n])))
    if extra:
        return f"{outcome}; LEFT BEHIND: {' '.join(extra)}"
    if job.mode in ("whole", "folder") and not job.unwritten and not job.serial and \
            state_of(job, now) != "new":
        return f"{outcome}; NEXT RUN did not write {job.output} ({state_of(job, now)})"
    return outcome


def is_loss(outcome):
    return any(word in outcome for word in LOSSES)


# ---------------------------------------------------------------------------------------------
# The reference run, and the calls it makes.


def reference(eprom, job, work):
    folder = os.path.join(work, slug(job.name), "reference")
    probe = folder + "-probe"
    lay_out(job, folder)
    job.before = snapshot(folder)
    r = run(eprom, job, folder, strace=["-e", "trace=" + ",".join(DISK_CALLS)])
    out_names = ("pipe:",)
    job.ref_status, job.ref_seconds = r.status, r.seconds
    job.ref = snapshot(folder)
    job.ref_names = sorted(job.ref)
    job.trace = calls_of(r.trace, folder, folder + ".out")
    problems = []
    if r.status != (3 if job.menu else 0):
        problems.append(f"{job.name}: fails with nothing failing (status {r.status}): "
                        f"{r.out.strip()[:300]}")
    changed = job.ref.get(job.output) != job.before.get(job.output)
    if job.mode == "folder":
        changed = state_of(job, job.ref) == "new" and any(
            n.startswith(job.output + "/") and n not in job.before for n in job.ref)
    if job.series:
        changed = all(job.ref.get(n) != job.before.get(n) for n in job.series)
    if job.unwritten and changed:
        problems.append(f"{job.name}: writes {job.output}, which the script has down as not "
                        f"written ({job.unwritten}): take it off the list")
    elif not job.unwritten and not changed:
        problems.append(f"{job.name}: the reference run, with nothing failing, left "
                        f"{job.output} as it was (status {r.status}): nothing to check")
    outputs = {job.output, "screen.txt", "out.bin", "log.jsonl", "paper.txt", "socket.bin",
               "fixture.bin", "serial.txt", "board.bin", "trace.txt", "chart.png", "maps",
               job.output + ".link", "serial.txt.history", *job.series}
    stray = [n for n in set(job.ref) - set(job.before)
             if n.split("/")[0] not in outputs and not MAP_NAME.match(n)]
    if stray:
        problems.append(f"{job.name}: the reference run left files that are no output: "
                        f"{' '.join(sorted(stray))}")
    remove(folder)
    return problems


def slug(name):
    return re.sub(r"[^A-Za-z0-9]+", "-", name).strip("-")


# ---------------------------------------------------------------------------------------------
# The runs: each a fault and how it is judged.


@dataclass
class Case:
    job: Job
    kind: str
    label: str
    strace: list = None
    stdout: str = ""           # "" a file; "closed" a pipe with no reader; "N" after N bytes
    limit: int = None
    signals: list = None       # (seconds, signal) sent from outside
    must_tell: bool = False    # the injected call was on the way to an output
    expect_signal: bool = False


def sample(ordinals, most):
    """At most MOST of the sorted ORDINALS: the first ones, a spread, the last ones."""
    ordinals = sorted(set(ordinals))
    if len(ordinals) <= most:
        return ordinals
    early, late = most // 2, most // 6
    spread = most - early - late
    middle = ordinals[early:len(ordinals) - late]
    picked = ordinals[:early] + ordinals[len(ordinals) - late:]
    picked += [middle[(len(middle) * (i + 1)) // (spread + 1)] for i in range(spread)]
    return sorted(set(picked))


def cases_of(job, kinds, rng):
    cases = []
    by_call = {}
    for tid, call, n, target in job.trace:
        by_call.setdefault(call, {}).setdefault(n, set()).add(target)
    full = job.depth == "full"
    once_most = 36 if full else 6
    for call, ordinals in sorted(by_call.items()):
        if call == "close" and job.serial:
            # strace fails a close without making it, which leaves the descriptor open, as no
            # close on Linux does: the serial file's lock would then wait for itself for ever.
            continue
        relevant = [n for n, t in ordinals.items() if t & {"output", "folder", "stdio"}]
        others = [n for n, t in ordinals.items() if n not in relevant]
        folder_calls = [n for n, t in ordinals.items() if "folder" in t]
        if "folder-sync" in kinds:
            for n in folder_calls:
                cases.append(Case(job, "folder-sync", f"{call} {n} (a folder) EIO",
                                  ["-e", f"trace={call}", "-e", f"inject={call}:error=EIO:when={n}"],
                                  must_tell=True))
        # A folder's sync is a kind of its own, which can be left out.
        relevant = [n for n in relevant if n not in folder_calls]
        picked = sample(relevant, once_most) + sample(others, 3 if full else 1)
        errnos = ERRNOS if full else [ERRNOS[rng.randrange(3)]]
        if "once" in kinds:
            for n in picked:
                for err in errnos:
                    hit = ordinals[n] & {"output", "stdio"} and call in MUST_TELL
                    cases.append(Case(job, "once", f"{call} {n} {err}",
                                      ["-e", f"trace={call}",
                                       "-e", f"inject={call}:error={err}:when={n}"],
                                      must_tell=bool(hit)))
        if "from-K" in kinds and relevant:
            for n in sample([n for n in relevant if n not in folder_calls] or relevant,
                            6 if full else 2):
                cases.append(Case(job, "from-K", f"{call} {n}+ ENOSPC",
                                  ["-e", f"trace={call}",
                                   "-e", f"inject={call}:error=ENOSPC:when={n}+"],
                                  must_tell=call in MUST_TELL))
        if "efbig" in kinds and call in WRITE_CALLS:
            writes = [n for n in relevant if ordinals[n] & {"output", "stdio"}]
            for n in sample(writes, 4 if full else 1):
                for persist in ("", "+"):
                    cases.append(Case(job, "efbig", f"{call} {n}{persist} EFBIG+SIGXFSZ",
                                      ["-e", f"trace={call}", "-e",
                                       f"inject={call}:error=EFBIG:signal=SIGXFSZ:when={n}{persist}"],
                                      must_tell=True))
    if "fsize" in kinds and job.mode in ("whole", "append", "log", "stream") and full:
        size = len(job.ref.get(job.output) or b"")
        old = len(job.before.get(job.output) or b"") if job.mode != "whole" else 0
        if size - old > 2:
            for limit in sorted({old + 1, old + (size - old) // 2}):
                cases.append(Case(job, "fsize", f"RLIMIT_FSIZE {limit}", limit=limit))
    if "epipe" in kinds and full and not job.menu:
        cases.append(Case(job, "epipe", "standard output closed", stdout="closed"))
    return cases


def stdout_cases(jobs_by_kind, kinds, data):
    """Outputs that can be standard output, with a pipe whose reader goes away."""
    if "epipe" not in kinds:
        return []
    cases = []
    files = common_files(data)
    for name, argv in (("read -", ["read", "-t", "2764", "--socket", "part.bin", "-"]),
                       ("convert -", ["convert", "part.bin", "--format", "ihex", "-"]),
                       ("list --printer -", ["list", "-t", "2764", "--socket", "part.bin",
                                             "--printer", "-"]),
                       ("report", ["report", "report.jsonl", "--chart", "chart.png"])):
        job = Job(name=name, argv=argv, output="-", kind="stdout", mode="stdout",
                  files=dict(files), depth="full")
        for after in ("closed", "0", "100", "3000"):
            cases.append(Case(job, "epipe", f"reader gone after {after} bytes", stdout=after))
    return cases


def signal_cases(kinds, data, rng, runs):
    """A program that is stopped as it pulses, and gets a second and third signal while it
    cleans up: at calls of the clean-up (strace), and from outside at random moments."""
    if "signals" not in kinds:
        return [], []
    files = common_files(data)
    job = Job(name="program stopped", argv=["program", "-t", "2764", "--realtime", "--socket",
                                             "socket.bin", "--log", "log.jsonl", "image.bin"],
              output="socket.bin", kind="socket", mode="whole", files=dict(files))
    job.files["log.jsonl"] = old_contents("log", data)
    # A series with a serial file: a serial drawn for a part the stop kept from it is told.
    series = Job(name="program series stopped",
                 argv=["program", "-t", "2764", "--realtime", "--socket", "s%d.bin", "--count", "2",
                       "--serial", "0x3F0:4:500", "--serial-file", "serial.txt", "--log",
                       "log.jsonl", "image.bin"],
                 output="serial.txt", kind="serial-file", mode="whole", files=dict(files),
                 stdin=b"\n", series=["s1.bin", "s2.bin"], serial=True)
    series.files.update({"s1.bin": ERASED, "s2.bin": ERASED, "serial.txt": b"700\n",
                         "log.jsonl": old_contents("log", data)})
    return [job, series], [("signals", j, i) for j in (job, series)
                           for i in range(runs if j is job else runs // 2)]


def spawn_signalled(eprom, job, folder, plan, rng):
    """Runs JOB with the signals of PLAN: ("strace", args) or ("timer", [(delay, sig)...])."""
    how, what = plan
    if how == "strace":
        return run(eprom, job, folder, strace=what)
    out_path = folder + ".out"
    with open(out_path, "wb") as out:
        p = subprocess.Popen([eprom, *job.argv], cwd=folder, stdin=subprocess.PIPE,
                             stdout=out, stderr=out, start_new_session=True)
        p.stdin.write(job.stdin)
        p.stdin.close()
        for delay, sig in what:
            time.sleep(delay)
            try:
                if sig == "group":
                    os.killpg(p.pid, signal.SIGINT)
                else:
                    p.send_signal(sig)
            except ProcessLookupError:
                pass
        p.wait()
    with open(out_path, "rb") as f:
        text = f.read().decode("utf-8", "replace")
    os.unlink(out_path)
    status = p.returncode if p.returncode >= 0 else 128 - p.returncode
    return Run(status=status, out=text)


def signal_plan(job, rng, i):
    sigs = [("SIGINT", signal.SIGINT), ("SIGTERM", signal.SIGTERM), ("SIGHUP", signal.SIGHUP)]
    main_tid = job.trace[0][0] if job.trace else None
    sleeps = [n for tid, call, n, t in job.trace if call == "clock_nanosleep" and tid == main_tid]
    if i % 3 != 2 and sleeps:
        k = rng.choice(sleeps[: max(1, len(sleeps) - 2)])
        last_sleep = max(idx for idx, c in enumerate(job.trace)
                         if c[1] == "clock_nanosleep" and c[0] == main_tid)
        tail = [(call, n) for tid, call, n, t in job.trace[last_sleep + 1:]
                if tid == main_tid and call != "clock_nanosleep" and t != "other"]
        first = rng.choice(sigs)
        args = ["-e", "trace=clock_nanosleep," + ",".join(DISK_CALLS),
                "-e", f"inject=clock_nanosleep:signal={first[0]}:when={k}"]
        label = f"{first[0]} at sleep {k}"
        used = set()
        for _ in range(2 if i % 3 == 0 else 1):
            choices = [c for c in tail if c[0] not in used]
            if not choices:
                break
            call, n = rng.choice(choices)
            used.add(call)
            s = rng.choice(sigs)
            args += ["-e", f"inject={call}:signal={s[0]}:when={n}"]
            label += f", {s[0]} at {call} {n}"
        return ("strace", args), label, first[1]
    t = rng.uniform(0.05, max(0.1, job.ref_seconds * 0.9))
    plan = [(t, "group")] if i % 2 else [(t, signal.SIGINT), (rng.uniform(0, 0.01), signal.SIGINT),
                                         (rng.uniform(0, 0.02), signal.SIGTERM)]
    label = (f"timeout -s INT {t:.3f} (child and group)" if i % 2 else
             f"SIGINT at {t:.3f} s, SIGINT and SIGTERM within 30 ms")
    return ("timer", plan), label, signal.SIGINT


def judge_stopped(job, r, now, data, first_signal):
    socket = now.get("socket.bin", b"")
    if r.status == 0:
        return "finished before the signal"
    if not re.search(r"^eprom: .*signal", r.out, re.M) or r.status < 128:
        return f"SILENT LOSS (status {r.status}, no word of the stop): {r.out.strip()[:200]}"
    if job.serial:
        for name in job.series:
            if len(now.get(name, b"")) != PART:
                return f"DAMAGED socket file {name}"
        log, before = now.get("log.jsonl", b""), job.before.get("log.jsonl", b"")
        if not log.startswith(before) or not log.endswith(b"\n"):
            return "DAMAGED log: its old lines changed, or its last line cut short"
        return judge_serial(job, r, now, "told, the serials drawn accounted for")
    if len(socket) != PART or any(b not in (0xFF, data.image[a] if a < len(data.image) else 0xFF)
                                  for a, b in enumerate(socket)):
        return "DAMAGED socket: bytes neither erased nor the image's"
    m = re.search(r"last byte programmed 0x([0-9A-F]+)", r.out)
    if m:
        last = int(m.group(1), 16)
        if socket[:last + 1] != data.image[:last + 1]:
            return f"PULSED BYTES lost: the message says up to 0x{last:04X}, the socket holds less"
    log = now.get("log.jsonl", b"")
    before = job.before.get("log.jsonl", b"")
    if not log.startswith(before):
        return "DAMAGED log"
    tail = log[len(before):]
    # A stop while pulsing ends an operation that changed the part: its record is written.
    if "while programming" in r.out and (not tail or not tail.endswith(b"\n")):
        return "LOG LINE lost: no whole record of the stopped programming"
    try:
        [json.loads(l) for l in tail.splitlines()]
    except ValueError:
        return "LOG LINE cut short"
    return "told, what was pulsed kept"


# ---------------------------------------------------------------------------------------------


class Tally:
    def __init__(self):
        self.lock = threading.Lock()
        self.rows = {k: [0, 0, 0] for k in KINDS}  # runs, told, lost
        self.jobs = {}
        self.losses = []

    def add(self, kind, job, label, outcome, out):
        with self.lock:
            row = self.rows[kind]
            row[0] += 1
            j = self.jobs.setdefault(job, {})
            j[outcome.split(";")[0].split(" (")[0]] = j.get(outcome.split(";")[0].split(" (")[0], 0) + 1
            if is_loss(outcome):
                row[2] += 1
                self.losses.append(f"faults.sh: {job}, {label}: {outcome}\n" +
                                   "".join(f"    {l}\n" for l in out.strip().splitlines()[:6]))
            elif outcome.startswith("told") or outcome.startswith("did not start"):
                row[1] += 1


def fault_run(eprom, work, case, tally, counter):
    job = case.job
    with counter[1]:
        counter[0] += 1
        number = counter[0]
    folder = os.path.join(work, slug(job.name), f"run{number}")
    lay_out(job, folder)
    try:
        try:
            if case.stdout:
                r = run_with_pipe(eprom, job, folder, case.stdout)
            else:
                r = run(eprom, job, folder, strace=case.strace, limit=case.limit, timeout=30)
        except Failure as e:
            raise Failure(f"{case.label}: {e}") from e
        now = snapshot(folder)
        if job.mode == "stdout":
            outcome = judge_stdout(r)
        else:
            if case.kind == "epipe":
                outcome = judge_verdict_pipe(job, r, now)
            else:
                hit = [t for _, _, _, t in calls_of([line for _, line in r.injected], folder, "")
                       if t in ("output", "stdio", "folder")]
                must = case.must_tell and (bool(hit) or case.limit is not None) and \
                    not rewritten_after(job, r)
                outcome = judge(job, r, now, hit_must_tell=must)
                if case.strace and not r.injected and "when=" in " ".join(case.strace) and \
                        "+" not in " ".join(case.strace):
                    outcome = "not reached"
            if job.variant == "hard-link":
                a = os.stat(os.path.join(folder, job.output))
                b = os.stat(os.path.join(folder, job.output + ".link"))
                if (a.st_dev, a.st_ino) != (b.st_dev, b.st_ino):
                    outcome = "LINK BROKEN: the second name keeps the old data"
            if job.serial:
                outcome = judge_serial(job, r, now, outcome)
            if not is_loss(outcome):
                outcome = check_next(eprom, job, folder, outcome)
        tally.add(case.kind, job.name, case.label, outcome,
                  "".join(f"[{line[:150]}]\n" for _, line in r.injected[:2]) + r.out + r.messages)
    finally:
        remove(folder)


def rewritten_after(job, r):
    """A file written whole that, after the failed call, was put in place again: the socket is
    written back at every idle of the card, and a failure at one is made good by the next."""
    names = {os.path.basename(n) for n, c in job.ref.items() if c != "folder"}
    first = next((i for i, line in enumerate(r.trace) if "(INJECTED)" in line), None)
    if first is None:
        return False
    injected_fds = set(re.findall(r"^\d+ +\w+\((\d+<[^>]*>)", "\n".join(
        line for _, line in r.injected), re.M))
    for line in r.trace[first + 1:]:
        # (A call another thread's call interrupted is joined again with its return value
        # still aligned to strace's column: blanks before the "=".)
        m = re.match(r'^\d+ +(rename|renameat2?|linkat)\(.*"([^"]*)"(, \w+)?\) +=\s0', line)
        if m and os.path.basename(m.group(2)) in names:
            return True
        # Written again in place, under its name.
        m = re.match(r"^\d+ +(pwrite64|write)\(\d+<([^>]*)>.* = \d+$", line)
        if m and os.path.basename(m.group(2)) in names:
            return True
        # A write retried on the same file, which then went through.
        m = re.match(r"^\d+ +(pwrite64|write|fsync|ftruncate)\((\d+<[^>]*>).* = (\d+)$", line)
        if m and m.group(2) in injected_fds:
            return True
    return False


def run_with_pipe(eprom, job, folder, after):
    """Standard output a pipe that its reader closes after AFTER bytes ("closed": at once)."""
    read_end, write_end = os.pipe()
    import fcntl
    fcntl.fcntl(write_end, 1031, 4096)  # F_SETPIPE_SZ: the writer meets the closed end early
    if after == "closed":
        os.close(read_end)
        read_end = None
    err_path = folder + ".err"

    def reader():
        left = int(after)
        while left > 0:
            chunk = os.read(read_end, min(left, 4096))
            if not chunk:
                break
            left -= len(chunk)
        os.close(read_end)

    t = None
    if read_end is not None:
        t = threading.Thread(target=reader)
        t.start()
    with open(err_path, "wb") as err:
        p = subprocess.Popen([eprom, *job.argv], cwd=folder, stdin=subprocess.DEVNULL,
                             stdout=write_end, stderr=err)
        os.close(write_end)
        try:
            p.wait(timeout=60)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()
            raise Failure(f"{job.name}: hangs with standard output closed")
    if t:
        t.join()
    with open(err_path, "rb") as f:
        text = f.read().decode("utf-8", "replace")
    os.unlink(err_path)
    status = p.returncode if p.returncode >= 0 else 128 - p.returncode
    return Run(status=status, out=text)


def judge_stdout(r):
    if r.status == 0:
        return "written"  # the reader took it all before it went
    if r.status != 0 and re.search(r"^eprom: .*(standard output|: -: )", r.out, re.M):
        return "told, standard output named"
    if r.status != 0 and r.out.startswith("eprom: "):
        return f"UNNAMED: told without naming standard output: {r.out.strip()[:120]}"
    return f"SILENT LOSS (status {r.status}{', SIGPIPE' if r.status == 141 else ''})"


def judge_verdict_pipe(job, r, now):
    """A job whose output is a file, with its verdicts on a pipe nobody reads: the file is whole,
    and the lost verdicts are told."""
    state = state_of(job, now)
    if state not in ("new", "old"):
        return f"DAMAGED ({state}) with standard output closed"
    if r.status == job.ref_status and "-q" in job.argv:
        return "written"
    if r.status != 0 and re.search(r"^eprom: .*standard output", r.out, re.M):
        return f"told, standard output named, output {state}"
    if job.menu:
        return "written"
    return f"SILENT LOSS of the verdicts (status {r.status}{', SIGPIPE' if r.status == 141 else ''})"


def judge_serial(job, r, now, outcome):
    """A serial drawn from the file that no part carries is named as spent."""
    if is_loss(outcome):
        return outcome
    try:
        start = int(job.before["serial.txt"])
        end = int(now.get("serial.txt", job.before["serial.txt"]))
    except ValueError:
        return "DAMAGED serial file"
    carried = set()
    text = r.out + r.messages
    if any(re.search(rf"^eprom: .*{re.escape(n)}", text, re.M) for n in job.series):
        # A socket file that could not be written, as told: what its part carries is not
        # known here.
        return outcome
    for name in job.series:
        part = now.get(name, b"")
        if len(part) == PART and part[0x3F0:0x3F4] != b"\xff\xff\xff\xff":
            carried.add(int.from_bytes(part[0x3F0:0x3F4], "little"))
    spent = [s for s in range(start, end) if s not in carried]
    for s in spent:
        if not re.search(rf"\b{s}\b[^\n]*spent|spent[^\n]*\b{s}\b", text):
            return f"SPENT SERIAL {s} not told (file at {end}, parts carry {sorted(carried)})"
    if r.status == 0 and end != start + len(job.series):
        return f"SPENT SERIAL: status 0 and the file at {end}"
    return outcome


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary", nargs="?", default="build/eprom")
    parser.add_argument("--without", default="", help="kinds of failure left out, a,b")
    parser.add_argument("--only", default="", help="jobs tried, by name part, a,b")
    parser.add_argument("--quick", action="store_true", help="two jobs, no variants")
    parser.add_argument("--signal-runs", type=int, default=12)
    args = parser.parse_args()
    os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    eprom = os.path.realpath(args.binary)
    if shutil.which("strace") is None:
        sys.exit("faults.sh: strace is missing (scripts/ensure-deps.sh)")
    if not os.access(eprom, os.X_OK):
        sys.exit(f"faults.sh: no program at {eprom} (make build)")
    without = {k for k in args.without.split(",") if k}
    unknown = without - set(KINDS)
    if unknown:
        sys.exit(f"faults.sh: no such kind of failure: {' '.join(sorted(unknown))} "
                 f"(kinds: {' '.join(KINDS)})")
    kinds = set(KINDS) - without
    seed = int(os.environ.get("FAULTS_SEED", random.SystemRandom().randrange(1 << 30)))
    print(f"faults.sh: seed {seed} (FAULTS_SEED={seed} repeats this run)")
    rng = random.Random(seed)
    data = Data(seed)
    started = time.monotonic()
    work = tempfile.mkdtemp(prefix="eprom-faults-")
    problems = []
    tally = Tally()
    try:
        lines = read_io_listing(eprom)
        jobs, problems = make_jobs(lines, data, args.quick)
        if "hard-link" not in kinds:
            jobs = [j for j in jobs if j.variant != "hard-link"]
        if "ro-folder" not in kinds:
            jobs = [j for j in jobs if j.variant != "ro-folder"]
        if "serial" not in kinds:
            jobs = [j for j in jobs if not j.serial]
        if args.only:
            jobs = [j for j in jobs if any(o in j.name for o in args.only.split(","))]
        sig_jobs, sig_runs = ([], []) if args.quick else signal_cases(kinds, data, rng,
                                                                      args.signal_runs)
        workers = max(2, 2 * len(os.sched_getaffinity(0)))
        with concurrent.futures.ThreadPoolExecutor(workers) as pool:
            for found in pool.map(lambda j: reference(eprom, j, work), jobs + sig_jobs):
                problems += found
            for job in sig_jobs:
                job.trace = calls_of_signal(eprom, job, work)
            cases = []
            for job in jobs:
                if any(p.startswith(job.name + ":") for p in problems):
                    continue
                kind_of = "serial" if job.serial else job.variant or None
                for c in cases_of(job, kinds, rng):
                    if kind_of:
                        c.kind = kind_of
                    cases.append(c)
            if not args.quick:
                cases += [c for c in stdout_cases({}, kinds, data)
                          if not args.only or any(o in c.job.name for o in args.only.split(","))]
            if args.only:
                sig_runs = [x for x in sig_runs if any(o in x[1].name for o in args.only.split(","))]
            counter = [0, threading.Lock()]
            futures = [pool.submit(fault_run, eprom, work, c, tally, counter) for c in cases]
            for kind, job, i in sig_runs:
                plan, label, first = signal_plan(job, rng, i)
                futures.append(pool.submit(stopped_run, eprom, work, job, plan, label, first,
                                           data, tally, counter, rng))
            for f in concurrent.futures.as_completed(futures):
                try:
                    f.result()
                except Failure as e:
                    problems.append(str(e))
                except Exception as e:  # a check that cannot run fails the script
                    problems.append(f"a check could not run: {type(e).__name__}: {e}")
    except Failure as e:
        problems.append(str(e))
    finally:
        subprocess.run(["chmod", "-R", "u+w", work], check=False)
        shutil.rmtree(work, ignore_errors=True)
    print(f"{'kind of failure':<46} {'runs':>5} {'told':>5} {'lost':>5}")
    for kind in KINDS:
        runs, said, lost = tally.rows[kind]
        title = KIND_TITLES[kind] + ("" if kind in kinds else " (left out)")
        print(f"{title:<46} {runs:>5} {said:>5} {lost:>5}")
    total = [sum(r[i] for r in tally.rows.values()) for i in range(3)]
    print(f"{'all':<46} {total[0]:>5} {total[1]:>5} {total[2]:>5}")
    print()
    print(f"{'job':<28} what the runs did")
    for job in sorted(tally.jobs):
        said = ", ".join(f"{n} {o}" for o, n in sorted(tally.jobs[job].items()))
        print(f"{job:<28} {said}")
    print(f"faults.sh: {time.monotonic() - started:.0f} s")
    for loss in sorted(tally.losses):
        sys.stderr.write(loss)
    for p in problems:
        print(f"faults.sh: {p}", file=sys.stderr)
    if problems or tally.losses:
        print(f"faults.sh: {len(tally.losses)} runs lost or damaged data, left files behind or "
              f"said nothing; {len(problems)} checks could not run", file=sys.stderr)
        return 1
    if total[0] == 0:
        print("faults.sh: no run was made", file=sys.stderr)
        return 1
    print("faults.sh: no run lost data without a word")
    return 0


def calls_of_signal(eprom, job, work):
    folder = os.path.join(work, slug(job.name), "calls")
    lay_out(job, folder)
    r = run(eprom, job, folder, strace=["-e", "trace=clock_nanosleep," + ",".join(DISK_CALLS)])
    calls = calls_of(r.trace, folder, folder + ".out")
    remove(folder)
    return calls


def stopped_run(eprom, work, job, plan, label, first, data, tally, counter, rng):
    with counter[1]:
        counter[0] += 1
        number = counter[0]
    folder = os.path.join(work, slug(job.name), f"run{number}")
    lay_out(job, folder)
    try:
        r = spawn_signalled(eprom, job, folder, plan, rng)
        now = snapshot(folder)
        outcome = judge_stopped(job, r, now, data, first)
        if not is_loss(outcome):
            outcome = check_next(eprom, job, folder, outcome)
        tally.add("signals", job.name, label, outcome, r.out)
    finally:
        remove(folder)


if __name__ == "__main__":
    sys.exit(main())
