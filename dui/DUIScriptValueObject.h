// dui - dialog framework
// DUIScriptValueObject: CDUIScriptValueObject, the read-only "CheckValue" object of a script run.
#pragma once

#include "QDVariantObjectIF.h"

class CDUIIOData;

// CDUIScriptValueObject: presents the value under check to a script: the value of an IO data item
// (read under the item's lock, without running its "GetValue" action) or a variant held by the
// caller. Neither is owned. Assignments are ignored, so a script cannot change the value it is
// asked to judge. With nothing set it reads as an empty value.
class CDUIScriptValueObject : public IQDVariantObjectIF
{
public:
    CDUIScriptValueObject() = default;

    void SetIOData(CDUIIOData* pIOData);
    void SetVariant(const CQDVariant* pValue);

    int GetType() override;
    void SetValue(const CQDVariant& value) override;
    void GetValue(CQDVariant& out) override;

private:
    CDUIIOData* m_pIOData = nullptr;
    const CQDVariant* m_pValue = nullptr;
};
