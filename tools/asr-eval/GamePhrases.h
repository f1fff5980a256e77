#pragma once
// The heard forms of every recitation of the game, and the grammar the game hands the recogniser
// (every phrase, then "[unk]"). asr-eval, the recogniser's tests and its benchmark all use them.

#include <string>
#include <vector>

namespace samerti::asreval {

[[nodiscard]] const std::vector<std::string>& gamePhrases();
[[nodiscard]] std::string gameGrammar();  // JSON text

}  // namespace samerti::asreval
