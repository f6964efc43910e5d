#!/usr/bin/env python3
"""The baseline for the batch benchmark: the same conversion in a short Python program.

Reads CR LF entries (plain integers) from standard input and writes what velmorique
writes for them: the banner, each prompt with its entry, the bit pattern and an empty
line, and the last prompt.
"""
import sys

BANNER = b"Quorvantile's Velmorique v1.0" + b" " * 27 + b"16-bit pattern"


def main():
    out = [BANNER + b"\r\n\r\n"]
    for line in sys.stdin.buffer.read().split(b"\r\n"):
        entry = line.lstrip(b"\n")
        out.append(b"Dec...:  " + entry + b"\r\n")
        field = entry.strip(b" ")
        if not field:
            break
        bits = format(int(field) & 0xFFFF, "016b")
        out.append(bits[:8].encode() + b" " + bits[8:].encode() + b"\r\n\r\n")
    sys.stdout.buffer.write(b"".join(out))


main()
