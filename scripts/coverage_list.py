#!/usr/bin/env python3
"""Prints the conditions of gcovr's JSON report that never went one way (scripts/coverage.sh)."""
import json
import sys


def main(path):
    with open(path, encoding="utf-8") as f:
        report = json.load(f)
    total_open = 0
    for entry in sorted(report["files"], key=lambda e: e["file"]):
        name = entry["file"]
        try:
            with open(name, encoding="utf-8", errors="replace") as src:
                text = src.read().split("\n")
        except OSError:
            text = []
        # One source line can stand for several compiled copies (templates, inlined
        # headers): an outcome counts as taken when any copy took it.
        lines = {}
        for line in entry["lines"]:
            if line.get("gcovr/noncode"):
                continue
            seen = lines.setdefault(line["line_number"], {"count": 0, "branches": []})
            seen["count"] += line["count"]
            for k, b in enumerate(line["branches"]):
                if k < len(seen["branches"]):
                    seen["branches"][k] += b["count"]
                else:
                    seen["branches"].append(b["count"])
        never_ran = sum(1 for v in lines.values() if v["count"] == 0)
        out = []
        for number in sorted(lines):
            v = lines[number]
            if v["count"] == 0 or not v["branches"]:
                continue
            missed = sum(1 for c in v["branches"] if c == 0)
            if missed == 0:
                continue
            source = text[number - 1].strip() if 0 < number <= len(text) else ""
            out.append(f"{name}:{number}: {missed} of {len(v['branches'])} outcomes never taken: {source}")
        if out or never_ran:
            print("\n".join(out))
            print(f"{name}: {len(out)} lines with an outcome never taken, {never_ran} lines never run")
            total_open += len(out)
    print(f"in all: {total_open} lines with an outcome never taken")


if __name__ == "__main__":
    main(sys.argv[1])
