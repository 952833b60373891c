#!/usr/bin/env python3
"""The checked-in tables are what their generators make today from their checked-in inputs.

    generated_tables_test.py SOURCE_DIR WORK_DIR

Runs tools/gen_decode_tables.py and tools/gen_weight_tables.py with fresh output directories
under WORK_DIR and compares every file they write with the checked-in one in encoding/; also
every checked-in file marked "generated: do not edit" must be one of them. Exit status 1, with
the differences, when anything differs.
"""

import difflib
import os
import shutil
import subprocess
import sys

GENERATORS = ["gen_decode_tables.py", "gen_weight_tables.py"]
MARK = "generated: do not edit"


def main():
    if len(sys.argv) != 3:
        raise SystemExit("usage: generated_tables_test.py SOURCE_DIR WORK_DIR")
    source, work = sys.argv[1], sys.argv[2]
    checked_in_dir = os.path.join(source, "encoding")
    failures = []
    regenerated = set()
    for generator in GENERATORS:
        outdir = os.path.join(work, os.path.splitext(generator)[0])
        shutil.rmtree(outdir, ignore_errors=True)
        os.makedirs(outdir)
        run = subprocess.run([sys.executable, os.path.join(source, "tools", generator), outdir],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if run.returncode != 0:
            failures.append("%s failed (status %d):\n%s" % (generator, run.returncode, run.stdout))
            continue
        names = sorted(os.listdir(outdir))
        if not names:
            failures.append("%s wrote nothing" % generator)
        for name in names:
            regenerated.add(name)
            with open(os.path.join(outdir, name), encoding="utf-8") as f:
                made = f.read()
            checked_in_path = os.path.join(checked_in_dir, name)
            if not os.path.exists(checked_in_path):
                failures.append("%s writes %s, which is not checked in" % (generator, name))
                continue
            with open(checked_in_path, encoding="utf-8") as f:
                checked_in = f.read()
            if made != checked_in:
                diff = difflib.unified_diff(checked_in.splitlines(), made.splitlines(),
                                            "encoding/" + name + " (checked in)", name + " (" + generator + ")",
                                            lineterm="", n=1)
                failures.append("encoding/%s is not what %s makes:\n%s"
                                % (name, generator, "\n".join(list(diff)[:40])))
            else:
                print("same:", "encoding/" + name)
    for name in sorted(os.listdir(checked_in_dir)):
        with open(os.path.join(checked_in_dir, name), encoding="utf-8", errors="replace") as f:
            marked = MARK in f.read(2000)
        if marked and name not in regenerated:
            failures.append("encoding/%s is marked generated, but no generator writes it" % name)
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
