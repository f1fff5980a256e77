#pragma once
// Runs a program found on PATH with an argument vector (never a shell) and waits for it: the
// recogniser's tests and benchmark synthesise speech with espeak-ng and sox this way.

#include <string>
#include <vector>

namespace samerti::asreval {

// True when the program ran and exited with status 0.
[[nodiscard]] bool runProgram(std::vector<std::string> args);

}  // namespace samerti::asreval
