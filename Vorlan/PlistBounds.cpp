#include "PlistBounds.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

std::string tooDeep(int64_t maxDepth) {
    return "nested deeper than " + std::to_string(maxDepth) + " levels";
}

// The binary format's pieces, as the trailer describes them. Every number is big-endian.
struct Binary {
    std::string_view bytes;
    uint64_t offsetSize = 0, refSize = 0, objects = 0, top = 0, table = 0;

    uint64_t number(uint64_t at, uint64_t size) const {
        uint64_t v = 0;
        for (uint64_t i = 0; i < size; ++i) v = v << 8 | uint8_t(bytes[at + i]);
        return v;
    }
};

// The objects that object `index` refers to, or an error when its marker or its references do
// not fit in the file. Arrays, sets and dictionaries refer to others; every other type is a leaf.
Result<std::vector<uint64_t>> children(const Binary& b, uint64_t index) {
    using R = Result<std::vector<uint64_t>>;
    const uint64_t at = b.number(b.table + index * b.offsetSize, b.offsetSize);
    if (at < 8 || at >= b.table) return R::failure("an object outside the file");
    const uint8_t marker = uint8_t(b.bytes[at]);
    const int type = marker >> 4;
    if (type != 0xA && type != 0xB && type != 0xC && type != 0xD) return std::vector<uint64_t>{};
    uint64_t count = marker & 0xF;
    uint64_t refs = at + 1;
    if (count == 0xF) {
        // The count follows as an integer object: marker 0x1n, then 2^n bytes.
        if (refs >= b.table || (uint8_t(b.bytes[refs]) >> 4) != 0x1)
            return R::failure("a damaged count");
        const uint64_t size = uint64_t{1} << (uint8_t(b.bytes[refs]) & 0xF);
        if (size > 8 || refs + 1 + size > b.table) return R::failure("a damaged count");
        count = b.number(refs + 1, size);
        refs += 1 + size;
    }
    if (type == 0xD) {
        if (count > b.table) return R::failure("a count past the end of the file");
        count *= 2;  // keys, then values
    }
    if (count > (b.table - refs) / b.refSize) return R::failure("a count past the end of the file");
    std::vector<uint64_t> out;
    out.reserve(count);
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t ref = b.number(refs + i * b.refSize, b.refSize);
        if (ref >= b.objects) return R::failure("a reference past the object table");
        out.push_back(ref);
    }
    return out;
}

}  // namespace

Result<int64_t> PlistBounds::measure(std::string_view bytes, int64_t maxDepth, int64_t maxObjects) {
    if (bytes.substr(0, 6) == "bplist") return binaryDepth(bytes, maxDepth, maxObjects);
    if (bytes.find('<') != std::string_view::npos) return xmlDepth(bytes, maxDepth);
    return int64_t{0};
}

Result<int64_t> PlistBounds::xmlDepth(std::string_view text, int64_t maxDepth) {
    int64_t depth = 0, deepest = 0;
    size_t i = 0;
    auto skipPast = [&](std::string_view end) {
        const size_t at = text.find(end, i);
        i = at == std::string_view::npos ? text.size() : at + end.size();
    };
    while ((i = text.find('<', i)) != std::string_view::npos) {
        const std::string_view rest = text.substr(i);
        if (rest.starts_with("<!--")) {
            skipPast("-->");
        } else if (rest.starts_with("<![CDATA[")) {
            skipPast("]]>");
        } else if (rest.starts_with("<?") || rest.starts_with("<!")) {
            skipPast(">");
        } else {
            // A tag runs to the first '>' outside quotes; it opens an element unless it is a
            // closing tag or ends with "/>".
            size_t j = i + 1;
            char quote = 0;
            for (; j < text.size(); ++j) {
                if (quote) {
                    if (text[j] == quote) quote = 0;
                } else if (text[j] == '"' || text[j] == '\'') {
                    quote = text[j];
                } else if (text[j] == '>') {
                    break;
                }
            }
            if (j >= text.size()) break;  // an unfinished tag: the reader refuses it
            if (text[i + 1] == '/') {
                if (depth > 0) --depth;
            } else if (text[j - 1] != '/') {
                if (++depth > maxDepth) return Result<int64_t>::failure(tooDeep(maxDepth));
                deepest = std::max(deepest, depth);
            }
            i = j + 1;
        }
    }
    return deepest;
}

Result<int64_t> PlistBounds::binaryDepth(std::string_view bytes, int64_t maxDepth,
                                         int64_t maxObjects) {
    using R = Result<int64_t>;
    Binary b{bytes};
    if (bytes.size() < 8 + 32) return R::failure("a binary property list without its trailer");
    const uint64_t trailer = bytes.size() - 32;
    b.offsetSize = b.number(trailer + 6, 1);
    b.refSize = b.number(trailer + 7, 1);
    b.objects = b.number(trailer + 8, 8);
    b.top = b.number(trailer + 16, 8);
    b.table = b.number(trailer + 24, 8);
    if (b.offsetSize < 1 || b.offsetSize > 8 || b.refSize < 1 || b.refSize > 8)
        return R::failure("a damaged trailer");
    // Every object takes at least a byte before the offset table, which ends at the trailer.
    if (b.objects == 0 || b.table < 8 || b.table > trailer || b.objects > b.table ||
        b.objects > (trailer - b.table) / b.offsetSize || b.top >= b.objects)
        return R::failure("a damaged trailer");

    // Depth-first from the top object, with an explicit stack. For every object: the longest
    // chain below it and the number of objects the reader would build for it, each worked out
    // once; an object met again while it is still on the stack is a cycle.
    enum State : uint8_t { unseen, open, done };
    std::vector<State> state(b.objects, unseen);
    std::vector<int64_t> height(b.objects, 0), built(b.objects, 0);
    struct Frame {
        uint64_t index;
        std::vector<uint64_t> children;
        size_t next = 0;
    };
    std::vector<Frame> stack;
    auto push = [&](uint64_t index) -> std::optional<std::string> {
        auto c = children(b, index);
        if (!c.ok()) return c.error();
        state[index] = open;
        stack.push_back({index, std::move(c).value()});
        if (int64_t(stack.size()) > maxDepth) return tooDeep(maxDepth);
        return std::nullopt;
    };
    if (auto error = push(b.top)) return R::failure(*error);
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next < f.children.size()) {
            const uint64_t child = f.children[f.next++];
            if (state[child] == open) return R::failure("a reference cycle");
            if (state[child] == unseen) {
                if (auto error = push(child)) return R::failure(*error);
            }
            continue;
        }
        int64_t h = 0, n = 1;
        for (uint64_t child : f.children) {
            h = std::max(h, height[child]);
            n = std::min(n + built[child], maxObjects + 1);
        }
        height[f.index] = h + 1;
        built[f.index] = n;
        if (n > maxObjects)
            return R::failure("more than " + std::to_string(maxObjects) + " objects");
        state[f.index] = done;
        stack.pop_back();
    }
    if (height[b.top] > maxDepth) return R::failure(tooDeep(maxDepth));
    return height[b.top];
}
