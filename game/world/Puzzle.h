#pragma once
// Puzzle: the sliding-block photo. A grid of blocks with one gap; acting on a block next to the
// gap swaps the two. When every block is in its slot the photo is done: "foto berhasil" is
// logged and the house controller removes the photo box. The help panel can be opened from the
// help button; from it the player closes it again (tidak) or has the puzzle solved (susunpuzle).
//
// Before its first frame the puzzle records where each block stands (`posisi`), shuffles when
// `randomize` (500 tries of a random block next to the gap), and counts as solved at once, firing
// `SolvedEvent`, when it then stands solved. A block is next to the gap when the squared distance
// of their local positions is below 0.1, so the grid's spacing must keep diagonals apart (the
// scene checker refuses a grid where a diagonal block is a neighbour).
//
// Operations by name: susunpuzle(), bukabantuan(), tidak(), LoadState(); a block reaches
// MovePuzzle through its own PuzzleMoveBlock().

#include <vector>

#include "engine/math/Vec.h"
#include "engine/scene/Component.h"
#include "engine/scene/EventList.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"

namespace samerti {

class PlayerController;
class PuzzleBlock;
template <class T>
class TypeBuilder;

class Puzzle : public Component {
public:
    Ref<PlayerController> kontrolplayer;   // locked while the help panel is open
    Ref<SceneObject> objbantuan;           // the help panel
    Ref<SceneObject> objbtnbantuan;        // the help button
    Ref<SceneObject> objui;                // the play controls, hidden while the panel is open
    Ref<PuzzleBlock> emptyPuzzle;          // the gap
    std::vector<Ref<PuzzleBlock>> blocks;  // in solution order: entry i is in place with ID i
    EventList SolvedEvent;                 // fired when found solved at start, and by LoadState
    bool randomize = false;
    bool activated = false;    // solved; moves are ignored from then on
    std::vector<Vec3> posisi;  // world position of each block before the first frame

    void MovePuzzle(PuzzleBlock& block);
    void susunpuzle();
    void bukabantuan();
    void tidak();
    void LoadState();

    void onStart() override;

    static void reflect(TypeBuilder<Puzzle>& t);

private:
    [[nodiscard]] bool CheckBlocks() const;
    void dapatkanposisi();
    [[nodiscard]] bool nextToGap(const PuzzleBlock& block) const;
    void swapWithGap(PuzzleBlock& block);
    void solved();
    void showHelpPanel(bool open);
    [[nodiscard]] std::string checkConfiguration() const;
};

}  // namespace samerti
