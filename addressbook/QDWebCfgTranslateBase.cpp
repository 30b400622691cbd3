// QDAddressBook - address-book exchange
// QDWebCfgTranslateBase: CQDWebCfgTranslateBase, the base of the web-configuration translators.
#include "QDWebCfgTranslateBase.h"

#include "QDJSONTranslateBase.h"
#include "QDProperty.h"

// Keeps the root of a property tree and resolves slot paths under it. Both translations leave the
// document untouched and return true, so a subclass that overrides neither reports success.
// FindIndexedProperty tests the root before it formats the path, then passes create on to the
// root's lookup.
CQDWebCfgTranslateBase::CQDWebCfgTranslateBase(CQDProperty* pRootProperty) : m_pRootProperty(pRootProperty) {}

CQDWebCfgTranslateBase::~CQDWebCfgTranslateBase() = default;

void CQDWebCfgTranslateBase::Initialize() {}

bool CQDWebCfgTranslateBase::TranslateJSONtoMIB(picojson::value* /*document*/) { return true; }

bool CQDWebCfgTranslateBase::TranslateMIBtoJSON(picojson::value* /*document*/) { return true; }

CQDProperty* CQDWebCfgTranslateBase::FindIndexedProperty(const char* format, bool create, int index)
{
    CQDString path;
    if (m_pRootProperty == nullptr || !CQDJSONTranslateBase::FormatPath(format, index, path))
        return nullptr;
    return m_pRootProperty->FindProperty(path.GetBuffer(), create);
}
