/*
 * Supplies the text of a third conversation through the same lines() override, with the typing,
 * skipping and sound left to DialogueScript. Speaker names are part of the text, so they are typed
 * out like the rest.
 */
#include "game/dialogue/StoryDialogue3.h"

#include "engine/scene/Reflect.h"

namespace samerti {

const std::vector<std::string>& StoryDialogue3::lines() const {
    // Twelve entries, the fourth joined from five literals and typed as a single line. The first
    // is typed at start, so a player who cuts every line short presses 12 times to complete lines
    // and 11 times to advance, 23 in all.
    static const std::vector<std::string> kLines = {
        "Mirna : Kamu sulis ya? kenapa kamu kok bisa berada di sini juga?",
        "Sulis : Sebelumnya saya mau berterimakasih sama mbak karena sudah menolong saya, saya "
        "sulis, saya bisa berada di alam samerti ini juga karena di bawa oleh si kunti itu.",
        "Mirna : Kenapa si kunti itu membawa kita ke alam samerti ini sulis?",
        "Sulis : Sebenarnya si kunti itu adalah kakak saya, karena perbuatannya semasa hidup di "
        "dunia kurang baik, maka arwah nya menjadi penasaran, ia selalu meminta tolong kepada saya "
        "untuk mendoakannya agar arwahnya bisa tenang, tapi saya tidak bisa untuk melakukannya, "
        "karena saya juga baru hijrah mbak, karena sebelumnya perbuatan saya juga buruk, sekarang "
        "saya menyesal dan sudah tobat, tapi untuk mendoakannya saya masih belum bisa mbak.",
        "Mirna : Tapi kenapa saya juga di bawa ke alam samerti ini, apakah kakak mu ada "
        "hubungannya juga dengan saya?",
        "Sulis : Mbak di bawa ke alam samerti ini karena kebetulan saja, saat mbak sedang memasuki "
        "hutan, kakak saya melihat mbak dan memilih mbak untuk di bawa ke alam samerti ini.",
        "Mirna : Kenapa dia memilih saya untuk di bawa kealam samerti ini sulis?",
        "Sulis : Karena kakak saya melihat mbak itu orang baik, dia yakin mbak bisa mendoakannya "
        "dan membuat arwahnya menjadi tenang.",
        "Mirna : Kalau begitu, bagaimana cara saya mendoakannya agar arwahnya tenang sulis.",
        "Sulis : Mbak harus mencari kuburan dengan nama LARAS di alam samerti ini, lalu bacalah "
        "ayat yang terdapat pada alquran itu, tolong bantu kakak saya agar arwahnya tenang mbak:(.",
        "Mirna : Baiklah sulis, saya pasti akan membantu kakakmu.",
        "Sulih : Terimakasih banyak mbak atas bantuannya.",
    };
    return kLines;
}

// Naming the base is what links this type to the fields and methods registered by DialogueScript.
void StoryDialogue3::reflect(TypeBuilder<StoryDialogue3>& t) { t.base<DialogueScript>(); }

}  // namespace samerti
