// samerti: Mirna has been carried into the unseen world by a kuntilanak.

#include "engine/runtime/Host.h"
#include "game/GameTypes.h"

int main(int argc, char** argv) {
    int exitCode = 0;
    const auto options = samerti::parseHostOptions(argc, argv, exitCode);
    if (!options) return exitCode;
    return samerti::runHost(*options, samerti::registerGameTypes, "initialize");
}
