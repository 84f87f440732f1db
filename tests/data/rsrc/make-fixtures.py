#!/usr/bin/env python3
"""Writes the hand-made resource-fork images of this folder. Run it from anywhere; it rewrites
the .rsrc files beside itself. Each image is built byte by byte here, independently of the
resource compiler, so the parser is tested against a layout written by other hands.

small.rsrc          valid: types 'STR ' and 'TEST', ids 128, 1, -1; a name with a Mac OS Roman
                    character, an empty name and absent names; an empty resource
empty.rsrc          valid: no resources (type count 0xFFFF)
duplicate.rsrc      valid: 'TEST' 5 twice; the later reference wins
and one malformed image per way the parser can refuse an image (see MALFORMED below)."""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def image(types, names=b"", data_gap=0, overrides=None):
    """types: list of (code, [(id, name_offset, data_bytes)]). Data is laid out in order; the map
    follows the data. Returns the bytes and a dict of interesting offsets."""
    data = b""
    refs_by_type = []
    for code, refs in types:
        out = []
        for rid, name_offset, payload in refs:
            out.append((rid, name_offset, len(data)))
            data += struct.pack(">i", len(payload)) + payload
        refs_by_type.append((code, out))
    data_offset = 16 + data_gap
    map_offset = data_offset + len(data)
    type_list = struct.pack(">H", (len(types) - 1) & 0xFFFF)
    ref_lists = b""
    ref_start = 2 + 8 * len(types)
    for code, refs in refs_by_type:
        type_list += code + struct.pack(">HH", len(refs) - 1, ref_start + len(ref_lists))
        for rid, name_offset, offset in refs:
            ref_lists += struct.pack(">hHB", rid, name_offset, 0) + offset.to_bytes(3, "big") + b"\0\0\0\0"
    name_list_offset = 28 + len(type_list) + len(ref_lists)
    map_bytes = type_list + ref_lists + names
    map_length = 28 + len(map_bytes)
    header = struct.pack(">iiii", data_offset, map_offset, len(data), map_length)
    map_header = header + b"\0" * 8 + struct.pack(">HH", 28, name_list_offset)
    out = bytearray(header + b"\0" * data_gap + data + map_header + map_bytes)
    return out, {"map": map_offset, "types": map_offset + 28, "names": map_offset + name_list_offset,
                 "data": data_offset}


# Names: "Café" (é is 0x8E in Mac OS Roman) at 0, the empty name at 5.
SMALL_NAMES = b"\x04Caf\x8e" + b"\x00"
SMALL_TYPES = [
    (b"STR ", [(128, 0, b"\x05hello")]),
    (b"TEST", [(1, 5, b"abc"), (-1, 0xFFFF, b"")]),
]


def small():
    return image(SMALL_TYPES, SMALL_NAMES)


def patched(offset_name, delta, fmt, value):
    data, at = small()
    struct.pack_into(fmt, data, at[offset_name] + delta if offset_name else delta, value)
    return data


def first_ref():
    _, at = small()
    return at["types"] + 2 + 8 * 2  # the type list holds two entries before the references


def overlapping_references():
    # Two types share one reference list of 12 identical, valid references: each list fits the
    # image, but together they describe more references than the image has room for.
    refs = [(7, 0xFFFF, b"")] * 12
    data, at = image([(b"AAAA", refs), (b"BBBB", [(1, 0xFFFF, b"")])])
    struct.pack_into(">H", data, at["types"] + 2 + 8 + 4, 11)                      # BBBB: 12 refs
    struct.pack_into(">H", data, at["types"] + 2 + 8 + 6, 2 + 16)                  # at AAAA's list
    return data


def overlapping_data():
    # Three references to one 80-byte block: more resource data than the image holds.
    block = bytes(range(80))
    data, at = image([(b"DATA", [(1, 0xFFFF, block), (2, 0xFFFF, b""), (3, 0xFFFF, b"")])])
    for k in (1, 2):
        ref = at["types"] + 2 + 8 + 12 * k
        data[ref + 5:ref + 8] = (0).to_bytes(3, "big")
    return data


VALID = {
    "small": lambda: small()[0],
    "empty": lambda: image([], b"")[0],
    "duplicate": lambda: image([(b"TEST", [(5, 0xFFFF, b"old"), (5, 0xFFFF, b"new")])])[0],
}

MALFORMED = {
    "truncated-header": lambda: small()[0][:12],
    "data-area-past-end": lambda: patched(None, 0, ">i", 10_000),
    "map-past-end": lambda: patched(None, 4, ">i", len(small()[0]) - 20),
    "type-list-past-end": lambda: patched("map", 24, ">H", 0xFFF0),
    "type-entries-past-end": lambda: patched("types", 0, ">H", 40),
    "reference-past-end": lambda: patched("types", 2 + 6, ">H", 0x4000),
    "name-past-end": lambda: patched(None, first_ref() + 2, ">H", 0x2000),
    "name-length-past-end": lambda: patched("names", 0, ">B", 200),
    "length-past-end": lambda: patched(None, first_ref() + 6, ">H", 0x7000),
    "data-past-end": lambda: patched("data", 0, ">i", 5_000),
    "negative-length": lambda: patched("data", 0, ">i", -1),
    "overlapping-references": overlapping_references,
    "overlapping-data": overlapping_data,
}

if __name__ == "__main__":
    for name, make in {**VALID, **MALFORMED}.items():
        with open(os.path.join(HERE, name + ".rsrc"), "wb") as f:
            f.write(bytes(make()))
