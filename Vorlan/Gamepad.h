#pragma once
// Gamepad: plays the game with any controller SDL knows as a game controller, plugged in before
// the start or while the game runs. Its left stick is the mouse joystick (see deflection), A or
// the right trigger clicks (fires; at the title starts a game and turns the instruction pages),
// B or X is Space (a smart bomb), Start is Tab (pauses, and goes on), Back is Ctrl+A (abandons
// the game). Unplugging a controller reports `unplugged`, and the delegate asks for a pause.
//
// Main thread only: the delegate hands it SDL's controller events; it passes input on to the
// application host, whose queue the game reads.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include <SDL.h>

class AppHost;

class Gamepad {
public:
    // The share of the stick's travel around its centre that counts as rest: sticks seldom
    // come back to exactly 0, and a ship must not creep while nobody touches it.
    static constexpr double deadZone = 0.15;
    // The right trigger fires when pressed past half way, and again only after it has been let
    // back below a quarter, so that a trigger resting near the threshold does not chatter.
    static constexpr int16_t triggerPress = 16384;
    static constexpr int16_t triggerRelease = 8192;

    explicit Gamepad(std::shared_ptr<AppHost> host);
    ~Gamepad();
    Gamepad(const Gamepad&) = delete;
    Gamepad& operator=(const Gamepad&) = delete;

    // Called when a controller in use is unplugged.
    std::function<void()> onUnplugged;

    // The stick's raw axes (SDL's -32768 ... 32767, positive right and down) as the mouse
    // joystick's deflection, each axis -1 ... 1. Inside the dead zone (measured on the stick's
    // distance from its centre) it is (0, 0). Beyond it the distance is rescaled to 0 ... 1 and
    // squared, for fine control near the centre, and full deflection in any direction reaches
    // the edge of the square (1 on the larger axis): the mouse joystick limits each axis on its
    // own, so only there does the ship fly at top speed, straight or diagonally.
    static std::pair<double, double> deflection(int32_t x, int32_t y);

    // Handles a controller event (added, removed, button, axis); false for other events.
    bool handle(const SDL_Event& event);
    // Opens every controller present now (those SDL reports later arrive as added events).
    void openAll();
    // How many controllers are open.
    int64_t count() const { return int64_t(controllers_.size()); }

private:
    void open(int deviceIndex);
    void stickMoved(SDL_GameController* controller);

    const std::shared_ptr<AppHost> host_;
    std::map<SDL_JoystickID, SDL_GameController*> controllers_;
    std::pair<double, double> lastStick_{0, 0};
    bool triggerHeld_ = false;
};
