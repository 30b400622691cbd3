// addressbook - address-book exchange
// DUIKanaTable: the full-width katakana, their half-width forms and the map between them.
#include "DUIKanaTable.h"

#include <unordered_map>

namespace
{
// Turns one full-width katakana character into its half-width form through a hash map filled from
// the literal table below. DUIKanaTable hands out the same table to callers that walk it
// themselves, up to the empty entry, which must stay last.
const DUI_KANA_PAIR kKanaTable[] = {
    {"ァ", "ｧ"}, {"ア", "ｱ"}, {"ィ", "ｨ"}, {"イ", "ｲ"}, {"ゥ", "ｩ"}, {"ウ", "ｳ"}, {"ェ", "ｪ"}, {"エ", "ｴ"},
    {"ォ", "ｫ"}, {"オ", "ｵ"}, {"カ", "ｶ"}, {"ガ", "ｶﾞ"}, {"キ", "ｷ"}, {"ギ", "ｷﾞ"}, {"ク", "ｸ"}, {"グ", "ｸﾞ"},
    {"ケ", "ｹ"}, {"ゲ", "ｹﾞ"}, {"コ", "ｺ"}, {"ゴ", "ｺﾞ"}, {"サ", "ｻ"}, {"ザ", "ｻﾞ"}, {"シ", "ｼ"}, {"ジ", "ｼﾞ"},
    {"ス", "ｽ"}, {"ズ", "ｽﾞ"}, {"セ", "ｾ"}, {"ゼ", "ｾﾞ"}, {"ソ", "ｿ"}, {"ゾ", "ｿﾞ"}, {"タ", "ﾀ"}, {"ダ", "ﾀﾞ"},
    {"チ", "ﾁ"}, {"ヂ", "ﾁﾞ"}, {"ッ", "ｯ"}, {"ツ", "ﾂ"}, {"ヅ", "ﾂﾞ"}, {"テ", "ﾃ"}, {"デ", "ﾃﾞ"}, {"ト", "ﾄ"},
    {"ド", "ﾄﾞ"}, {"ナ", "ﾅ"}, {"ニ", "ﾆ"}, {"ヌ", "ﾇ"}, {"ネ", "ﾈ"}, {"ノ", "ﾉ"}, {"ハ", "ﾊ"}, {"バ", "ﾊﾞ"},
    {"パ", "ﾊﾟ"}, {"ヒ", "ﾋ"}, {"ビ", "ﾋﾞ"}, {"ピ", "ﾋﾟ"}, {"フ", "ﾌ"}, {"ブ", "ﾌﾞ"}, {"プ", "ﾌﾟ"},
    {"ヘ", "ﾍ"}, {"ベ", "ﾍﾞ"}, {"ペ", "ﾍﾟ"}, {"ホ", "ﾎ"}, {"ボ", "ﾎﾞ"}, {"ポ", "ﾎﾟ"}, {"マ", "ﾏ"}, {"ミ", "ﾐ"},
    {"ム", "ﾑ"}, {"メ", "ﾒ"}, {"モ", "ﾓ"}, {"ャ", "ｬ"}, {"ヤ", "ﾔ"}, {"ュ", "ｭ"}, {"ユ", "ﾕ"}, {"ョ", "ｮ"},
    {"ヨ", "ﾖ"}, {"ラ", "ﾗ"}, {"リ", "ﾘ"}, {"ル", "ﾙ"}, {"レ", "ﾚ"}, {"ロ", "ﾛ"}, {"ワ", "ﾜ"}, {"ヲ", "ｦ"},
    {"ン", "ﾝ"}, {"ヴ", "ｳﾞ"}, {"ヷ", "ﾜﾞ"}, {"ヺ", "ｦﾞ"}, {"・", "･"}, {"ー", "ｰ"}, {"", ""},
};

using TKanaMap = std::unordered_map<std::string_view, const char*>;

const TKanaMap& KanaMap()
{
    static const TKanaMap s_map = [] {
        TKanaMap map;
        // The empty entry stops the loop and so never enters the map. The keys are views of string
        // literals, which live as long as the program, and emplace would keep the first of two
        // equal keys.
        for (const DUI_KANA_PAIR* pPair = kKanaTable; *pPair->szFullWidth != '\0'; ++pPair)
            map.emplace(pPair->szFullWidth, pPair->szHalfWidth);
        return map;
    }();
    return s_map;
}
} // namespace

const DUI_KANA_PAIR* DUIKanaTable() { return kKanaTable; }

const char* DUIHalfWidthKana(std::string_view character)
{
    const TKanaMap& map = KanaMap();
    // The whole view must equal one key: "ガ" gives "ｶﾞ", two characters, while "ガギ" finds nothing.
    const auto found = map.find(character);
    return found != map.end() ? found->second : nullptr;
}
