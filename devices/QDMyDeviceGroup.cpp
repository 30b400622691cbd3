// QDDevices - device records
// QDMyDeviceGroup: CQDMyDeviceGroup, one My Devices group with its members.
#include "QDMyDeviceGroup.h"

#include <vector>

#include "QDException.h"
#include "QDMACKey.h"
#include "QDMyDeviceOwnerIF.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"
#include "QDXmlNodeList.h"
#include "QDXmlStartTagBudget.h"

namespace
{
// Holds a group's membership twice, as a map from MAC to member and as "Device" children of its
// XML element, and changes both together. InitGroup makes a new element, InitFromElement takes
// over one already in the document; until one of them has run, added devices get no element. The
// group deletes neither members nor the document's nodes: it tells a member when it joins or
// leaves. It takes no lock itself.
const char* const kModule = "QDConfig";
const char* const kFile = "QDMyDeviceGroup";
} // namespace

CQDMyDeviceGroup::CQDMyDeviceGroup() = default;

CQDMyDeviceGroup::~CQDMyDeviceGroup() = default;

const CQDString& CQDMyDeviceGroup::GetID() const { return m_strID; }

const CQDString& CQDMyDeviceGroup::GetName() const { return m_strName; }

void CQDMyDeviceGroup::SetName(const char* name) { m_strName = name != nullptr ? name : ""; }

int CQDMyDeviceGroup::GetMenuID() const { return m_nMenuID; }

void CQDMyDeviceGroup::SetMenuID(int menuID) { m_nMenuID = menuID; }

bool CQDMyDeviceGroup::HasDevices() const { return !m_Devices.empty(); }

void CQDMyDeviceGroup::InitGroup(IQDMyDeviceOwnerIF* pOwner, const char* id, const char* name, int menuID,
                                 CQDXmlElement* pParent)
{
    if (pOwner == nullptr || id == nullptr || name == nullptr || pParent == nullptr ||
        pParent->GetOwnerDocument() == nullptr)
        QD_THROW(EQDInvalidParamException, kModule, kFile);
    m_pOwner = pOwner;
    m_strID = id;
    m_strName = name;
    m_nMenuID = menuID;
    m_pElement = pParent->GetOwnerDocument()->CreateElement("Group");
    pParent->AppendChild(m_pElement);
    m_pElement->SetAttribute("id", id);
}

void CQDMyDeviceGroup::InitFromElement(IQDMyDeviceOwnerIF* pOwner, const char* id, CQDXmlElement* pElement)
{
    if (pOwner == nullptr || id == nullptr || pElement == nullptr)
        QD_THROW(EQDInvalidParamException, kModule, kFile);
    m_pOwner = pOwner;
    m_strID = id;
    // The name and the menu id come later, when the manager applies the group list.
    m_strName = "";
    m_nMenuID = -1;
    m_pElement = pElement;
}

void CQDMyDeviceGroup::AddDevice(IQDMyDeviceMemberIF* pMember, const CQDString& mac, bool bElement)
{
    if (pMember == nullptr || mac.GetLength() == 0 || m_Devices.count(mac) != 0)
        return;
    // The member learns of the group first; should that raise, the map and the document are still
    // unchanged.
    pMember->AddGroup(this);
    m_Devices[mac] = pMember;
    // A device read from the file already has its element, so Initialize passes false; a second
    // one would list the device twice.
    if (bElement && m_pElement != nullptr && m_pElement->GetOwnerDocument() != nullptr)
    {
        CQDXmlElement* pDevice = m_pElement->GetOwnerDocument()->CreateElement("Device");
        m_pElement->AppendChild(pDevice);
        QDXmlSetClippedAttributes(pDevice, {{"mac", mac}});
    }
}

void CQDMyDeviceGroup::RemoveDevice(const CQDString& macText)
{
    // A copy: the text may be the member map's own key.
    const CQDString mac = macText;
    auto it = m_Devices.find(mac);
    if (it == m_Devices.end())
        return;
    // Taken out before the erase, which makes the iterator invalid. With the map entry gone, a
    // call back into this method for the same MAC returns at the lookup.
    IQDMyDeviceMemberIF* pMember = it->second;
    m_Devices.erase(it);
    pMember->RemoveGroup(m_strID);
    if (m_pElement == nullptr)
        return;
    std::vector<IQDXmlNode*> doomed;
    CQDXmlNodeList* children = m_pElement->GetChildNodes();
    for (int i = 0; children != nullptr && i < children->GetLength(); ++i)
    {
        IQDXmlNode* node = children->Item(i);
        if (node->GetNodeType() == QD_XML_ELEMENT_NODE && node->GetNodeName() == "Device")
        {
            CQDXmlElement* pDevice = static_cast<CQDXmlElement*>(node);
            // Compared in normalised form, since the file may spell the address with separators or
            // in lower case.
            if (QDNormalizeMACKey(pDevice->GetAttribute("mac")) == mac)
                doomed.push_back(node);
        }
    }
    for (IQDXmlNode* node : doomed)
        m_pElement->RemoveChild(node);
}

void CQDMyDeviceGroup::RemoveAllDevices()
{
    // Starts again from the first key each time, as RemoveDevice erases it; that also ends the
    // loop.
    while (!m_Devices.empty())
        RemoveDevice(m_Devices.begin()->first);
}

void CQDMyDeviceGroup::DetachGroup()
{
    m_pOwner = nullptr;
    m_pElement = nullptr;
    m_Devices.clear();
}
