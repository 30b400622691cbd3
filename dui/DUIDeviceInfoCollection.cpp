// QDDUI - dialog framework
// DUIDeviceInfoCollection: CDUIDeviceInfoCollection, the device-information items by name.
#include "DUIDeviceInfoCollection.h"

#include <new>

#include "QDXmlDocument.h"
#include "QDXmlElement.h"

// Fills the name-keyed list from a device-information document: each element below the data node
// becomes an item, which then reads its own attributes. The destructor empties the list itself,
// because a virtual call made from the base destructor would no longer reach this class's
// DeleteObject.
CDUIDeviceInfoCollection::~CDUIDeviceInfoCollection() { RemoveAll(); }

CDUIDeviceInfo* CDUIDeviceInfoCollection::CreateObject(const char* name)
{
    // When memory is out this yields null instead of std::bad_alloc, hence the check before the
    // name is set.
    auto* item = new (std::nothrow) CDUIDeviceInfo;
    if (item != nullptr)
        item->SetName(name);
    return item;
}

void CDUIDeviceInfoCollection::DeleteObject(CDUIDeviceInfo* item) { delete item; }

void CDUIDeviceInfoCollection::Load(CQDXmlDocument* document)
{
    CQDXmlElement* root = document != nullptr ? document->GetDocumentElement() : nullptr;
    if (root == nullptr || root->GetNodeName() != "DeviceInformation")
        return;
    CQDXmlElement* data = root->GetChildElement("Data");
    if (data == nullptr)
        return;
    for (CQDXmlNodeIterator it = data->GetChildNodes()->Begin(); !it.IsEnd(); it.Next())
    {
        // Skipping other node kinds is also what makes the cast below valid.
        if (it.Get()->GetNodeType() != QD_XML_ELEMENT_NODE)
            continue;
        auto* element = static_cast<CQDXmlElement*>(it.Get());
        AddNew(element->GetNodeName().GetBuffer())->Load(element);
    }
}
