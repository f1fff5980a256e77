#pragma once
// What the recogniser's fuzz targets share: the game's model, loaded once, quietly.

#include <cstdlib>

#include "speech-backend/include/vosk_api.h"

namespace samerti::fuzz {

inline VoskModel* model() {
    static VoskModel* loaded = [] {
        vosk_set_log_level(-1);
        VoskModel* m = vosk_model_new(VOSK_MODEL_DIR);
        if (!m) std::abort();
        return m;
    }();
    return loaded;
}

}  // namespace samerti::fuzz
