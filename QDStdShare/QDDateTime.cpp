// QDStdShare - base library
// QDDateTime: CQDDateTime packing, text and octet forms, and arithmetic over local time.
#include "QDDateTime.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "QDByteOrder.h"
#include "QDLibcWrapper.h"

namespace
{
// Packed words: time = hour(31-24) minute(23-16) second*1000+ms(15-0); date = year(31-16) month(15-8) day(7-0).
constexpr int QD_HOUR_SHIFT = 24;
constexpr int QD_MINUTE_SHIFT = 16;
constexpr int QD_YEAR_SHIFT = 16;
constexpr int QD_MONTH_SHIFT = 8;
constexpr uint32_t QD_BYTE_MASK = 0xFF;
constexpr uint32_t QD_WORD_MASK = 0xFFFF;
// Seconds and milliseconds share the low 16 bits of the time word as one count: 59 s 999 ms is
// 59999, which still fits below 65535.
constexpr int QD_MS_PER_SECOND = 1000;
constexpr int QD_MS_PER_DECISECOND = 100;
constexpr int QD_SECONDS_PER_DAY = 86400;
constexpr int QD_MINUTES_PER_HOUR = 60;

// Ranges the parsers accept.
constexpr uint32_t QD_FIRST_YEAR = 1970;
constexpr uint32_t QD_MAX_MONTH = 12;
constexpr uint32_t QD_MAX_DAY = 31;
constexpr uint32_t QD_MAX_HOUR = 23;
constexpr uint32_t QD_MAX_MINUTE = 59;
constexpr uint32_t QD_MAX_SECOND = 59;
constexpr uint32_t QD_MAX_MILLISECOND = 999;
constexpr uint32_t QD_MAX_DECISECOND = 9;
constexpr uint32_t QD_MAX_ZONE_HOURS = 14;
// 14 hours 59 minutes: 14 * 60 + 59 = 899, the largest offset ReadZone can produce.
constexpr int QD_MAX_ZONE_OFFSET = 899;

// Octet form (RFC 2579 DateAndTime): offsets of its fields.
constexpr int QD_OCTET_YEAR = 0;
constexpr int QD_OCTET_MONTH = 2;
constexpr int QD_OCTET_DAY = 3;
constexpr int QD_OCTET_HOUR = 4;
constexpr int QD_OCTET_MINUTE = 5;
constexpr int QD_OCTET_SECOND = 6;
constexpr int QD_OCTET_DECISECOND = 7;
// The direction is an ASCII '+' or '-'. This field and the two after it exist only in the 11-byte
// form.
constexpr int QD_OCTET_DIRECTION = 8;
constexpr int QD_OCTET_ZONE_HOURS = 9;
constexpr int QD_OCTET_ZONE_MINUTES = 10;
constexpr int QD_BIG_ENDIAN = 2;

// Text form: "YYYY/MM/DD HH:MM:SS[.mmm][+HH:MM]" and "HH:MM".
constexpr size_t QD_TEXT_HOUR_MINUTE = 5;
// The bare text has 19 characters, ".mmm" adds 4 and "+HH:MM" adds 6, giving 23, 25 and 29. No two
// combinations share a length, so the length alone tells which parts to expect.
constexpr size_t QD_TEXT_SECONDS = 19;
constexpr size_t QD_TEXT_MILLISECONDS = 23;
constexpr size_t QD_TEXT_SECONDS_ZONE = 25;
constexpr size_t QD_TEXT_MILLISECONDS_ZONE = 29;
// ReadField gives this for two characters that are not a number. It survives the byte mask and
// lies above each two-digit limit (12, 31, 23, 59, 14), so the ordinary range checks catch it
// without a separate error path.
constexpr uint32_t QD_FALLBACK_2DIGIT = 255;
constexpr uint32_t QD_FALLBACK_WIDE = 65535;

int Field(uint32_t word, int shift, uint32_t mask)
{
    // For the date word 0x07E8030F a shift of 8 gives 0x07E803, and the byte mask then leaves 3,
    // the month.
    return static_cast<int>((word >> shift) & mask);
}

uint32_t PackTime(int hour, int minute, int secondAndMs)
{
    // Each part is masked before it is shifted, so an oversized or negative value cannot spill
    // into the next field. 13:45:30.250 packs as 0x0D, 0x2D and 30250 (0x762A), giving 0x0D2D762A.
    return ((static_cast<uint32_t>(hour) & QD_BYTE_MASK) << QD_HOUR_SHIFT) |
           ((static_cast<uint32_t>(minute) & QD_BYTE_MASK) << QD_MINUTE_SHIFT) |
           (static_cast<uint32_t>(secondAndMs) & QD_WORD_MASK);
}

uint32_t PackDate(int year, int month, int day)
{
    // The year sits highest and the day lowest, so a later date makes a larger word; 2024/03/15 is
    // 0x07E8030F.
    return ((static_cast<uint32_t>(year) & QD_WORD_MASK) << QD_YEAR_SHIFT) |
           ((static_cast<uint32_t>(month) & QD_BYTE_MASK) << QD_MONTH_SHIFT) |
           (static_cast<uint32_t>(day) & QD_BYTE_MASK);
}

// count characters of text at index: their number when CQDString::IsNumeric accepts them, else
// the fall-back; kept within mask.
uint32_t ReadField(const char* text, size_t index, int count, uint32_t fallback, uint32_t mask)
{
    CQDString piece(static_cast<const void*>(text + index), count, QD_CHARSET_UTF8);
    uint32_t value = piece.IsNumeric() ? piece.ToULong(0) : fallback;
    return value & mask;
}

// "+HH:MM" or "-HH:MM" at index; false (no zone) when malformed or out of range.
bool ReadZone(const char* text, size_t index, int* offset)
{
    // The caller must guarantee six characters from index on, as nothing here checks the length;
    // FromString does so by testing the total length first.
    const char sign = text[index];
    if ((sign != '+' && sign != '-') || text[index + 3] != ':')
        return false;
    const uint32_t hours = ReadField(text, index + 1, 2, QD_FALLBACK_2DIGIT, QD_BYTE_MASK);
    const uint32_t minutes = ReadField(text, index + 4, 2, QD_FALLBACK_2DIGIT, QD_BYTE_MASK);
    if (hours > QD_MAX_ZONE_HOURS || minutes > QD_MAX_MINUTE)
        return false;
    // The sign applies to the whole total, not to the hours alone: "-05:30" becomes -(5 * 60 + 30)
    // = -330, and "-00:30" keeps its sign as -30.
    const int magnitude = static_cast<int>(hours) * QD_MINUTES_PER_HOUR + static_cast<int>(minutes);
    *offset = sign == '-' ? -magnitude : magnitude;
    return true;
}

bool IsLongFormLength(size_t n)
{
    return n == QD_TEXT_SECONDS || n == QD_TEXT_MILLISECONDS || n == QD_TEXT_SECONDS_ZONE ||
           n == QD_TEXT_MILLISECONDS_ZONE;
}

int ClampToInt(int64_t value)
{
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}
}  // namespace

// A zero date word means year 0, month 0 and day 0, which the parsers refuse, so an unset value
// differs from any parsed one.
CQDDateTime::CQDDateTime() : m_ulTime(0), m_ulDate(0), m_bTimeZone(false), m_nTimeZone(0), m_bTimeOnly(false) {}

// The fields are listed by hand here and in operator=, so a new field has to be added in both or
// copies will lose it.
CQDDateTime::CQDDateTime(const CQDDateTime& other)
    : m_ulTime(other.m_ulTime),
      m_ulDate(other.m_ulDate),
      m_bTimeZone(other.m_bTimeZone),
      m_nTimeZone(other.m_nTimeZone),
      m_bTimeOnly(other.m_bTimeOnly)
{
}

CQDDateTime::~CQDDateTime() = default;

int CQDDateTime::GetStringLength() const
{
    // Builds the complete text to measure it, so the length follows whichever form ToString picks,
    // at the cost of the formatting.
    return ToString().GetLength();
}

CQDString CQDDateTime::ToString() const
{
    if (m_bTimeOnly)
        return GetHourMinuteString();
    CQDString text = GetDateString();
    text += ' ';
    text += GetTimeString();
    text += GetTimeZoneString();
    return text;
}

int CQDDateTime::Compare(const CQDDateTime& other) const
{
    // Both sides go through ToTime, so offsets do not count and two values within the same second
    // give 0. The subtraction is done in 64 bits and then clamped, because a gap above 2147483647
    // seconds (about 68 years) does not fit an int and could come out with the wrong sign.
    return ClampToInt(static_cast<int64_t>(ToTime()) - static_cast<int64_t>(other.ToTime()));
}

bool CQDDateTime::IsEqual(const CQDDateTime& other) const
{
    // Stricter than operator== on offsets, which count here even when no zone is set, and looser
    // on the time-only flag, so the two can disagree about the same pair.
    return m_ulTime == other.m_ulTime && m_ulDate == other.m_ulDate && m_bTimeZone == other.m_bTimeZone &&
           m_nTimeZone == other.m_nTimeZone;
}

CQDByteArray CQDDateTime::ToBinary() const
{
    CQDByteArray binary;
    if (m_bTimeOnly)
    {
        const unsigned char bytes[QD_DATETIME_BINARY_TIME_ONLY] = {static_cast<unsigned char>(GetHour()),
                                                                   static_cast<unsigned char>(GetMinute())};
        binary.Append(bytes, sizeof(bytes));
        return binary;
    }
    // Sized for the longest form; without a zone only the first 8 bytes are appended.
    unsigned char bytes[QD_DATETIME_BINARY_ZONED] = {};
    CQDByteOrder::SetUInt16(static_cast<uint16_t>(GetYear()), QD_BIG_ENDIAN, bytes + QD_OCTET_YEAR);
    bytes[QD_OCTET_MONTH] = static_cast<unsigned char>(GetMonth());
    bytes[QD_OCTET_DAY] = static_cast<unsigned char>(GetDay());
    bytes[QD_OCTET_HOUR] = static_cast<unsigned char>(GetHour());
    bytes[QD_OCTET_MINUTE] = static_cast<unsigned char>(GetMinute());
    bytes[QD_OCTET_SECOND] = static_cast<unsigned char>(GetSecond());
    // The octet form has room for tenths only: 45678 % 1000 = 678, and 678 / 100 = 6. FromBinary
    // turns that 6 into 600 ms, so a round trip can lose up to 99 ms.
    bytes[QD_OCTET_DECISECOND] = static_cast<unsigned char>(GetSecondAndMs() % QD_MS_PER_SECOND / QD_MS_PER_DECISECOND);
    int length = QD_DATETIME_BINARY_LOCAL;
    if (m_bTimeZone)
    {
        // Widened before abs, since the smallest 32-bit value has no positive counterpart in 32
        // bits. The direction byte carries the sign, so -330 is stored as '-', 5, 30.
        const int64_t magnitude = std::abs(static_cast<int64_t>(m_nTimeZone));
        bytes[QD_OCTET_DIRECTION] = static_cast<unsigned char>(m_nTimeZone < 0 ? '-' : '+');
        bytes[QD_OCTET_ZONE_HOURS] = static_cast<unsigned char>(magnitude / QD_MINUTES_PER_HOUR);
        bytes[QD_OCTET_ZONE_MINUTES] = static_cast<unsigned char>(magnitude % QD_MINUTES_PER_HOUR);
        length = QD_DATETIME_BINARY_ZONED;
    }
    binary.Append(bytes, length);
    return binary;
}

// The caller must supply as many bytes as type states, because the buffer's real length is not
// known here. Every check comes before the first store, so refused input leaves no half-written
// value.
void CQDDateTime::FromBinary(const unsigned char* data, int type)
{
    if (data == nullptr)
        return;
    if (type == QD_DATETIME_BINARY_TIME_ONLY)
    {
        if (data[0] > QD_MAX_HOUR || data[1] > QD_MAX_MINUTE)
            return;
        m_bTimeOnly = true;
        // The unused date becomes 1970/01/01, the same one FromString uses for "HH:MM". operator==
        // compares the date word of time-only values too, so this shared date is what lets equal
        // times match.
        Set(static_cast<int>(QD_FIRST_YEAR), 1, 1, data[0], data[1], 0, 0);
        return;
    }
    if (type != QD_DATETIME_BINARY_LOCAL && type != QD_DATETIME_BINARY_ZONED)
        return;

    const uint32_t year = CQDByteOrder::GetUInt16(QD_BIG_ENDIAN, data + QD_OCTET_YEAR);
    const uint32_t month = data[QD_OCTET_MONTH];
    const uint32_t day = data[QD_OCTET_DAY];
    const uint32_t hour = data[QD_OCTET_HOUR];
    const uint32_t minute = data[QD_OCTET_MINUTE];
    const uint32_t second = data[QD_OCTET_SECOND];
    const uint32_t decisecond = data[QD_OCTET_DECISECOND];
    // The values are unsigned, so only year, month and day need a lower bound. The day is tested
    // against 31 whatever the month.
    if (year < QD_FIRST_YEAR || month < 1 || month > QD_MAX_MONTH || day < 1 || day > QD_MAX_DAY ||
        hour > QD_MAX_HOUR || minute > QD_MAX_MINUTE || second > QD_MAX_SECOND || decisecond > QD_MAX_DECISECOND)
        return;

    int offset = 0;
    if (type == QD_DATETIME_BINARY_ZONED)
    {
        const unsigned char direction = data[QD_OCTET_DIRECTION];
        if (direction != '+' && direction != '-')
            return;
        // Two bytes give at most 255 * 60 + 255 = 15555, so the int cannot overflow; the limit
        // below applies to the total, not to either byte.
        const int magnitude = data[QD_OCTET_ZONE_HOURS] * QD_MINUTES_PER_HOUR + data[QD_OCTET_ZONE_MINUTES];
        offset = direction == '-' ? -magnitude : magnitude;
        if (offset < -QD_MAX_ZONE_OFFSET || offset > QD_MAX_ZONE_OFFSET)
            return;
    }
    Set(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day), static_cast<int>(hour),
        static_cast<int>(minute), static_cast<int>(second), static_cast<int>(decisecond) * QD_MS_PER_DECISECOND);
    if (type == QD_DATETIME_BINARY_ZONED)
        SetTimeZone(offset);
}

// Works in stages: the characters are read into locals, the ranges are tested, and only then is
// the object changed.
bool CQDDateTime::FromString(const char* text)
{
    if (text == nullptr)
        return false;
    const size_t n = std::strlen(text);
    // These defaults cover the parts a shorter text leaves out, and they pass the range checks
    // that both forms share.
    uint32_t year = QD_FIRST_YEAR, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0;
    bool timeOnly = false;
    bool hasZone = false;
    int offset = 0;

    // The length is tested first, so text[2] here and the separators up to text[16] in the long
    // form are known to lie inside the text.
    if (n == QD_TEXT_HOUR_MINUTE && text[2] == ':')
    {
        hour = ReadField(text, 0, 2, QD_FALLBACK_2DIGIT, QD_BYTE_MASK);
        minute = ReadField(text, 3, 2, QD_FALLBACK_2DIGIT, QD_BYTE_MASK);
        timeOnly = true;
    }
    else if (IsLongFormLength(n) && text[4] == '/' && text[7] == '/' && text[10] == ' ' && text[13] == ':' &&
             text[16] == ':')
    {
        year = ReadField(text, 0, 4, QD_FALLBACK_WIDE, QD_WORD_MASK);
        month = ReadField(text, 5, 2, QD_FALLBACK_2DIGIT, QD_BYTE_MASK);
        day = ReadField(text, 8, 2, QD_FALLBACK_2DIGIT, QD_BYTE_MASK);
        hour = ReadField(text, 11, 2, QD_FALLBACK_2DIGIT, QD_BYTE_MASK);
        minute = ReadField(text, 14, 2, QD_FALLBACK_2DIGIT, QD_BYTE_MASK);
        second = ReadField(text, 17, 2, QD_FALLBACK_2DIGIT, QD_BYTE_MASK);
        // Any character other than '.' at index 19 sets the millisecond to 65535, which fails the
        // limit of 999 below and refuses the whole text.
        if (n == QD_TEXT_MILLISECONDS || n == QD_TEXT_MILLISECONDS_ZONE)
            millisecond = text[19] == '.' ? ReadField(text, 20, 3, QD_FALLBACK_WIDE, QD_WORD_MASK) : QD_FALLBACK_WIDE;
        // The zone is the last 6 characters (25 - 19), so it starts at index 19 or 23. A malformed
        // zone does not refuse the text: hasZone stays false and the date and time are still
        // taken.
        if (n == QD_TEXT_SECONDS_ZONE || n == QD_TEXT_MILLISECONDS_ZONE)
            hasZone = ReadZone(text, n - (QD_TEXT_SECONDS_ZONE - QD_TEXT_SECONDS), &offset);
        if (year < QD_FIRST_YEAR || month < 1 || month > QD_MAX_MONTH || day < 1 || day > QD_MAX_DAY)
            return false;
    }
    else
    {
        return false;
    }

    if (hour > QD_MAX_HOUR || minute > QD_MAX_MINUTE || second > QD_MAX_SECOND || millisecond > QD_MAX_MILLISECOND)
        return false;
    if (hasZone && (offset < -QD_MAX_ZONE_OFFSET || offset > QD_MAX_ZONE_OFFSET))
        return false;

    Set(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day), static_cast<int>(hour),
        static_cast<int>(minute), static_cast<int>(second), static_cast<int>(millisecond));
    if (timeOnly)
        m_bTimeOnly = true;
    if (hasZone)
        SetTimeZone(offset);
    return true;
}

void CQDDateTime::Clear()
{
    m_ulTime = 0;
    m_ulDate = 0;
}

int CQDDateTime::GetYear() const { return Field(m_ulDate, QD_YEAR_SHIFT, QD_WORD_MASK); }
int CQDDateTime::GetMonth() const { return Field(m_ulDate, QD_MONTH_SHIFT, QD_BYTE_MASK); }
int CQDDateTime::GetDay() const { return Field(m_ulDate, 0, QD_BYTE_MASK); }
// The three date setters unpack the other two fields and pack all three again. Nothing is matched
// to the calendar: SetMonth(2) on a 31st stores February 31.
void CQDDateTime::SetYear(int year) { m_ulDate = PackDate(year, GetMonth(), GetDay()); }
void CQDDateTime::SetMonth(int month) { m_ulDate = PackDate(GetYear(), month, GetDay()); }
void CQDDateTime::SetDay(int day) { m_ulDate = PackDate(GetYear(), GetMonth(), day); }
int CQDDateTime::GetHour() const { return Field(m_ulTime, QD_HOUR_SHIFT, QD_BYTE_MASK); }
int CQDDateTime::GetMinute() const { return Field(m_ulTime, QD_MINUTE_SHIFT, QD_BYTE_MASK); }
int CQDDateTime::GetSecond() const { return GetSecondAndMs() / QD_MS_PER_SECOND; }
int CQDDateTime::GetSecondAndMs() const { return Field(m_ulTime, 0, QD_WORD_MASK); }

void CQDDateTime::SetHour(int hour)
{
    // Passing whole seconds times 1000 instead of the raw low field is what clears the
    // milliseconds: 30250 goes back as 30000.
    m_ulTime = PackTime(hour, GetMinute(), GetSecond() * QD_MS_PER_SECOND);
}

void CQDDateTime::SetMinute(int minute)
{
    m_ulTime = PackTime(GetHour(), minute, GetSecond() * QD_MS_PER_SECOND);
}

void CQDDateTime::SetSecond(int second)
{
    m_ulTime = PackTime(GetHour(), GetMinute(), second * QD_MS_PER_SECOND);
}

bool CQDDateTime::HasTimeZone() const { return m_bTimeZone; }
int CQDDateTime::GetTimeZone() const { return m_nTimeZone; }

void CQDDateTime::SetTimeZone(int minutes)
{
    // The date and time words are not shifted to the new offset. Only assignment from a value
    // without a zone takes the mark away again.
    m_nTimeZone = minutes;
    m_bTimeZone = true;
}

void CQDDateTime::GetDate(int* year, int* month, int* day) const
{
    if (year != nullptr)
        *year = GetYear();
    if (month != nullptr)
        *month = GetMonth();
    if (day != nullptr)
        *day = GetDay();
}

void CQDDateTime::SetDate(int year, int month, int day)
{
    m_ulDate = PackDate(year, month, day);
}

void CQDDateTime::SetTime(int hour, int minute, int second, int millisecond)
{
    // Both parts are summed before packing, so 5 s with 1500 ms is stored as 6500 and reads back
    // as 6 s 500 ms; nothing carries into the minute.
    m_ulTime = PackTime(hour, minute, second * QD_MS_PER_SECOND + millisecond);
}

void CQDDateTime::GetTime(int* hour, int* minute, int* second) const
{
    GetTime(hour, minute, second, nullptr);
}

// Any pointer may be null, which is how the overloads without milliseconds share this code.
void CQDDateTime::GetTime(int* hour, int* minute, int* second, int* millisecond) const
{
    if (hour != nullptr)
        *hour = GetHour();
    if (minute != nullptr)
        *minute = GetMinute();
    if (second != nullptr)
        *second = GetSecond();
    if (millisecond != nullptr)
        *millisecond = GetSecondAndMs() % QD_MS_PER_SECOND;
}

void CQDDateTime::Get(int* year, int* month, int* day, int* hour, int* minute, int* second) const
{
    GetDate(year, month, day);
    GetTime(hour, minute, second, nullptr);
}

void CQDDateTime::Get(int* year, int* month, int* day, int* hour, int* minute, int* second, int* millisecond) const
{
    GetDate(year, month, day);
    GetTime(hour, minute, second, millisecond);
}

void CQDDateTime::SetCurrentTime()
{
    time_t now = QDTime(nullptr);
    SetFromTime(&now);
}

CQDDateTime& CQDDateTime::operator=(const CQDDateTime& other)
{
    m_ulTime = other.m_ulTime;
    m_ulDate = other.m_ulDate;
    m_bTimeZone = other.m_bTimeZone;
    m_nTimeZone = other.m_nTimeZone;
    m_bTimeOnly = other.m_bTimeOnly;
    return *this;
}

void CQDDateTime::Set(int year, int month, int day, int hour, int minute, int second, int millisecond)
{
    m_ulDate = PackDate(year, month, day);
    m_ulTime = PackTime(hour, minute, second * QD_MS_PER_SECOND + millisecond);
}

uint64_t CQDDateTime::GetValue() const
{
    // The cast must come before the shift, as shifting a 32-bit value by 32 is undefined. With the
    // year in the top bits and the milliseconds in the lowest, plain integer order is calendar
    // order, which operator< and its relatives use.
    return (static_cast<uint64_t>(m_ulDate) << 32) | m_ulTime;
}

void CQDDateTime::SetValue(uint64_t value)
{
    // Only the words are replaced. Code that saves and restores a value this way has to carry the
    // zone and the time-only flag separately.
    m_ulDate = static_cast<uint32_t>(value >> 32);
    m_ulTime = static_cast<uint32_t>(value);
}

bool CQDDateTime::IsTimeOnly() const { return m_bTimeOnly; }

CQDDateTime& CQDDateTime::SetTimeOnly(bool timeOnly)
{
    m_bTimeOnly = timeOnly;
    return *this;
}

bool CQDDateTime::operator==(const CQDDateTime& other) const
{
    if (m_bTimeOnly != other.m_bTimeOnly)
        return false;
    if (!m_bTimeOnly)
    {
        // The zones are settled before the words and no offset is applied, so 12:00+01:00 and
        // 11:00+00:00 are unequal although they name the same instant.
        if (m_bTimeZone != other.m_bTimeZone)
            return false;
        if (m_bTimeZone && m_nTimeZone != other.m_nTimeZone)
            return false;
    }
    return m_ulDate == other.m_ulDate && m_ulTime == other.m_ulTime;
}

bool CQDDateTime::operator!=(const CQDDateTime& other) const { return !(*this == other); }
// The ordering can disagree with operator==: two values that differ only in their zone are
// unequal, yet neither is less and both <= and >= hold.
bool CQDDateTime::operator<(const CQDDateTime& other) const { return GetValue() < other.GetValue(); }
bool CQDDateTime::operator<=(const CQDDateTime& other) const { return GetValue() <= other.GetValue(); }
bool CQDDateTime::operator>(const CQDDateTime& other) const { return GetValue() > other.GetValue(); }
bool CQDDateTime::operator>=(const CQDDateTime& other) const { return GetValue() >= other.GetValue(); }

time_t CQDDateTime::ToTime() const
{
    struct tm fields {};
    // struct tm counts years from 1900 and months from 0, so 2024/03/15 goes in as 124, 2, 15;
    // SetFromTime reverses both shifts.
    fields.tm_year = GetYear() - 1900;
    fields.tm_mon = GetMonth() - 1;
    fields.tm_mday = GetDay();
    fields.tm_hour = GetHour();
    fields.tm_min = GetMinute();
    fields.tm_sec = GetSecond();
    // A negative value lets the C library work out whether daylight saving applies at that moment;
    // 0 would declare the fields to be standard time.
    fields.tm_isdst = -1;
    time_t seconds = QDMkTime(&fields);
    // The failure result -1 is also the second before the epoch, so that moment comes out as 0
    // too.
    return seconds == static_cast<time_t>(-1) ? 0 : seconds;
}

void CQDDateTime::SetFromTime(const time_t* seconds)
{
    struct tm fields {};
    if (seconds == nullptr || QDLocalTimeR(seconds, &fields) == nullptr)
    {
        Clear();
        return;
    }
    Set(fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec, 0);
}

void CQDDateTime::AddSeconds(int seconds)
{
    AddSecondsWide(seconds);
}

void CQDDateTime::AddDays(int days)
{
    // Widened before multiplying: 30000 days are 2592000000 seconds, past the int range. A day is
    // 86400 elapsed seconds, so crossing a daylight-saving change can move the wall-clock hour.
    AddSecondsWide(static_cast<int64_t>(days) * QD_SECONDS_PER_DAY);
}

void CQDDateTime::AddSecondsWide(int64_t seconds)
{
    int64_t start = static_cast<int64_t>(ToTime());
    int64_t moved = start + seconds;
    // Limits backward moves: with a start of 100 and a move of -200, 100 < 200 holds and the
    // result becomes 0, the epoch.
    if (seconds < 0 && start < -seconds)
        moved = 0;
    time_t result = static_cast<time_t>(moved);
    // Converting back to local time carries through all fields: 23:59:50 plus 20 seconds lands on
    // 00:00:10 of the next day.
    SetFromTime(&result);
}

CQDString CQDDateTime::GetDateString() const
{
    CQDString text = ZeroPad(static_cast<uint32_t>(GetYear()), 2);
    text += '/';
    text += ZeroPad(static_cast<uint32_t>(GetMonth()), 2);
    text += '/';
    text += ZeroPad(static_cast<uint32_t>(GetDay()), 2);
    return text;
}

CQDString CQDDateTime::GetTimeString() const
{
    CQDString text = GetHourMinuteString();
    text += ':';
    text += ZeroPad(static_cast<uint32_t>(GetSecond()), 2);
    return text;
}

CQDString CQDDateTime::GetTimeMsString() const
{
    CQDString text = GetTimeString();
    text += '.';
    // The width of 3 matters: 7 ms has to print as ".007", since ".7" would read as 700 ms.
    text += ZeroPad(static_cast<uint32_t>(GetSecondAndMs() % QD_MS_PER_SECOND), 3);
    return text;
}

CQDString CQDDateTime::GetHourMinuteString() const
{
    CQDString text = ZeroPad(static_cast<uint32_t>(GetHour()), 2);
    text += ':';
    text += ZeroPad(static_cast<uint32_t>(GetMinute()), 2);
    return text;
}

CQDString CQDDateTime::GetTimeZoneString() const
{
    if (!m_bTimeZone)
        return CQDString();
    // The sign is written apart from the magnitude so that -30 prints as "-00:30"; dividing the
    // signed value would give 0 hours and lose it.
    const uint32_t magnitude = static_cast<uint32_t>(std::abs(static_cast<int64_t>(m_nTimeZone)));
    CQDString text(m_nTimeZone < 0 ? "-" : "+");
    text += ZeroPad(magnitude / QD_MINUTES_PER_HOUR, 2);
    text += ':';
    text += ZeroPad(magnitude % QD_MINUTES_PER_HOUR, 2);
    return text;
}

CQDString CQDDateTime::ZeroPad(uint32_t value, int width)
{
    CQDString digits;
    digits.SetULong(value);
    CQDString text;
    // A number at least as wide as width makes pad zero or negative and skips the loop: 2024 at
    // width 2 stays "2024", while 7 becomes "07".
    for (int pad = width - digits.GetLength(); pad > 0; --pad)
        text += '0';
    text += digits;
    return text;
}

CQDDateTime CQDDateTime::GetCurrentTime()
{
    CQDDateTime now;
    now.SetCurrentTime();
    return now;
}
