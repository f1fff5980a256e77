#pragma once
// PuzzleBlock: one block of the sliding photo puzzle, or its gap. `ID` is the slot the block
// stands in now; the puzzle is solved when block i of `Puzzle.blocks` has ID i. Saved as
// `puzzleID`.
//
// Operation by name: PuzzleMoveBlock() (bound to the block's interaction event list).

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace samerti {

class Puzzle;
template <class T>
class TypeBuilder;

class PuzzleBlock : public Component {
public:
    Ref<Puzzle> puzzle;
    int ID = 0;

    // Tries to slide this block into the gap.
    void PuzzleMoveBlock();

    static void reflect(TypeBuilder<PuzzleBlock>& t);
};

}  // namespace samerti
