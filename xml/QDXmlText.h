// xml - XML documents
// QDXmlText: CQDXmlText, a text node.
#pragma once

#include "QDXmlCharacterData.h"

class CQDXmlText : public CQDXmlCharacterData
{
public:
    CQDXmlText() = default;
    explicit CQDXmlText(const char* text);
    int GetNodeType() const override;
    CQDString GetNodeName() const override;
    // The value, escaped while the owner document escapes. In formatted output a text made only of
    // tabs and line feeds between block children (layout) is left out; any other text is written whole.
    void Write(IQDStream* stream, int level, bool bStartTagOnly, bool bInline) override;

    // True when the value holds a byte other than LF and tab: such a text makes its siblings inline.
    static bool IsContentText(const CQDXmlChars& value);
};
