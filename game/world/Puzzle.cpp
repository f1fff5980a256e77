/*
 * Runs a sliding picture puzzle in which blocks trade places with one empty cell. An ID belongs to
 * the cell, not the block: a slide swaps both positions and IDs, so the picture is complete when
 * blocks[i] carries ID i. MovePuzzle plays one slide, and susunpuzle lays everything out from the
 * positions recorded in onStart. Once `activated` is set, MovePuzzle ignores further input.
 */
#include "game/world/Puzzle.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/World.h"
#include "game/forest/rumahgaib1.h"
#include "game/player/PlayerController.h"
#include "game/world/PuzzleBlock.h"

namespace samerti {

namespace {

constexpr int shuffleTries = 500;

std::string fieldProblem(const std::string& field, const std::string& what) {
    return "field " + field + ": " + what;
}

}  // namespace

void Puzzle::onStart() {
    // Must run before the shuffle, or `posisi` would hold the mixed places and susunpuzle would
    // restore those.
    dapatkanposisi();
    if (randomize && !CheckBlocks()) {
        Random& random = world().random();
        // These are tries, not slides: drawing a block away from the gap changes nothing. Each
        // slide can be undone, so the starting layout stays within reach.
        for (int n = 0; n < shuffleTries; ++n) {
            const int i = random.range(0, static_cast<int>(blocks.size()));
            if (PuzzleBlock* block = blocks[static_cast<size_t>(i)].get();
                block && nextToGap(*block))
                swapWithGap(*block);
        }
    }
    if (CheckBlocks()) {
        SolvedEvent.invoke();
        activated = true;
    }
}

void Puzzle::MovePuzzle(PuzzleBlock& block) {
    if (activated) return;
    if (objbtnbantuan) objbtnbantuan->setActive(true);
    if (nextToGap(block)) swapWithGap(block);
    if (CheckBlocks()) {
        Log::info("foto berhasil");
        if (rumahgaib1::instance) rumahgaib1::instance->hapusfoto();
        activated = true;
    }
}

void Puzzle::susunpuzle() {
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (!blocks[i]) continue;
        if (i < posisi.size()) blocks[i]->transform().setPosition(posisi[i]);
        // Written directly because setPosition bypasses swapWithGap, and CheckBlocks goes by ID
        // alone.
        blocks[i]->ID = static_cast<int>(i);
    }
    Log::info("foto berhasil");
    if (rumahgaib1::instance) rumahgaib1::instance->hapusfoto();
    activated = true;
    // showHelpPanel(false) would also bring the help button back, so the panel is closed here step
    // by step.
    if (objbantuan) objbantuan->setActive(false);
    if (kontrolplayer) kontrolplayer->locked = false;
    if (objui) objui->setActive(true);
}

void Puzzle::bukabantuan() { showHelpPanel(true); }

void Puzzle::tidak() { showHelpPanel(false); }

void Puzzle::LoadState() {
    if (activated) SolvedEvent.invoke();
}

// A missing block counts as unsolved. An empty list counts as solved, which also keeps onStart
// from drawing out of an empty range.
bool Puzzle::CheckBlocks() const {
    for (size_t i = 0; i < blocks.size(); ++i)
        if (!blocks[i] || blocks[i]->ID != static_cast<int>(i)) return false;
    return true;
}

void Puzzle::dapatkanposisi() {
    for (size_t i = 0; i < blocks.size() && i < posisi.size(); ++i)
        if (blocks[i]) posisi[i] = blocks[i]->transform().position();
}

bool Puzzle::nextToGap(const PuzzleBlock& block) const {
    if (!emptyPuzzle) return false;
    const Vec3 d = block.transform().localPosition() - emptyPuzzle->transform().localPosition();
    // The limit of 0.1 is on the squared length, a distance of about 0.316. On a grid with 0.25
    // spacing a side neighbour gives 0.0625 and passes, a diagonal gives 0.125 and fails. Local
    // positions are comparable only if block and gap share a parent.
    const float squared = d.x * d.x + d.y * d.y + d.z * d.z;
    return static_cast<double>(squared) < 0.1;
}

// Needs `emptyPuzzle`, which nextToGap has confirmed for both callers. A block with ID 7 beside a
// gap with ID 8 ends with 8, and the gap with 7.
void Puzzle::swapWithGap(PuzzleBlock& block) {
    PuzzleBlock& gap = *emptyPuzzle;
    std::swap(block.ID, gap.ID);
    const Vec3 from = block.transform().position();
    block.transform().setPosition(gap.transform().position());
    gap.transform().setPosition(from);
}

void Puzzle::showHelpPanel(bool open) {
    if (objbantuan) objbantuan->setActive(open);
    if (objbtnbantuan) objbtnbantuan->setActive(!open);
    if (kontrolplayer) kontrolplayer->locked = open;
    if (objui) objui->setActive(!open);
}

std::string Puzzle::checkConfiguration() const {
    for (const auto& [field, set] :
         {std::pair{"kontrolplayer", bool(kontrolplayer)},
          std::pair{"objbantuan", bool(objbantuan)},
          std::pair{"objbtnbantuan", bool(objbtnbantuan)}, std::pair{"objui", bool(objui)},
          std::pair{"emptyPuzzle", bool(emptyPuzzle)}})
        if (std::string problem = requireSet(field, set); !problem.empty()) return problem;
    if (blocks.empty()) return fieldProblem("blocks", "empty: the puzzle needs its blocks");
    for (size_t i = 0; i < blocks.size(); ++i)
        if (!blocks[i])
            return fieldProblem("blocks[" + std::to_string(i) + "]",
                                "not set, the level must supply it");
    // dapatkanposisi fills existing entries and never grows the list, so a shorter one would leave
    // the last blocks without a recorded place.
    if (posisi.size() < blocks.size())
        return fieldProblem("posisi", "holds " + std::to_string(posisi.size()) +
                                          " entries, fewer than the " +
                                          std::to_string(blocks.size()) + " blocks");
    // The neighbour test must see side neighbours only: a diagonal pair closer than the limit
    // would let a block jump the corner.
    std::vector<const PuzzleBlock*> all{emptyPuzzle.get()};
    // The gap takes part because it fills a cell too. 8 blocks and the gap give 36 pairs, each
    // tested once.
    for (const auto& b : blocks) all.push_back(b.get());
    for (size_t a = 0; a < all.size(); ++a)
        for (size_t b = a + 1; b < all.size(); ++b) {
            const Vec3 d =
                all[a]->transform().localPosition() - all[b]->transform().localPosition();
            // Offsets up to 0.0001 count as zero, to absorb rounding. (0.2, 0.2, 0) spans two axes
            // and gives 0.08, below 0.1, so it is reported; (0.2, 0, 0) is a side neighbour and
            // passes.
            const bool nonzeroX = std::abs(d.x) > 1e-4f, nonzeroY = std::abs(d.y) > 1e-4f,
                       nonzeroZ = std::abs(d.z) > 1e-4f;
            const bool diagonal = int(nonzeroX) + int(nonzeroY) + int(nonzeroZ) >= 2;
            if (diagonal && static_cast<double>(d.x * d.x + d.y * d.y + d.z * d.z) < 0.1)
                return fieldProblem("blocks",
                                    "objects '" + all[a]->object().name() + "' and '" +
                                        all[b]->object().name() +
                                        "' are diagonal neighbours closer than the slide distance; "
                                        "space the grid wider");
        }
    return "";
}

void Puzzle::reflect(TypeBuilder<Puzzle>& t) {
    t.field("kontrolplayer", &Puzzle::kontrolplayer)
        .field("objbantuan", &Puzzle::objbantuan)
        .field("objbtnbantuan", &Puzzle::objbtnbantuan)
        .field("objui", &Puzzle::objui)
        .field("emptyPuzzle", &Puzzle::emptyPuzzle)
        .field("blocks", &Puzzle::blocks)
        .field("SolvedEvent", &Puzzle::SolvedEvent)
        .field("randomize", &Puzzle::randomize)
        .field("activated", &Puzzle::activated)
        .field("posisi", &Puzzle::posisi)
        .check(&Puzzle::checkConfiguration)
        .method("susunpuzle", &Puzzle::susunpuzle)
        .method("bukabantuan", &Puzzle::bukabantuan)
        .method("tidak", &Puzzle::tidak)
        .method("LoadState", &Puzzle::LoadState);
}

}  // namespace samerti
