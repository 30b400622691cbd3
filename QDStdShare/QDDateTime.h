// QDStdShare - base library
// QDDateTime: CQDDateTime, a calendar date and time in local time with text and SNMP octet forms.
#pragma once

#include <cstdint>
#include <ctime>

#include "QDByteArray.h"
#include "QDString.h"

// Lengths (the type argument of FromBinary) of the SNMP DateAndTime octet forms (RFC 2579).
enum : int
{
    QD_DATETIME_BINARY_TIME_ONLY = 2,  // hour, minute
    QD_DATETIME_BINARY_LOCAL = 8,      // year (big-endian) .. deci-seconds
    QD_DATETIME_BINARY_ZONED = 11      // the 8-byte form + direction, hours and minutes from UTC
};

// CQDDateTime: year, month, day, hour, minute, second and millisecond packed into two 32-bit
// words, an optional zone offset in minutes (carried and printed, never applied) and a flag for a
// bare time of day. Setters store without checks, each field cut to its width; only FromString
// and FromBinary check ranges. Conversions to and from seconds use the C library's local time.
// Other classes rely on the order of the virtual operations below; it must not change.
class CQDDateTime
{
public:
    // All zero: no date, no time, no zone, not time-only.
    CQDDateTime();
    CQDDateTime(const CQDDateTime& other);
    virtual ~CQDDateTime();

    // The byte length of ToString().
    virtual int GetStringLength() const;
    // "YYYY/MM/DD HH:MM:SS" followed by the zone ("+09:00") when one is set; "HH:MM" for a
    // time-only value. Milliseconds never appear.
    virtual CQDString ToString() const;
    // ToTime() of this minus ToTime() of other, in seconds (clamped to the int range).
    virtual int Compare(const CQDDateTime& other) const;
    // Both words, both zone flags and both stored offsets equal (time-only is not compared).
    virtual bool IsEqual(const CQDDateTime& other) const;
    // The 2-byte form for a time-only value, the 11-byte form with a zone, else the 8-byte form.
    virtual CQDByteArray ToBinary() const;
    // Reads the octet form of the given length (QD_DATETIME_BINARY_...); out-of-range fields, an
    // unknown type or a null pointer leave the value unchanged.
    virtual void FromBinary(const unsigned char* data, int type);
    // Reads "HH:MM" or "YYYY/MM/DD HH:MM:SS" with an optional ".mmm" and an optional "+HH:MM";
    // false, with the value unchanged, for anything else or a field out of range.
    virtual bool FromString(const char* text);
    // Both words 0; the flags stay.
    virtual void Clear();
    virtual int GetYear() const;
    virtual int GetMonth() const;
    virtual int GetDay() const;
    virtual void SetYear(int year);
    virtual void SetMonth(int month);
    virtual void SetDay(int day);
    virtual int GetHour() const;
    virtual int GetMinute() const;
    virtual int GetSecond() const;
    // Each replaces one time field; the millisecond becomes 0.
    virtual void SetHour(int hour);
    virtual void SetMinute(int minute);
    virtual void SetSecond(int second);
    virtual bool HasTimeZone() const;
    virtual int GetTimeZone() const;
    // Stores the offset in minutes and marks the zone as set.
    virtual void SetTimeZone(int minutes);
    virtual void GetDate(int* year, int* month, int* day) const;
    virtual void SetDate(int year, int month, int day);
    virtual void SetTime(int hour, int minute, int second, int millisecond);
    virtual void GetTime(int* hour, int* minute, int* second) const;
    virtual void Get(int* year, int* month, int* day, int* hour, int* minute, int* second) const;
    // The current local time, millisecond 0.
    virtual void SetCurrentTime();
    virtual CQDDateTime& operator=(const CQDDateTime& other);

    // Packs all seven fields; the flags stay.
    void Set(int year, int month, int day, int hour, int minute, int second, int millisecond);
    void Get(int* year, int* month, int* day, int* hour, int* minute, int* second, int* millisecond) const;
    void GetTime(int* hour, int* minute, int* second, int* millisecond) const;
    // The date word in the high 32 bits, the time word in the low 32 bits.
    uint64_t GetValue() const;
    void SetValue(uint64_t value);
    bool IsTimeOnly() const;
    CQDDateTime& SetTimeOnly(bool timeOnly);

    // False when the time-only flags differ; for two full values also when one has a zone and the
    // other not, or both have different offsets; otherwise the words decide.
    bool operator==(const CQDDateTime& other) const;
    bool operator!=(const CQDDateTime& other) const;
    // The order of GetValue(); flags and offsets are ignored.
    bool operator<(const CQDDateTime& other) const;
    bool operator<=(const CQDDateTime& other) const;
    bool operator>(const CQDDateTime& other) const;
    bool operator>=(const CQDDateTime& other) const;

    // Seconds since the epoch of the fields read as local time (mktime); 0 when that fails.
    time_t ToTime() const;
    // The fields of the local time of *seconds, millisecond 0; cleared when it cannot be converted.
    void SetFromTime(const time_t* seconds);
    // Moves by whole seconds through ToTime/SetFromTime; never before the epoch; millisecond 0.
    void AddSeconds(int seconds);
    void AddDays(int days);

    // "YYYY/MM/DD", "HH:MM:SS", "HH:MM:SS.mmm", "HH:MM" and "+HH:MM" (empty without a zone).
    CQDString GetDateString() const;
    CQDString GetTimeString() const;
    CQDString GetTimeMsString() const;
    CQDString GetHourMinuteString() const;
    CQDString GetTimeZoneString() const;

    // The decimal text of value with "0" put in front up to width characters (never cut).
    static CQDString ZeroPad(uint32_t value, int width);
    // A new value set to the current time.
    static CQDDateTime GetCurrentTime();

private:
    void AddSecondsWide(int64_t seconds);
    int GetSecondAndMs() const;

    uint32_t m_ulTime;
    uint32_t m_ulDate;
    bool m_bTimeZone;
    int32_t m_nTimeZone;
    bool m_bTimeOnly;
};
