/*
 * Implements the browser host by forwarding the page's input calls to a HostInput that the game
 * thread drains, answering the game's time and wait calls through the replaceable `pause`, and
 * keeping the volume in WebSettings. Saved resources are merged under `lock_` before the glue is
 * told; the page's side copies the list under that same lock and formats it after releasing it.
 */
#include "WebHost.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "SavedResourceList.h"
#include "WebSettings.h"

WebHost::WebHost(std::shared_ptr<WebSettings> settings, std::vector<SavedResource> saved)
    : settings(std::move(settings)),
      pause([](double seconds) {
          // duration<double> keeps fractions, so 0.001 sleeps one millisecond rather than
          // truncating to zero.
          std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
      }),
      saved_(std::move(saved)) {}

// ---- the page's side --------------------------------------------------------------------------

void WebHost::setModifiers(int64_t bits) { input_.setModifiers(bits); }

void WebHost::keyDown(uint8_t chr, int64_t code, bool isRepeat) {
    input_.keyDown(chr, code, isRepeat);
}

void WebHost::mouseDown() { input_.mouseDown(); }

void WebHost::addMovement(double dh, double dv) { input_.addMovement(dh, dv); }

std::string WebHost::savedResourcesText() {
    std::vector<SavedResource> copy;
    {
        std::lock_guard<std::mutex> hold(lock_);
        // Only the copy happens under the lock; formatting every byte as hexadecimal happens after
        // it, so saveResources on the game thread is never kept waiting by it.
        copy = saved_;
    }
    return SavedResourceList::format(copy);
}

// ---- MacHost ----------------------------------------------------------------------------------

double WebHost::now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void WebHost::idle() { pause(0.001); }

void WebHost::sleep(double seconds) {
    // Written as a negated comparison so that zero, negative values and NaN (which compares false)
    // all return at once, keeping pause's rule of more than 0.
    if (!(seconds > 0)) return;
    pause(seconds);
}

std::optional<HostEvent> WebHost::takeEvent() { return input_.takeEvent(); }

void WebHost::flushEvents() { input_.flushEvents(); }

std::pair<int64_t, int64_t> WebHost::takeMouseMovement() { return input_.takeMouseMovement(); }

int64_t WebHost::modifiers() { return input_.modifiers(); }

int64_t WebHost::soundVolume() {
    const std::optional<int64_t> stored = settings->integer(WebSettings::speakerVolumeKey);
    if (!stored) return 7;
    // A stored 12 reads as 7, and a stored -3 reads as 0.
    return std::clamp<int64_t>(*stored, 0, 7);
}

void WebHost::setSoundVolume(int64_t volume) {
    settings->setInteger(WebSettings::speakerVolumeKey, std::clamp<int64_t>(volume, 0, 7));
}

void WebHost::saveResources(const std::vector<SavedResource>& resources) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        saved_ = SavedResource::merged(saved_, resources);
    }
    // `lock_` is a plain mutex, so the callback runs only after it is released; a callback that
    // reads savedResourcesText would otherwise deadlock.
    if (onResourcesSaved) onResourcesSaved();
}

void WebHost::beep() {
    if (onBeep) onBeep();
}

void WebHost::quit() {
    if (onQuit) onQuit();
    // Never returns, as [[noreturn]] requires; because each pass goes through `pause`, a game on
    // the browser's own thread still hands control back every 60 s.
    for (;;) pause(60);
}
