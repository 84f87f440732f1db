/*
 * Implements the out-of-line parts of the drawing records: the BitMap constructor's argument
 * checks, GrafPort::reset, and PortState's capture and restore. reset builds a throwaway port of
 * the same colour kind and copies every other field from it, so the header's member initialisers
 * stay the one source of fresh values. PortState copies the pen, text, colour and clip settings
 * out of a port, and restore writes them back in place.
 */
#include "Draw/Graphics.h"

#include <cassert>
#include <utility>

BitMap::BitMap(std::vector<uint8_t> bytes, int64_t offset, int64_t rowBytes, Rect bounds)
    : bytes(std::move(bytes)), offset(offset), rowBytes(rowBytes), bounds(bounds) {
    assert(offset >= 0 && "BitMap: the offset of the image's first byte must not be negative");
    assert(rowBytes >= 0 && "BitMap: rowBytes must not be negative");
}

void GrafPort::reset() {
    // isColor is const and cannot be assigned, so the fresh port is built with this port's own
    // value; its clipRgn is a new Region, and holders of the old one keep the old rectangle.
    const GrafPort fresh(isColor);
    bitMap = fresh.bitMap;
    bounds = fresh.bounds;
    portRect = fresh.portRect;
    clipRgn = fresh.clipRgn;
    pnLoc = fresh.pnLoc;
    pnSize = fresh.pnSize;
    pnMode = fresh.pnMode;
    pnPat = fresh.pnPat;
    pnPixPat = fresh.pnPixPat;
    pnVis = fresh.pnVis;
    bkPat = fresh.bkPat;
    txFont = fresh.txFont;
    txFace = fresh.txFace;
    txMode = fresh.txMode;
    txSize = fresh.txSize;
    fgColor = fresh.fgColor;
    bkColor = fresh.bkColor;
}

PortState::PortState(const GrafPort& port)
    : pnLoc(port.pnLoc),
      pnSize(port.pnSize),
      pnMode(port.pnMode),
      pnPat(port.pnPat),
      pnPixPat(port.pnPixPat),
      bkPat(port.bkPat),
      txFont(port.txFont),
      txFace(port.txFace),
      txMode(port.txMode),
      txSize(port.txSize),
      fg(port.fgColor),
      bk(port.bkColor),
      clip(port.clipRgn ? port.clipRgn->rect : Region::wideOpen) {}

void PortState::restore(GrafPort& port) const {
    port.pnLoc = pnLoc;
    port.pnSize = pnSize;
    port.pnMode = pnMode;
    port.pnPat = pnPat;
    port.pnPixPat = pnPixPat;
    port.bkPat = bkPat;
    port.txFont = txFont;
    port.txFace = txFace;
    port.txMode = txMode;
    port.txSize = txSize;
    port.fgColor = fg;
    port.bkColor = bk;
    // A port always has a region; one whose holder dropped it gets a new one rather than a crash.
    if (port.clipRgn)
        port.clipRgn->rect = clip;
    else
        port.clipRgn = std::make_shared<Region>(clip);
}
