#!/usr/bin/env python3
"""Writes the fuzz target's seed corpus: one input per screen a user reaches.

An input is: a chip byte, a count of scratch files (each: name index, size byte, shift byte,
seed length, seed bytes), then one byte per key, an index into the fuzz target's key table.
KEYS below must list that table in the same order as fuzz/eprom_fuzz.cpp builds it."""
import os
import sys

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


def seed(chip, files, script):
    head = bytes([chip, len(files)])
    for name, size, shift, pattern in files:
        head += bytes([name, size, shift, len(pattern) - 1]) + bytes(pattern)
    return head + keys(script)


ROM = (0, 255, 5, [0x12, 0x34, 0xFF])  # ROM.BIN, 255 << 5 bytes
SHORT = (2, 100, 0, [0x41])            # "a", 100 bytes
LONG = (3, 200, 9, [0x00, 0xFF])        # long name, about 100 KB
SEEDS = {
    "menu": seed(0, [], "<Down><Down><Up>9<Left>"),
    "read": seed(0, [], " m <Enter>"),
    "blank": seed(6, [], "b <Esc>"),
    "verify": seed(0, [ROM], "kROM.BIN<Enter>0<Enter> v   <Esc>"),
    "program": seed(2, [], "p12<Enter> p<Esc>pABCD <Enter>"),
    "type": seed(0, [], "s<Down><Down><Enter>s9 s<Up><Down>7"),
    "algorithm": seed(0, [], "a<PgUp>a<Del>as<Esc>"),
    "files": seed(0, [ROM, SHORT], "jOUT.BIN<Enter>d<Down><Enter>d<Right>D<Esc>"),
    "browser": seed(0, [ROM, SHORT, LONG], "dP*.*<Enter><Home><Up><Down>dm"),
    "checksum": seed(0, [SHORT], "ka<Enter><Esc>cycne"),
    "fixture": seed(0, [], "s8p   <Esc>"),
    "hardcopy": seed(0, [], "h h<Esc>"),
    "load-program": seed(4, [LONG], "klong file name.dat<Enter><Enter> "),
}

if __name__ == "__main__":
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "fuzz", "corpus")
    os.makedirs(target, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(target, name), "wb") as f:
            f.write(data)
