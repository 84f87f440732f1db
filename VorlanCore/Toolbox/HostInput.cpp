/*
 * Holds the platform's input under one mutex until the game thread collects it: presses and clicks
 * queue in arrival order, pointer motion sums into fractional totals, and the stick keeps only its
 * latest setting. The methods that post input notify the condition variable that waitUntil sleeps
 * on, and they do so after releasing the lock.
 */
#include "Toolbox/HostInput.h"

#include <cmath>

void HostInput::setModifiers(int64_t bits) {
    std::lock_guard<std::mutex> hold(lock_);
    modifiers_ = bits;
}

void HostInput::keyDown(uint8_t chr, int64_t code, bool isRepeat,
                        std::optional<int64_t> modifiers) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        // A modifiers value passed in wins over the held ones, so a platform that reports
        // modifiers with each key need not call setModifiers first.
        events_.push_back(HostEvent::keyDown(chr, code, modifiers.value_or(modifiers_), isRepeat));
    }
    wakeup_.notify_all();
}

void HostInput::mouseDown() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        events_.push_back(HostEvent::mouseDown(modifiers_));
    }
    wakeup_.notify_all();
}

void HostInput::addMovement(double dh, double dv) {
    // A browser reports NaN or infinite motion for no real pointer; it must not poison the sum
    // for good.
    if (!std::isfinite(dh) || !std::isfinite(dv)) return;
    std::lock_guard<std::mutex> hold(lock_);
    movement_.first += dh;
    movement_.second += dv;
}

void HostInput::setStick(double h, double v) {
    std::lock_guard<std::mutex> hold(lock_);
    stick_ = std::make_pair(h, v);
}

void HostInput::wake() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        woken_ = true;
    }
    wakeup_.notify_all();
}

std::optional<HostEvent> HostInput::takeEvent() {
    std::lock_guard<std::mutex> hold(lock_);
    if (events_.empty()) return std::nullopt;
    HostEvent event = events_.front();
    events_.pop_front();
    return event;
}

void HostInput::flushEvents() {
    std::lock_guard<std::mutex> hold(lock_);
    events_.clear();
}

std::pair<int64_t, int64_t> HostInput::takeMouseMovement() {
    std::lock_guard<std::mutex> hold(lock_);
    // Example: totals of 2.7 and -1.4 return (2, -1) and leave 0.7 and -0.4 for the next call;
    // trunc, unlike floor, keeps each leftover on the same side of zero as the motion.
    const double dh = std::trunc(movement_.first);
    const double dv = std::trunc(movement_.second);
    movement_.first -= dh;
    movement_.second -= dv;
    return {static_cast<int64_t>(dh), static_cast<int64_t>(dv)};
}

int64_t HostInput::modifiers() {
    std::lock_guard<std::mutex> hold(lock_);
    return modifiers_;
}

std::optional<std::pair<double, double>> HostInput::takeStick() {
    std::lock_guard<std::mutex> hold(lock_);
    // Leaves the stick empty, so each setting is returned once and later calls get nothing until
    // setStick runs again.
    return std::exchange(stick_, std::nullopt);
}

void HostInput::waitUntil(std::chrono::steady_clock::time_point until, bool forInput) {
    std::unique_lock<std::mutex> hold(lock_);
    // The predicate is checked before sleeping, so a wake that came while the game was not waiting
    // ends the next wait at once; woken_ is cleared however the wait ended, timeout included.
    wakeup_.wait_until(hold, until, [&] { return woken_ || (forInput && !events_.empty()); });
    woken_ = false;
}
