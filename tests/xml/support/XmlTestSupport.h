// xml tests - support
// XmlTestSupport: documents from and to text, golden files, and a stream that reads one byte at a time.
#pragma once

#include <string>

#include "QDStream.h"
#include "QDXmlDocument.h"

// Parses text into the document through a string stream.
void ParseText(CQDXmlDocument& document, const std::string& text);
// Saves the document through a string stream and returns the bytes.
std::string SaveText(CQDXmlDocument& document);
// The bytes of tests/xml/golden/<name>.
std::string ReadGolden(const char* name);

// An IQDStream over a byte string that hands out at most one byte per Read.
class CTrickleStream : public IQDStream
{
public:
    explicit CTrickleStream(std::string data) : m_strData(std::move(data)) {}
    CQDString GetClassName() const override { return CQDString("CTrickleStream"); }
    void Open(int) override { m_bOpen = true; m_nPos = 0; }
    bool IsOpen() const override { return m_bOpen; }
    void Close() override { m_bOpen = false; }
    int Read(void* buffer, int length) override;
    void Write(const void*, int) override {}
    void Flush() override {}
    void Seek(int position) override { m_nPos = static_cast<size_t>(position); }
    int GetSize() override { return static_cast<int>(m_strData.size()); }
    void Remove() override {}
    const char* GetTypeName() const override { return "Trickle"; }

private:
    std::string m_strData;
    size_t m_nPos = 0;
    bool m_bOpen = false;
};
