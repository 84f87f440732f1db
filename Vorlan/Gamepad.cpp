/*
 * Turns SDL game-controller events into input for the host. open keeps each controller keyed by
 * its joystick instance id. Stick motion becomes setStick through deflection, the right trigger
 * becomes mouseDown with hysteresis, and buttons become mouseDown or keyDown. A removal closes the
 * controller, recentres the stick, clears the trigger and calls onUnplugged.
 */
#include "Gamepad.h"

#include <algorithm>
#include <cmath>

#include "AppHost.h"
#include "ScreenView.h"
#include "Toolbox/HostEvent.h"
#include "Toolbox/Toolbox.h"

Gamepad::Gamepad(std::shared_ptr<AppHost> host) : host_(std::move(host)) {}

Gamepad::~Gamepad() {
    // Closes each controller this object opened.
    for (auto& [id, controller] : controllers_) SDL_GameControllerClose(controller);
}

std::pair<double, double> Gamepad::deflection(int32_t x, int32_t y) {
    const double fx = std::clamp(double(x) / 32767.0, -1.0, 1.0);
    const double fy = std::clamp(double(y) / 32767.0, -1.0, 1.0);
    const double distance = std::hypot(fx, fy);
    // A stick resting at exactly the centre also returns here, so the later division by distance
    // never sees zero.
    if (distance <= deadZone) return {0.0, 0.0};
    // The min caps the corners: (32767, 32767) is at distance √2 but still counts as full
    // deflection.
    const double beyond = std::min(1.0, (distance - deadZone) / (1.0 - deadZone));
    const double curved = beyond * beyond;
    const double ux = fx / distance, uy = fy / distance;
    // From the circle the stick moves in to the square the mouse joystick moves in.
    const double toSquare = curved / std::max(std::fabs(ux), std::fabs(uy));
    return {std::clamp(ux * toSquare, -1.0, 1.0), std::clamp(uy * toSquare, -1.0, 1.0)};
}

void Gamepad::openAll() {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_IsGameController(i)) open(i);
    }
}

void Gamepad::open(int deviceIndex) {
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) return;
    // Removed, axis and button events name a controller by this instance id, not by the device
    // index that open was given.
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    if (controllers_.count(id)) {
        // Opened already (SDL reports the controllers present at the start as added, too); the
        // second open only counted a reference.
        SDL_GameControllerClose(controller);
        return;
    }
    controllers_[id] = controller;
}

void Gamepad::stickMoved(SDL_GameController* controller) {
    const auto d = deflection(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX),
                              SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY));
    // Each axis arrives as an event of its own; a deflection that has not changed sends nothing to
    // the host.
    if (d == lastStick_) return;
    lastStick_ = d;
    host_->setStick(d.first, d.second);
}

bool Gamepad::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED: open(event.cdevice.which); return true;
        case SDL_CONTROLLERDEVICEREMOVED: {
            const auto it = controllers_.find(event.cdevice.which);
            // A controller that was never opened here is ignored, yet the event still counts as
            // handled.
            if (it == controllers_.end()) return true;
            SDL_GameControllerClose(it->second);
            controllers_.erase(it);
            // The ship must not fly on by itself with the stick that steered it gone.
            if (lastStick_ != std::make_pair(0.0, 0.0)) {
                lastStick_ = {0.0, 0.0};
                host_->setStick(0.0, 0.0);
            }
            // Cleared so that the next trigger press, on any controller, fires again.
            triggerHeld_ = false;
            if (onUnplugged) onUnplugged();
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            const auto it = controllers_.find(event.caxis.which);
            if (it == controllers_.end()) return true;
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ||
                event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
                stickMoved(it->second);
            } else if (event.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
                // For example, 20000 presses and clicks once, 12000 keeps it held, and 5000
                // releases it without telling the host, which arms the next press.
                if (!triggerHeld_ && event.caxis.value >= triggerPress) {
                    triggerHeld_ = true;
                    host_->mouseDown();
                } else if (triggerHeld_ && event.caxis.value < triggerRelease) {
                    triggerHeld_ = false;
                }
            }
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
            if (!controllers_.count(event.cbutton.which)) return true;
            switch (event.cbutton.button) {
                case SDL_CONTROLLER_BUTTON_A: host_->mouseDown(); break;
                case SDL_CONTROLLER_BUTTON_B:
                case SDL_CONTROLLER_BUTTON_X:
                    host_->keyDown(CharCode::space, ScreenView::macKeyCode(SDL_SCANCODE_SPACE),
                                   false, 0);
                    break;
                case SDL_CONTROLLER_BUTTON_START:
                    host_->keyDown(CharCode::tab, ScreenView::macKeyCode(SDL_SCANCODE_TAB), false,
                                   0);
                    break;
                case SDL_CONTROLLER_BUTTON_BACK:
                    host_->keyDown('a', ScreenView::macKeyCode(SDL_SCANCODE_A), false,
                                   Toolbox::cmdKey);
                    break;
                default: break;
            }
            return true;
        case SDL_CONTROLLERBUTTONUP:
        // These are consumed without effect, so the caller treats them as handled.
        case SDL_CONTROLLERDEVICEREMAPPED: return true;
        default: return false;
    }
}
