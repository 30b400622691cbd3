// QDStdShare - base library
// QDGUIDUtility: CQDGUIDUtility over Poco's UUID generator.
#include "QDGUIDUtility.h"

#include <Poco/UUID.h>
#include <Poco/UUIDGenerator.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// Moves GUIDs between three forms: 16 bytes in text order, the QD_GUID record and hexadecimal
// text. New random bytes and parsed text both pass through FromTextOrder, so the two sources fill
// the record alike. Formatting prints the record's numbers back in that same order, which lets a
// formatted GUID be parsed to an equal record.
constexpr int QD_UUID_BYTES = 16;
// Positions of the "-" in the 36-character form.
constexpr int QD_GUID_DASHES[] = {8, 13, 18, 23};

// Shifting makes the result independent of the machine's byte order: 12 34 gives 0x1234. A count
// above 4 would push the first bytes out of the value.
uint32_t ReadBigEndian(const uint8_t* bytes, int count)
{
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// The 16 bytes of the GUID in text order into the record.
void FromTextOrder(const uint8_t* bytes, QD_GUID* out)
{
    out->ulData1 = ReadBigEndian(bytes, 4);
    out->usData2 = static_cast<uint16_t>(ReadBigEndian(bytes + 4, 2));
    out->usData3 = static_cast<uint16_t>(ReadBigEndian(bytes + 6, 2));
    std::memcpy(out->bData4, bytes + 8, sizeof(out->bData4));
}

bool IsDashPosition(int position)
{
    for (int dash : QD_GUID_DASHES)
    {
        if (dash == position)
            return true;
    }
    return false;
}
}  // namespace

CQDGUIDUtility::~CQDGUIDUtility() = default;

QD_GUID* CQDGUIDUtility::CreateGUID(QD_GUID* out)
{
    if (out == nullptr)
        return nullptr;
    Poco::UUID uuid = Poco::UUIDGenerator::defaultGenerator().createRandom();
    char bytes[QD_UUID_BYTES];
    uuid.copyTo(bytes);
    FromTextOrder(reinterpret_cast<const uint8_t*>(bytes), out);
    return out;
}

CQDString CQDGUIDUtility::FormatGUIDString(const QD_GUID& guid, bool upper, bool noBraces)
{
    char text[GUID_BRACED_TEXT_LENGTH + 1];
    std::snprintf(text, sizeof(text), "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}",
                  static_cast<unsigned>(guid.ulData1), static_cast<unsigned>(guid.usData2),
                  static_cast<unsigned>(guid.usData3), guid.bData4[0], guid.bData4[1], guid.bData4[2],
                  guid.bData4[3], guid.bData4[4], guid.bData4[5], guid.bData4[6], guid.bData4[7]);
    // Starting at text + 1 skips the opening brace, and the length of 36 stops before the closing
    // one.
    CQDString result = noBraces ? CQDString(static_cast<const void*>(text + 1), GUID_TEXT_LENGTH, QD_CHARSET_UTF8)
                                : CQDString(text);
    return upper ? result.ToUpper() : result;
}

CQDString CQDGUIDUtility::CreateGUIDString(bool upper, bool noBraces)
{
    QD_GUID guid;
    return FormatGUIDString(*CreateGUID(&guid), upper, noBraces);
}

bool CQDGUIDUtility::ParseGUIDString(const char* text, QD_GUID* out)
{
    if (out == nullptr)
        return false;
    // Cleared before the text is looked at, so every later failure leaves zeros.
    std::memset(out, 0, sizeof(*out));
    if (text == nullptr)
        return false;
    size_t length = std::strlen(text);
    // After the step past the brace, both forms have their 36 characters at text, and the loop
    // never reaches the closing brace.
    if (length == static_cast<size_t>(GUID_BRACED_TEXT_LENGTH) && text[0] == '{' && text[length - 1] == '}')
        ++text;
    else if (length != static_cast<size_t>(GUID_TEXT_LENGTH))
        return false;

    std::string digits;
    for (int i = 0; i < GUID_TEXT_LENGTH; ++i)
    {
        // One comparison rejects both a missing dash and a dash in the wrong place; 32 characters
        // are left for digits.
        if (IsDashPosition(i) != (text[i] == '-'))
            return false;
        if (!IsDashPosition(i))
            digits.push_back(text[i]);
    }
    uint8_t bytes[QD_UUID_BYTES];
    CQDString hex(digits.c_str());
    // The digits are decoded into a local buffer, and out is filled only when all 16 bytes came
    // through.
    if (hex.HexStringToBinary(bytes, QD_UUID_BYTES) != QD_UUID_BYTES)
        return false;
    FromTextOrder(bytes, out);
    return true;
}
