// QDAddressBook - address-book exchange
// QDWebCfgTranslator: CQDWebCfgTranslator, the list of translators of one web-configuration
// exchange.
#include "QDWebCfgTranslator.h"

#include "QDWebCfgTranslateContacts.h"

// Setup fills the list and readies its translators for one tree, Translate then passes the same
// document through them in turn, and Clear empties the list so another tree can be set up.
CQDWebCfgTranslator::CQDWebCfgTranslator() : m_bSetup(false) {}

CQDWebCfgTranslator::~CQDWebCfgTranslator() { Clear(); }

void CQDWebCfgTranslator::Setup(CQDProperty* root)
{
    if (root == nullptr)
        return;
    // Without this, a second Setup would leave two contacts translators in the list and Translate
    // would run both.
    if (m_bSetup)
        Clear();
    m_listTranslator.push_back(std::make_unique<CQDWebCfgTranslateContacts>(root));
    for (const auto& pTranslator : m_listTranslator)
        pTranslator->Initialize();
    m_bSetup = true;
}

bool CQDWebCfgTranslator::Translate(picojson::value* document, bool toMIB)
{
    bool result = false;
    for (const auto& pTranslator : m_listTranslator)
    {
        if (!pTranslator)
            continue;
        result = toMIB ? pTranslator->TranslateJSONtoMIB(document) : pTranslator->TranslateMIBtoJSON(document);
        // Nothing is rolled back here: what the translators up to this one have already written
        // stays.
        if (!result)
            break;
    }
    return result;
}

void CQDWebCfgTranslator::Clear()
{
    m_listTranslator.clear();
    m_bSetup = false;
}
