// QDStdShare - base library
// QDDefaultCharsetConverter: the converter between the system charset and UTF-8 over CQDIconvWrapper.
#pragma once

#include "QDCharsetConverter.h"

// CQDDefaultCharsetConverter: IQDCharsetConverter over CQDIconvWrapper; one global instance. The
// system charset is the locale's, except that the ASCII of the C and POSIX locales counts as UTF-8.
class CQDDefaultCharsetConverter : public IQDCharsetConverter
{
public:
    // The global instance.
    static CQDDefaultCharsetConverter& GetInstance();

    // Converts from the system charset whatever the text's own tag says.
    CQDString ToInternal(const CQDString& text) override;
    CQDString ToSystem(const CQDString& text) override;
};
