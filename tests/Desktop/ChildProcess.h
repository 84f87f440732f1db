#pragma once
// Waiting for and ending the programs the window tests start (Xvfb, the window manager, the
// game, xdotool).

#include <chrono>
#include <optional>
#include <thread>

#include <signal.h>
#include <sys/wait.h>

namespace ChildProcess {

// Waits for `pid` until `deadline`; its wait status, or nothing if it is still running then.
inline std::optional<int> waitUntil(pid_t pid, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return status;
        if (r < 0 || std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Ends a child the test started, if it still runs.
inline void stop(pid_t pid) {
    if (pid <= 0) return;
    if (!waitUntil(pid, std::chrono::steady_clock::now())) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

}  // namespace ChildProcess
