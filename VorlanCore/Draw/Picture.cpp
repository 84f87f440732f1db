// Sections: unpackBits, the opcode reader (Picture::parse), playback (QuickDraw::drawPicture).

#include "Draw/Picture.h"

#include <algorithm>

#include "Draw/Fonts.h"
#include "Draw/QuickDraw.h"
#include "Truncate.h"

// ---- unpackBits -----------------------------------------------------------------------------

std::vector<uint8_t> unpackBits(std::span<const uint8_t> data, int64_t start, int64_t length) {
    // The result is always exactly `length` bytes: output cut off by the end of `data` is padded
    // with zeros, and a run that passes `length` is trimmed.
    std::vector<uint8_t> out;
    if (length <= 0) return out;
    // One run or literal adds at most 128 bytes, so this is the most the vector can grow past
    // `length` before the final resize.
    out.reserve(static_cast<size_t>(length) + 128);
    const auto size = static_cast<int64_t>(data.size());
    // A negative start is read from the beginning of `data`.
    int64_t pos = std::max<int64_t>(start, 0);
    while (static_cast<int64_t>(out.size()) < length && pos < size) {
        const int64_t flag = data[static_cast<size_t>(pos)];
        // 0x80 carries no data and is skipped alone.
        if (flag == 0x80) {
            pos += 1;
        } else if (flag > 0x80) {
            // When the repeated byte lies past the end, nothing is written, but pos still moves by
            // 2 and ends the loop.
            if (pos + 1 < size)
                out.insert(out.end(), static_cast<size_t>(257 - flag),
                           data[static_cast<size_t>(pos + 1)]);
            pos += 2;
        } else {
            // A literal run of flag + 1 bytes, e.g. flag 2 copies the 3 bytes after it; a run cut
            // by the end of `data` copies only what is there.
            const int64_t first = pos + 1, last = std::min(pos + 1 + flag + 1, size);
            if (first < last) out.insert(out.end(), data.begin() + first, data.begin() + last);
            pos += flag + 2;
        }
    }
    // Trims the overshoot of the last run, or pads with zeros when the data ran out first.
    out.resize(static_cast<size_t>(length), 0);
    return out;
}

// Maps the seven colour constants listed to their colours; any other value, including a negative
// one, gives black.
RGBColor classicColor(int64_t constant) {
    switch (constant) {
        case 30: return RGBColor::white;
        case 69: return RGBColor(0xFC00, 0xF37D, 0x052F);   // yellow
        case 137: return RGBColor(0xF2D7, 0x0856, 0x84EC);  // magenta
        case 205: return RGBColor(0xDD6B, 0x08C2, 0x06A2);  // red
        case 273: return RGBColor(0x0241, 0xAB54, 0xEAFF);  // cyan
        case 341: return RGBColor(0x0000, 0x8000, 0x11B0);  // green
        case 409: return RGBColor(0x0000, 0x0000, 0xD400);  // blue
        default: return RGBColor::black;
    }
}

// ---- the opcode reader ----------------------------------------------------------------------

namespace {

// A bounds-checked big-endian reader. Every read first asks `has`; a failed ask marks the
// reader broken, and the caller stops with Picture::End::malformed.
struct Reader {
    std::span<const uint8_t> data;
    int64_t pos = 0;
    // Set by the first failed read and never cleared; after it every read returns 0 or an empty
    // value and pos no longer moves.
    bool broken = false;

    int64_t size() const { return static_cast<int64_t>(data.size()); }
    bool has(int64_t n) {
        // A negative count breaks the reader as well, so a size field read as negative cannot move
        // pos backwards.
        if (broken || n < 0 || pos + n > size()) broken = true;
        return !broken;
    }
    int64_t u8() {
        if (!has(1)) return 0;
        return data[static_cast<size_t>(pos++)];
    }
    // Sign-extends the byte: 0xFF gives -1, 0x7F gives 127.
    int64_t s8() { return static_cast<int8_t>(static_cast<uint8_t>(u8())); }
    int64_t u16() {
        if (!has(2)) return 0;
        // Big-endian: the bytes 0x12 0x34 give 0x1234.
        const int64_t w = (static_cast<int64_t>(data[static_cast<size_t>(pos)]) << 8) |
                          data[static_cast<size_t>(pos + 1)];
        pos += 2;
        return w;
    }
    int64_t s16() { return ::s16(u16()); }
    int64_t u32() {
        // The high word goes into its own variable first because the two operands of | are
        // unsequenced, and the reads must happen in stream order.
        const int64_t hi = u16();
        return (hi << 16) | u16();
    }
    void skip(int64_t n) {
        if (has(n)) pos += n;
    }
    Point point() {
        // On disk a point is v then h, the reverse of the Point constructor's argument order.
        const int64_t v = s16();
        const int64_t h = s16();
        return Point(h, v);
    }
    Rect rect() {
        // On disk a rectangle is top, left, bottom, right; the Rect constructor takes left, top,
        // right, bottom.
        const int64_t top = s16(), left = s16(), bottom = s16(), right = s16();
        return Rect(left, top, right, bottom);
    }
    Pattern pattern() {
        std::array<uint8_t, 8> rows{};
        // Checking all 8 bytes first means a cut-off pattern comes back all zero, not partly read.
        if (has(8))
            for (auto& row : rows) row = static_cast<uint8_t>(u8());
        return Pattern(rows);
    }
    RGBColor rgb() {
        const int64_t r = u16(), g = u16(), b = u16();
        return RGBColor(r, g, b);
    }
    std::string text() {
        // A count byte followed by that many bytes; if the bytes are cut off, the string is empty
        // and the reader is broken.
        const int64_t count = u8();
        if (!has(count)) return {};
        std::string s(data.begin() + pos, data.begin() + pos + count);
        pos += count;
        return s;
    }
    // A region: its size word counts itself, then the bounding rectangle and the rest. Regions
    // shorter than that header cannot be and break the reader.
    Rect region() {
        const int64_t start = pos;
        const int64_t regionSize = u16();
        const Rect bbox = rect();
        if (!broken && regionSize < 10) broken = true;
        if (!broken) {
            // Going back to the start and skipping the whole size moves past any data after the
            // rectangle: a size of 10 ends right after it, a size of 28 skips 18 more bytes.
            pos = start;
            skip(regionSize);
        }
        return bbox;
    }
};

// Reads a bit image's operands after its opcode; null when they are cut off or too large.
std::shared_ptr<const PictureImage> readImage(Reader& in, int64_t opcode) {
    auto image = std::make_shared<PictureImage>();
    const int64_t rowBytesWord = in.u16();
    // The top bit of the row-bytes word marks a PixMap; a PixMap keeps the low 14 bits as its row
    // length, a bit image the low 15.
    image->isPixMap = (rowBytesWord & 0x8000) != 0;
    image->rowLength = image->isPixMap ? (rowBytesWord & 0x3FFF) : (rowBytesWord & 0x7FFF);
    image->bounds = in.rect();
    if (image->isPixMap) {
        // version 2, pack type 2, pack size 4, resolutions 4 + 4, pixel type 2, pixel size 2,
        // component count 2, then the component size; plane bytes, table handle and reserved
        // (4 each) follow it.
        in.skip(22);
        image->componentSize = in.s16();
        in.skip(12);
        in.skip(4);  // colour table seed
        // With the top bit of the table flags set, entries are stored by their position in the
        // table rather than by their value field.
        const bool byPosition = (in.u16() & 0x8000) != 0;
        // The table stores its entry count minus one, so 0 means one entry; a negative count is
        // treated as 0, i.e. one entry.
        const int64_t entries = std::max<int64_t>(in.s16(), 0) + 1;
        // All entries are checked to be present before any is read.
        if (!in.has(entries * 8)) return nullptr;
        for (int64_t i = 0; i < entries; ++i) {
            const int64_t value = in.u16();
            const RGBColor color = in.rgb();
            image->colors[byPosition ? i : value] = color;
        }
    }
    image->srcRect = in.rect();
    image->dstRect = in.rect();
    image->mode = u8(in.u16());
    // Opcodes 0x91 and 0x99 carry a mask region; it is read past and not kept.
    if (opcode == 0x91 || opcode == 0x99) in.region();
    // Any operand cut off above makes the whole image unusable.
    if (in.broken) return nullptr;

    // Bounds whose bottom is above their top give no rows rather than a negative count.
    const int64_t rows = std::max<int64_t>(image->bounds.height(), 0);
    const int64_t rowLength = image->rowLength;
    // The size is checked before the reserve below, so a huge header never allocates.
    if (rows * rowLength > Picture::maxImageBytes) return nullptr;
    // Rows shorter than 8 bytes are stored unpacked even under the packed opcodes.
    const bool packed = (opcode == 0x98 || opcode == 0x99) && rowLength >= 8;
    image->data.reserve(static_cast<size_t>(rows * rowLength));
    for (int64_t row = 0; row < rows; ++row) {
        if (!packed) {
            if (!in.has(rowLength)) return nullptr;
            image->data.insert(image->data.end(), in.data.begin() + in.pos,
                               in.data.begin() + in.pos + rowLength);
            in.pos += rowLength;
            continue;
        }
        // Each packed row starts with its packed byte count: a word when rows are over 250 bytes
        // long, otherwise a byte.
        const int64_t count = rowLength > 250 ? in.u16() : in.u8();
        if (!in.has(count)) return nullptr;
        // Unpacking always yields exactly rowLength bytes; the stream then moves by the stated
        // count, not by however many bytes unpacking used.
        const std::vector<uint8_t> unpacked = unpackBits(in.data, in.pos, rowLength);
        image->data.insert(image->data.end(), unpacked.begin(), unpacked.end());
        in.pos += count;
    }
    return image;
}

}  // namespace

Result<Picture> Picture::parse(std::span<const uint8_t> data) {
    // Twelve bytes hold the size word, the frame and the version word.
    if (data.size() < 12) return Result<Picture>::failure("picture shorter than 12 bytes");
    Picture pic;
    // Starts at offset 2, past the picture's size word, where the frame rectangle begins.
    Reader in{data, 2};
    pic.frame = in.rect();
    const int64_t versionWord = in.u16();
    // A 0x0011 word marks version 2, whose opcodes are words and whose first opcode starts at
    // offset 14.
    if (versionWord == 0x0011) {
        pic.version = 2;
        in.pos = 14;
    } else {
        // 0x1101 is consumed as the version-1 header; any other word is not, and opcodes are read
        // again from offset 10, right after the frame.
        in.pos = versionWord == 0x1101 ? 12 : 10;
    }

    while (true) {
        // Version 2 opcodes start on even offsets, so an odd position is rounded up by one.
        if (pic.version == 2) in.pos += in.pos & 1;
        // Running off the end without an end opcode still returns every op read so far.
        if (in.pos >= in.size()) {
            pic.end = End::endOfData;
            pic.endOffset = in.size();
            break;
        }
        PictureOp op;
        op.offset = in.pos;
        op.opcode = pic.version == 2 ? in.u16() : in.u8();
        bool keep = true;
        switch (op.opcode) {
            case 0x00:
            // 0x00 and 0x1E have no operands and are dropped.
            case 0x1E: keep = false; break;
            // Only the clip region's bounding rectangle is kept.
            case 0x01: op.rect = in.region(); break;
            case 0x02:
            case 0x09:
            case 0x0A: op.pattern = in.pattern(); break;
            case 0x03:
            case 0x05:
            case 0x08:
            case 0x0D: op.value = in.s16(); break;
            case 0x04:
                op.value = in.u8();
                // In version 2 the face byte is followed by a pad byte so the next opcode stays
                // word-aligned.
                if (pic.version == 2) in.skip(1);
                break;
            case 0x06:
            case 0x0B:
            case 0x0C:
                in.skip(4);
                keep = false;
                break;
            case 0x07: op.a = in.point(); break;
            case 0x0E:
            // The operand is a 32-bit colour constant, turned into a colour here.
            case 0x0F: op.color = classicColor(s32(in.u32())); break;
            case 0x10:
                in.skip(8);
                keep = false;
                break;
            case 0x11:
                in.skip(1);
                keep = false;
                break;
            case 0x1A:
            case 0x1B: op.color = in.rgb(); break;
            case 0x1F:
                in.skip(6);
                keep = false;
                break;
            case 0x20:
                op.a = in.point();
                op.b = in.point();
                break;
            case 0x21: op.a = in.point(); break;
            case 0x22:
                op.a = in.point();
                op.dh = in.s8();
                // Short-line offsets are signed bytes, so a line can go up or left.
                op.dv = in.s8();
                break;
            case 0x23:
                op.dh = in.s8();
                op.dv = in.s8();
                break;
            case 0x28:
                op.a = in.point();
                op.text = in.text();
                break;
            case 0x29:
                // Text offsets are unsigned bytes, so DH/DV text only moves right or down.
                op.dh = in.u8();
                op.text = in.text();
                break;
            case 0x2A:
                op.dv = in.u8();
                op.text = in.text();
                break;
            case 0x2B:
                op.dh = in.u8();
                op.dv = in.u8();
                op.text = in.text();
                break;
            case 0x30:
            case 0x31:
            case 0x32:
            case 0x33:
            case 0x34: op.rect = in.rect(); break;
            case 0x38:
            case 0x39:
            case 0x3A:
            case 0x3B:
            // These same-shape opcodes have no operands; playback reuses the last rectangle.
            case 0x3C: break;
            case 0x90:
            case 0x91:
            case 0x98:
            case 0x99:
                op.image = readImage(in, op.opcode);
                if (!op.image) in.broken = true;
                break;
            case 0xA0:
                in.skip(2);
                keep = false;
                break;
            case 0xA1: {
                in.skip(2);
                // A long comment is a 2-byte kind, then a size word and that many bytes of data.
                const int64_t size = in.u16();
                in.skip(size);
                keep = false;
                break;
            }
            case 0xFF:
                pic.end = End::endPic;
                // endOffset is the offset of the end opcode itself, not of the byte after it.
                pic.endOffset = op.offset;
                return pic;
            case 0x0C00:
                if (pic.version == 2) {
                    in.skip(24);
                    keep = false;
                    break;
                }
                // In version 1 this value is not a header opcode and ends parsing as unknown.
                [[fallthrough]];
            default:
                // An unknown opcode stops parsing because its operand length cannot be known; the
                // ops read before it are still returned.
                pic.end = End::unknownOpcode;
                pic.endOffset = op.offset;
                return pic;
        }
        // The op whose operands were cut off is dropped; the ops before it stay.
        if (in.broken) {
            pic.end = End::malformed;
            pic.endOffset = op.offset;
            return pic;
        }
        if (keep) pic.ops.push_back(std::move(op));
    }
    // Reached only through the end-of-data break above.
    return pic;
}

// ---- playback -------------------------------------------------------------------------------
//
// Where text starts: the text position lives in port coordinates and starts at the picture's
// own origin (0, 0) moved like every other point, that is at (dv, dh). DH/DV text opcodes move
// it by their unsigned offsets and LongText sets it to its moved point. So a picture drawn
// anywhere moves its text with its lines, rectangles and images, including a title drawn with
// DHDVText before any LongText; the game's pictures are laid out for this.

namespace {

// Draws an 8-bit indexed image: each target pixel takes the colour of its source byte (black
// for a value missing from the image's table, white outside the data), matched to the screen's
// table on a colour destination and thresholded to black or white elsewhere. No transfer mode.
void drawIndexedImage(QuickDraw& qd, const PictureImage& image, const Rect& dst) {
    const Rect& src = image.srcRect;
    // An empty source or destination draws nothing; this also keeps the scaling below from
    // dividing by zero.
    if (src.isEmpty() || dst.isEmpty()) return;
    const QuickDraw::DrawContext c = qd.drawContext();
    const Rect target = dst.intersection(c.clip);
    if (target.isEmpty()) return;

    auto indexOf = [&](const RGBColor& rgb) -> uint8_t {
        // On a non-colour destination a colour becomes ink (1) when its components sum below
        // 0x18000: black sums to 0 and gives 1, white gives 0, and a grey of 0x8000 in each
        // component sums to exactly 0x18000 and gives 0.
        if (c.colorDestination) return static_cast<uint8_t>(u8(qd.color2Index(rgb)));
        return rgb.red + rgb.green + rgb.blue < 0x18000 ? 1 : 0;
    };
    std::array<uint8_t, 256> byValue{};
    // Every value starts as black, so a value missing from the image's table draws black.
    byValue.fill(indexOf(RGBColor::black));
    for (const auto& [value, rgb] : image.colors)
        if (value >= 0 && value < 256) byValue[static_cast<size_t>(value)] = indexOf(rgb);
    const uint8_t outside = indexOf(RGBColor::white);

    // Source byte offsets by target column and row, worked out once.
    const int64_t dstW = dst.width(), dstH = dst.height(), srcW = src.width(), srcH = src.height();
    std::vector<int64_t> column(static_cast<size_t>(target.width()));
    for (int64_t h = target.left; h < target.right; ++h) {
        // Scales the column by srcW / dstW: with a 10-pixel source drawn 20 wide, target column
        // dst.left + 5 reads source column src.left + 2.
        const int64_t sx = src.left + (srcW == dstW ? h - dst.left : (h - dst.left) * srcW / dstW);
        column[static_cast<size_t>(h - target.left)] = sx - image.bounds.left;
    }
    std::vector<int64_t> row(static_cast<size_t>(target.height()));
    for (int64_t v = target.top; v < target.bottom; ++v) {
        const int64_t sy = src.top + (srcH == dstH ? v - dst.top : (v - dst.top) * srcH / dstH);
        // Row offsets are pre-multiplied by the row length, so each pixel needs only one addition.
        row[static_cast<size_t>(v - target.top)] = (sy - image.bounds.top) * image.rowLength;
    }
    const auto size = static_cast<int64_t>(image.data.size());
    const uint8_t* bytes = image.data.data();
    // Every target pixel is replaced whatever it held before, which is why no transfer mode
    // applies.
    qd.each(target, [&](uint8_t, int64_t h, int64_t v) -> uint8_t {
        const int64_t i =
            row[static_cast<size_t>(v - target.top)] + column[static_cast<size_t>(h - target.left)];
        // An index outside the data, for example from a source rectangle larger than the bounds,
        // draws as white.
        return i >= 0 && i < size ? byValue[bytes[i]] : outside;
    });
}

}  // namespace

void QuickDraw::drawPicture(std::span<const uint8_t> data, const Rect& dstRect) {
    // A second owner keeps the port alive for the whole call even if thePort is changed while the
    // picture plays.
    const std::shared_ptr<GrafPort> portHeld = thePort;
    GrafPort& port = *portHeld;
    // Put back on every way out, so no setting made by the picture outlives the call.
    struct Restore {
        GrafPort& port;
        const PortState saved;
        ~Restore() { saved.restore(port); }
    } restore{port, PortState(port)};
    // Clip opcodes in the picture are intersected with this, so a picture never draws outside the
    // clip it was called with.
    const Rect entryClip = restore.saved.clip;

    // A picture starts from fresh pen, text and colour settings, whatever the port held; the clip
    // is left as the caller set it.
    port.pnLoc = Point(0, 0);
    penNormal();
    port.txFont = 0;
    port.txFace = Style();
    port.txMode = Mode::srcOr;
    port.txSize = 0;
    port.fgColor = RGBColor::black;
    port.bkColor = RGBColor::white;

    const Result<Picture> parsed = Picture::parse(data);
    // An unparseable picture draws nothing; the Restore destructor still puts back the settings
    // changed above.
    if (!parsed.ok()) return;
    const Picture& pic = parsed.value();
    // Only moves the picture, never scales it: a frame whose top is 20 and left 10 drawn into a
    // dstRect whose top is 50 and left 100 gives dv 30 and dh 90.
    const int64_t dv = dstRect.top - pic.frame.top, dh = dstRect.left - pic.frame.left;
    auto mapPoint = [&](Point p) { return Point(p.h + dh, p.v + dv); };
    auto mapRect = [&](const Rect& r) { return r.offsetBy(dh, dv); };

    Point textPos(dh, dv);
    Rect lastRect;
    Pattern fillPat = Pattern::black;
    auto text = [&](const PictureOp& op) {
        // The pen is set to textPos before each string, and textPos does not follow the pen after
        // drawing, so each text opcode moves only from the last text position.
        port.pnLoc = textPos;
        drawString(op.text);
    };
    auto rectOp = [&](int64_t opcode, const Rect& r) {
        switch (opcode) {
            case 0x30: frameRect(r); break;
            case 0x31: paintWithPen(r); break;
            case 0x32: eraseRect(r); break;
            case 0x33: invertRect(r); break;
            // 0x34 fills with the picture's own fill pattern, not the pen pattern.
            default: fillRect(r, fillPat); break;
        }
    };

    for (const PictureOp& op : pic.ops) {
        switch (op.opcode) {
            case 0x01: port.clipRgn->rect = mapRect(op.rect).intersection(entryClip); break;
            case 0x02: port.bkPat = op.pattern; break;
            case 0x03: port.txFont = op.value; break;
            case 0x04: port.txFace = Style(op.value); break;
            case 0x05: port.txMode = op.value; break;
            case 0x07: port.pnSize = op.a; break;
            case 0x08: port.pnMode = op.value; break;
            case 0x09:
                port.pnPat = op.pattern;
                // Clearing the colour pattern makes the 1-bit pattern just set the one that draws.
                port.pnPixPat = nullptr;
                break;
            case 0x0A: fillPat = op.pattern; break;
            case 0x0D: port.txSize = op.value; break;
            case 0x0E:
            case 0x1A: port.fgColor = op.color; break;
            case 0x0F:
            case 0x1B: port.bkColor = op.color; break;
            case 0x20: {
                port.pnLoc = mapPoint(op.a);
                const Point to = mapPoint(op.b);
                lineTo(to.h, to.v);
                break;
            }
            case 0x21: {
                const Point to = mapPoint(op.a);
                lineTo(to.h, to.v);
                break;
            }
            case 0x22:
                port.pnLoc = mapPoint(op.a);
                // The end point is taken relative to the mapped start; the offsets are not mapped
                // again.
                lineTo(port.pnLoc.h + op.dh, port.pnLoc.v + op.dv);
                break;
            case 0x23: lineTo(port.pnLoc.h + op.dh, port.pnLoc.v + op.dv); break;
            case 0x28:
                textPos = mapPoint(op.a);
                text(op);
                break;
            case 0x29:
                textPos.h += op.dh;
                text(op);
                break;
            case 0x2A:
                textPos.v += op.dv;
                text(op);
                break;
            case 0x2B:
                textPos.h += op.dh;
                textPos.v += op.dv;
                text(op);
                break;
            case 0x30:
            case 0x31:
            case 0x32:
            case 0x33:
            case 0x34:
                lastRect = mapRect(op.rect);
                rectOp(op.opcode, lastRect);
                break;
            case 0x38:
            case 0x39:
            case 0x3A:
            case 0x3B:
            // 0x38...0x3C do what 0x30...0x34 do, on the last rectangle; before any rectangle that
            // is an empty rectangle at the origin.
            case 0x3C: rectOp(op.opcode - 8, lastRect); break;
            case 0x90:
            case 0x91:
            case 0x98:
            case 0x99: {
                // Never null here: parsing breaks and drops the op when the image could not be
                // read.
                const PictureImage& image = *op.image;
                const Rect dst = mapRect(image.dstRect);
                // Only 8-bit PixMaps go through the colour table; every other image is drawn as a
                // 1-bit bit image with its transfer mode.
                if (image.isPixMap && image.componentSize == 8) {
                    drawIndexedImage(*this, image, dst);
                } else {
                    // The image's rows start at byte 0 of its data, so the offset is 0.
                    const BitMap bits(image.data, 0, image.rowLength, image.bounds);
                    copyBits(bits, image.srcRect, dst, image.mode);
                }
                break;
            }
            default: break;
        }
    }
}
