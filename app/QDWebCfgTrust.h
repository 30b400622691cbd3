// QDApp - window side
// QDWebCfgTrust: CQDWebCfgTrust, the trust options the records' web-configuration clients take.
#pragma once

#include <memory>
#include <mutex>

#include "QDString.h"

class CQDCMWrapper;
class CQDConfigOptions;
class IQDWebCfgClientIF;

// CQDWebCfgTrust: installed on the CM wrapper before the manager starts, so that every record's
// address-book exchange gets a client; the CA file and the pinned keys come from the options once
// the manager has loaded them, and each client takes those of the moment it is made.
class CQDWebCfgTrust
{
public:
    // The wrapper's client factory makes clients with this trust.
    static std::shared_ptr<CQDWebCfgTrust> InstallOn(CQDCMWrapper& wrapper);
    // "Options/WebConfig/CAFile" and "Options/WebConfig/PinnedKeys".
    void ApplyOptions(CQDConfigOptions& options);
    IQDWebCfgClientIF* NewClient();

private:
    std::mutex m_Mutex;
    CQDString m_strCAFile;
    CQDString m_strPinnedKeys;
};

// The CM wrapper, made and deleted where its class is known (an Objective-C class that holds one
// needs only its name).
CQDCMWrapper* QDNewCMWrapper();
void QDDeleteCMWrapper(CQDCMWrapper* pWrapper);
