// Fuzzes the reading of the desktop's settings file. Whatever the text holds, reading gives an
// object or an error without an exception; an object is nested no deeper than the limit; and
// the text the program writes back for it (indented, as the settings writer makes it) reads
// back to the same object, whenever that text is itself within the size limit.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "FuzzChecks.h"
#include "Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = Settings::parse(text);
    if (!parsed.ok()) return 0;
    const nlohmann::json& values = parsed.value();
    if (!values.is_object() || FuzzChecks::depth(values) > Settings::maxDepth) abort();

    const std::string written =
        values.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    if (written.size() > Settings::maxFileBytes) return 0;
    const auto again = Settings::parse(written);
    if (!again.ok() || again.value() != values) abort();
    return 0;
}
