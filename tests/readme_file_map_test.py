#!/usr/bin/env python3
"""The README's file map names every file of the program's folders: a file added without
its line there fails this check, and so does a line naming a file that is gone.
    tests/readme_file_map_test.py ROOT"""
import fnmatch
import os
import re
import subprocess
import sys

FOLDERS = ("foundation", "number", "platform", "console", "program", "app")
SKIPPED = 77


def map_lines(readme):
    """The lines of the file map: the indented block after 'The files, one line each'."""
    lines = readme.split("\n")
    start = next(i for i, line in enumerate(lines) if line.startswith("The files, one line each")) + 1
    block = []
    for line in lines[start:]:
        if line.startswith("    "):
            block.append(line[4:])
        elif block and line.strip():
            break
    return block


def patterns(entry):
    """The names an entry's first column gives: "dir/a.h, .cpp", "dir/a.*, b.*", "dir/"."""
    column = re.match(r"[\w./*-]+(?:, [\w./*-]+)*", entry.strip()).group(0)
    folder, stem, named = "", "", []
    for item in column.split(", "):
        if "/" in item:
            folder = item[: item.rindex("/") + 1]
            item = item[len(folder):]
        elif item.startswith("."):
            item = stem + item
        if not item:
            named.append(folder + "*")  # a whole folder
            continue
        stem = item.rsplit(".", 1)[0]
        named.append(folder + item)
    return named


def main():
    root = sys.argv[1]
    with open(os.path.join(root, "README.md"), encoding="utf-8") as f:
        block = map_lines(f.read())
    if not block:
        print("no file map found in README.md")
        return 1
    named = [p for entry in block if re.match(r"[\w.-]+/", entry.strip()) for p in patterns(entry)]
    text = "\n".join(block)

    def mentioned(f):  # named in another file's line: "js_host.* is its only file that..."
        name = os.path.basename(f)
        return name in text or name.rsplit(".", 1)[0] + ".*" in text

    listed = subprocess.run(["git", "-C", root, "ls-files", "--", *FOLDERS], capture_output=True, text=True)
    if listed.returncode != 0:
        print("not a git checkout: the files cannot be listed")
        return SKIPPED
    files = listed.stdout.split()
    unlisted = [f for f in files
                if not any(fnmatch.fnmatch(f, p) for p in named) and not mentioned(f)]
    gone = [p for p in named if not any(fnmatch.fnmatch(f, p) for f in files)]
    for f in unlisted:
        print(f"not in the README's file map: {f}")
    for p in gone:
        print(f"in the README's file map but not in the tree: {p}")
    if unlisted or gone:
        return 1
    print(f"the README's file map names all {len(files)} files")
    return 0


if __name__ == "__main__":
    sys.exit(main())
