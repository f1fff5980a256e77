/*
 * Supplies the text of one conversation and leaves all behaviour to DialogueScript, whose onStart
 * copies these lines into its queue. The order of the entries is the order they are typed in.
 */
#include "game/dialogue/StoryDialogue.h"

#include "engine/scene/Reflect.h"

namespace samerti {

const std::vector<std::string>& StoryDialogue::lines() const {
    // Built on the first call and shared by later ones. ShowScript moves text out of the queue's
    // copies, so this list stays whole. Neighbouring literals without a comma join into one line:
    // the fourth entry is two pieces, and the space ending the first keeps the words apart.
    static const std::vector<std::string> kLines = {
        "Mirna : Bapak siapa? dan saya sekarang ada di mana pak?",
        "Bapak : Kamu sekarang berada di alam samerti.",
        "Mirna : Kenapa saya bisa berada di alam samerti ini pak?",
        "Bapak : Kamu telah di bawa oleh makhluk halus bersosok kunti, lebih tepatnya kamu telah "
        "ke tempelan oleh kunti tersebut dan ia akan selalu mengikuti kemanapun kamu pergi.",
        "Mirna : Haaa, tidak !, bagaimana cara saya keluar dari alam samerti ini pak?",
        "Bapak : Kamu terlebih dahulu harus menyelamatkan sulis yang juga di culik oleh kunti ke "
        "alam samerti ini.",
        "Mirna: Dimana saya harus menemukan sulis, sepertinya saya tidak melihat sulis dari tadi "
        "pak.",
        "Bapak: Kamu akan menemukan sulis di sebuah rumah tua di hutan ini dan sebab kenapa kamu "
        "tidak melihat sulis, karena orang yang mata batinnya sudah terbuka saja yang bisa "
        "melihatnya.",
        "Mirna : Lalu bagaimana saya bisa menemukan sulis pak, sedangkan mata batin saya belum "
        "terbuka.",
        "Bapak: Maka dari itu bapak akan membuka mata batin mu sekarang, agar kamu bisa melihat "
        "keberadaan sulis.",
        "Mirna : Haaa mata batin saya akan di buka!! apakah dengan membuka mata batin saya, saya "
        "akan bisa keluar dari alam samerti ini?",
        "Bapak : Insya allah bisa, apakah kamu bersedia jika mata batin kamu di buka?",
        "Mirna : Baik lah pak, saya bersedia, jika itu bisa membuat saya keluar dari alam samerti "
        "ini.",
    };
    return kLines;
}

// Adds nothing of its own; the fields and press handlers are those DialogueScript registers.
void StoryDialogue::reflect(TypeBuilder<StoryDialogue>& t) { t.base<DialogueScript>(); }

}  // namespace samerti
