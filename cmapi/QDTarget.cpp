// cmapi - module engine
// QDTarget: CQDTarget.
#include "QDTarget.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "QDCMApi.h"
#include "QDException.h"
#include "QDModuleController.h"
#include "QDModuleInstance.h"
#include "QDProperty.h"
#include "QDTargetLock.h"
#include "QDThreadLock.h"
#include "QDXmlDocument.h"
#include "QDXmlNodeList.h"

// Keeps one device's property tree and the list of module instances at work on it. The tree may be
// missing: GetRootProperty, MergeProperties and Assign create it when needed, while the methods
// that read, clear or dump it test for null. An instance enters m_ModInsList through
// AddModuleInstance and leaves it through TakeOutModuleInstance, RemoveModuleInstance or Stop. The
// target lock guards both, and a method holding it may call another that takes it again, as
// MergeProperties does with GetRootProperty, so the lock must be reentrant for its thread.
#define QD_TARGET_WRAP_END QD_WRAP_END("QDCMApi", "QDTarget")
#define QD_TARGET_THROW(Class) QD_THROW(Class, "QDCMApi", "QDTarget")

namespace
{
void SetText(CQDString& field, const char* text) { field = text != nullptr ? text : ""; }
}  // namespace

CQDTarget::CQDTarget() : CQDTarget(nullptr) {}

// The local name type starts at -1 and the share type and protocol at 0; they keep these values
// until their setters are called.
CQDTarget::CQDTarget(CQDCMApi* pApi)
    : CQDApiObject(pApi),
      m_pRootProperty(nullptr),
      m_pTargetList(nullptr),
      m_pTag(nullptr),
      m_nShareType(0),
      m_nLocalNameType(-1),
      m_sLocalUseProtocol(0)
{
}

CQDTarget::~CQDTarget()
{
    if (m_pRootProperty != nullptr)
    {
        // The member is cleared before Release, so nothing reached during the release can find the
        // dying tree through this target. An exception must not leave a destructor, hence the
        // silent block.
        CQDProperty* root = m_pRootProperty;
        m_pRootProperty = nullptr;
        QD_SILENT_BEGIN
            root->Release();
        QD_SILENT_END
    }
}

void CQDTarget::Destroy(bool keepInList)
{
    QD_WRAP_BEGIN
        CQDModuleController* controller = GetController();
        if (controller == nullptr)
            QD_TARGET_THROW(EQDNullObjectException);
        // This object may be gone when the call returns, so no member is used after it.
        controller->DestroyTarget(this, keepInList);
    QD_TARGET_WRAP_END
}

// Empties the tree but keeps m_pRootProperty, so the target still has its root afterwards.
void CQDTarget::ClearProperties()
{
    QD_WRAP_BEGIN
        CQDTargetLock lock(this);
        if (m_pRootProperty != nullptr)
            m_pRootProperty->ClearTree();
    QD_TARGET_WRAP_END
}

void CQDTarget::ResetModifyProperties()
{
    QD_WRAP_BEGIN
        CQDTargetLock lock(this);
        if (m_pRootProperty != nullptr)
            m_pRootProperty->ResetModifyTree();
    QD_TARGET_WRAP_END
}

CQDModuleInstance* CQDTarget::Request(const char* instancePath, const char* packetListName,
                                      IQDFunctionListener* pFunctionListener, IQDProgressListener* pProgressListener,
                                      CQDTargetList* pTargetList, CQDModuleParamCollection* pParams, int32_t userValue,
                                      const char* templateName)
{
    QD_WRAP_BEGIN
        CQDModuleController* controller = GetController();
        if (controller == nullptr)
            QD_TARGET_THROW(EQDNullObjectException);
        // Called without the target lock, because the controller's lock comes before it in the
        // lock order.
        return controller->Request(this, instancePath, packetListName != nullptr ? packetListName : instancePath,
                                   pFunctionListener, pProgressListener, pTargetList, pParams, userValue, templateName);
    QD_TARGET_WRAP_END
}

CQDProperty* CQDTarget::GetRootProperty()
{
    QD_WRAP_BEGIN
        CQDTargetLock lock(this);
        // Test and creation happen under one lock; otherwise two threads asking for the first time
        // could each create a root and one would be lost.
        if (m_pRootProperty == nullptr)
        {
            CQDModuleController* controller = GetController();
            m_pRootProperty = controller != nullptr
                                  ? controller->CreateRootProperty()
                                  : QD_NEW("QDCMApi", "QDTarget", CQDProperty, nullptr, nullptr);
        }
        return m_pRootProperty;
    QD_TARGET_WRAP_END
}

// Takes no lock, so the caller holds the target lock for as long as it works on the returned tree.
CQDProperty* CQDTarget::FindRootProperty() const { return m_pRootProperty; }

CQDTargetList* CQDTarget::GetTargetList() const { return m_pTargetList; }

// Records the pointer only; the entry in the list is the list's own business.
void CQDTarget::SetTargetList(CQDTargetList* pList) { m_pTargetList = pList; }

void CQDTarget::MergeProperties(CQDTarget* pOther)
{
    QD_WRAP_BEGIN
        if (pOther == nullptr || pOther == this)
            return;
        // This target first: a list merging a reply holds the listed target, then the reply's.
        CQDTargetLock lock(this);
        CQDTargetLock otherLock(pOther);
        CQDProperty* source = pOther->m_pRootProperty;
        // Tested before GetRootProperty, so merging from a target without a tree does not create
        // an empty root here.
        if (source == nullptr)
            return;
        GetRootProperty()->MergeFrom(*source);
    QD_TARGET_WRAP_END
}

CQDTarget& CQDTarget::operator=(const CQDTarget& other)
{
    // Assign is virtual, so a subclass that overrides it is also reached by a plain assignment.
    Assign(other);
    return *this;
}

// The names, credentials, sharing values, instance list and owning list stay as they are in this
// target; a subclass that needs more copied does it in CopyCommandSettings.
void CQDTarget::Assign(const CQDTarget& other)
{
    QD_WRAP_BEGIN
        if (&other == this)
            return;
        CQDTargetLock lock(this);
        if (other.m_pRootProperty != nullptr)
        {
            if (m_pRootProperty == nullptr)
            {
                CQDModuleController* controller = GetController();
                // An empty property is enough here, since the assignment below fills it from the
                // other tree.
                m_pRootProperty = controller != nullptr
                                      ? controller->NewProperty(nullptr)
                                      : QD_NEW("QDCMApi", "QDTarget", CQDProperty, nullptr, nullptr);
            }
            *m_pRootProperty = *other.m_pRootProperty;
        }
        else if (m_pRootProperty != nullptr)
        {
            CQDProperty* root = m_pRootProperty;
            // Cleared before Release, so a release that throws leaves no pointer to a released
            // tree behind.
            m_pRootProperty = nullptr;
            root->Release();
        }
        m_pTag = other.m_pTag;
        // The cast is needed because GetSelf is not const. The hook runs while this target's lock
        // is still held.
        CopyCommandSettings(const_cast<CQDTarget&>(other).GetSelf());
    QD_TARGET_WRAP_END
}

CQDTarget* CQDTarget::GetSelf() { return this; }

void CQDTarget::SetTag(void* pTag) { m_pTag = pTag; }

void* CQDTarget::GetTag() const { return m_pTag; }

void CQDTarget::Stop()
{
    QD_WRAP_BEGIN
        // Taken out under the target lock, stopped after it: a driver's Stop may join a thread that
        // waits for this lock to store a reply.
        std::vector<CQDModuleInstance*> instances;
        {
            CQDTargetLock lock(this);
            // The copy is what the second half works on. Once the list is cleared,
            // TakeOutModuleInstance answers false for these instances, which tells an ending
            // command that Stop has taken them.
            instances.assign(m_ModInsList.begin(), m_ModInsList.end());
            m_ModInsList.clear();
            // Once out of the list, an instance whose command ends now is released by its own
            // thread: each is held until it has been stopped here.
            for (CQDModuleInstance* instance : instances)
            {
                // Held before the target lock is given back, so no instance can be released
                // between leaving the list and being stopped.
                instance->HoldForStop();
                instance->SetTarget(nullptr);
            }
        }
        // Keeps the first failure until every instance has had its turn. If the second and third
        // of three instances throw an EQDException, all three are still handled, the second's
        // exception is thrown at the end and the third's is deleted.
        TQDExceptionHolder failure;
        for (CQDModuleInstance* instance : instances)
        {
            // Let go whatever the stop does.
            std::unique_ptr<CQDModuleInstance, void (*)(CQDModuleInstance*)> hold(
                instance, [](CQDModuleInstance* pHeld) { pHeld->LetGoAfterStop(); });
            try
            {
                // An instance without an interface has nothing to stop, but its hold is let go all
                // the same.
                if (instance->GetModInstanceIF() != nullptr)
                    instance->Stop();
            }
            catch (EQDException* pEx)
            {
                if (failure == nullptr)
                    failure.reset(pEx);
                else
                    pEx->Delete();
            }
        }
        // release() hands the exception to whoever catches it; otherwise the holder would delete
        // it while it is being thrown.
        if (failure != nullptr)
            throw failure.release();
    QD_TARGET_WRAP_END
}

void CQDTarget::SetSharePrinterName(const char* name)
{
    const CQDString text = name != nullptr ? name : "";
    // For \\host\lp1 the last backslash is at index 6, so Mid(7) keeps "lp1". A name without a
    // backslash gives a negative index and is stored whole; null is stored as an empty string.
    const int slash = text.ReverseFind('\\');
    m_strSharePrinterName = slash >= 0 ? text.Mid(slash + 1) : text;
}

CQDString& CQDTarget::GetSharePrinterName() { return m_strSharePrinterName; }
void CQDTarget::SetLocalPrinterName(const char* name) { SetText(m_strLocalPrinterName, name); }
CQDString& CQDTarget::GetLocalPrinterName() { return m_strLocalPrinterName; }

int CQDTarget::SetSharetoIPAddress(const char* address, int shareType)
{
    SetText(m_strSharetoIPAddress, address);
    m_nShareType = shareType;
    return shareType;
}

int CQDTarget::GetSharetoIPAddress(CQDString* pAddress)
{
    if (pAddress != nullptr)
        *pAddress = m_strSharetoIPAddress;
    return m_nShareType;
}

void CQDTarget::SetLocalNameType(int type) { m_nLocalNameType = type; }
int CQDTarget::GetLocalNameType() const { return m_nLocalNameType; }
void CQDTarget::SetLocalUseProtocol(short protocol) { m_sLocalUseProtocol = protocol; }
short CQDTarget::GetLocalUseProtocol() const { return m_sLocalUseProtocol; }
void CQDTarget::SetUserName(const char* name) { SetText(m_strUserName, name); }
CQDString& CQDTarget::GetUserName() { return m_strUserName; }
void CQDTarget::SetPassword(const char* password) { SetText(m_strPassword, password); }
CQDString& CQDTarget::GetPassword() { return m_strPassword; }
void CQDTarget::SetNewPassword(const char* password) { SetText(m_strNewPassword, password); }
CQDString& CQDTarget::GetNewPassword() { return m_strNewPassword; }

CQDString CQDTarget::BuildPropertiesTree(const char* header)
{
    QD_WRAP_BEGIN
        CQDString text = header != nullptr ? header : "";
        // An empty or null header adds no line feed, so the dump starts the text. With header "A"
        // and no tree the result is just "A" and a line feed.
        if (text.GetLength() != 0)
            text += '\n';
        CQDTargetLock lock(this);
        if (m_pRootProperty != nullptr)
            text += m_pRootProperty->Dump(0, "Properties");
        return text;
    QD_TARGET_WRAP_END
}

int CQDTarget::ConvertProperties()
{
    QD_WRAP_BEGIN
        CQDXmlNodeList fields(false);
        CQDXmlNodeList oids(false);
        CQDModuleController* controller = GetController();
        // The definitions are fetched before the target lock is taken, in keeping with the lock
        // order. Without a controller or a document the node lists stay as constructed and the
        // tree is still examined.
        if (controller != nullptr)
        {
            if (CQDXmlDocument* qdpc = controller->GetDefineDocument("QDPC", false))
                qdpc->GetElementsByTagName("Field", &fields);
            if (CQDXmlDocument* snmp = controller->GetDefineDocument("SNMP", false))
                snmp->GetElementsByTagName("OID", &oids);
        }
        // Filled in by reference during the walk, so a target without a tree returns 0.
        int flags = 0;
        CQDTargetLock lock(this);
        if (m_pRootProperty != nullptr)
            m_pRootProperty->CollectModifiedBindings(flags, &fields, &oids);
        return flags;
    QD_TARGET_WRAP_END
}

void CQDTarget::StopCommandThread() {}

void CQDTarget::CopyCommandSettings(CQDTarget* pOther) {}

void CQDTarget::AddModuleInstance(CQDModuleInstance* pInstance)
{
    QD_WRAP_BEGIN
        CQDTargetLock lock(this);
        // Duplicates are not refused: an instance added twice has two entries, of which
        // TakeOutModuleInstance takes one and RemoveModuleInstance both.
        m_ModInsList.push_back(pInstance);
    QD_TARGET_WRAP_END
}

bool CQDTarget::TakeOutModuleInstance(CQDModuleInstance* pInstance)
{
    QD_WRAP_BEGIN
        CQDTargetLock lock(this);
        // Search and removal share one lock, so an instance listed once is obtained either by this
        // caller or by Stop, not by both. The result tells the caller which.
        const auto listed = std::find(m_ModInsList.begin(), m_ModInsList.end(), pInstance);
        if (listed == m_ModInsList.end())
            return false;
        m_ModInsList.erase(listed);
        return true;
    QD_TARGET_WRAP_END
}

void CQDTarget::RemoveModuleInstance(CQDModuleInstance* pInstance)
{
    QD_WRAP_BEGIN
        CQDTargetLock lock(this);
        // Removes every entry equal to the pointer and does nothing when there is none; use
        // TakeOutModuleInstance when the outcome matters.
        m_ModInsList.remove(pInstance);
    QD_TARGET_WRAP_END
}
