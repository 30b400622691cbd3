// QDAddressBook - address-book exchange
// QDWebCfgTranslateBase: CQDWebCfgTranslateBase, the base of the web-configuration translators.
#pragma once

#include "QDWebCfgTranslateIF.h"

class CQDProperty;

// CQDWebCfgTranslateBase: a translator over one property tree (not owned) that translates nothing;
// its subclasses reach the tree's MIB values by paths with a slot number in them.
class CQDWebCfgTranslateBase : public IQDWebCfgTranslateIF
{
public:
    explicit CQDWebCfgTranslateBase(CQDProperty* pRootProperty);
    ~CQDWebCfgTranslateBase() override;

    void Initialize() override;
    bool TranslateJSONtoMIB(picojson::value* document) override;
    bool TranslateMIBtoJSON(picojson::value* document) override;

    // The node at the path under the root, created when create is set. With index below 1 the
    // format is the path itself; otherwise the format printed with the index ("%d"). Null without
    // a root, for a path longer than 255 bytes, or where CQDProperty::FindProperty gives null.
    virtual CQDProperty* FindIndexedProperty(const char* format, bool create, int index);

protected:
    CQDProperty* m_pRootProperty;
};
