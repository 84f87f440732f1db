// The browser's entry and the page's glue. main() reads the settings and the saved high scores
// from local storage, builds the web host, the Toolbox, restores the scores and builds the Game,
// then runs the game: on a worker thread of its own in the threaded build (the page is then
// served with the cross-origin isolation headers that shared memory needs), or, in the build
// without threads, on the browser's own thread, handing control back to the browser whenever
// the game waits (Asyncify).
//
// The page's script (shell.html) calls the exported functions below on the browser's main
// thread: input, the 60 Hz frame copy, the audio buffers and the menu's settings. The game
// thread reaches the page only through main-thread calls posted from here.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <emscripten.h>
#ifdef __EMSCRIPTEN_PTHREADS__
#include <pthread.h>
#endif

#include "Draw/Screen.h"
#include "Game/Game.h"
#include "Resources/ResourceManager.h"
#include "SavedResourceList.h"
#include "Toolbox/Toolbox.h"
#include "WebHost.h"
#include "WebKeys.h"
#include "WebSettings.h"

namespace {

struct App {
    std::shared_ptr<WebSettings> settings;
    std::shared_ptr<WebHost> host;
    std::shared_ptr<Toolbox> toolbox;
    std::shared_ptr<Game> game;
    // Main thread only: the frame handed to the canvas, the indexes and colours it was made
    // from (to find the rows that changed), the band of rows the last vorlan_frame changed, and
    // the last audio buffer.
    std::vector<uint32_t> frame = std::vector<uint32_t>(Screen::width * Screen::height);
    std::vector<uint8_t> shown = std::vector<uint8_t>(Screen::width * Screen::height);
    std::vector<RGBColor> shownClut;
    int64_t lastGeneration = -1;
    int32_t changedTop = 0, changedBottom = 0;
    std::vector<float> audio;
};

App* app = nullptr;

// The storage's text under `key`, empty when there is none or the storage cannot be read (a
// browser may refuse it to a page).
// The JavaScript inside EM_ASM is kept out of the formatter, which would split its operators.
// clang-format off
std::string storedText(const char* key) {
    char* text = reinterpret_cast<char*>(EM_ASM_INT(
        {
            var value = null;
            try {
                value = window.localStorage.getItem(UTF8ToString($0));
            } catch (e) {}
            if (value === null) return 0;
            var size = lengthBytesUTF8(value) + 1;
            var p = _malloc(size);
            stringToUTF8(value, p, size);
            return p;
        },
        key));
    if (!text) return {};
    std::string out(text);
    std::free(text);
    return out;
}

void store(const char* key, const std::string& text) {
    EM_ASM(
        {
            try {
                window.localStorage.setItem(UTF8ToString($0), UTF8ToString($1));
            } catch (e) {
                console.warn("vorlan: " + UTF8ToString($0) + " not saved: " + e);
            }
        },
        key, text.c_str());
}
// clang-format on

#ifdef __EMSCRIPTEN_PTHREADS__
constexpr size_t gameThreadStack = 16 * 1024 * 1024;

void* gameThread(void*) {
    app->game->run();
    return nullptr;
}
#endif

}  // namespace

extern "C" {

// ---- storage (main thread) --------------------------------------------------------------------

// Writes the newest settings and saved resources to local storage. Posted to the main thread by
// every change, so the storage always ends with the latest values.
EMSCRIPTEN_KEEPALIVE void vorlan_flush_storage() {
    if (!app) return;
    store(WebSettings::storageKey, app->settings->text());
    store(SavedResourceList::storageKey, app->host->savedResourcesText());
}

// ---- input (main thread) ----------------------------------------------------------------------

// A key press, with the DOM's `code` and `key` and the page's modifier flags (WebKeys::Flag).
// Returns 0 when the key is not the game's (the browser keeps it), 1 when the game took it,
// 2 for Escape, which lets go of the mouse.
EMSCRIPTEN_KEEPALIVE int vorlan_key(const char* code, const char* key, int flags, int repeat) {
    if (!app) return 0;
    app->host->setModifiers(WebKeys::toolboxModifiers(flags));
    const WebKeys::Press press = WebKeys::translate(code, key, flags);
    switch (press.kind) {
        case WebKeys::Press::Kind::ignore: return 0;
        case WebKeys::Press::Kind::releaseMouse: return 2;
        case WebKeys::Press::Kind::toGame:
            app->host->keyDown(press.chr, press.code, repeat != 0);
            return 1;
    }
    return 0;
}

EMSCRIPTEN_KEEPALIVE void vorlan_modifiers(int flags) {
    if (app) app->host->setModifiers(WebKeys::toolboxModifiers(flags));
}

EMSCRIPTEN_KEEPALIVE void vorlan_mouse_down(int flags) {
    if (!app) return;
    app->host->setModifiers(WebKeys::toolboxModifiers(flags));
    app->host->mouseDown();
}

EMSCRIPTEN_KEEPALIVE void vorlan_mouse_move(double dx, double dy) {
    if (app) app->host->addMovement(dx, dy);
}

// ---- output (main thread) ---------------------------------------------------------------------

// The screen as 512 x 342 RGBA bytes when it has changed since the last call, else null. Only
// the band of rows that changed is converted (and the page uploads only that band, see
// vorlan_frame_top and vorlan_frame_bottom): in play most of the screen stays as it was, and
// converting and uploading the whole frame 60 times a second was most of the page's work. A
// change of the colour table converts everything.
EMSCRIPTEN_KEEPALIVE const uint32_t* vorlan_frame() {
    if (!app) return nullptr;
    Screen& screen = *app->toolbox->screen;
    const int64_t generation = screen.generation.load();
    if (generation == app->lastGeneration) return nullptr;
    app->lastGeneration = generation;
    std::array<uint32_t, 256> table;
    table.fill(0xFF000000u);
    int64_t top = Screen::height, bottom = 0;
    {
        std::lock_guard<std::mutex> hold(screen.lock);
        const bool allRows = screen.clut != app->shownClut;
        for (int64_t v = 0; v < Screen::height; ++v) {
            const size_t at = size_t(v * Screen::width);
            if (!allRows && std::memcmp(&app->shown[at], &screen.pixels[at], Screen::width) == 0)
                continue;
            top = std::min(top, v);
            bottom = v + 1;
        }
        if (top < bottom) {
            const size_t from = size_t(top * Screen::width), to = size_t(bottom * Screen::width);
            std::copy(screen.pixels.begin() + long(from), screen.pixels.begin() + long(to),
                      app->shown.begin() + long(from));
        }
        app->shownClut = screen.clut;
    }
    if (top >= bottom) return nullptr;
    for (size_t i = 0; i < app->shownClut.size() && i < table.size(); ++i) {
        const RGBColor& c = app->shownClut[i];
        table[i] = 0xFF000000u | uint32_t(c.blue >> 8) << 16 | uint32_t(c.green >> 8) << 8 |
                   uint32_t(c.red >> 8);
    }
    for (size_t i = size_t(top * Screen::width); i < size_t(bottom * Screen::width); ++i)
        app->frame[i] = table[app->shown[i]];
    app->changedTop = int32_t(top);
    app->changedBottom = int32_t(bottom);
    return app->frame.data();
}

// The band of rows, top inclusive and bottom exclusive, that the last non-null vorlan_frame
// converted.
EMSCRIPTEN_KEEPALIVE int vorlan_frame_top() { return app ? app->changedTop : 0; }
EMSCRIPTEN_KEEPALIVE int vorlan_frame_bottom() { return app ? app->changedBottom : 0; }

// `count` mono samples at `rate` from the mixer and the synthesiser.
EMSCRIPTEN_KEEPALIVE const float* vorlan_audio(int count, double rate) {
    if (!app || count <= 0) return nullptr;
    app->audio.resize(size_t(count));
    app->toolbox->renderAudio(app->audio.data(), count, rate);
    return app->audio.data();
}

// ---- the menu's settings (main thread) --------------------------------------------------------

EMSCRIPTEN_KEEPALIVE int vorlan_volume() { return app ? int(app->host->soundVolume()) : 7; }

EMSCRIPTEN_KEEPALIVE void vorlan_set_volume(int volume) {
    if (app) app->host->setSoundVolume(volume);
}

// The stored zoom when it is 1, 2 or 3, else 0 (the page then fits the window).
EMSCRIPTEN_KEEPALIVE int vorlan_zoom() {
    if (!app) return 0;
    const auto z = app->settings->integer(WebSettings::zoomKey);
    return z && *z >= 1 && *z <= 3 ? int(*z) : 0;
}

EMSCRIPTEN_KEEPALIVE void vorlan_set_zoom(int zoom) {
    if (app && zoom >= 1 && zoom <= 3) app->settings->setInteger(WebSettings::zoomKey, zoom);
}

// The stored colour mode (true when absent), which applies from the next start.
EMSCRIPTEN_KEEPALIVE int vorlan_color() {
    return app ? app->settings->boolean(WebSettings::colorKey).value_or(true) : 1;
}

// The colour mode this page runs in.
EMSCRIPTEN_KEEPALIVE int vorlan_running_in_color() {
    return app ? app->toolbox->screen->isColor() : 1;
}

EMSCRIPTEN_KEEPALIVE void vorlan_set_color(int color) {
    if (app) app->settings->setBoolean(WebSettings::colorKey, color != 0);
}

EMSCRIPTEN_KEEPALIVE int vorlan_original_gate_sound() {
    return app ? app->settings->boolean(WebSettings::originalGateSoundKey).value_or(false) : 0;
}

// Takes effect at the game's next sound, as on the desktop.
EMSCRIPTEN_KEEPALIVE void vorlan_set_original_gate_sound(int on) {
    if (!app) return;
    app->settings->setBoolean(WebSettings::originalGateSoundKey, on != 0);
    app->toolbox->replaceThruSound = on == 0;
}

}  // extern "C"

int main() {
    app = new App;
    app->settings = std::make_shared<WebSettings>(storedText(WebSettings::storageKey));
    std::vector<SavedResource> saved;
    if (auto parsed = SavedResourceList::parse(storedText(SavedResourceList::storageKey))) {
        saved = std::move(parsed).value();
    } else if (!storedText(SavedResourceList::storageKey).empty()) {
        std::printf("vorlan: saved high scores ignored: %s\n", parsed.error().c_str());
    }
    app->host = std::make_shared<WebHost>(app->settings, saved);
    app->toolbox =
        Toolbox::create(app->host, app->settings->boolean(WebSettings::colorKey).value_or(true));
    app->toolbox->replaceThruSound =
        !app->settings->boolean(WebSettings::originalGateSoundKey).value_or(false);
    for (const SavedResource& r : saved) app->toolbox->resources->restore(r.type, r.id, r.data);
    app->game = std::make_shared<Game>(app->toolbox);

    // Changes are written by the main thread, which alone may touch the storage.
    const auto flush = [] { MAIN_THREAD_ASYNC_EM_ASM({ _vorlan_flush_storage(); }); };
    app->settings->onChange = flush;
    app->host->onResourcesSaved = flush;
    app->host->onBeep = [] {
        MAIN_THREAD_ASYNC_EM_ASM({
            if (Module.vorlanBeep) Module.vorlanBeep();
        });
    };
    app->host->onQuit = [] {
        MAIN_THREAD_ASYNC_EM_ASM({
            if (Module.vorlanEnded) Module.vorlanEnded();
        });
    };
    EM_ASM({
        if (Module.vorlanStarted) Module.vorlanStarted();
    });

#ifdef __EMSCRIPTEN_PTHREADS__
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, gameThreadStack);
    pthread_t thread;
    if (pthread_create(&thread, &attr, &gameThread, nullptr) != 0) {
        std::printf("vorlan: cannot start the game thread\n");
        return 1;
    }
    pthread_attr_destroy(&attr);
    return 0;
#else
    // Every wait hands the browser its thread back for that long; the page stays responsive
    // because the game's loop waits after every empty poll.
    app->host->pause = [](double seconds) { emscripten_sleep(unsigned(seconds * 1000 + 0.5)); };
    app->game->run();
    return 0;
#endif
}
