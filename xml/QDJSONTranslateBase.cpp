// XML and JSON documents
// QDJSONTranslateBase: path formatting shared by both sides.
#include "QDJSONTranslateBase.h"

#include <cstdio>
#include <cstring>

// Lets a translator reach nodes on both sides by path patterns: each getter has FormatPath build
// the path, then asks the JSON file or the property tree for the node. The translation steps here
// do nothing and report success, so a subclass overrides the ones it needs.
CQDJSONTranslateBase::CQDJSONTranslateBase(CQDJSONFile* pFile, IQDPropertyTreeIF* pMIBProperty)
    : m_pFile(pFile), m_pMIBProperty(pMIBProperty)
{
}

bool CQDJSONTranslateBase::Prepare() { return true; }

bool CQDJSONTranslateBase::TranslateJSONtoMIB() { return true; }

bool CQDJSONTranslateBase::TranslateMIBtoJSON() { return true; }

bool CQDJSONTranslateBase::FormatPath(const char* format, int index, CQDString& path)
{
    if (format == nullptr)
        return false;
    if (index < 1)
    {
        if (std::strlen(format) > MAX_PATH)
            return false;
        path = format;
        return true;
    }
    char buf[MAX_PATH + 1];
    // The format comes from our own translators, never from device data.
    const int n = std::snprintf(buf, sizeof buf, format, index);
    // snprintf returns the length the full text would have had, so a cut-off path is refused
    // instead of leading to another node. "A.%d.B" with index 3 gives "A.3.B".
    if (n < 0 || n > MAX_PATH)
        return false;
    path = buf;
    return true;
}

CQDJSONProperty* CQDJSONTranslateBase::GetJSONProperty(const char* format, bool create, int index)
{
    CQDString path;
    if (m_pFile == nullptr || !FormatPath(format, index, path))
        return nullptr;
    return m_pFile->GetProperty(path, create);
}

IQDPropertyTreeIF* CQDJSONTranslateBase::GetMIBProperty(const char* format, bool create, int index)
{
    CQDString path;
    if (m_pMIBProperty == nullptr || !FormatPath(format, index, path))
        return nullptr;
    return m_pMIBProperty->FindPropertyNode(path.GetBuffer(), create);
}
