// cmapi - module engine
// QDPropertyCollection: CQDPropertyCollection.
#include "QDPropertyCollection.h"

#include "QDException.h"
#include "QDModuleController.h"
#include "QDProperty.h"

// Makes and gives back the children of one node, going through the controller when there is one
// and using plain new and delete otherwise. New nodes get the collection's owner as their parent.
CQDPropertyCollection::CQDPropertyCollection(CQDCMApi* pApi, CQDProperty* pOwner)
    : CQDApiObject(pApi), m_pOwnerProperty(pOwner)
{
}

// The children are removed here because in the base class destructor a virtual call would no
// longer reach this class's DeleteObject.
CQDPropertyCollection::~CQDPropertyCollection()
{
    QD_SILENT_BEGIN
        RemoveAll();
    QD_SILENT_END
}

void CQDPropertyCollection::Release()
{
    QD_WRAP_BEGIN
        CQDModuleController* controller = GetController();
        if (controller != nullptr)
        {
            controller->DeletePropertyCollection(this);
            return;
        }
        // Without a controller the order is kept by hand: the hook must find the children already
        // gone.
        RemoveAll();
        OnBeforeDelete();
        delete this;
    QD_WRAP_END("QDCMApi", "QDPropertyCollection")
}

CQDProperty* CQDPropertyCollection::CreateObject(const char* name)
{
    CQDModuleController* controller = GetController();
    CQDProperty* property = controller != nullptr
                                ? controller->NewProperty(m_pOwnerProperty)
                                : QD_NEW("QDCMApi", "QDPropertyCollection", CQDProperty, nullptr, m_pOwnerProperty);
    // Naming through SetName also applies the secret mark before the node is handed out.
    if (property != nullptr)
        property->SetName(name);
    return property;
}

void CQDPropertyCollection::DeleteObject(CQDProperty* pProperty)
{
    if (pProperty != nullptr)
        pProperty->Release();
}

void CQDPropertyCollection::OnBeforeDelete() {}

CQDProperty* CQDPropertyCollection::GetOwnerProperty() const { return m_pOwnerProperty; }
