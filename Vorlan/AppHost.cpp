#include "AppHost.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

#include <SDL.h>
#include <plist/plist.h>
#include <pwd.h>
#include <unistd.h>

#include "AtomicFile.h"
#include "MainQueue.h"
#include "PlistBounds.h"
#include "Settings.h"
#include "Toolbox/Toolbox.h"

// ---- construction -----------------------------------------------------------------------------

AppHost::AppHost(std::shared_ptr<Settings> settings, std::filesystem::path savedResourcesFile,
                 std::shared_ptr<MainQueue> mainQueue)
    : settings(std::move(settings)),
      savedResourcesFile(std::move(savedResourcesFile)),
      mainQueue(std::move(mainQueue)) {}

// ---- the view's side --------------------------------------------------------------------------

int64_t AppHost::toolboxModifiers(uint16_t sdl) {
    int64_t bits = 0;
    if (sdl & KMOD_CTRL) bits |= Toolbox::cmdKey;
    if (sdl & KMOD_SHIFT) bits |= Toolbox::shiftKey;
    if (sdl & KMOD_CAPS) bits |= Toolbox::alphaLock;
    if (sdl & KMOD_ALT) bits |= Toolbox::optionKey;
    return bits;
}

void AppHost::setModifiers(uint16_t sdlModifiers) {
    setToolboxModifiers(toolboxModifiers(sdlModifiers));
}

void AppHost::setToolboxModifiers(int64_t bits) {
    std::lock_guard<std::mutex> hold(lock_);
    modifiers_ = bits;
}

void AppHost::keyDown(uint8_t chr, int64_t code, bool isRepeat, std::optional<int64_t> modifiers) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        events_.push_back(HostEvent::keyDown(chr, code, modifiers.value_or(modifiers_), isRepeat));
    }
    wakeup_.notify_all();
}

void AppHost::mouseDown() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        events_.push_back(HostEvent::mouseDown(modifiers_));
    }
    wakeup_.notify_all();
}

void AppHost::setStick(double h, double v) {
    std::lock_guard<std::mutex> hold(lock_);
    stick_ = std::make_pair(h, v);
}

void AppHost::wake() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        woken_ = true;
    }
    wakeup_.notify_all();
}

void AppHost::addMovement(double dh, double dv) {
    std::lock_guard<std::mutex> hold(lock_);
    movement_.first += dh;
    movement_.second += dv;
}

// ---- MacHost ----------------------------------------------------------------------------------

double AppHost::now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void AppHost::idle() {
    if (!idleWaits) return;
    const double rate = Toolbox::tickRate;
    const int64_t tick = int64_t(std::trunc((now() - tickOrigin) * rate));
    if (tick != idleTick_) {
        idleTick_ = tick;
        idlesInTick_ = 0;
    }
    // The first passes of a tick go round at once, so that each of the wave loop's passes runs
    // in every tick.
    if (++idlesInTick_ < passesPerTick) return;
    waitUntil(tickOrigin + double(tick + 1) / rate, true);
}

void AppHost::sleepUntil(double deadline) { waitUntil(deadline, false); }

void AppHost::sleepTowards(double deadline, double /*step*/) {
    // A little past the deadline, so that the tick has surely begun when the Toolbox looks.
    waitUntil(deadline + 1e-4, false);
}

void AppHost::waitUntil(double deadline, bool forInput) {
    const double seconds = deadline - now();
    if (!(seconds > 0)) return;
    // The host's clock is CLOCK_MONOTONIC, which is the steady clock's on this platform.
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                           std::chrono::duration<double>(seconds));
    std::unique_lock<std::mutex> hold(lock_);
    wakeup_.wait_until(hold, until, [&] { return woken_ || (forInput && !events_.empty()); });
    woken_ = false;
}

void AppHost::sleep(double seconds) {
    if (!(seconds > 0)) return;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

std::optional<HostEvent> AppHost::takeEvent() {
    std::lock_guard<std::mutex> hold(lock_);
    if (events_.empty()) return std::nullopt;
    HostEvent event = events_.front();
    events_.pop_front();
    return event;
}

void AppHost::flushEvents() {
    std::lock_guard<std::mutex> hold(lock_);
    events_.clear();
}

std::pair<int64_t, int64_t> AppHost::takeMouseMovement() {
    std::lock_guard<std::mutex> hold(lock_);
    const double dh = std::trunc(movement_.first);
    const double dv = std::trunc(movement_.second);
    movement_.first -= dh;
    movement_.second -= dv;
    return {static_cast<int64_t>(dh), static_cast<int64_t>(dv)};
}

int64_t AppHost::modifiers() {
    std::lock_guard<std::mutex> hold(lock_);
    return modifiers_;
}

std::optional<std::pair<double, double>> AppHost::takeStick() {
    std::lock_guard<std::mutex> hold(lock_);
    return std::exchange(stick_, std::nullopt);
}

int64_t AppHost::soundVolume() {
    std::optional<int64_t> stored;
    if (!keepsData) {
        std::lock_guard<std::mutex> hold(lock_);
        stored = memoryVolume_;
    }
    if (!stored) stored = settings->integer(Settings::speakerVolumeKey);
    if (!stored) return 7;
    return std::clamp<int64_t>(*stored, 0, 7);
}

void AppHost::setSoundVolume(int64_t volume) {
    if (!keepsData) {
        std::lock_guard<std::mutex> hold(lock_);
        memoryVolume_ = std::clamp<int64_t>(volume, 0, 7);
        return;
    }
    settings->setInteger(Settings::speakerVolumeKey, std::clamp<int64_t>(volume, 0, 7));
}

void AppHost::saveResources(const std::vector<SavedResource>& resources) {
    if (!keepsData) return;
    const std::vector<SavedResource> all =
        merged(loadSavedResources(savedResourcesFile), resources);
    const std::string xml = propertyList(all);
    if (xml.empty()) return;
    std::error_code ignored;
    std::filesystem::create_directories(savedResourcesFile.parent_path(), ignored);
    const std::optional<std::string> error = AtomicFile::write(savedResourcesFile, xml);
    if (error && !saveFailureReported_) {
        std::fprintf(stderr, "vorlan: high scores not saved: %s\n", error->c_str());
        saveFailureReported_ = true;
    }
}

void AppHost::beep() {
    mainQueue->post([this] {
        if (onBeep) onBeep();
    });
}

void AppHost::quit() {
    mainQueue->post([this] {
        if (onQuit) onQuit();
    });
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(60));
}

// ---- the saved-resources file -----------------------------------------------------------------

std::filesystem::path AppHost::savedResourcesURL() {
    std::filesystem::path folder;
    if (char* pref = SDL_GetPrefPath(nullptr, "Vorlan")) {
        folder = pref;
        SDL_free(pref);
    } else {
        // SDL finds no home folder without HOME; the user database still knows it.
        const passwd* pw = getpwuid(getuid());
        const char* data = std::getenv("XDG_DATA_HOME");
        if (data && *data == '/') {
            folder = std::filesystem::path(data) / "Vorlan";
        } else {
            folder = std::filesystem::path(pw && pw->pw_dir ? pw->pw_dir : ".") / ".local" /
                     "share" / "Vorlan";
        }
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
    }
    return folder / "High Scores.plist";
}

namespace {

// Owns a parsed property list for the length of one load.
struct PlistHolder {
    plist_t node = nullptr;
    ~PlistHolder() {
        if (node) plist_free(node);
    }
};

std::optional<SavedResource> savedResource(plist_t entry) {
    if (plist_get_node_type(entry) != PLIST_DICT) return std::nullopt;
    plist_t type = plist_dict_get_item(entry, "type");
    plist_t id = plist_dict_get_item(entry, "id");
    plist_t data = plist_dict_get_item(entry, "data");
    if (!type || plist_get_node_type(type) != PLIST_STRING) return std::nullopt;
    if (!id || plist_get_node_type(id) != PLIST_UINT) return std::nullopt;
    if (!data || plist_get_node_type(data) != PLIST_DATA) return std::nullopt;

    SavedResource resource;
    char* text = nullptr;
    plist_get_string_val(type, &text);
    if (!text) return std::nullopt;
    resource.type = text;
    std::free(text);

    // Property-list integers are signed; this library keeps them as their 64-bit pattern.
    uint64_t bits = 0;
    plist_get_uint_val(id, &bits);
    resource.id = static_cast<int64_t>(bits);

    char* bytes = nullptr;
    uint64_t length = 0;
    plist_get_data_val(data, &bytes, &length);
    if (bytes) {
        resource.data.assign(reinterpret_cast<const uint8_t*>(bytes),
                             reinterpret_cast<const uint8_t*>(bytes) + length);
        std::free(bytes);
    }
    return resource;
}

}  // namespace

Result<std::vector<SavedResource>> AppHost::parseSavedResources(std::string_view bytes) {
    using R = Result<std::vector<SavedResource>>;
    if (bytes.size() > maxFileBytes)
        return R::failure("larger than " + std::to_string(maxFileBytes) + " bytes");
    auto bounds = PlistBounds::measure(bytes, maxDepth, maxObjects);
    if (!bounds.ok()) return R::failure(bounds.error());
    PlistHolder root;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root.node);
    if (!root.node) return R::failure("not a property list");
    if (plist_get_node_type(root.node) != PLIST_ARRAY) return R::failure("not a list of resources");

    std::vector<SavedResource> resources;
    const uint32_t count = plist_array_get_size(root.node);
    for (uint32_t i = 0; i < count; ++i) {
        if (auto resource = savedResource(plist_array_get_item(root.node, i)))
            resources.push_back(std::move(*resource));
    }
    return resources;
}

std::vector<SavedResource> AppHost::loadSavedResources(const std::filesystem::path& file) {
    const std::optional<std::string> text = AtomicFile::read(file, maxFileBytes + 1);
    if (!text || text->empty()) return {};
    auto parsed = parseSavedResources(*text);
    if (!parsed.ok()) {
        AtomicFile::setAside(file, parsed.error());
        return {};
    }
    return std::move(parsed).value();
}

std::vector<SavedResource> AppHost::merged(const std::vector<SavedResource>& old,
                                           const std::vector<SavedResource>& list) {
    std::vector<SavedResource> result;
    for (const SavedResource& entry : old) {
        const bool replaced = std::any_of(list.begin(), list.end(), [&](const SavedResource& r) {
            return r.type == entry.type && r.id == entry.id;
        });
        if (!replaced) result.push_back(entry);
    }
    result.insert(result.end(), list.begin(), list.end());
    return result;
}

std::string AppHost::propertyList(const std::vector<SavedResource>& resources) {
    PlistHolder root;
    root.node = plist_new_array();
    for (const SavedResource& r : resources) {
        plist_t entry = plist_new_dict();
        plist_dict_set_item(entry, "type", plist_new_string(r.type.c_str()));
        plist_dict_set_item(entry, "id", plist_new_uint(static_cast<uint64_t>(r.id)));
        plist_dict_set_item(
            entry, "data",
            plist_new_data(reinterpret_cast<const char*>(r.data.data()), r.data.size()));
        plist_array_append_item(root.node, entry);
    }
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root.node, &xml, &length);
    if (!xml) return {};
    std::string text(xml, length);
    plist_to_xml_free(xml);
    return text;
}
