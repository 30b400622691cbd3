// addressbook - address-book exchange
// QDCreatorInfoIF: IQDCreatorInfo, the record of which program and which kind of data wrote a file.
#pragma once

#include "QDSpreadSheetPropertyMap.h"

// IQDCreatorInfo: a name, a category and a map of kinds to versions; GetText is the record's
// text as a file carries it. No operation fails.
class IQDCreatorInfo
{
public:
    virtual ~IQDCreatorInfo() = default;

    // Deletes the record.
    virtual void Release() = 0;
    virtual CQDString& GetName() = 0;
    virtual void SetName(const CQDString& strName) = 0;
    virtual CQDString& GetCategory() = 0;
    virtual void SetCategory(const CQDString& strCategory) = 0;
    virtual TQDSpreadSheetPropertyMap& GetProperties() = 0;
    // Replaces the map by a copy of the given one.
    virtual void SetProperties(const TQDSpreadSheetPropertyMap& properties) = 0;
    virtual CQDString GetText() = 0;
};
