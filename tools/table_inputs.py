"""What both table generators share: the checked-in code mappings they read, and the check that
stops a generator with a message.

The mappings in tools/mappings/ were written once from Python's codecs by
tools/dump_codec_mappings.py; the generators read only them, so the tables they write depend
on nothing but checked-in files.
"""

import os
import sys

MAPPINGS_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "mappings")


def require(condition, message):
    """Stops the generator, writing nothing more, when condition does not hold."""
    if not condition:
        raise SystemExit("%s: %s" % (os.path.basename(sys.argv[0]), message))


def require_equal(actual, expected, what):
    require(actual == expected, "%s: %r, expected %r" % (what, actual, expected))


def read_mapping(name):
    """code -> unit from tools/mappings/NAME: lines "CODE UNIT" in hexadecimal, "#" comments."""
    path = os.path.join(MAPPINGS_DIR, name)
    table = {}
    with open(path, encoding="ascii") as f:
        for number, line in enumerate(f, 1):
            if line.startswith("#") or not line.strip():
                continue
            fields = line.split()
            where = "%s line %d" % (path, number)
            try:
                require(len(fields) == 2, "%s: expected CODE UNIT, read %r" % (where, line.rstrip("\n")))
                code, unit = int(fields[0], 16), int(fields[1], 16)
            except ValueError:
                require(False, "%s: not hexadecimal: %r" % (where, line.rstrip("\n")))
            require(code not in table, "%s: code %04X listed twice" % (where, code))
            require(0 < unit <= 0xFFFF, "%s: unit %X is not one UTF-16 unit" % (where, unit))
            table[code] = unit
    require(table, "%s holds no mappings" % path)
    return table
