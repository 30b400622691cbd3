// xml - XML documents
// QDXmlComment: CQDXmlComment, a comment node.
#pragma once

#include "QDXmlCharacterData.h"

class CQDXmlComment : public CQDXmlCharacterData
{
public:
    CQDXmlComment() = default;
    explicit CQDXmlComment(const char* text);
    int GetNodeType() const override;
    CQDString GetNodeName() const override;
    void Write(IQDStream* stream, int level, bool bStartTagOnly, bool bInline) override;
};
