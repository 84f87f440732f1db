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
          std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
      }),
      saved_(std::move(saved)) {}

// ---- the page's side --------------------------------------------------------------------------

void WebHost::setModifiers(int64_t bits) {
    std::lock_guard<std::mutex> hold(lock_);
    modifiers_ = bits;
}

void WebHost::keyDown(uint8_t chr, int64_t code, bool isRepeat) {
    std::lock_guard<std::mutex> hold(lock_);
    events_.push_back(HostEvent::keyDown(chr, code, modifiers_, isRepeat));
}

void WebHost::mouseDown() {
    std::lock_guard<std::mutex> hold(lock_);
    events_.push_back(HostEvent::mouseDown(modifiers_));
}

void WebHost::addMovement(double dh, double dv) {
    // The browser reports NaN or infinite motion for no real pointer; it must not poison the
    // sum for good.
    if (!std::isfinite(dh) || !std::isfinite(dv)) return;
    std::lock_guard<std::mutex> hold(lock_);
    movement_.first += dh;
    movement_.second += dv;
}

std::string WebHost::savedResourcesText() {
    std::vector<SavedResource> copy;
    {
        std::lock_guard<std::mutex> hold(lock_);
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
    if (!(seconds > 0)) return;
    pause(seconds);
}

std::optional<HostEvent> WebHost::takeEvent() {
    std::lock_guard<std::mutex> hold(lock_);
    if (events_.empty()) return std::nullopt;
    HostEvent event = events_.front();
    events_.pop_front();
    return event;
}

void WebHost::flushEvents() {
    std::lock_guard<std::mutex> hold(lock_);
    events_.clear();
}

std::pair<int64_t, int64_t> WebHost::takeMouseMovement() {
    std::lock_guard<std::mutex> hold(lock_);
    const double dh = std::trunc(movement_.first);
    const double dv = std::trunc(movement_.second);
    movement_.first -= dh;
    movement_.second -= dv;
    return {static_cast<int64_t>(dh), static_cast<int64_t>(dv)};
}

int64_t WebHost::modifiers() {
    std::lock_guard<std::mutex> hold(lock_);
    return modifiers_;
}

int64_t WebHost::soundVolume() {
    const std::optional<int64_t> stored = settings->integer(WebSettings::speakerVolumeKey);
    if (!stored) return 7;
    return std::clamp<int64_t>(*stored, 0, 7);
}

void WebHost::setSoundVolume(int64_t volume) {
    settings->setInteger(WebSettings::speakerVolumeKey, std::clamp<int64_t>(volume, 0, 7));
}

void WebHost::saveResources(const std::vector<SavedResource>& resources) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        saved_ = SavedResourceList::merged(saved_, resources);
    }
    if (onResourcesSaved) onResourcesSaved();
}

void WebHost::beep() {
    if (onBeep) onBeep();
}

void WebHost::quit() {
    if (onQuit) onQuit();
    for (;;) pause(60);
}
