/*
 * Converts a list of SavedResource to and from JSON text: an array of objects with a string type,
 * an integer id and the data as hex digits. parse fails as a whole only when the text is too long,
 * is not JSON or is not an array. Any malformed entry is skipped alone. format writes lowercase
 * hex, which fromHex reads back.
 */
#include "SavedResourceList.h"

#include <algorithm>
#include <optional>

#include <nlohmann/json.hpp>

namespace SavedResourceList {

namespace {

// Both cases are accepted; -1 marks any other character.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::vector<uint8_t>> fromHex(const std::string& hex) {
    // An odd length would leave half a byte, so the entry is rejected.
    if (hex.size() % 2 != 0) return std::nullopt;
    std::vector<uint8_t> bytes;
    bytes.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = hexDigit(hex[i]), low = hexDigit(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // Two digits make one byte: "a3" gives 10 << 4 | 3 = 163.
        bytes.push_back(static_cast<uint8_t>(high << 4 | low));
    }
    return bytes;
}

std::optional<SavedResource> entry(const nlohmann::json& e) {
    if (!e.is_object()) return std::nullopt;
    const auto type = e.find("type");
    const auto id = e.find("id");
    const auto data = e.find("data");
    if (type == e.end() || !type->is_string()) return std::nullopt;
    if (id == e.end() || !id->is_number_integer()) return std::nullopt;
    // An unsigned id above INT64_MAX cannot fit int64_t, so the entry is skipped instead of
    // wrapping.
    if (id->is_number_unsigned() && id->get<uint64_t>() > uint64_t(INT64_MAX)) return std::nullopt;
    if (data == e.end() || !data->is_string()) return std::nullopt;
    auto bytes = fromHex(data->get<std::string>());
    if (!bytes) return std::nullopt;
    return SavedResource{type->get<std::string>(), id->get<int64_t>(), std::move(*bytes)};
}

}  // namespace

Result<std::vector<SavedResource>> parse(std::string_view text) {
    using R = Result<std::vector<SavedResource>>;
    // The length is checked before parsing, so oversized text is never parsed.
    if (text.size() > maxText)
        return R::failure("longer than " + std::to_string(maxText) + " bytes");
    const nlohmann::json root = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded()) return R::failure("not valid JSON");
    if (!root.is_array()) return R::failure("not a JSON array");
    std::vector<SavedResource> resources;
    for (const nlohmann::json& e : root) {
        if (auto r = entry(e)) resources.push_back(std::move(*r));
    }
    return resources;
}

std::string format(const std::vector<SavedResource>& resources) {
    static constexpr char digits[] = "0123456789abcdef";
    nlohmann::json root = nlohmann::json::array();
    for (const SavedResource& r : resources) {
        std::string hex;
        hex.reserve(r.data.size() * 2);
        for (uint8_t b : r.data) {
            hex += digits[b >> 4];
            hex += digits[b & 15];
        }
        root.push_back({{"type", r.type}, {"id", r.id}, {"data", std::move(hex)}});
    }
    // The output is compact, and invalid UTF-8 in a type is replaced instead of throwing.
    return root.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace SavedResourceList
