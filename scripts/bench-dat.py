#!/usr/bin/env python3
"""Times `eprom identify` against a generated catalogue of many ROMs, in both forms.

    scripts/bench-dat.py [--roms N] [--binary build/eprom] [--keep DIR]

Writes a Logiqx XML catalogue and a text one of N ROMs (default 1,000,000; eight to a set,
sizes from 2 KB to 64 KB, made-up CRC-32s and SHA-1s), with one real ROM near the end whose
image is then identified, exactly and as a repeat; gives the wall time and the peak memory of
each run (the index is built, then the file read again for the ROMs found)."""
import argparse
import hashlib
import os
import random
import sys
import tempfile
import time
import zlib


def write_catalogues(folder, roms, image):
    rng = random.Random(1)
    real_at = roms - 3
    crc = zlib.crc32(image) & 0xFFFFFFFF
    sha1 = hashlib.sha1(image).hexdigest()
    xml_path = os.path.join(folder, "big.xml")
    text_path = os.path.join(folder, "big.dat")
    with open(xml_path, "w") as xml, open(text_path, "w") as text:
        xml.write('<?xml version="1.0"?>\n<datafile>\n<header><name>bench</name></header>\n')
        text.write('clrmamepro (\n\tname "bench"\n)\n')
        for first in range(0, roms, 8):
            game = "game%07d" % (first // 8)
            xml.write('\t<game name="%s">\n\t\t<description>Game &amp; %d</description>\n'
                      % (game, first // 8))
            text.write('game (\n\tname %s\n\tdescription "Game %d"\n' % (game, first // 8))
            for n in range(first, min(first + 8, roms)):
                if n == real_at:
                    size, c, s = len(image), crc, sha1
                else:
                    size = 2048 << rng.randrange(6)
                    c = rng.getrandbits(32)
                    s = "%040x" % rng.getrandbits(160)
                xml.write('\t\t<rom name="%s.%d" size="%d" crc="%08x" sha1="%s"/>\n'
                          % (game, n, size, c, s))
                text.write('\trom ( name %s.%d size %d crc %08x sha1 %s )\n' % (game, n, size, c, s))
            xml.write("\t</game>\n")
            text.write(")\n")
        xml.write("</datafile>\n")
    return xml_path, text_path


def run(argv):
    devnull = os.open(os.devnull, os.O_WRONLY)
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=[(os.POSIX_SPAWN_DUP2, devnull, 1)])
    _, status, usage = os.wait4(pid, 0)
    elapsed = time.perf_counter() - start
    os.close(devnull)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("failed (status %d): %s" % (os.waitstatus_to_exitcode(status), " ".join(argv)))
    return elapsed, usage.ru_maxrss / 1024.0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--roms", type=int, default=1_000_000)
    parser.add_argument("--binary", default="build/eprom")
    parser.add_argument("--keep", help="write the catalogues into this folder and keep them")
    args = parser.parse_args()
    folder = args.keep or tempfile.mkdtemp(prefix="eprom-bench-dat-")
    os.makedirs(folder, exist_ok=True)
    image = bytes(random.Random(2).randrange(256) for _ in range(8192))
    xml_path, text_path = write_catalogues(folder, args.roms, image)
    exact = os.path.join(folder, "rom.bin")
    repeated = os.path.join(folder, "rom-x4.bin")
    with open(exact, "wb") as f:
        f.write(image)
    with open(repeated, "wb") as f:
        f.write(image * 4)
    binary = os.path.abspath(args.binary)
    for path in (xml_path, text_path):
        mb = os.path.getsize(path) / 1e6
        seconds, peak = run([binary, "identify", exact, repeated, "--dat", path])
        print("%s: %d ROMs, %.0f MB: identify in %.2f s, peak memory %.1f MB"
              % (os.path.basename(path), args.roms, mb, seconds, peak))
    if not args.keep:
        for name in os.listdir(folder):
            os.unlink(os.path.join(folder, name))
        os.rmdir(folder)


if __name__ == "__main__":
    main()
