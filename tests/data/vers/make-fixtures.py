#!/usr/bin/env python3
"""Writes the hand-made version resources of this folder, byte by byte, beside this script.

good.vers                     valid: version 12.3.4, beta, pre-release 7, region 0x0102; a
                              long version with a Mac OS Roman character and two bytes after it
and one malformed resource per way the parser can refuse one (see MALFORMED below)."""

import os

HERE = os.path.dirname(os.path.abspath(__file__))

HEADER = bytes([0x12, 0x34, 0x60, 0x07, 0x01, 0x02])


def pstring(text):
    return bytes([len(text)]) + text


GOOD = HEADER + pstring(b"12.3.4b7") + pstring(b"12.3.4b7 \xa9 the makers") + b"\0\0"

MALFORMED = {
    # Ends inside the header: no length byte for the short version.
    "header-short": HEADER,
    # The short version says 8 bytes, 3 follow.
    "short-version-past-end": HEADER + bytes([8]) + b"12.",
    # The data ends right after the short version.
    "long-version-missing": HEADER + pstring(b"1.0"),
    # The long version says 20 bytes, 4 follow.
    "long-version-past-end": HEADER + pstring(b"1.0") + bytes([20]) + b"1.0,",
}

with open(os.path.join(HERE, "good.vers"), "wb") as f:
    f.write(GOOD)
for name, data in MALFORMED.items():
    with open(os.path.join(HERE, name + ".vers"), "wb") as f:
        f.write(data)
