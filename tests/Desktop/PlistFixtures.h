#pragma once
// Binary property lists made by hand for the tests of the saved-resources file: lists of arrays
// only, nested or sharing their objects as a test needs, which the property-list library would
// not write (or not without recursing as deep as they nest).

#include <cstdint>
#include <string>
#include <vector>

// A binary property list of arrays only: object i is an array of references to the objects in
// arrays[i]; object 0 is the top. References and offsets are four bytes.
inline std::string binaryArrays(const std::vector<std::vector<uint32_t>>& arrays) {
    std::string out = "bplist00";
    auto put = [&out](uint64_t v, int bytes) {
        for (int i = bytes - 1; i >= 0; --i) out += char((v >> (8 * i)) & 0xFF);
    };
    std::vector<uint64_t> offsets;
    for (const auto& refs : arrays) {
        offsets.push_back(out.size());
        if (refs.size() < 15) {
            out += char(0xA0 | refs.size());
        } else {
            out += char(0xAF);
            out += char(0x12);  // the count as a four-byte integer
            put(refs.size(), 4);
        }
        for (uint32_t r : refs) put(r, 4);
    }
    const uint64_t table = out.size();
    for (uint64_t o : offsets) put(o, 4);
    out += std::string(6, '\0');
    put(4, 1);  // offset size
    put(4, 1);  // reference size
    put(arrays.size(), 8);
    put(0, 8);  // the top object
    put(table, 8);
    return out;
}

// n arrays, each holding the next.
inline std::string nestedBinaryArrays(uint32_t n) {
    std::vector<std::vector<uint32_t>> arrays(n);
    for (uint32_t i = 0; i + 1 < n; ++i) arrays[i] = {i + 1};
    return binaryArrays(arrays);
}
