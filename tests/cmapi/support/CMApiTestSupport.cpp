// cmapi tests - support
// CMApiTestSupport: documents from text.
#include "CMApiTestSupport.h"

#include "QDStringStream.h"

void ParseXmlText(CQDXmlDocument& document, const std::string& text)
{
    CQDStringStream stream;
    stream.GetString() = CQDString(text.data(), static_cast<int>(text.size()));
    document.Parse(&stream);
}
