// QDStdShare - base library
// QDDefaultCharsetConverter: the converter between the system charset and UTF-8 over CQDIconvWrapper.
#include "QDDefaultCharsetConverter.h"

#include "QDString.h"

CQDDefaultCharsetConverter& CQDDefaultCharsetConverter::GetInstance()
{
    static CQDDefaultCharsetConverter s_instance;
    return s_instance;
}

CQDString CQDDefaultCharsetConverter::ToInternal(const CQDString& text)
{
    return CQDIconvWrapper::Convert(CQDIconvWrapper::GetSystemCharset(), text.GetBuffer(), text.GetLength(),
                                    QD_CHARSET_UTF8, false);
}

CQDString CQDDefaultCharsetConverter::ToSystem(const CQDString& text)
{
    return CQDIconvWrapper::Convert(text.GetCharset(), text.GetBuffer(), text.GetLength(),
                                    CQDIconvWrapper::GetSystemCharset(), false);
}
