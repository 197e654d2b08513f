#!/usr/bin/env python3
"""Compiles each test file of a build tree alone, syntax only.

The test build compiles its files in batches whose translation units take every
file's #include lines first (cmake/tq_test_batch.cmake), so a file that uses a
header it does not include still builds there and breaks only a Debug build,
where each file compiles alone. This pass finds such a file at the cost of a
parse: it runs each batch's own command on each of the batch's files in turn.

usage: test_files_alone.py BUILD_TREE
"""
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys

BATCH = re.compile(r"_batch_\d+\.cpp$")
MEMBER = re.compile(r'^namespace \w+ \{\n#include "([^"]+)"\n\}', re.M)


def commands(tree):
    with open(os.path.join(tree, "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)
    for e in entries:
        if not BATCH.search(e["file"]):
            continue
        args = shlex.split(e["command"]) if "command" in e else list(e["arguments"])
        kept = []
        skip = False
        for a in args:
            if skip:
                skip = False
                continue
            if a in ("-o", "-c"):
                skip = True
                continue
            kept.append(a)
        # A batch written by an older tree may be gone; the build writes it again.
        if not os.path.exists(e["file"]):
            continue
        with open(e["file"], encoding="utf-8") as f:
            members = MEMBER.findall(f.read())
        for src in members:
            yield e["directory"], kept + ["-fsyntax-only", src], src


def check(job):
    directory, args, src = job
    p = subprocess.run(args, cwd=directory, capture_output=True, text=True)
    return src, p.returncode, p.stderr


def main(tree):
    jobs = list(commands(tree))
    if not jobs:
        print(f"test_files_alone.py: no batched test files in {tree}", file=sys.stderr)
        return 2
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        for src, rc, err in pool.map(check, jobs):
            if rc != 0:
                failed += 1
                lines = [l for l in err.splitlines() if "error" in l][:5] or err.splitlines()[:5]
                print(f"{src} does not compile alone:", file=sys.stderr)
                print("\n".join("  " + l for l in lines), file=sys.stderr)
    if failed:
        print(f"{failed} of {len(jobs)} test files do not compile alone (a missing #include?)", file=sys.stderr)
        return 1
    print(f"each of the {len(jobs)} batched test files compiles alone")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1]))
