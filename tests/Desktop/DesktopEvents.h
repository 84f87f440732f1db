#pragma once
// SDL input events made by hand, and the host input they turned into, for the tests of the
// desktop host's view and delegate.

#include <cstdint>
#include <vector>

#include <SDL.h>

#include "AppHost.h"
#include "Toolbox/HostEvent.h"

// A key press as SDL reports it: the key's position, its unshifted character, the modifier
// state and the auto-repeat flag.
inline SDL_KeyboardEvent keyPress(SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod = KMOD_NONE,
                                  bool repeat = false) {
    SDL_KeyboardEvent e{};
    e.type = SDL_KEYDOWN;
    e.state = SDL_PRESSED;
    e.repeat = repeat ? 1 : 0;
    e.keysym.scancode = scancode;
    e.keysym.sym = sym;
    e.keysym.mod = mod;
    return e;
}

// The same key press as an event of the event loop.
inline SDL_Event keyEvent(SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod,
                          bool repeat = false) {
    SDL_Event e{};
    e.key = keyPress(scancode, sym, mod, repeat);
    return e;
}

// Every event the host has queued for the game, oldest first; the queue is left empty.
inline std::vector<HostEvent> drain(AppHost& host) {
    std::vector<HostEvent> out;
    while (auto e = host.takeEvent()) out.push_back(*e);
    return out;
}
