// QDDevices - device records
// QDMyDeviceCaches: CQDMyDeviceCaches, the last known properties of My Devices members
// ("DeviceCaches.xml").
#include "QDMyDeviceCaches.h"

#include <utility>
#include <vector>

#include "QDDeviceText.h"
#include "QDException.h"
#include "QDMACKey.h"
#include "QDNIFInfoIF.h"
#include "QDThreadLock.h"
#include "QDTrace.h"
#include "QDXmlElement.h"
#include "QDXmlStartTagBudget.h"

namespace
{
// Keeps one XML element per MAC address with the last texts a device record gave, so that they can
// be read back later. Load reads the file and indexes its entries in a map of pointers into the
// document. Update and AddEmptyCache reach an entry through FindOrCreate, while GetCache copies
// one out. The document owns the elements, so map and document must change together under the one
// lock, which the same thread takes twice when Load calls BuildCacheMap.
const char* const kModule = "QDConfig";
const char* const kFile = "QDMyDeviceCaches";
const char* const kRoot = "MyDeviceCache";
const char* const kEntry = "DeviceCache";
const char* const kXmlns = "http://quindara.invalid/Quindara/Config/DeviceCache/1-1";

// Pairs an XML attribute with the record property it holds; this one table serves both writing in
// Update and reading in GetCache.
struct CacheField
{
    const char* szAttribute;
    const char* szProperty;
};

// Attribute order of an entry; the first is the key.
const CacheField kFields[] = {
    {"mac", "MACAddress"},        {"mname", "ModelName"},     {"ip", "IPAddress"},
    {"nversion", "NetworkVersion"}, {"mversion", "MainBodyVersion"}, {"bname", "BonjourName"},
    {"loc", "SysLocation"},       {"pname", "MSPrintServer"}, {"pid", "PrinterID"},
    {"proute", "ProbedRoute"},
};
} // namespace

CQDMyDeviceCaches::CQDMyDeviceCaches() : m_File(QD_DEVICE_CACHES_FILE_NAME, kRoot, kXmlns, "Cache File Open Error!!") {}

CQDMyDeviceCaches::~CQDMyDeviceCaches() { Close(); }

void CQDMyDeviceCaches::Load(const char* folder)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDMyDeviceCaches::Load(const char* folder)");
    QD_WRAP_BEGIN
    CQDThreadLock lock(&m_AccessSync);
    lock.Lock();
    // Emptied before the load, so that no pointer into the earlier document is left should the
    // load raise.
    m_CacheMap.clear();
    BuildCacheMap(m_File.Load(folder));
    QD_WRAP_END(kModule, kFile)
}

void CQDMyDeviceCaches::Save(bool bForce)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDMyDeviceCaches::Save(bool bForce)");
    QD_WRAP_BEGIN
    CQDThreadLock lock(&m_AccessSync);
    lock.Lock();
    m_File.Save(bForce);
    QD_WRAP_END(kModule, kFile)
}

void CQDMyDeviceCaches::Close()
{
    CQDThreadLock lock(&m_AccessSync);
    lock.Lock();
    m_File.Close();
}

void CQDMyDeviceCaches::BuildCacheMap(CQDXmlElement* pElement)
{
    CQDThreadLock lock(&m_AccessSync);
    lock.Lock();
    QDWalkElements(pElement, true, [this](CQDXmlElement* pChild) {
        if (pChild->GetTagName() != kEntry)
            return;
        // Spellings of one address meet in one key: "00:1a:2b:3c:4d:5e" and "001A2B3C4D5E" both
        // give the latter. A text that is no MAC address keys its entry unchanged; only an empty
        // one is passed over.
        const CQDString mac = QDNormalizeMACKey(pChild->GetAttribute(kFields[0].szAttribute));
        if (mac.GetLength() > 0)
            m_CacheMap[mac] = pChild;
    });
}

// The caller must hold the lock and pass a normalised MAC, because the map is searched for exactly
// this text.
CQDXmlElement* CQDMyDeviceCaches::FindOrCreate(const CQDString& mac, bool& bNew)
{
    bNew = false;
    auto it = m_CacheMap.find(mac);
    if (it != m_CacheMap.end())
        return it->second;
    // After Close the document and the map still take entries; only the saves stop.
    CQDXmlElement* pRoot = m_File.GetDocument().GetDocumentElement();
    if (pRoot == nullptr)
        return nullptr;
    CQDXmlElement* pEntry = m_File.GetDocument().CreateElement(kEntry);
    pRoot->AppendChild(pEntry);
    QDXmlSetClippedAttributes(pEntry, {{kFields[0].szAttribute, mac}});
    m_CacheMap[mac] = pEntry;
    bNew = true;
    return pEntry;
}

void CQDMyDeviceCaches::Update(IQDNIFInfoIF* pRecord)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDMyDeviceCaches::Update(IQDNIFInfoIF* pRecord)");
    QD_WRAP_BEGIN
    if (pRecord == nullptr)
        return;
    // The record's texts are read before this lock (the address even where the list hides it): its target lock comes after it anyway, and
    // nothing here needs both at once.
    CQDString values[sizeof(kFields) / sizeof(kFields[0])];
    for (size_t i = 0; i < sizeof(kFields) / sizeof(kFields[0]); ++i)
        values[i] = QDCleanDeviceText(pRecord->GetValueString(kFields[i].szProperty, true));
    // values[0] belongs to "mac" since that field leads the table; a record without an address
    // gets no entry.
    const CQDString mac = QDNormalizeMACKey(values[0]);
    if (mac.GetLength() == 0)
        return;
    CQDThreadLock lock(&m_AccessSync);
    lock.Lock();
    bool bNew = false;
    CQDXmlElement* pEntry = FindOrCreate(mac, bNew);
    if (pEntry == nullptr)
        return;
    std::vector<std::pair<const char*, CQDString>> attributes;
    // Starts at 1: the key attribute is left alone, so an entry read from the file keeps the
    // spelling it had there.
    for (size_t i = 1; i < sizeof(kFields) / sizeof(kFields[0]); ++i)
        attributes.emplace_back(kFields[i].szAttribute, values[i]);
    // The stored texts are compared before and after the write, not with the record's own. A text
    // that had to be clipped would otherwise differ from its stored form at each call and cause a
    // save every time.
    std::vector<CQDString> before;
    for (const auto& attribute : attributes)
        before.push_back(pEntry->GetAttribute(attribute.first));
    // A device's texts can be of any length: what is stored is what the file reads back.
    QDXmlSetClippedAttributes(pEntry, attributes);
    // A new entry counts as changed even if all its texts are empty.
    bool bChanged = bNew;
    for (size_t i = 0; i < attributes.size() && !bChanged; ++i)
        bChanged = pEntry->GetAttribute(attributes[i].first) != before[i];
    // A refreshed entry is saved at once too: a crash must not lose what the device last showed.
    if (bChanged)
        m_File.Save(false);
    QD_WRAP_END(kModule, kFile)
}

void CQDMyDeviceCaches::AddEmptyCache(const char* mac)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDMyDeviceCaches::AddEmptyCache(const char* mac)");
    QD_WRAP_BEGIN
    const CQDString key = QDNormalizeMACKey(CQDString(mac != nullptr ? mac : ""));
    if (key.GetLength() == 0)
        return;
    CQDThreadLock lock(&m_AccessSync);
    lock.Lock();
    bool bNew = false;
    CQDXmlElement* pEntry = FindOrCreate(key, bNew);
    if (pEntry == nullptr)
        return;
    for (size_t i = 1; i < sizeof(kFields) / sizeof(kFields[0]); ++i)
        pEntry->SetAttribute(kFields[i].szAttribute, "");
    if (bNew)
        m_File.Save(false);
    QD_WRAP_END(kModule, kFile)
}

void CQDMyDeviceCaches::Remove(const char* mac)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDMyDeviceCaches::Remove(const char* mac)");
    QD_WRAP_BEGIN
    const CQDString key = QDNormalizeMACKey(CQDString(mac != nullptr ? mac : ""));
    CQDThreadLock lock(&m_AccessSync);
    lock.Lock();
    // The map lets go of the entry first, so it never points to an element that is removed below.
    // An unknown key leaves the document untouched.
    if (m_CacheMap.erase(key) == 0)
        return;
    // Every entry of the MAC goes, wherever it stands: none may come back at the next start.
    std::vector<CQDXmlElement*> doomed;
    // Collected first and removed afterwards, because removing an element would change the tree
    // during the walk.
    QDWalkElements(m_File.GetDocument().GetDocumentElement(), false, [&](CQDXmlElement* pChild) {
        if (pChild->GetTagName() == kEntry && QDNormalizeMACKey(pChild->GetAttribute(kFields[0].szAttribute)) == key)
            doomed.push_back(pChild);
    });
    for (CQDXmlElement* pChild : doomed)
        pChild->GetParentNode()->RemoveChild(pChild);
    QD_WRAP_END(kModule, kFile)
}

// Hands out a map of its own, usable after the lock is gone. An entry made by AddEmptyCache still
// yields all ten keys, so it differs from a MAC without an entry.
TQDDeviceCacheMap CQDMyDeviceCaches::GetCache(const char* mac)
{
    QD_WRAP_BEGIN
    const CQDString key = QDNormalizeMACKey(CQDString(mac != nullptr ? mac : ""));
    CQDThreadLock lock(&m_AccessSync);
    lock.Lock();
    TQDDeviceCacheMap cache;
    auto it = m_CacheMap.find(key);
    if (it == m_CacheMap.end())
        return cache;
    for (const CacheField& field : kFields)
        cache[field.szProperty] = it->second->GetAttribute(field.szAttribute);
    return cache;
    QD_WRAP_END(kModule, kFile)
}

CQDString CQDMyDeviceCaches::GetBrokenCopy()
{
    CQDThreadLock lock(&m_AccessSync);
    lock.Lock();
    return m_File.GetBrokenCopy();
}

// The list is a copy, so a caller can call Remove while going through it, as the manager does at
// start.
std::vector<CQDString> CQDMyDeviceCaches::GetCacheMacs()
{
    CQDThreadLock lock(&m_AccessSync);
    lock.Lock();
    std::vector<CQDString> macs;
    for (const auto& entry : m_CacheMap)
        macs.push_back(entry.first);
    return macs;
}
