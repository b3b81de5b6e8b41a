#!/usr/bin/env python3
"""Check the Tourelix castle catalogue (data/castles.txt).

Usage: check_catalogue.py [path]   (default: data/castles.txt)

Line format: "CCC F Name"
  CCC  country code: LUX, BEL, NLD or FRA
  F    list flag: "B" (LUX, also in the Benelux list), "1" (FRA, also in
       the France I list) or " " (unflagged)
  Name the castle's name, usable as a file name

Prints a one-line summary and exits 0 when the file is valid; otherwise
prints the first problem found (with its line number) and exits 1.
"""

import sys

EXPECTED_LUX = 40
EXPECTED_LUX_B = 33
EXPECTED_BEL_NLD = 17
EXPECTED_FRA = 106
EXPECTED_FRA_1 = 50
EXPECTED_TOTAL = 163

COUNTRY_RANK = {"LUX": 0, "BEL": 1, "NLD": 1, "FRA": 2}
ALLOWED_FLAGS = {"LUX": "B ", "BEL": " ", "NLD": " ", "FRA": "1 "}
FORBIDDEN_CHARS = set('/\\:*?"<>|')


def fail(path, message, lineno=None):
    where = f"{path}:{lineno}: " if lineno is not None else f"{path}: "
    print(f"FAIL {where}{message}")
    sys.exit(1)


def main(argv):
    path = argv[1] if len(argv) > 1 else "data/castles.txt"
    try:
        with open(path, "rb") as f:
            raw = f.read()
    except OSError as e:
        fail(path, f"cannot read file: {e}")

    if raw.startswith(b"\xef\xbb\xbf"):
        fail(path, "file starts with a UTF-8 byte-order mark", 1)
    if b"\r" in raw:
        lineno = raw[: raw.index(b"\r")].count(b"\n") + 1
        fail(path, "carriage return (CR) found; use LF line endings", lineno)
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError as e:
        lineno = raw[: e.start].count(b"\n") + 1
        fail(path, f"invalid UTF-8 at byte {e.start}", lineno)

    if not text:
        fail(path, "file is empty")
    if text.endswith("\n"):
        text = text[:-1]
    lines = text.split("\n")

    seen = {}
    counts = {"LUX": 0, "BEL": 0, "NLD": 0, "FRA": 0}
    lux_b = fra_1 = 0
    last_rank = 0

    for lineno, line in enumerate(lines, start=1):
        if line == "":
            fail(path, "empty line", lineno)
        for ch in line:
            if ord(ch) < 0x20 or ord(ch) == 0x7F or 0x80 <= ord(ch) < 0xA0:
                fail(path, f"control character U+{ord(ch):04X}", lineno)
        if len(line) < 7 or line[3] != " " or line[5] != " ":
            fail(path, f"malformed line (expected 'CCC F Name'): {line!r}",
                 lineno)
        code, flag, name = line[:3], line[4], line[6:]
        if code not in COUNTRY_RANK:
            fail(path, f"unknown country code {code!r}", lineno)
        if flag not in ALLOWED_FLAGS[code]:
            fail(path, f"flag {flag!r} not allowed on a {code} line", lineno)
        rank = COUNTRY_RANK[code]
        if rank < last_rank:
            fail(path, f"{code} line out of order "
                       "(expected LUX, then BEL/NLD, then FRA)", lineno)
        last_rank = rank

        if name != name.strip():
            fail(path, f"name has leading/trailing whitespace: {name!r}",
                 lineno)
        if name in (".", ".."):
            fail(path, f"name {name!r} is not a usable file name", lineno)
        bad = sorted(set(name) & FORBIDDEN_CHARS)
        if bad:
            fail(path, f"name {name!r} contains forbidden character(s) "
                       f"{''.join(bad)!r}", lineno)
        if name in seen:
            fail(path, f"duplicate name {name!r} (first on line "
                       f"{seen[name]})", lineno)
        seen[name] = lineno

        counts[code] += 1
        if flag == "B":
            lux_b += 1
        elif flag == "1":
            fra_1 += 1

    checks = [
        ("LUX lines", counts["LUX"], EXPECTED_LUX),
        ("LUX lines flagged B", lux_b, EXPECTED_LUX_B),
        ("BEL+NLD lines", counts["BEL"] + counts["NLD"], EXPECTED_BEL_NLD),
        ("FRA lines", counts["FRA"], EXPECTED_FRA),
        ("FRA lines flagged 1", fra_1, EXPECTED_FRA_1),
        ("total lines", len(lines), EXPECTED_TOTAL),
    ]
    for label, got, want in checks:
        if got != want:
            fail(path, f"{label}: found {got}, expected {want}")

    longest = max(seen, key=len)
    print(f"OK {path}: {len(lines)} castles; LUX {counts['LUX']} "
          f"(B {lux_b}), BEL {counts['BEL']}, NLD {counts['NLD']}, "
          f"FRA {counts['FRA']} (1 {fra_1}); longest name "
          f"{len(longest)} chars")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
