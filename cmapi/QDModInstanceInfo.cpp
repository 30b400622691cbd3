// cmapi - module engine
// QDModInstanceInfo: CQDModInstanceInfo.
#include "QDModInstanceInfo.h"

#include "QDCMApi.h"
#include "QDDefineFormatException.h"
#include "QDException.h"
#include "QDModule.h"
#include "QDModuleController.h"
#include "QDModuleInstance.h"
#include "QDModuleParamCollection.h"
#include "QDXmlElement.h"

// Holds one definition of the tree and turns it into a running module instance. Load fills the
// fields from an XML element, SetModule adds the driver, and after that CreateInstance can be
// called. CreateInstance asks the controller for permission, has the driver make its object and
// attaches that object to a new instance. Until the attachment, each failure has to give the
// object back to the driver.
#define QD_INFO_THROW(Class) QD_THROW(Class, "QDCMApi", "QDModInstanceInfo")

CQDModInstanceInfo::CQDModInstanceInfo(const char* name) : m_pXmlElement(nullptr), m_pModule(nullptr)
{
    if (name != nullptr)
        m_strName = name;
}

CQDModInstanceInfo::~CQDModInstanceInfo()
{
    // The children are removed here because DeleteObject is virtual: once this destructor is done,
    // the base class can no longer reach the override.
    QD_SILENT_BEGIN
        RemoveAll();
    QD_SILENT_END
}

CQDModInstanceInfo* CQDModInstanceInfo::CreateObject(const char* name)
{
    return QD_NEW("QDCMApi", "QDModInstanceInfo", CQDModInstanceInfo, name);
}

void CQDModInstanceInfo::DeleteObject(CQDModInstanceInfo* pInfo) { delete pInfo; }

void CQDModInstanceInfo::Load(CQDXmlElement* pElement)
{
    // Only the pointer is stored, so the document behind the element has to live as long as
    // GetElement is used.
    m_pXmlElement = pElement;
    if (pElement == nullptr)
        QD_INFO_THROW(EQDNullObjectException);
    m_strModuleName = pElement->GetAttribute("module");
    if (m_strModuleName.GetLength() == 0)
        throw new EQDDefineFormatException("QDCMApi", "QDModInstanceInfo", __LINE__,
                                           pElement->GetTagName().GetBuffer(), "module");
    m_strMethod = pElement->GetAttribute("method");
    // Defaults chain: definition "A.B" with neither attribute gets "A.B" for both methods, while
    // method "X" alone makes the receive method "X" too.
    if (m_strMethod.GetLength() == 0)
        m_strMethod = m_strName;
    m_strMethodRecv = pElement->GetAttribute("methodRecv");
    if (m_strMethodRecv.GetLength() == 0)
        m_strMethodRecv = m_strMethod;
    m_strOnStartMethod = pElement->GetAttribute("onStartMethod");
    m_strOnEndMethod = pElement->GetAttribute("onEndMethod");
}

const CQDString& CQDModInstanceInfo::GetName() const { return m_strName; }
const CQDString& CQDModInstanceInfo::GetLocalName() const { return m_strLocalName; }
void CQDModInstanceInfo::SetLocalName(const char* name) { m_strLocalName = name != nullptr ? name : ""; }
const CQDString& CQDModInstanceInfo::GetModuleName() const { return m_strModuleName; }
CQDModule* CQDModInstanceInfo::GetModule() const { return m_pModule; }
void CQDModInstanceInfo::SetModule(CQDModule* pModule) { m_pModule = pModule; }
const CQDString& CQDModInstanceInfo::GetMethod() const { return m_strMethod; }
const CQDString& CQDModInstanceInfo::GetMethodRecv() const { return m_strMethodRecv; }
const CQDString& CQDModInstanceInfo::GetOnStartMethod() const { return m_strOnStartMethod; }
const CQDString& CQDModInstanceInfo::GetOnEndMethod() const { return m_strOnEndMethod; }
CQDXmlElement* CQDModInstanceInfo::GetElement() const { return m_pXmlElement; }

CQDModuleInstance* CQDModInstanceInfo::CreateInstance(CQDModuleParamCollection* pParams, CQDModuleInstance* pParent)
{
    if (pParams == nullptr)
        QD_INFO_THROW(EQDNullObjectException);
    CQDModuleController* controller = pParams->GetController();
    if (controller == nullptr)
        QD_INFO_THROW(EQDNullObjectException);
    // Asked before anything is allocated, so a refusal returns null with nothing to undo.
    if (!controller->CanCreate(this))
        return nullptr;
    // The driver comes from SetModule, not from Load; a definition that was only loaded cannot
    // make instances.
    if (m_pModule == nullptr)
        QD_INFO_THROW(EQDNullObjectException);
    IQDModInstanceIF* object = m_pModule->CreateInstance(this, pParams);
    if (object == nullptr)
        QD_INFO_THROW(EQDMemoryAllocException);
    CQDModuleInstance* instance = nullptr;
    try
    {
        // A parent makes the child itself under the full path; without a parent the new instance
        // belongs to the caller.
        instance = pParent != nullptr ? pParent->AddNew(m_strName.GetBuffer())
                                      : QD_NEW("QDCMApi", "QDModInstanceInfo", CQDModuleInstance, controller->GetApi());
    }
    catch (...)
    {
        // The object is not attached yet, so it goes straight to DeleteInstance, without the
        // Terminate that ReleaseInstance would call.
        m_pModule->DeleteInstance(object);
        throw;
    }
    if (instance == nullptr)
    {
        m_pModule->DeleteInstance(object);
        QD_INFO_THROW(EQDMemoryAllocException);
    }
    try
    {
        instance->Attach(object, this, pParams);
    }
    catch (...)
    {
        // The object is the instance's once attached: detaching hands it back to the driver.
        if (pParent == nullptr)
        {
            instance->Detach();
            delete instance;
        }
        throw;
    }
    return instance;
}

// Sums the tree recursively: 3 packets from this driver and children with 2 and 4 give 9. A
// definition without a driver adds 0 itself.
int CQDModInstanceInfo::GetPacketCount(const char* packetListName)
{
    int count = m_pModule != nullptr ? m_pModule->GetPacketCount(packetListName) : 0;
    for (auto it = Begin(); !it.IsEnd(); it.Next())
        count += it.Get()->GetPacketCount(packetListName);
    return count;
}

CQDModInstanceInfo& CQDModInstanceInfo::operator=(const CQDModInstanceInfo& other)
{
    if (&other == this)
        return *this;
    Assign(other);
    // The element and the driver are shared with the source, not copied.
    m_pXmlElement = other.m_pXmlElement;
    m_pModule = other.m_pModule;
    m_strName = other.m_strName;
    m_strLocalName = other.m_strLocalName;
    m_strMethod = other.m_strMethod;
    m_strMethodRecv = other.m_strMethodRecv;
    m_strModuleName = other.m_strModuleName;
    m_strOnStartMethod = other.m_strOnStartMethod;
    m_strOnEndMethod = other.m_strOnEndMethod;
    return *this;
}
