// xml - XML documents
// QDXmlCharacterData: CQDXmlCharacterData, the value-holding base of text and comment nodes.
#pragma once

#include "QDXmlChars.h"
#include "QDXmlNode.h"

class CQDXmlCharacterData : public IQDXmlNode
{
public:
    CQDString GetNodeValue() const override;
    void SetNodeValue(const char* value) override;
    void Release() override;
    void Clear() override;
    IQDXmlNode* CopyFrom(IQDXmlNode* other) override;

    const CQDXmlChars& GetValueChars() const { return m_strValue; }

protected:
    friend class CQDXmlTreeBuilder;

    CQDXmlChars m_strValue;
};
