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
} // namespace

CQDDefaultCharsetConverter& CQDDefaultCharsetConverter::GetInstance()
{
    static CQDDefaultCharsetConverter s_instance;
    return s_instance;
}

CQDString CQDDefaultCharsetConverter::ToInternal(const CQDString& text)
{
    return CQDIconvWrapper::Convert(ExchangeCharset(), text.GetBuffer(), text.GetLength(), QD_CHARSET_UTF8, false);
}

CQDString CQDDefaultCharsetConverter::ToSystem(const CQDString& text)
{
    return CQDIconvWrapper::Convert(text.GetCharset(), text.GetBuffer(), text.GetLength(), ExchangeCharset(), false);
}
