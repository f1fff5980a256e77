/*
 * Passes a block's move request to its puzzle, with the block itself as the argument.
 */
#include "game/world/PuzzleBlock.h"

#include "engine/scene/Reflect.h"
#include "game/world/Puzzle.h"

namespace samerti {

void PuzzleBlock::PuzzleMoveBlock() {
    // A block whose `puzzle` is unset ignores the request.
    if (puzzle) puzzle->MovePuzzle(*this);
}

void PuzzleBlock::reflect(TypeBuilder<PuzzleBlock>& t) {
    t.field("puzzle", &PuzzleBlock::puzzle)
        .field("ID", &PuzzleBlock::ID)
        .check([](const PuzzleBlock& b) { return requireSet("puzzle", bool(b.puzzle)); })
        .method("PuzzleMoveBlock", &PuzzleBlock::PuzzleMoveBlock);
}

}  // namespace samerti
