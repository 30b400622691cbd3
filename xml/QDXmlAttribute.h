// xml - XML documents
// QDXmlAttribute: CQDXmlAttribute, a named value of an element.
#pragma once

#include "QDXmlChars.h"
#include "QDXmlNode.h"

class CQDXmlAttribute : public IQDXmlNode
{
public:
    CQDXmlAttribute() = default;
    explicit CQDXmlAttribute(const char* name);

    int GetNodeType() const override;
    CQDString GetNodeName() const override;
    CQDString GetNodeValue() const override;
    void SetNodeValue(const char* value) override;
    void Release() override;
    void Clear() override;
    // Writes ` name="value"`, the value escaped while the owner document escapes.
    void Write(IQDStream* stream, int level, bool bStartTagOnly, bool bInline) override;
    void SetNodeName(const char* name) override;
    IQDXmlNode* CopyFrom(IQDXmlNode* other) override;

    const CQDXmlChars& GetNameChars() const { return m_strName; }
    // Writes ` name="value"` in the document's output form (Write's steps).
    static void WriteAttribute(CQDXmlDocument* document, IQDStream* stream, const char* name, int nameLength,
                               const char* value, int valueLength);
    const CQDXmlChars& GetValueChars() const { return m_strValue; }

protected:
    friend class CQDXmlElement;

    CQDXmlChars m_strName;
    CQDXmlChars m_strValue;
};
