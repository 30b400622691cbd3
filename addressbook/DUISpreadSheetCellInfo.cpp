// addressbook - address-book exchange
// DUISpreadSheetCellInfo: the address-book cell's checks against data types and its conversions.
#include "DUISpreadSheetCellInfo.h"

#include <algorithm>
#include <string>

#include "DUIDataType.h"
#include "DUIIOData.h"
#include "DUIKanaTable.h"
#include "QDVariant.h"

namespace
{
CDUIDataType* DataTypeOf(CDUIIOData* pIOData) { return pIOData != nullptr ? pIOData->GetDataType() : nullptr; }

// The length of the UTF-8 sequence that starts with the byte (1 for a byte that starts none).
size_t SequenceLength(unsigned char lead)
{
    if (lead >= 0xF0 && lead < 0xF8)
        return 4;
    if (lead >= 0xE0)
        return lead < 0xF0 ? 3 : 1;
    return lead >= 0xC0 ? 2 : 1;
}

// Calls visit with each character of the UTF-8 text, in order; a sequence cut short by the end
// of the text is one character.
template <class TVisit>
void ForEachCharacter(std::string_view text, TVisit visit)
{
    for (size_t at = 0; at < text.size();)
    {
        const size_t length = std::min(SequenceLength(static_cast<unsigned char>(text[at])), text.size() - at);
        visit(text.substr(at, length));
        at += length;
    }
}

std::string_view View(const CQDString& text) { return {text.GetBuffer(), static_cast<size_t>(text.GetLength())}; }

CQDString Utf8(std::string_view bytes) { return CQDString(bytes.data(), static_cast<int>(bytes.size()), QD_CHARSET_UTF8); }

// The longest run of whole characters from the start of the UTF-8 text whose size in the charset
// is at most nLimit bytes.
CQDString CutToSize(const CQDString& utf8, int nLimit, int nCharset)
{
    size_t nKept = 0;
    int nSize = 0;
    bool bFull = false;
    ForEachCharacter(View(utf8), [&](std::string_view character) {
        if (bFull)
            return;
        const int nCharSize = nCharset == QD_CHARSET_UTF8
                                  ? static_cast<int>(character.size())
                                  : Utf8(character).Convert(nCharset).GetLength();
        bFull = nSize + nCharSize > nLimit;
        if (!bFull)
        {
            nSize += nCharSize;
            nKept += character.size();
        }
    });
    return Utf8(View(utf8).substr(0, nKept));
}

CQDString AsUtf8(const CQDString& text) { return text.GetCharset() == QD_CHARSET_UTF8 ? text : text.Convert(QD_CHARSET_UTF8); }
} // namespace

CDUISpreadSheetCellInfo::CDUISpreadSheetCellInfo()
    : m_bFormatError(false), m_bTooLong(false), m_bTooBig(false), m_bKanaFix(false)
{
}

bool CDUISpreadSheetCellInfo::IsFormatError() const { return m_bFormatError; }

bool CDUISpreadSheetCellInfo::IsTooLong() const { return m_bTooLong; }

bool CDUISpreadSheetCellInfo::IsTooBig() const { return m_bTooBig; }

void CDUISpreadSheetCellInfo::SetKanaFix(bool bKanaFix) { m_bKanaFix = bKanaFix; }

bool CDUISpreadSheetCellInfo::Passes(CDUIDataType& type, int nKind) const
{
    CQDVariant value;
    value.SetString(m_strValue);
    CQDString strError;
    return type.Check(value, strError, nKind);
}

void CDUISpreadSheetCellInfo::CheckLimits(CDUIDataType& type)
{
    m_bTooBig = !Passes(type, DUI_CHECK_MAX_SIZE);
    m_bTooLong = !m_bTooBig && !Passes(type, DUI_CHECK_MAX_LENGTH);
}

bool CDUISpreadSheetCellInfo::Check(CDUIIOData* pIOData)
{
    CDUIDataType* pType = DataTypeOf(pIOData);
    if (pType == nullptr)
        return false;
    m_bFormatError = false;
    CheckLimits(*pType);
    m_bFormatError = !Passes(*pType, DUI_CHECK_REGEX);
    return !m_bFormatError && !m_bTooLong && !m_bTooBig;
}

void CDUISpreadSheetCellInfo::Convert(CDUIIOData* pIOData)
{
    CDUIDataType* pType = DataTypeOf(pIOData);
    if (pType == nullptr)
        return;
    if (m_bFormatError)
    {
        m_bFormatError = false;
        if (!m_bKanaFix)
        {
            SetNull();
            return;
        }
        ToHalfWidthKana();
        // A voiced character becomes two: the limits are measured again on the new text.
        CheckLimits(*pType);
        if (!Passes(*pType, DUI_CHECK_REGEX))
        {
            SetNull();
            return;
        }
    }
    if (m_bTooLong)
    {
        m_strValue = m_strValue.MidChar(0, std::max(pType->GetMaxLength(), 0));
        m_bTooLong = false;
    }
    else if (m_bTooBig)
    {
        m_strValue = CutToSize(AsUtf8(m_strValue), std::max(pType->GetMaxSize(), 0), pType->GetCharSet());
        m_bTooBig = false;
    }
}

bool CDUISpreadSheetCellInfo::IsShorterThan(int nLimit, bool bCharacters) const
{
    return (bCharacters ? m_strValue.GetCharLength() : m_strValue.GetLength()) < nLimit;
}

void CDUISpreadSheetCellInfo::ToHalfWidthKana()
{
    std::string strResult;
    ForEachCharacter(View(AsUtf8(m_strValue)), [&](std::string_view character) {
        const char* szHalfWidth = DUIHalfWidthKana(character);
        if (szHalfWidth != nullptr)
            strResult += szHalfWidth;
        else
            strResult += character;
    });
    SetValue(Utf8(strResult));
}
