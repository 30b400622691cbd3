// addressbook - address-book exchange
// DUIKanaTable: the full-width katakana and their half-width forms.
#pragma once

#include <string_view>

// One pair of the table: a full-width katakana character and its half-width form (one character,
// or for a voiced or semi-voiced one the base character and the sound mark), both UTF-8.
struct DUI_KANA_PAIR
{
    const char* szFullWidth;
    const char* szHalfWidth;
};

// The table, ended by an entry whose full-width text is empty. It holds every character from
// U+30A1 to U+30FC that has a form in Unicode's half-width block (U+FF61 to U+FF9F); the seven
// without one (the small wa, ka and ke, wi, we and their voiced forms) are not in it.
const DUI_KANA_PAIR* DUIKanaTable();
// The half-width form of one UTF-8 character; null when it has none. The map behind it is built
// from the table once per process, on first use.
const char* DUIHalfWidthKana(std::string_view character);
