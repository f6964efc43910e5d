#!/usr/bin/env python3
"""Writes CR LF entries of the kind users feed, to standard output.

entries.py mixed N    integers, fractions, exponents, radix forms, suffixes, embedded blanks
entries.py integers N plain integers across the 32-bit range
Every entry converts (none ends the run with an error); an empty entry ends the stream.
"""
import random
import sys


def mixed(rng):
    kind = rng.randrange(10)
    if kind == 0:
        return str(rng.randint(-2**31, 2**31 - 1))
    if kind == 1:
        return str(rng.randint(0, 99999))
    if kind == 2:
        return f"{rng.randint(0, 99999)}.{rng.randint(0, 999):03d}"          # 123.456
    if kind == 3:
        return f"{rng.randint(1, 9)}.{rng.randint(0, 9)}E{rng.randint(0, 5)}"  # 1.5E3
    if kind == 4:
        return f"{rng.randint(1, 99)}D-{rng.randint(1, 2)}"                   # 2D-2
    if kind == 5:
        return rng.choice(["&H", "&h"]) + format(rng.randint(0, 0xFFFF), "X")  # &HFF
    if kind == 6:
        return "&O" + format(rng.randint(0, 0o177777), "o")                   # &O17
    if kind == 7:
        return rng.choice([f"{rng.randint(-32768, 32767)}%", f"{rng.randint(0, 2**31 - 1)}&",
                           f"{rng.randint(0, 999)}.{rng.randint(0, 9)}!", f"{rng.randint(0, 9999)}#"])
    if kind == 8:
        return " ".join(str(rng.randint(0, 9)) for _ in range(rng.randint(2, 4)))  # 1 2 3
    return f"-{rng.randint(0, 99999)}.{rng.randint(0, 9)}"


def integers(rng):
    return str(rng.randint(-2**31, 2**31 - 1))


def main():
    shape, count = sys.argv[1], int(sys.argv[2])
    make = {"mixed": mixed, "integers": integers}[shape]
    rng = random.Random(1)
    out = sys.stdout
    out.write("".join(make(rng) + "\r\n" for _ in range(count)))
    out.write("\r\n")


main()
