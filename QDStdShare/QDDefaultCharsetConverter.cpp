// QDStdShare - base library
// QDDefaultCharsetConverter: the converter between the system charset and UTF-8 over CQDIconvWrapper.
#include "QDDefaultCharsetConverter.h"

#include "QDString.h"

namespace
{
// The charset of the texts this converter exchanges with the system. The C and POSIX locales name
// ASCII, which would turn every text beyond it into nothing; their texts are taken as UTF-8, the
// superset of ASCII that the rest of the system reads and writes.
int ExchangeCharset()
{
    const int charset = CQDIconvWrapper::GetSystemCharset();
    return charset == QD_CHARSET_ASCII ? static_cast<int>(QD_CHARSET_UTF8) : charset;
}

// The text from one charset into another; a text already in the target charset is copied as the
// converter would copy it, without a look-up for each text (a file's every cell comes through).
CQDString Converted(int from, const CQDString& text, int to)
{
    if (from == to)
        return CQDString(text.GetBuffer(), text.GetLength(), from);
    return CQDIconvWrapper::Convert(from, text.GetBuffer(), text.GetLength(), to, false);
}
} // namespace

CQDDefaultCharsetConverter& CQDDefaultCharsetConverter::GetInstance()
{
    static CQDDefaultCharsetConverter s_instance;
    return s_instance;
}

CQDString CQDDefaultCharsetConverter::ToInternal(const CQDString& text)
{
    return Converted(ExchangeCharset(), text, QD_CHARSET_UTF8);
}

CQDString CQDDefaultCharsetConverter::ToSystem(const CQDString& text)
{
    return Converted(text.GetCharset(), text, ExchangeCharset());
}
