#!/usr/bin/env python3
# Converts the X11 75-dpi bitmap faces this folder's BDF sources started from. It was run once;
# the .bdf files were then touched up by hand (FONTS.md lists the edits), so running it again
# overwrites those edits. Kept to show, step by step, how the sources came to be:
#
#   1. pcf2bdf turns the installed PCF file (the ISO 10646 one, which covers almost all of
#      Mac OS Roman's upper half) into BDF text.
#   2. Every glyph is looked up for its Mac OS Roman byte, 0x20 to 0xFF, through Python's
#      mac_roman codec (the same mapping as the game's text), with a few stand-ins where the
#      face lacks the exact character; the fi and fl ligatures are set from f, i and l.
#   3. Glyphs taller than the face's cell (accented capitals, the integral sign) are brought
#      into it: blank rows inside the glyph go first, then rows from its top.
#   4. A hollow box of the capital height becomes the missing-character glyph (DEFAULT_CHAR).
#   5. The face gets this project's name; the original family and trademark notices are left
#      out, the copyright notice is kept (see LICENCE).
#
# Usage: python3 convert-x11.py (writes the .bdf files beside this script).

import gzip
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
X11 = "/usr/share/fonts/X11/75dpi"

# source PCF, output file, family, weight, what it becomes in the game
FACES = [
    ("helvB12", "vorlan-sans-bold-12.bdf", "Vorlan Sans", "Bold", ("record", "chicago12")),
    ("helvR10", "vorlan-sans-10.bdf", "Vorlan Sans", "Medium", ("record", "geneva9")),
    ("timR12", "vorlan-serif-12.bdf", "Vorlan Serif", "Medium", ("resource", 268)),
    ("timR18", "vorlan-serif-18.bdf", "Vorlan Serif", "Medium", ("resource", 274)),
    ("timR24", "vorlan-serif-24.bdf", "Vorlan Serif", "Medium", ("resource", 280)),
    ("helvB24", "vorlan-sans-bold-24.bdf", "Vorlan Sans", "Bold", ("resource", 19480)),
]

# Stand-ins for characters a face may lack: the Greek capital delta for the increment sign, the
# ohm sign for the Greek capital omega, the space for the non-breaking space.
STAND_INS = {0x2206: 0x0394, 0x03A9: 0x2126, 0x00A0: 0x0020}


def load(path):
    props, glyphs, cur, bitmap = {}, {}, None, False
    in_props = False
    for line in open(path, encoding="latin-1"):
        words = line.split()
        if not words:
            continue
        key = words[0]
        if key == "STARTPROPERTIES":
            in_props = True
        elif key == "ENDPROPERTIES":
            in_props = False
        elif in_props:
            props[key] = line.strip()[len(key):].strip()
        elif key == "STARTCHAR":
            cur = {"name": words[1], "rows": []}
        elif key == "ENCODING":
            cur["enc"] = int(words[1])
        elif key == "SWIDTH":
            cur["swidth"] = int(words[1])
        elif key == "DWIDTH":
            cur["dwidth"] = int(words[1])
        elif key == "BBX":
            cur["bbx"] = list(map(int, words[1:5]))
        elif key == "BITMAP":
            bitmap = True
        elif key == "ENDCHAR":
            w = cur["bbx"][0]
            cur["rows"] = [[(int(r, 16) >> (len(r) * 4 - 1 - i)) & 1 for i in range(w)] for r in cur["rows"]]
            glyphs[cur["enc"]] = cur
            cur, bitmap = None, False
        elif cur is not None and bitmap:
            cur["rows"].append(key)
    return props, glyphs


def trim_rows(g):
    """Drops blank rows at the top and bottom of a glyph's box."""
    rows = g["rows"]
    w, h, xo, yo = g["bbx"]
    while rows and not any(rows[0]):
        rows.pop(0)
    while rows and not any(rows[-1]):
        rows.pop()
        yo += 1
    g["rows"], g["bbx"] = rows, [w, len(rows), xo, yo]


def fit(g, ascent, descent, log):
    """Brings a glyph inside the cell from `descent` below the baseline to `ascent` above it."""
    trim_rows(g)
    w, h, xo, yo = g["bbx"]
    if yo >= -descent and yo + h <= ascent:
        return
    rows = g["rows"]
    cell = ascent + descent
    while len(rows) > cell or (len(rows) + max(yo, -descent) > ascent):
        blank = next((k for k in range(1, len(rows) - 1) if not any(rows[k])), None)
        rows.pop(blank if blank is not None else 0)
        if len(rows) + max(yo, -descent) <= ascent and len(rows) <= cell:
            break
    h = len(rows)
    yo = max(yo, -descent)
    yo = min(yo, ascent - h)
    g["rows"], g["bbx"] = rows, [w, h, xo, yo]
    log.append(g["name"])


def ligature(f, other, name):
    """The glyph of f followed by `other`, placed at f's advance."""
    fw, fh, fx, fy = f["bbx"]
    ow, oh, ox, oy = other["bbx"]
    left = min(fx, f["dwidth"] + ox)
    right = max(fx + fw, f["dwidth"] + ox + ow)
    bottom = min(fy, oy)
    top = max(fy + fh, oy + oh)
    rows = [[0] * (right - left) for _ in range(top - bottom)]
    for g, dx in ((f, 0), (other, f["dwidth"])):
        w, h, x, y = g["bbx"]
        for r, row in enumerate(g["rows"]):
            for c, bit in enumerate(row):
                if bit:
                    rows[top - (y + h - r)][dx + x + c - left] = 1
    return {"name": name, "rows": rows, "bbx": [right - left, top - bottom, left, bottom],
            "dwidth": f["dwidth"] + other["dwidth"], "swidth": f["swidth"] + other["swidth"]}


def missing_box(cap):
    w = max(4, (cap * 11 + 10) // 20)
    rows = [[1] * w] + [[1] + [0] * (w - 2) + [1] for _ in range(cap - 2)] + [[1] * w]
    return {"name": "missing", "rows": rows, "bbx": [w, cap, 1, 0], "dwidth": w + 2, "swidth": 0}


def hexrow(row):
    bits = "".join(map(str, row)) or "0"
    bits += "0" * (-len(bits) % 8)
    return "".join("%02X" % int(bits[k:k + 8], 2) for k in range(0, len(bits), 8))


def convert(pcf, out, family, weight, target):
    with tempfile.TemporaryDirectory() as tmp:
        bdf = os.path.join(tmp, pcf + ".bdf")
        subprocess.run(["pcf2bdf", "-o", bdf, os.path.join(X11, pcf + ".pcf.gz")], check=True)
        props, glyphs = load(bdf)
    ascent, descent = int(props["FONT_ASCENT"]), int(props["FONT_DESCENT"])
    cap = int(props["CAP_HEIGHT"])
    pixel = int(props["PIXEL_SIZE"])
    chosen, adjusted, lacking = {0: missing_box(cap)}, [], []
    for byte in range(0x20, 0x100):
        if byte == 0x7F:
            continue
        u = ord(bytes([byte]).decode("mac_roman"))
        g = glyphs.get(u) or glyphs.get(STAND_INS.get(u, -1))
        if g is None and u in (0xFB01, 0xFB02) and 0x66 in glyphs:
            g = ligature(glyphs[0x66], glyphs[0x69 if u == 0xFB01 else 0x6C], "fi" if u == 0xFB01 else "fl")
        if g is None:
            lacking.append("%02X" % byte)
            continue
        g = dict(g, rows=[list(r) for r in g["rows"]], bbx=list(g["bbx"]))
        if byte == 0xCA:
            g["name"] = "nbspace"
        fit(g, ascent, descent, adjusted)
        chosen[byte] = g

    lines = [
        "STARTFONT 2.1",
        "COMMENT %s %s, %d pixels: converted from the X11 75-dpi bitmap faces (see LICENCE and FONTS.md)." % (family, weight, pixel),
        "COMMENT Encoded in Mac OS Roman; glyph 0 is the missing-character box.",
        "FONT -Vorlan-%s-%s-R-Normal--%d-%d-75-75-P-%s-MacRoman-0" % (family, weight, pixel, pixel * 10, props["AVERAGE_WIDTH"]),
        "SIZE %d 75 75" % pixel,
    ]
    boxes = [g["bbx"] for g in chosen.values() if g["rows"]]
    left = min(b[2] for b in boxes)
    bottom = min(b[3] for b in boxes)
    right = max(b[2] + b[0] for b in boxes)
    top = max(b[3] + b[1] for b in boxes)
    lines.append("FONTBOUNDINGBOX %d %d %d %d" % (right - left, top - bottom, left, bottom))
    properties = [
        ("FOUNDRY", '"Vorlan"'), ("FAMILY_NAME", '"%s"' % family), ("WEIGHT_NAME", '"%s"' % weight),
        ("SLANT", '"R"'), ("SETWIDTH_NAME", '"Normal"'), ("ADD_STYLE_NAME", '""'),
        ("PIXEL_SIZE", str(pixel)), ("POINT_SIZE", str(pixel * 10)), ("RESOLUTION_X", "75"),
        ("RESOLUTION_Y", "75"), ("SPACING", '"P"'), ("AVERAGE_WIDTH", props["AVERAGE_WIDTH"]),
        ("CHARSET_REGISTRY", '"MacRoman"'), ("CHARSET_ENCODING", '"0"'), ("CAP_HEIGHT", str(cap)),
        ("X_HEIGHT", props["X_HEIGHT"]), ("COPYRIGHT", props["COPYRIGHT"]),
        ("FONT_ASCENT", str(ascent)), ("FONT_DESCENT", str(descent)), ("DEFAULT_CHAR", "0"),
    ]
    if target[0] == "record":
        properties.append(("VORLAN_RECORD", '"%s"' % target[1]))
    else:
        properties.append(("VORLAN_RESOURCE", str(target[1])))
    lines.append("STARTPROPERTIES %d" % len(properties))
    lines += ["%s %s" % p for p in properties]
    lines.append("ENDPROPERTIES")
    lines.append("CHARS %d" % len(chosen))
    for enc in sorted(chosen):
        g = chosen[enc]
        w, h, xo, yo = g["bbx"]
        lines += ["STARTCHAR %s" % g["name"], "ENCODING %d" % enc, "SWIDTH %d 0" % g["swidth"],
                  "DWIDTH %d 0" % g["dwidth"], "BBX %d %d %d %d" % (w, h, xo, yo), "BITMAP"]
        lines += [hexrow(r) for r in g["rows"]]
        lines.append("ENDCHAR")
    lines.append("ENDFONT")
    with open(os.path.join(HERE, out), "w", encoding="ascii") as f:
        f.write("\n".join(lines) + "\n")
    print("%s -> %s: %d glyphs; fitted into the cell: %s; lacking (Mac OS Roman hex): %s" % (
        pcf, out, len(chosen), " ".join(adjusted) or "none", " ".join(lacking) or "none"))


if __name__ == "__main__":
    for face in FACES:
        convert(*face)
