// QDDevices - device records
// QDMyDeviceGroup: CQDMyDeviceGroup, one My Devices group with its members.
#pragma once

#include <map>

#include "QDString.h"

class CQDXmlElement;
class IQDMyDeviceMemberIF;
class IQDMyDeviceOwnerIF;

// CQDMyDeviceGroup: its "Group" element in "MyDevices.xml" and its members by MAC. The My
// Devices manager guards it with its lock.
class CQDMyDeviceGroup
{
public:
    CQDMyDeviceGroup();
    CQDMyDeviceGroup(const CQDMyDeviceGroup&) = delete;
    CQDMyDeviceGroup& operator=(const CQDMyDeviceGroup&) = delete;
    ~CQDMyDeviceGroup();

    const CQDString& GetID() const;
    const CQDString& GetName() const;
    void SetName(const char* name);
    // -1 while the group has no menu entry.
    int GetMenuID() const;
    void SetMenuID(int menuID);
    bool HasDevices() const;
    // A new group: appends its "Group" element with "id" to the parent. Null arguments raise.
    void InitGroup(IQDMyDeviceOwnerIF* pOwner, const char* id, const char* name, int menuID,
                   CQDXmlElement* pParent);
    // A group of the file: its existing element; no name, no menu id.
    void InitFromElement(IQDMyDeviceOwnerIF* pOwner, const char* id, CQDXmlElement* pElement);
    // Makes the device a member (once), with a "Device" element when bElement.
    void AddDevice(IQDMyDeviceMemberIF* pMember, const CQDString& mac, bool bElement = true);
    // A member leaves: its device info forgets the group and its "Device" elements go.
    void RemoveDevice(const CQDString& mac);
    void RemoveAllDevices();
    // Forgets the owner and the element and empties the members without touching either.
    void DetachGroup();

private:
    IQDMyDeviceOwnerIF* m_pOwner = nullptr;
    CQDString m_strID;
    CQDString m_strName;
    int m_nMenuID = -1;
    CQDXmlElement* m_pElement = nullptr;
    std::map<CQDString, IQDMyDeviceMemberIF*> m_Devices;
};
