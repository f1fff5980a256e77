/*
 * Supplies the text of another conversation for DialogueScript to queue and type; it differs from
 * its siblings in the words alone.
 */
#include "game/dialogue/StoryDialogue2.h"

#include "engine/scene/Reflect.h"

namespace samerti {

const std::vector<std::string>& StoryDialogue2::lines() const {
    // The comma ends a spoken line, not the end of a source row: these ten literals make seven
    // entries. A dropped comma would merge two speakers into one line.
    static const std::vector<std::string> kLines = {
        "Bapak: Sekarang mata batin kamu sudah terbuka, baik dalam permainan maupun di dunia "
        "nyata.",
        "Mirna: Terimakasih pak, saya akan segera mencari sulis.",
        "Bapak: Tunggu dulu, karena mata batin kamu sudah terbuka, maka kamu akan bisa melihat "
        "sosok kunti, kunti itu akan sadar bahwa kamu bisa melihatnya, kamu pasti akan di ganggu.",
        "Mirna: Lalu bagaimana cara saya menghindar dari gangguan kunti itu pak?",
        "Bapak: Bapak akan memberikan kamu sebuah alquran ini, kamu akan sangat membutuhkan "
        "alquran ini, bacalah alquran ini untuk menghindari dari gangguan kunti tersebut.",
        "Mirna: Terimakasih pak atas bantuannya, saya pergi dulu untuk menyelamatkan sulis.",
        "Bapak : Baiklah nak semoga kamu berhasil.",
    };
    return kLines;
}

void StoryDialogue2::reflect(TypeBuilder<StoryDialogue2>& t) { t.base<DialogueScript>(); }

}  // namespace samerti
