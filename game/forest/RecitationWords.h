#pragma once
// The recogniser's recitation vocabulary, and the check the forest controller's accepted
// fragments must pass to be matchable at all. The words come from the grammar dictionary of
// speech-backend (model/ayat.dict), taken in when the build is configured.

#include <span>
#include <string>
#include <string_view>

namespace samerti {

// Every word the recogniser can write for a recitation, sorted, lower case.
[[nodiscard]] std::span<const std::string_view> recitationWords();

// "" when some run of vocabulary words joined by single spaces contains `fragment` (its first
// and last words may be parts of words); otherwise what keeps it from ever matching: a capital
// letter (results are compared lower-cased), or the word the vocabulary cannot produce.
// The empty fragment matches every result and passes.
[[nodiscard]] std::string checkFragment(std::string_view fragment);

}  // namespace samerti
