// QDDevices - device records
// QDMyDeviceCaches: CQDMyDeviceCaches, the last known properties of My Devices members
// ("DeviceCaches.xml").
#pragma once

#include <map>
#include <vector>

#include "QDMyDeviceOwnerIF.h"
#include "QDString.h"
#include "QDThreadSync.h"
#include "QDXmlSettingsFile.h"

class CQDXmlElement;
class IQDNIFInfoIF;

// The file of the caches in the settings folder.
#define QD_DEVICE_CACHES_FILE_NAME "DeviceCaches.xml"

// CQDMyDeviceCaches: one "DeviceCache" element per MAC under the root "MyDeviceCache"; its
// attributes ("mac", "mname", "ip", "nversion", "mversion", "bname", "loc", "pname", "pid",
// "proute", in that order) hold the record's properties as valid UTF-8 without controls, clipped
// so that the entry reads back. MACs are keys in their normalised form. Its lock comes after the My Devices lock and before a
// record's target lock.
class CQDMyDeviceCaches
{
public:
    CQDMyDeviceCaches();
    CQDMyDeviceCaches(const CQDMyDeviceCaches&) = delete;
    CQDMyDeviceCaches& operator=(const CQDMyDeviceCaches&) = delete;
    virtual ~CQDMyDeviceCaches();

    // Reads "DeviceCaches.xml" of the folder, creating it when missing. A file that cannot be
    // used is kept aside and started empty (GetBrokenCopy); only when no copy can be made it
    // raises EQDOpenException ("Cache File Open Error!!") and is never written.
    virtual void Load(const char* folder);
    // Writes the file when it is loaded, or always with bForce.
    virtual void Save(bool bForce);
    // Later Save (false) calls do nothing; the document and the map stay, and Update and
    // AddEmptyCache still add entries to them.
    virtual void Close();
    // Drops every entry of the MAC; the caller saves.
    virtual void Remove(const char* mac);
    // Creates or refreshes the entry of the record's MAC; saved when it changed.
    virtual void Update(IQDNIFInfoIF* pRecord);
    // Creates the entry of the MAC, or empties an existing one's nine values.
    virtual void AddEmptyCache(const char* mac);
    // The ten values by property name; empty when the MAC has no entry.
    virtual TQDDeviceCacheMap GetCache(const char* mac);
    // The cached MACs.
    virtual std::vector<CQDString> GetCacheMacs();
    // Enters every "DeviceCache" of the subtree with a "mac" (a later one replaces an earlier).
    virtual void BuildCacheMap(CQDXmlElement* pElement);
    // The copy the last Load kept of an unusable file; empty when it kept none.
    CQDString GetBrokenCopy();

private:
    // The entry of the MAC, appended to the root when missing (null without a root).
    CQDXmlElement* FindOrCreate(const CQDString& mac, bool& bNew);

    CQDXmlSettingsFile m_File;
    std::map<CQDString, CQDXmlElement*> m_CacheMap;
    CQDThreadSync m_AccessSync;
};
