#!/usr/bin/env python3
"""Runs the Unix build and velmorique.exe under wine on the same generated redirected
streams and compares what each wrote to standard output, and its exit status, byte for byte.

    tests/wine/compare_with_unix.py --unix build/velmorique --windows build-windows/velmorique.exe \
        [--wine tools/wine_run.sh] [--streams 10000] [--seed 1]

A stream is entries of every kind (integers, signs, fractions, exponents, the radix forms,
type suffixes, embedded blanks, junk, entries too long, empty ones) with line ends of every
kind and every editing byte (Backspace, Tab, Esc, Ctrl+C, Ctrl+Z, zero bytes, the rest of
the control bytes and bytes 80h to FFh) mixed in; some end without a line end, some runs
take a number from the command line instead. Standard input is a file for some runs and a
pipe for others, as it is for both programs alike; neither has a console. The first stream
that differs is kept in a file and named, and the run fails. Then both meet a few failing
devices (closed handles, a full disk, a reader that goes away, the null device).
"""
import argparse
import collections
import concurrent.futures
import os
import random
import subprocess
import sys
import tempfile

NUMBERS = [
    "0", "1", "1000", "-1", "+5", "65535", "65536", "-32768", "2147483647", "-2147483648", "2147483648",
    "2.5", "3.5", "-2.5", "0.5", "1.5", ".5", "5.", "1E3", "1e-2", "1D2", "2.5E+1", "1E10", "1E38", "1E309",
    "&HFFFF", "&hff", "&H7FFFFFFF", "&H80000000", "&O777", "&o17", "&17", "&HFFFFFFFF&", "&HG",
    "1%", "1&", "1!", "1#", "1@", "32768%", "2.5%", "1E3!", "&HFF#",
    "1 000", " 12 ", "1,2", "abc", "12abc", "-", "+", ".", "E5", "1E", "--1", "1..2", "0000000000001",
    "123456789012345678901234567890", "9" * 40, "0." + "0" * 30 + "1",
]
EDITING_BYTES = [0x08, 0x09, 0x1B, 0x03, 0x1A, 0x00, 0x7F, 0x0A, 0x0D, 0x01, 0x02, 0x05, 0x06, 0x0B, 0x0E, 0x12,
                 0x14, 0x15, 0x1C, 0x1D, 0x1E, 0x1F, 0x07, 0x0C, 0x10, 0x13]
ARGUMENTS = ["1000", "-1", "2.5", "&HFFFF", "1E10", "&O777", "1%", "32768%", "abc", "1,2", "65536", "-0.5", "1E3"]
LINE_ENDS = [b"\r\n"] * 6 + [b"\r"] * 2 + [b"\n"]


def entry(rng):
    kind = rng.random()
    if kind < 0.55:
        text = rng.choice(NUMBERS).encode()
    elif kind < 0.65:
        text = bytes(rng.randrange(0x20, 0x7F) for _ in range(rng.randrange(1, 12)))
    elif kind < 0.70:
        text = b"1" * rng.randrange(250, 300)  # past the editor's 255
    else:
        text = rng.choice(NUMBERS).encode()
        for _ in range(rng.randrange(1, 4)):  # editing bytes among the characters
            at = rng.randrange(len(text) + 1)
            text = text[:at] + bytes([rng.choice(EDITING_BYTES)]) + text[at:]
        if rng.random() < 0.3:
            at = rng.randrange(len(text) + 1)
            text = text[:at] + bytes([rng.randrange(0x80, 0x100)]) + text[at:]
    return text


def stream(rng):
    lines = [entry(rng) for _ in range(rng.randrange(1, 25))]
    if rng.random() < 0.1:
        lines.insert(rng.randrange(len(lines) + 1), b"")  # an empty entry ends the run there
    data = b"".join(line + rng.choice(LINE_ENDS) for line in lines)
    if rng.random() < 0.15:
        data += entry(rng)  # the input ends inside an entry
    arguments = [rng.choice(ARGUMENTS)] if rng.random() < 0.1 else []
    return data, arguments, rng.random() < 0.5


# Output goes to files, and the run ends when the program does: a helper that wine starts on
# its first run may inherit the handles and hold a pipe open long after.
def run(command, data, from_file):
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        try:
            if from_file:
                with tempfile.TemporaryFile() as f:
                    f.write(data)
                    f.seek(0)
                    status = subprocess.run(command, stdin=f, stdout=out, stderr=err, start_new_session=True,
                                            timeout=60).returncode
            else:
                status = subprocess.run(command, input=data, stdout=out, stderr=err, start_new_session=True,
                                        timeout=60).returncode
        except subprocess.TimeoutExpired:
            status = "still running after 60 s"
        out.seek(0)
        err.seek(0)
        return status, out.read(), err.read()


# Failing and odd devices, as shell commands with {p} for the program: the same status and
# standard output, and on standard error one line naming the device, or none, on both.
DEVICES = [
    ("a closed standard input", "{p} <&-"),
    ("a closed standard output", "printf '1\\r\\n' | {p} >&-"),
    ("a full disk", "{p} 1000 >/dev/full"),
    ("the null device as input", "{p} </dev/null"),
    ("a reader that goes away", "yes '1000' | head -c 3000000 | sed 's/$/\\r/' | {p} | head -c 10 >/dev/null;"
                                " exit ${{PIPESTATUS[3]}}"),
]


def device_run(command, program):
    done = subprocess.run(["bash", "-c", command.format(p=program)], capture_output=True, start_new_session=True,
                          timeout=120)
    return done.returncode, done.stdout, done.stderr


def error_lines(stderr):
    return [line for line in stderr.replace(b"\r", b"").split(b"\n") if line]


def same_device_run(unix, windows):
    unix_lines, windows_lines = error_lines(unix[2]), error_lines(windows[2])
    return (unix[:2] == windows[:2] and len(unix_lines) == len(windows_lines)
            and all(line.startswith(b"velmorique: ") for line in unix_lines + windows_lines))


def compare_devices(options, wine_failures):
    windows_program = f"'{options.wine}' '{options.windows}'"
    failures = 0
    for name, command in DEVICES:
        unix = device_run(command, options.unix)
        for _ in range(3):
            windows = device_run(command, windows_program)
            failure = None if same_device_run(unix, windows) else wine_failure(windows, options)
            if failure is None:
                break
            wine_failures[failure] += 1
        same = same_device_run(unix, windows)
        print(f"{name}: {'the same' if same else 'differs'} (status {unix[0]} / {windows[0]},"
              f" {len(unix[1])} / {len(windows[1])} bytes, {len(error_lines(unix[2]))} /"
              f" {len(error_lines(windows[2]))} lines on standard error)")
        failures += not same
    return failures


def same_run(unix, windows):
    return unix[:2] == windows[:2] and not unix[2] and not windows[2]


# Wine's own failures are told apart from the program's where every test under wine tells
# them: tools/wine_run.sh names them.
def wine_failure(windows, options):
    with tempfile.NamedTemporaryFile() as out, tempfile.NamedTemporaryFile() as err:
        out.write(windows[1])
        err.write(windows[2])
        out.flush()
        err.flush()
        named = subprocess.run([options.wine, "--wine-failure", str(windows[0]), out.name, err.name],
                               capture_output=True, text=True)
        return named.stdout.strip() if named.returncode == 0 else None


def compare(index, seed, options):
    """The stream's runs on both builds; the Windows one again, up to 3 runs in all, while
    wine itself fails it, and the names of those failures."""
    data, arguments, from_file = stream(random.Random(f"{seed}/{index}"))
    unix = run([options.unix] + arguments, data, from_file)
    wine_failures = []
    while True:
        windows = run([options.wine, options.windows] + arguments, data, from_file)
        failure = None if same_run(unix, windows) else wine_failure(windows, options)
        if failure is None:
            break
        wine_failures.append(failure)
        if len(wine_failures) == 3:
            break
    return index, data, arguments, from_file, unix, windows, wine_failures


def describe_wine_failures(counts):
    if not counts:
        return "wine itself failed no run"
    return "runs again after wine itself failed: " + ", ".join(f"{n} ({what})" for what, n in sorted(counts.items()))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--unix", required=True)
    parser.add_argument("--windows", required=True)
    parser.add_argument("--wine", default=os.path.join(os.path.dirname(__file__), "..", "..", "tools", "wine_run.sh"))
    parser.add_argument("--streams", type=int, default=10000)
    parser.add_argument("--seed", default="1")
    parser.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    options = parser.parse_args()

    run([options.wine, options.windows, "1"], b"", True)  # the wine prefix made before the runs
    same = files = tails = 0
    statuses = {}
    wine_failures = collections.Counter()
    with concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
        jobs = [pool.submit(compare, i, options.seed, options) for i in range(options.streams)]
        for job in concurrent.futures.as_completed(jobs):
            index, data, arguments, from_file, unix, windows, failures_of_wine = job.result()
            wine_failures.update(failures_of_wine)
            if not same_run(unix, windows):
                kept = os.path.join(tempfile.gettempdir(), f"velmorique-stream-{options.seed}-{index}.bin")
                with open(kept, "wb") as f:
                    f.write(data)
                print(f"stream {index} differs (arguments {arguments}, from a {'file' if from_file else 'pipe'}),"
                      f" kept in {kept}:\n  unix    status {unix[0]}, {len(unix[1])} bytes, stderr {unix[2]!r}\n"
                      f"  windows status {windows[0]}, {len(windows[1])} bytes, stderr {windows[2]!r}")
                if failures_of_wine:
                    print(f"  wine itself failed {len(failures_of_wine)} of its runs: {', '.join(failures_of_wine)}")
                for at, (a, b) in enumerate(zip(unix[1], windows[1])):
                    if a != b:
                        print(f"  first difference at byte {at}: {unix[1][max(0, at - 20):at + 20]!r}"
                              f" / {windows[1][max(0, at - 20):at + 20]!r}")
                        break
                for j in jobs:
                    j.cancel()
                return 1
            same += 1
            files += from_file
            tails += bool(arguments)
            statuses[unix[0]] = statuses.get(unix[0], 0) + 1
    failures = compare_devices(options, wine_failures)
    print(f"{same} of {options.streams} streams identical in bytes and status ({files} from a file, "
          f"{options.streams - files} from a pipe, {tails} with a command line; statuses {dict(sorted(statuses.items()))};"
          f" {describe_wine_failures(wine_failures)})")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
