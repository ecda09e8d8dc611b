#!/usr/bin/env python3
"""Writes the seed corpus of each fuzz target: fuzz/TARGET/corpus/seed-NAME.

    scripts/make-fuzz-seeds.py            # every target
    scripts/make-fuzz-seeds.py program    # one target

Each target's input layout is described at the top of its fuzz/TARGET/TARGET_fuzz.cpp; the
seeds below follow it. For the whole program (fuzz/program) an input is: a part byte, a
printer byte, a count of scratch files (each: name index, size byte, shift byte, seed length,
seed bytes), then one byte per key, an index into the target's key table. KEYS below must list
that table in the same order as fuzz/program/program_fuzz.cpp builds it."""
import os
import struct
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fuzz")

CHARS = "abcdefghijklmnoprstuvwyzABCDEFGHIJKLMNOPRSTUVWYZ0123456789 .*?\\:/~$-_"
NAMED = ["Enter", "Enter2", "Enter3", "Esc", "Up", "Down", "Left", "Right", "Home", "End",
         "PgUp", "PgDn", "Ins", "Del", "Backspace", "Tab", "F1", "F10", "e-acute", "nul", "q"]
KEYS = list(CHARS) + NAMED


def keys(script):
    out, i = [], 0
    while i < len(script):
        if script[i] == "<":
            j = script.index(">", i)
            out.append(KEYS.index(script[i + 1:j]))
            i = j + 1
        else:
            out.append(KEYS.index(script[i]))
            i += 1
    return bytes(out)


def part(index):
    """The part byte for a type index (0 2764 ... 6 27512): small ones by most bytes."""
    return index if index < 2 else 0xF0 + index


def program(chip, files, script, printer=0):
    head = bytes([part(chip), printer, len(files)])
    for name, size, shift, pattern in files:
        head += bytes([name, size, shift, len(pattern) - 1]) + bytes(pattern)
    return head + keys(script)


ROM = (0, 255, 0xF5, [0x12, 0x34, 0xFF])  # ROM.BIN, 255 << 5 bytes
SHORT = (2, 100, 0, [0x41])               # "a", 100 bytes
LONG = (3, 200, 0xF9, [0x00, 0xFF])       # long name, about 100 KB

PROGRAM = {
    "menu": program(0, [], "<Down><Down><Up>9<Left>"),
    "read": program(0, [], " m <Enter>"),
    "blank": program(6, [], "b <Esc>"),
    "verify": program(0, [ROM], "kROM.BIN<Enter>0<Enter> v   <Esc>"),
    "program": program(2, [], "p12<Enter> p<Esc>pABCD <Enter>"),
    "type": program(0, [], "s<Down><Down><Enter>s9 s<Up><Down>7"),
    "algorithm": program(0, [], "a<PgUp>a<Del>as<Esc>"),
    "files": program(0, [ROM, SHORT], "jOUT.BIN<Enter>d<Down><Enter>d<Right>D<Esc>"),
    "browser": program(0, [ROM, SHORT, LONG], "dP*.*<Enter><Home><Up><Down>dm"),
    "checksum": program(0, [SHORT], "ka<Enter><Esc>cycne"),
    "fixture": program(0, [], "s8p   <Esc>"),
    "hardcopy": program(0, [], "h h<Esc>"),
    "printer-off-line": program(0, [], "h  h ", printer=0xF3),
    "load-program": program(4, [LONG], "klong file name.dat<Enter><Enter> "),
}


def args(*words):
    return b"\0".join(w.encode() for w in words)


OPTIONS = {
    "chip": args("--chip", "27512"),
    "chip-settings": args("--chip=27256,slow=0x0123:0x800,dead=0x7F00-0x7FFF", "--socket", "c.bin"),
    "keys-screen": args("--keys", "-", "--screen", "out.screen", "--trace", "t.txt"),
    "devport": args("--card=devport=/tmp/port", "--realtime"),
    "ports-printer": args("--card", "ports", "--printer", "|lp", "--fixture", "f.bin"),
    "blank-command": args("--printer=|  "),
    "help": args("-h"),
    "version": args("--version"),
    "screen-alone": args("--screen", "s"),
    "unknown": args("--bogus"),
    "no-value": args("--chip"),
    "read": args("read", "-t", "27256", "--offset", "0xE000", "dump.hex", "--json"),
    "program": args("program", "--type=2764", "--start=0x100", "--algorithm", "standard", "-q",
                    "--all", "--no-verify", "--format=ihex", "f.hex", "--chip", "2764,dead=0x10"),
    "checksum": args("checksum", "--truncate", "--format", "srec", "f.s19"),
    "convert": args("convert", "--offset", "0xE000", "-q", "--format=s19", "rom.bin", "rom.s19"),
    "list": args("list", "-t", "27512", "--printer", "|lp", "--trace", "t.txt"),
    "wrong-option": args("blank", "-t", "2764", "--keys", "k"),
}

KEY_SCRIPT = {
    "menu": b"s5p<Enter> q",
    "named": b"<Up><Down><Left><Right><Home><End><PgUp><PgDn><Ins><Del><Backspace><Tab>",
    "function": b"<F1><F10><Esc><lt>x\r\n",
    "lines": b"kROM.BIN\n<Enter>\r\ny",
    "unknown": b"<Shift>",
    "unclosed": b"a<Enter\n>",
}


def chip(address, counts, text):
    return struct.pack(">II", address, counts) + text.encode()


CHIP = {
    "plain": chip(0x10, 0x144, "2764"),
    "short-pulse": chip(0x10, 0x143, "27128A"),
    "slow": chip(0x0123, 0x800, "2764,slow=0x0123:0x800"),
    "dead": chip(0x7F10, 0x5100, "27256,slow=0x7F00-0x7FFF:9,dead=0x7F10"),
    "pulse": chip(0xFFFF, 0x5100, "27512,pulse=0x5100"),
    "outside": chip(0, 1, "2764,dead=0x2000"),
    "stuck-data": chip(0x42, 0x144, "27256,stuck=D4:1,stuck=D0:0"),
    "stuck-address": chip(0x42, 0x144, "2764,stuck=A12:1,stuck=A1:0"),
    "flaky": chip(0x0100, 0x144, "2764,flaky=0x00F0-0x010F:0x81,seed=5"),
    "flaky-stuck": chip(0x0100, 0x144, "27256,flaky=0x0100,stuck=D7:0"),
    "bad-number": chip(0, 1, "27512,pulse=0x"),
    "unknown": chip(0, 1, "2716"),
}

PRINTER = {
    "file": b"\0listing.txt",
    "absolute": b"\1/tmp/listing.txt",
    "device": b"\0/dev/usb/lp0",
    "command": b"\1|lp -d office",
    "blank-command": b"\0|  \t",
}


def socket(part_index, shape, amount, pattern=b""):
    return bytes([part(part_index), shape, amount]) + pattern


SOCKET = {
    "exact": socket(0, 0, 0, b"\x12\x34"),
    "exact-27512": socket(6, 0, 7, b"\xA5"),
    "programmed": socket(4, 0x80, 3, b"\xFF\x00"),
    "longer": socket(2, 1, 0, b"x"),
    "shorter": socket(1, 2, 0, b"y"),
    "tiny": socket(0, 3, 5),
    "empty": socket(0, 4, 0),
    "missing": socket(5, 5, 0),
    "directory": socket(0, 5, 1),
}


def names(what, attribute, *texts):
    return bytes([what, attribute]) + b"\0".join(t.encode("latin-1") for t in texts)


DOS_NAMES = {
    "exact": names(0, 0, "ROM.BIN"),
    "case": names(0, 0, "Rom.Bin"),
    "alias": names(0, 0, "LONGFI~2.TXT"),
    "path": names(0, 0, "C:Dir.x\\Deep\\X.Y"),
    "pipe": names(0, 0, "fifo"),
    "all": names(1, 0, "*.*"),
    "hidden-dirs": names(1, 0x12, "*.*"),
    "in-dir": names(1, 0, "DIR.X\\*.BIN"),
    "question": names(1, 0, "A?.*"),
    "templates": names(2, 0, "longfilename.text", "LONGFILE.TEX"),
    "listing": names(3, 0, "longfilename.text", "LONGFI~1.TEX", "my rom.bin", "a", "A"),
}

RECORD_JSON = {
    "zeros": bytes(300),
    "ones": b"\xff" * 600,
    "counting": bytes(range(256)) * 3,
    "texts": (b"\x00\x00\x00\x01m\x05Read\xe9\x04\xc3\xa9\x80\x7f" * 20),
}

def image(fmt, part_byte, flags, text, offset=None, start=None):
    head = bytes([fmt, part_byte, flags])
    if offset is not None:
        head += struct.pack(">I", offset)
    if start is not None:
        head += struct.pack(">I", start)
    return head + text


IMAGE_FORMATS = {
    "intel": image(0, 0, 0, b":10010000214601360121470136007EFE09D2190140\n:00000001FF\n"),
    "intel-extended": image(2, 0xFF, 2, b":020000040001F9\n:0400000001020304F2\n:00000001FF\n",
                            offset=0x10000),
    "intel-segment": image(0, 0, 0, b":020000021000EC\r\n:0100000055AA\r\n:00000001FF\r\n"),
    "srec": image(0, 0, 0, b"S00600004844521B\nS1130000285F245F2212226A000424290008237C2A\nS9030000FC\n"),
    "srec-s2": image(3, 0xFE, 2, b"S2080100000102030402\nS804000000FB\n", offset=0xE000),
    "srec-s3": image(0, 0xFD, 0, b"S30900000010AABBCCDD4F\nS70500000000FA\n"),
    "raw": image(1, 0, 0, bytes(range(64))),
    "raw-start": image(0, 0, 4, b"\x01\x02\x03", start=0x1FFE),
    "raw-truncate": image(1, 0, 1, b"\xAA" * 0x2010),
    "bad-checksum": image(0, 0, 0, b":0100000055AB\n"),
    "outside": image(0, 0, 0, b":01200000AA35\n"),
    "intel-crossing": image(2, 0xFF, 2 | 3 << 3, b":020000040000FA\n"
                            b":10FFF8000102030405060708090A0B0C0D0E0F1071\n:00000001FF\n",
                            offset=0x8000),
    "intel-segment-wrap": image(0, 0xFF, 2 | 4 << 3, b":020000021000EC\n:02FFFF000102FD\n"
                                b":00000001FF\n", offset=0x10000),
    "byte-order-mark": image(0, 0, 5 << 3, b"\xEF\xBB\xBF\r\n\n  :0100000055AA\n:00000001FF\n"),
    "srec-after-end": image(0, 0, 0, b"S1040000AA51\nS9030000FC\nS1040001BB3F\n"),
}

def log(first_file, draw, *lines):
    return bytes([first_file | (0x80 if draw else 0)]) + b"\n".join(lines)


READ = (b'{"sequence":1,"key":"m","operation":"Copy EPROM to MEMORY","type":"27256",'
        b'"outcome":"ok","diagnoses":[],"pass":"read"}')
PROGRAMMED = (b'{"sequence":2,"key":"p","operation":"Copy MEMORY to EPROM","type":"27256",'
              b'"outcome":"failed","failure":{"address":64,"wanted":72,"read_back":255},'
              b'"pulses":{"bytes":[31,0,33,0,0,0,0,0,0,0,0,0,0,0,0],"failed":1,"counts":291924,'
              b'"most":[{"address":64,"pulses":15},{"address":16,"pulses":3}]},'
              b'"diagnoses":[],"pass":"programming"}')
VERIFIED = (b'{"sequence":3,"key":"v","operation":"Verify EPROM with MEMORY","type":"27256",'
            b'"outcome":"mismatch","mismatch":{"count":1,"went_on":true,'
            b'"first":[{"address":5,"part":255,"buffer":0}]},"diagnoses":[],"pass":"verify"}')
REFUSED = (b'{"sequence":1,"key":"m","operation":"Copy EPROM to MEMORY","type":"2764",'
           b'"outcome":"ok","diagnoses":[{"kind":"needs-erasing","count":3}],"pass":"read"}')
UNSTABLE = (b'{"sequence":1,"operation":"Copy EPROM to MEMORY","outcome":"ok","part":2,'
            b'"unstable":{"count":1,"first":[{"address":291,"seen":[60,52],"moved":8}]}}')

JOB_LOG = {
    "runs": log(3, True, READ, PROGRAMMED, VERIFIED, READ, PROGRAMMED),
    "refused": log(1, False, REFUSED, UNSTABLE),
    "series": log(0, True, READ.replace(b'"outcome"', b'"part":1,"outcome"'),
                  PROGRAMMED.replace(b'"outcome"', b'"part":1,"outcome"'), UNSTABLE),
    "malformed": log(2, False, b"not json", b'{"sequence":1}', b"[1,2]", PROGRAMMED[:80],
                     b'{"sequence":1,"operation":"x","outcome":"ok","pulses":{"bytes":[1]}}'),
}

TARGETS = {
    "program": PROGRAM,
    "options": OPTIONS,
    "key_script": KEY_SCRIPT,
    "chip": CHIP,
    "printer": PRINTER,
    "socket": SOCKET,
    "dos_names": DOS_NAMES,
    "record_json": RECORD_JSON,
    "image_formats": IMAGE_FORMATS,
    "job_log": JOB_LOG,
}

if __name__ == "__main__":
    for target in sys.argv[1:] or TARGETS:
        directory = os.path.join(ROOT, target, "corpus")
        os.makedirs(directory, exist_ok=True)
        for name, data in TARGETS[target].items():
            with open(os.path.join(directory, "seed-" + name), "wb") as f:
                f.write(data)
