// QDDUI - dialog framework
// DUIDeviceInfoCollection: CDUIDeviceInfoCollection, the device-information items by name.
#pragma once

#include "DUIDeviceInfo.h"
#include "QDString.h"
#include "TQDStringKeyCollection.h"

class CQDXmlDocument;

class CDUIDeviceInfoIterator : public TQDObjectListIterator<CDUIDeviceInfo>
{
public:
    using TQDObjectListIterator::TQDObjectListIterator;
};

class CDUIDeviceInfoConstIterator : public TQDObjectListConstIterator<CDUIDeviceInfo>
{
public:
    using TQDObjectListConstIterator::TQDObjectListConstIterator;
};

// CDUIDeviceInfoCollection: owns its items, which refer to the elements of the documents they
// were loaded from.
class CDUIDeviceInfoCollection
    : public TQDStringKeyCollection<CDUIDeviceInfo, CDUIDeviceInfoIterator, CDUIDeviceInfoConstIterator, CQDString,
                                    const char*>
{
public:
    CDUIDeviceInfoCollection() = default;
    CDUIDeviceInfoCollection(const CDUIDeviceInfoCollection&) = delete;
    ~CDUIDeviceInfoCollection() override;

    // A new item named name.
    CDUIDeviceInfo* CreateObject(const char* name) override;
    void DeleteObject(CDUIDeviceInfo* item) override;
    // Adds an item per element child of "DeviceInformation/Data", in order. Nothing for a null
    // document, another root or no "Data". A second element of one name raises the collection's
    // EQDInvalidParamException, which ends the load of that document.
    virtual void Load(CQDXmlDocument* document);
};
