// Fuzzes the browser game's readers of its local storage: the saved high scores
// (SavedResourceList) and the settings (WebSettings). Input: one byte choosing the reader, then
// the stored text. Whatever the text holds, reading gives a value or an error without an
// exception; the saved list written out again reads back the same; and the settings' text, read
// again, gives the same text and the same values for every key the game uses.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "SavedResourceList.h"
#include "WebSettings.h"

namespace {

bool same(const std::vector<SavedResource>& a, const std::vector<SavedResource>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].type != b[i].type || a[i].id != b[i].id || a[i].data != b[i].data) return false;
    return true;
}

void savedList(std::string_view text) {
    const auto parsed = SavedResourceList::parse(text);
    if (!parsed.ok()) return;
    const std::string written = SavedResourceList::format(parsed.value());
    if (written.size() > SavedResourceList::maxText) return;
    const auto again = SavedResourceList::parse(written);
    if (!again.ok() || !same(again.value(), parsed.value())) abort();
}

void settings(std::string_view text) {
    const WebSettings first(text);
    const std::string written = first.text();
    if (written.size() > WebSettings::maxText) return;
    const WebSettings second(written);
    if (second.text() != written) abort();
    for (const char* key : {WebSettings::speakerVolumeKey, WebSettings::zoomKey}) {
        if (first.integer(key) != second.integer(key)) abort();
    }
    for (const char* key : {WebSettings::colorKey, WebSettings::originalGateSoundKey}) {
        if (first.boolean(key) != second.boolean(key)) abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1)
        settings(text);
    else
        savedList(text);
    return 0;
}
