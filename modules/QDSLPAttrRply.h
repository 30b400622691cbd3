// modules - module drivers
// QDSLPAttrRply: CQDSLPAttrRply, the attribute-reply definition of the SLP module.
#pragma once

#include <map>

#include "QDString.h"

class CQDModuleController;
class CQDSLPAttr;
class IQDXmlNode;

// CQDSLPAttrRply: the reply attributes that are kept, by tag (byte-wise order, case-sensitive);
// owns them. Every "AttrRply" element of the document adds to the one definition.
class CQDSLPAttrRply
{
public:
    CQDSLPAttrRply();
    CQDSLPAttrRply(const CQDSLPAttrRply&) = delete;
    CQDSLPAttrRply& operator=(const CQDSLPAttrRply&) = delete;
    // Deletes every attribute definition.
    virtual ~CQDSLPAttrRply();

    // Every "Attr" child in document order (others skipped); a later tag replaces an earlier one.
    virtual void Load(CQDModuleController* pController, IQDXmlNode* pNode);
    // A new attribute definition, loaded from the element.
    virtual CQDSLPAttr* CreateAttr(CQDModuleController* pController, IQDXmlNode* pNode);
    // The definition of the tag, or null.
    virtual CQDSLPAttr* FindAttr(const CQDString& tag) const;
    virtual bool IsEmpty() const;
    // Deletes every attribute definition.
    void Clear();

private:
    std::map<CQDString, CQDSLPAttr*> m_AttrMap;
};
