// XML and JSON documents
// QDJSONTranslateBase: base of the JSON to MIB translators; reaches both sides by printf-style paths.
#pragma once

#include "QDJSONFile.h"
#include "QDJSONTranslateIF.h"
#include "QDPropertyTreeIF.h"

class CQDJSONTranslateBase : public IQDJSONTranslateIF
{
public:
    // Neither side is owned.
    CQDJSONTranslateBase(CQDJSONFile* pFile, IQDPropertyTreeIF* pMIBProperty);

    bool Prepare() override;
    bool TranslateJSONtoMIB() override;
    bool TranslateMIBtoJSON() override;
    // index < 1: the format is the path; otherwise the format printed with the index.
    // NULL when the side is missing or the path does not fit 255 bytes.
    virtual CQDJSONProperty* GetJSONProperty(const char* format, bool create, int index);
    virtual IQDPropertyTreeIF* GetMIBProperty(const char* format, bool create, int index);

    // The path of a format and an index, or false when it is longer than MAX_PATH bytes.
    static bool FormatPath(const char* format, int index, CQDString& path);
    static constexpr int MAX_PATH = 255;

protected:
    CQDJSONFile* m_pFile;
    IQDPropertyTreeIF* m_pMIBProperty;
};
