// xml tests - support
// XmlTestSupport: documents from and to text, golden files, and a stream that reads one byte at a time.
#include "XmlTestSupport.h"

#include <cstring>
#include <fstream>
#include <sstream>

#include "QDStringStream.h"

void ParseText(CQDXmlDocument& document, const std::string& text)
{
    CQDStringStream stream;
    stream.GetString() = CQDString(text.data(), static_cast<int>(text.size()), QD_CHARSET_UTF8);
    document.Parse(&stream);
}

std::string SaveText(CQDXmlDocument& document)
{
    CQDStringStream stream;
    document.Save(&stream);
    const CQDString& text = stream.GetString();
    return std::string(text.GetBuffer(), text.GetLength());
}

std::string ReadGolden(const char* name)
{
    std::ifstream in(std::string(QD_TEST_SOURCE_DIR) + "/tests/xml/golden/" + name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

int CTrickleStream::Read(void* buffer, int length)
{
    if (length < 1 || m_nPos >= m_strData.size())
        return 0;
    std::memcpy(buffer, m_strData.data() + m_nPos, 1);
    ++m_nPos;
    return 1;
}
