// devices tests - support
// DeviceTestSupport: a temporary resource folder, a CM wrapper started from a test mapping with
// the recording test driver, and a callback interface that records what reaches it.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "QDCMCallbackIF.h"
#include "QDCMWrapper.h"
#include "QDLocalizeUtility.h"
#include "QDString.h"

std::string Text(const CQDString& text);

class CQDCMNIFInfo;
// The record's property at the path (created) takes the integer or the text.
void SetRecordInt(CQDCMNIFInfo* pRecord, const char* path, int value);
void SetRecordText(CQDCMNIFInfo* pRecord, const char* path, const std::string& text);

// A temporary folder "<root>/Default" (removed with the object).
class CResourceFolder
{
public:
    CResourceFolder();
    ~CResourceFolder();
    CResourceFolder(const CResourceFolder&) = delete;
    CResourceFolder& operator=(const CResourceFolder&) = delete;
    void Write(const std::string& name, const std::string& bytes);
    std::filesystem::path Path(const std::string& name) const;
    CQDLocalizeUtility PathInfo() const;

private:
    std::filesystem::path m_Root;
};

// A wrapper whose engine runs the test driver under the module names, with the mapping (and
// optional script source) of the archive in its resource folder. The default target functions
// make plain records; newTarget replaces them.
class CStartedWrapper
{
public:
    // The template set is the peculiar text ("Peculiar.xml").
    // documents: further definition documents of the archive (name -> XML text).
    CStartedWrapper(const std::vector<std::string>& modules, const std::string& mapping,
                    QD_NEW_TARGET_FUNC newTarget = nullptr, const std::string& scripts = std::string(),
                    const std::string& peculiar = "<PeculiarList/>",
                    const std::map<std::string, std::string>& documents = {});
    ~CStartedWrapper();
    CQDCMWrapper& Wrapper() { return m_Wrapper; }
    // Runs queued callbacks until none arrives for waitMs.
    void Pump(int waitMs = 50);
    // Runs queued callbacks until the predicate holds (at most about 10 s).
    bool PumpUntil(const std::function<bool()>& done);

private:
    CResourceFolder m_Folder;
    CQDCMWrapper m_Wrapper;
};

// Records every call as "<operation>[:<argument>...]"; exception arguments as their class name.
class CRecordingCallback : public IQDCMCallbackIF
{
public:
    std::vector<std::string> Lines();
    size_t Count();
    void Clear();

    void OnProbe(CQDCMNIFInfo* pNIFInfo, bool bAgain) override;
    void OnProbeEnd() override;
    void OnProbeException(CQDCMNIFInfo* pNIFInfo, EQDException* pException, CQDModuleInstance* pInstance,
                          CQDCallbackInfo* pInfo) override;
    void OnCommunicationProgress(CQDCMNIFInfo* pNIFInfo, const char* szEvent, size_t nValue) override;
    void OnGetListInfo(CQDCMNIFInfo* pNIFInfo) override;
    void OnGetDetail(CQDCMNIFInfo* pNIFInfo) override;
    void OnGetDetailException(CQDCMNIFInfo* pNIFInfo, EQDException* pException) override;
    void OnGetStatusListInfo(CQDCMNIFInfo* pNIFInfo) override;
    void OnGetStatusListInfoException(CQDCMNIFInfo* pNIFInfo, EQDException* pException) override;
    void OnRefreshData(CQDCMNIFInfo* pNIFInfo, const char* szDataSetName) override;
    void OnExecCommand(CQDCMNIFInfo* pNIFInfo, const char* szDataSetName) override;
    void OnRefreshDataException(CQDCMNIFInfo* pNIFInfo, const char* szDataSetName, EQDException* pException) override;
    void OnExecCommandException(CQDCMNIFInfo* pNIFInfo, const char* szDataSetName, EQDException* pException) override;
    void OnSetDetail(CQDCMNIFInfo* pNIFInfo) override;
    void OnSetDetailException(CQDCMNIFInfo* pNIFInfo, EQDException* pException) override;
    void OnFactReset(CQDCMNIFInfo* pNIFInfo) override;
    void OnFactResetException(CQDCMNIFInfo* pNIFInfo, EQDException* pException) override;
    void OnLogin(CQDCMNIFInfo* pNIFInfo, bool bOK) override;
    void OnLoginException(CQDCMNIFInfo* pNIFInfo, EQDException* pException) override;
    void OnChangePassword(CQDCMNIFInfo* pNIFInfo, bool bOK) override;
    void OnChangePasswordException(CQDCMNIFInfo* pNIFInfo, EQDException* pException) override;
    void OnRebootPolling(CQDCMNIFInfo* pNIFInfo, bool bOK) override;
    void OnRebootPollingException(CQDCMNIFInfo* pNIFInfo, EQDException* pException) override;
    void OnExecOperation(CQDCMNIFInfo* pNIFInfo, long lResult) override;
    void OnExecBuiltInCommand(CQDCMNIFInfo* pNIFInfo, long lResult) override;
    void OnExecBuiltInCommandException(CQDCMNIFInfo* pNIFInfo, long lResult) override;
    void OnGetDetailMakeProperty(CQDCMNIFInfo* pNIFInfo) override;
    void OnReserved(CQDCMNIFInfo* pNIFInfo, EQDException* pException) override;
    void OnGenerateProgress(CQDCMNIFInfo* pNIFInfo, const char* szEvent) override;
    void OnGetStatusListInfoMakeProperty(CQDCMNIFInfo* pNIFInfo) override;

protected:
    void Add(const std::string& line);

private:
    std::mutex m_Sync;
    std::vector<std::string> m_Lines;
};
