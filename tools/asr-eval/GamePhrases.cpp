/*
 * Keeps one fixed phrase list and derives the recogniser's grammar from it, so the two cannot
 * drift apart.
 */
#include "tools/asr-eval/GamePhrases.h"

#include <nlohmann/json.hpp>

namespace samerti::asreval {

const std::vector<std::string>& gamePhrases() {
    // Built on the first call; later calls return a reference to the same list.
    static const std::vector<std::string> phrases = {
        "qul audzu birabbin nas",
        "malikin nas",
        "ilahin nas",
        "qul huwallahu ahad",
        "allahus shamad",
        "lam yalid wa lam yulad",
        "wa lam yakul lahu kufuwan ahad",
        "bismillahir rahmanir rahim",
        "alhamdu lillahi rabbil alamin",
        "ar rahmanir rahim",
        "audzu billahi minasy syaithanir rajim",
        "allahu akbar",
    };
    return phrases;
}

std::string gameGrammar() {
    // The vector becomes a JSON array of strings in the same order.
    nlohmann::json grammar = gamePhrases();
    grammar.push_back("[unk]");
    return grammar.dump();
}

}  // namespace samerti::asreval
