// QDStdShare - base library
// QDIconvWrapper: the one charset converter of the application (static operations over a global instance).
#pragma once

#include <cstddef>
#include <map>
#include <string>

class CQDString;

// QD_CHARSET ids: 0..114 by converter name, -1 the system charset, -2 no charset.
enum QD_CHARSET : int
{
    QD_CHARSET_NONE = -2,
    QD_CHARSET_SYSTEM = -1,
    QD_CHARSET_ASCII = 0,
    QD_CHARSET_SHIFT_JIS = 44,
    QD_CHARSET_CP932 = 45,
    QD_CHARSET_UTF8 = 77,
    QD_CHARSET_UTF16 = 84,
    QD_CHARSET_UTF16BE = 85,
    QD_CHARSET_UTF16LE = 86,
    QD_CHARSET_UTF32 = 87,
    QD_CHARSET_LAST = 114,
};

// After QD_CHARSET: QDString.h includes this header for the enumeration alone.
#include "QDDynamicLibrary.h"

// CQDIconvWrapper: the charset table (id <-> converter name), the unit size of each charset as the
// converter measures it, the system charset, and conversion over the C library's iconv, opened at
// run time. While the library or one of its entries is missing every charset is one byte wide,
// names are empty, ids are -2 and conversions hand their bytes back unchanged.
class CQDIconvWrapper : public CQDDynamicLibrary
{
public:
    // The library that holds iconv_open, iconv and iconv_close on this system.
    static constexpr const char* kLibraryName = "libc.so.6";

    // Builds the tables and opens libraryName; quietly stays "absent" when that or an entry fails.
    explicit CQDIconvWrapper(const char* libraryName = kLibraryName);
    ~CQDIconvWrapper() override;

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
    // Raises EQDMemoryAllocException when the output buffer cannot be had, and
    // EQDUnsupportedException ("Convert from <name>" / "Convert to <name>") for a charset whose C
    // library converter is known to read or write out of bounds: that converter is never called.
    static CQDString Convert(int from, const void* data, int bytes, int to, bool discard);
    // True once the conversion library was opened and its tables built.
    static bool IsReady();
    // Test hook: makes the static operations read instance (null: the global one); returns the previous.
    static CQDIconvWrapper* SetInstance(CQDIconvWrapper* instance);

    // Closes a converter handle (nothing for null or -1, or without the library's close entry).
    void CloseConverter(void* handle) const;

private:
    using TIconvOpenFunc = void* (*)(const char* toName, const char* fromName);
    using TIconvFunc = size_t (*)(void* handle, char** in, size_t* inLeft, char** out, size_t* outLeft);
    using TIconvCloseFunc = int (*)(void* handle);

    bool IsUsable() const;
    int ResolveSystem(int charset) const;
    int LookupCharSize(int charset) const;
    CQDString LookupCharsetName(int charset) const;
    int LookupCharsetFromName(const char* name) const;
    CQDString ConvertBytes(int from, const void* data, int bytes, int to, bool discard) const;
    void FillTables();
    void FindSystemCharset();
    void MeasureCharSizes();

    TIconvOpenFunc m_pIconvOpenFunc;
    TIconvCloseFunc m_pIconvCloseFunc;
    TIconvFunc m_pIconvFunc;
    // True once the library was opened and its entries resolved.
    bool m_bLoaded;
    // True once the whole construction succeeded; every lookup checks it.
    bool m_bReady;
    int m_eSystemCharset;
    // id -> converter name, and converter name (exact bytes) -> id. Plain bytes, since CQDString is
    // not complete where QDString.h includes this header.
    std::map<int, std::string> m_CharsetNameMap;
    std::map<std::string, int> m_NameCharsetMap;
    // id -> unit size, for each charset the library could convert to (a refused one is not tried).
    std::map<int, int> m_CharSizeMap;
    // The locale's codeset name in upper case (as the C library spells it) -> id; finds the system charset.
    std::map<std::string, int> m_CodesetCharsetMap;
};
