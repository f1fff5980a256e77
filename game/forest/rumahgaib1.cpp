/*
 * Shows, hides and removes hint objects on request from callers that reach it through the static
 * instance. Each operation tests its reference first, so calls may come in any order, even after a
 * hint has been removed.
 */
#include "game/forest/rumahgaib1.h"

#include "engine/scene/Reflect.h"
#include "engine/scene/World.h"

namespace samerti {

void rumahgaib1::onCreate() {
    // A later house object replaces the earlier one here, so callers reach the newest.
    instance = this;
    matikanpemberitahuan();
}

void rumahgaib1::matikanpemberitahuan() {
    // The delay is given to destroy itself, so the text stays in place for those 10 seconds and no
    // callback is needed.
    if (objtxtpemberitahuan) world().destroy(*objtxtpemberitahuan, 10);
}

void rumahgaib1::hidupkanfoto() {
    if (objtxtfoto) objtxtfoto->setActive(true);
}

void rumahgaib1::matikanfoto() {
    if (objtxtfoto) objtxtfoto->setActive(false);
}

// After this the show and hide calls for the photo hint have nothing left to act on.
void rumahgaib1::hapusfoto() {
    if (objbox) world().destroy(*objbox);
    if (objtxtfoto) world().destroy(*objtxtfoto);
}

void rumahgaib1::hidupkanpintuterkunci() {
    // Only hidden, so the two texts do not show together; its timed removal is still pending.
    if (objtxtpemberitahuan) objtxtpemberitahuan->setActive(false);
    if (objtxtpintuterkunci) objtxtpintuterkunci->setActive(true);
    callLater("matikanpintuterkunci", 2);
}

void rumahgaib1::matikanpintuterkunci() {
    if (objtxtpintuterkunci) objtxtpintuterkunci->setActive(false);
}

void rumahgaib1::matikanbantuan() {
    if (objbtnbantuan) objbtnbantuan->setActive(false);
}

// The photo hint and the notification are left out because both may be empty.
std::string rumahgaib1::checkConfiguration() const {
    for (const auto& [field, ref] :
         {std::pair{"objbox", &objbox}, std::pair{"objtxtpintuterkunci", &objtxtpintuterkunci},
          std::pair{"objbtnbantuan", &objbtnbantuan}})
        if (std::string problem = requireSet(field, bool(*ref)); !problem.empty()) return problem;
    return "";
}

void rumahgaib1::reflect(TypeBuilder<rumahgaib1>& t) {
    t.field("objtxtfoto", &rumahgaib1::objtxtfoto)
        .field("objbox", &rumahgaib1::objbox)
        .field("objtxtpemberitahuan", &rumahgaib1::objtxtpemberitahuan)
        .field("objtxtpintuterkunci", &rumahgaib1::objtxtpintuterkunci)
        .field("objbtnbantuan", &rumahgaib1::objbtnbantuan)
        .check(&rumahgaib1::checkConfiguration)
        .method("hidupkanfoto", &rumahgaib1::hidupkanfoto)
        .method("matikanfoto", &rumahgaib1::matikanfoto)
        .method("hapusfoto", &rumahgaib1::hapusfoto)
        .method("hidupkanpintuterkunci", &rumahgaib1::hidupkanpintuterkunci)
        .method("matikanpintuterkunci", &rumahgaib1::matikanpintuterkunci)
        .method("matikanbantuan", &rumahgaib1::matikanbantuan)
        .method("matikanpemberitahuan", &rumahgaib1::matikanpemberitahuan);
}

}  // namespace samerti
