// QDConfig - configuration
// QDCfgDummyPropertyNIFInfo: CQDCfgDummyPropertyNIFInfo, the record without a device that the
// template check opens the settings dialog for.
#pragma once

#include "QDCfgNIFInfo.h"

class CQDCfgDummyPropertyXMLFileLoader;

// CQDCfgDummyPropertyNIFInfo: its property tree comes from a dummy-property file instead of a
// search, and its definitions are generated from a named template set. The configuration manager
// embeds one and reuses it for every template check.
class CQDCfgDummyPropertyNIFInfo : public CQDCfgNIFInfo
{
public:
    CQDCfgDummyPropertyNIFInfo();
    // A tree that the engine made stays the engine's (its allocator may be gone by then); a tree
    // of a record never attached to the engine goes with the record.
    ~CQDCfgDummyPropertyNIFInfo() override;

    // Rebuilds the version information from the tree, then generates the list and the detail
    // definition sets from the template set with the record's peculiar and action files and
    // rebuilds their tables. Without a CM wrapper: EQDNullObjectException.
    virtual void SetDummyProperty(const char* templateSetName);
    // Merges the loader's "default" set and the hardware type's set into the record's tree; false
    // when the loader has loaded nothing or the merge fails.
    bool MergeByHardwareType(CQDCfgDummyPropertyXMLFileLoader& loader, const char* hardwareType);
    // Lets the property tree go while the engine that made it still runs (before it terminates);
    // the next use makes a new one.
    virtual void ReleaseProperties();

protected:
    int m_nMyDeviceNumber;
};
