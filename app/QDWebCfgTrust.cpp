// QDApp - window side
// QDWebCfgTrust: CQDWebCfgTrust, the trust options the records' web-configuration clients take.
#include "QDWebCfgTrust.h"

#include "QDCMWrapper.h"
#include "QDConfigOptionKeys.h"
#include "QDConfigOptions.h"
#include "QDWebCfgApi.h"

// Gives each web-configuration client the CA file and pinned keys in force when it is made. The
// factory lambda shares ownership, so the trust object outlives the caller's pointer. ApplyOptions
// and NewClient both take m_Mutex, so a client never gets one old and one new setting.
std::shared_ptr<CQDWebCfgTrust> CQDWebCfgTrust::InstallOn(CQDCMWrapper& wrapper)
{
    auto pTrust = std::make_shared<CQDWebCfgTrust>();
    wrapper.SetWebCfgClientFactory([pTrust] { return pTrust->NewClient(); });
    return pTrust;
}

void CQDWebCfgTrust::ApplyOptions(CQDConfigOptions& options)
{
    // Both options are read before locking, so m_Mutex covers only the two assignments.
    const CQDString strCAFile = options.GetString(QDCFG_KEY_WEBCONFIG_CA_FILE);
    const CQDString strPinnedKeys = options.GetString(QDCFG_KEY_WEBCONFIG_PINNED_KEYS);
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_strCAFile = strCAFile;
    m_strPinnedKeys = strPinnedKeys;
}

IQDWebCfgClientIF* CQDWebCfgTrust::NewClient()
{
    auto pClient = std::make_unique<CQDWebCfgApi>();
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        pClient->SetTrustSettings(m_strCAFile, m_strPinnedKeys);
    }
    return pClient.release();
}

CQDCMWrapper* QDNewCMWrapper() { return new CQDCMWrapper(); }

void QDDeleteCMWrapper(CQDCMWrapper* pWrapper) { delete pWrapper; }
