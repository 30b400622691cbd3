// QDStdShare - base library
// QDIconvWrapper: the one charset converter of the application (static operations over a global instance).
#pragma once

class CQDString;

// QD_CHARSET ids: 0..114 by converter name, -1 the system charset, -2 no charset.
enum QD_CHARSET : int
{
    QD_CHARSET_NONE = -2,
    QD_CHARSET_SYSTEM = -1,
    QD_CHARSET_ASCII = 0,
    QD_CHARSET_SHIFT_JIS = 44,
    QD_CHARSET_UTF8 = 77,
    QD_CHARSET_UTF16 = 84,
    QD_CHARSET_UTF16BE = 85,
    QD_CHARSET_UTF16LE = 86,
};

class CQDIconvWrapper
{
public:
    // Unit size of the charset in bytes (1 while the converter is unavailable).
    static int GetCharSize(int charset);
    // The system charset, or -2 while the converter is unavailable.
    static int GetSystemCharset();
    // The converter name of the charset; empty when unknown or unavailable.
    static CQDString GetCharsetName(int charset);
    // The id whose converter name equals name byte for byte ("MBCS": the system charset), else -2.
    static int GetCharsetFromName(const char* name);
    // Converts bytes from one charset to another; a conversion that cannot be done yields an empty
    // string tagged -2. While the converter is unavailable the input comes back under 'from'.
    static CQDString Convert(int from, const void* data, int bytes, int to, bool discard);
    // True once the conversion library was opened and its tables built.
    static bool IsReady();
};
