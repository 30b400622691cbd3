// QDDUI tests
// TestGeneratorDevice: CTestGeneratorDevice, an in-memory device side of the XML generator.
#include "TestGeneratorDevice.h"

#include "DUITestSupport.h"

// Keeps documents, compiled scripts and property values in maps that the test fills and the
// generator reads through the interface. The device owns the documents and scripts, and callers
// get plain pointers. Writes and progress are noted as text lines in the order they arrive.
CTestGeneratorDevice::~CTestGeneratorDevice() = default;

void CTestGeneratorDevice::PutDocument(const std::string& name, const std::string& type, const std::string& xml)
{
    // Name and type form one key, such as "Main|Dialog". Putting the same pair again releases the
    // former document, so pointers to it end there.
    m_Documents[name + "|" + type].reset(ParseXml(xml));
}

void CTestGeneratorDevice::PutScripts(const std::string& fileName, const std::string& source)
{
    auto scripts = std::make_unique<CQDScriptCollection>();
    CompileInto(source, *scripts);
    m_Scripts[fileName] = std::move(scripts);
}

void CTestGeneratorDevice::PutLong(const std::string& path, int32_t value)
{
    CQDVariant v;
    v.SetLong(value);
    m_Values[path] = v;
}

void CTestGeneratorDevice::PutText(const std::string& path, const char* text)
{
    CQDVariant v;
    v.SetString(CQDString(text));
    m_Values[path] = v;
}

CQDXmlDocument* CTestGeneratorDevice::GetDefineDocument(const char* szName, const char* szType)
{
    auto entry = m_Documents.find(std::string(szName == nullptr ? "" : szName) + "|" + (szType == nullptr ? "" : szType));
    return entry == m_Documents.end() ? nullptr : entry->second.get();
}

CQDScriptCollection* CTestGeneratorDevice::GetActionScript(const char* szFileName, const char* szType)
{
    // Just the file name selects the scripts; the type is ignored.
    auto entry = m_Scripts.find(szFileName == nullptr ? "" : szFileName);
    return entry == m_Scripts.end() ? nullptr : entry->second.get();
}

CQDVariant CTestGeneratorDevice::GetData(const char* szPropertyName)
{
    auto entry = m_Values.find(szPropertyName == nullptr ? "" : szPropertyName);
    return entry == m_Values.end() ? CQDVariant() : entry->second;
}

void CTestGeneratorDevice::SetData(const char* szPropertyName, const CQDVariant& value, bool bApply)
{
    // The line is noted even when bApply is false; in that case GetData goes on giving the former
    // value.
    m_Writes.push_back(std::string(szPropertyName) + "=" + value.ToString(nullptr).GetBuffer());
    if (bApply)
        m_Values[szPropertyName] = value;
}

void CTestGeneratorDevice::OnProgress(const char* szEventName, int nCount)
{
    m_Progress.push_back(std::string(szEventName) + " " + std::to_string(nCount));
}

bool CTestGeneratorDevice::IsCancel()
{
    // Counts from the device's creation, not from CancelAt. With CancelAt(3) and no earlier calls,
    // the first two answer false and the third and later ones true; SetCancel(true) overrides the
    // count.
    ++m_nCancelCalls;
    return m_bCancel || (m_nCancelAt > 0 && m_nCancelCalls >= m_nCancelAt);
}

const CQDVariant* CTestGeneratorDevice::Value(const std::string& path) const
{
    auto entry = m_Values.find(path);
    // Points into the map, so a later write to the same path shows through it; null means the path
    // was never stored.
    return entry == m_Values.end() ? nullptr : &entry->second;
}
