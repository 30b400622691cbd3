// addressbook - address-book exchange
// QDCreatorInfo: CQDCreatorInfo, the creator record of a file that carries none (CSV).
#pragma once

#include "QDCreatorInfoIF.h"

// CQDCreatorInfo: stores name, category and properties; its text is always empty, since a CSV
// file has no place for a creator record.
class CQDCreatorInfo : public IQDCreatorInfo
{
public:
    // Empty UTF-8 texts and an empty map.
    CQDCreatorInfo();
    CQDCreatorInfo(const CQDCreatorInfo& other) = default;
    // A copy of the record, or an empty one for null.
    explicit CQDCreatorInfo(const CQDCreatorInfo* pOther);
    // Name, category and properties read through the other's getters.
    explicit CQDCreatorInfo(IQDCreatorInfo& other);
    CQDCreatorInfo& operator=(const CQDCreatorInfo&) = default;

    void Release() override;
    CQDString& GetName() override;
    void SetName(const CQDString& strName) override;
    CQDString& GetCategory() override;
    void SetCategory(const CQDString& strCategory) override;
    TQDSpreadSheetPropertyMap& GetProperties() override;
    void SetProperties(const TQDSpreadSheetPropertyMap& properties) override;
    // The empty text.
    CQDString GetText() override;

protected:
    CQDString m_strName;
    CQDString m_strCategory;
    TQDSpreadSheetPropertyMap m_Properties;
};
