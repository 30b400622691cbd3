// QDAddressBook - address-book exchange
// QDWebCfgTranslator: CQDWebCfgTranslator, the list of translators of one web-configuration
// exchange.
#pragma once

#include <memory>
#include <vector>

#include "QDWebCfgTranslateIF.h"

class CQDProperty;

// CQDWebCfgTranslator: the translators of a device's property tree (the contacts translator is
// the only one), set up for one tree at a time and run in list order.
class CQDWebCfgTranslator
{
public:
    CQDWebCfgTranslator();
    virtual ~CQDWebCfgTranslator();
    CQDWebCfgTranslator(const CQDWebCfgTranslator&) = delete;
    CQDWebCfgTranslator& operator=(const CQDWebCfgTranslator&) = delete;

    // Discards an earlier set-up, makes the translators for the tree under root and has them read
    // the device's capabilities. A null root does nothing.
    void Setup(CQDProperty* root);
    // Runs TranslateJSONtoMIB (toMIB) or TranslateMIBtoJSON of each translator in order, stopping
    // at the first false; the last result, false when there is no translator.
    bool Translate(picojson::value* document, bool toMIB);
    // Deletes every translator.
    void Clear();
    bool IsSetup() const { return m_bSetup; }

private:
    bool m_bSetup;
    std::vector<std::unique_ptr<IQDWebCfgTranslateIF>> m_listTranslator;
};
