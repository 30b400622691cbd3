// QDConfig - configuration
// QDCfgNIFInfoRow: the record as a row of the device list (values, column texts, state, release),
// its duplicate-address flag and the listeners told when it is deleted.
#include <algorithm>
#include <mutex>

#include "QDCMVersionInfoCategory.h"
#include "QDCfgManagerBase.h"
#include "QDCfgNIFInfo.h"
#include "QDCfgNIFInfoValueText.h"
#include "QDException.h"
#include "QDTrace.h"

namespace
{
const char* const kModule = "QDConfig";
const char* const kFile = "QDCfgNIFInfoRow";

// The column texts' view of a record.
class CRecordTextSource : public IQDCfgColumnTextSource
{
public:
    CRecordTextSource(CQDCfgNIFInfo& record, CQDCfgManagerBase* pManager) : m_Record(record), m_pManager(pManager) {}

    bool GetValue(const char* name, CQDVariant& value) override { return m_Record.GetValue(name, value); }
    CQDString GetString(const char* id) override
    {
        return m_pManager != nullptr ? m_pManager->GetString(id) : CQDString(id);
    }
    bool IsAddressShown() override { return m_Record.IsUnicast() && !m_Record.IsDoubling(); }
    bool GetMainBodyVersion(CQDString& text) override
    {
        CQDCMVersionInfoCategory* pVersion = m_Record.GetVersionInfo();
        CQDCMVersionInfo* pMain = pVersion != nullptr ? pVersion->GetMainEntry() : nullptr;
        if (pMain == nullptr)
            return false;
        text = pMain->GetNumber();
        return true;
    }

private:
    CQDCfgNIFInfo& m_Record;
    CQDCfgManagerBase* m_pManager;
};
} // namespace

bool CQDCfgNIFInfo::GetValue(const char* name, CQDVariant& value)
{
    int status = -1;
    GetListValue(name, value, &status);
    return status == 0;
}

CQDString CQDCfgNIFInfo::GetValueString(const char* name, bool bForce)
{
    QD_WRAP_BEGIN
        CRecordTextSource source(*this, m_pConfigManager);
        return QDCfgColumnText(source, name, bForce);
    QD_WRAP_END(kModule, kFile)
}

void CQDCfgNIFInfo::Release()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgNIFInfo::Release()");
    QD_WRAP_BEGIN
        Destroy(false);
    QD_WRAP_END(kModule, kFile)
}

int CQDCfgNIFInfo::GetState()
{
    QD_WRAP_BEGIN
        return m_pConfigManager != nullptr ? m_pConfigManager->GetRecordState(this) : 0;
    QD_WRAP_END(kModule, kFile)
}

bool CQDCfgNIFInfo::IsDoubling() { return m_bDoubling; }

void CQDCfgNIFInfo::SetDoubling(bool bDoubling) { m_bDoubling = bDoubling; }

void CQDCfgNIFInfo::AddListener(IDeleteListener* pListener)
{
    if (pListener == nullptr)
        return;
    std::lock_guard<std::mutex> lock(m_ListenerSync);
    m_pListeners.push_back(pListener);
}

void CQDCfgNIFInfo::RemoveListener(IDeleteListener* pListener)
{
    std::lock_guard<std::mutex> lock(m_ListenerSync);
    m_pListeners.erase(std::remove(m_pListeners.begin(), m_pListeners.end(), pListener), m_pListeners.end());
}

void CQDCfgNIFInfo::NotifyDeleteListeners()
{
    // The listeners are told without the list's lock: a listener may remove itself while it is
    // told, and listeners take their own locks around adding and removing themselves.
    std::vector<IDeleteListener*> listeners;
    {
        std::lock_guard<std::mutex> lock(m_ListenerSync);
        listeners.swap(m_pListeners);
    }
    for (IDeleteListener* pListener : listeners)
    {
        QD_SILENT_BEGIN
            pListener->OnDeleteNIFInfo(this);
        QD_SILENT_END
    }
}
