// xml - XML documents
// QDXmlCharacterData: CQDXmlCharacterData, the value-holding base of text and comment nodes.
#pragma once

#include "QDXmlNode.h"

class CQDXmlCharacterData : public IQDXmlNode
{
public:
    CQDString GetNodeValue() const override;
    void SetNodeValue(const char* value) override;
    void Release() override;
    void Clear() override;
    IQDXmlNode* CopyFrom(IQDXmlNode* other) override;

protected:
    CQDString m_strValue;
};
