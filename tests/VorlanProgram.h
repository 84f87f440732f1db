#pragma once
// The program under test run as a child process, for the tests of its headless modes.

#include <cstdlib>
#include <string>

#include <sys/wait.h>

#include "TestFiles.h"

// What a run of the program left: its exit status (-1 when it did not exit normally) and what
// it wrote on standard output and standard error.
struct Ran {
    int status = -1;
    std::string out, err;
};

// Runs the program with `args` (through the shell, as they stand), standard output and error
// caught in files of the test's own folder.
inline Ran vorlan(const std::string& args) {
    const std::string dir = testDir();
    const std::string command =
        std::string(VORLAN_EXE) + " " + args + " >" + dir + "stdout.txt 2>" + dir + "stderr.txt";
    const int raw = std::system(command.c_str());
    Ran r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = readFile(dir + "stdout.txt");
    r.err = readFile(dir + "stderr.txt");
    return r;
}
