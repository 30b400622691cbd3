// devices tests - support
// DeviceTestSupport: resource folder, started wrapper and recording callback of the device tests.
#include "DeviceTestSupport.h"

#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "CMApiTestSupport.h"
#include "QDCMNIFInfo.h"
#include "QDException.h"
#include "QDTestDriver.h"

namespace fs = std::filesystem;

// Sets up the surroundings of a device test and turns what comes out into plain text.
// CStartedWrapper registers the test driver, writes its definition files into a temporary folder,
// and only then starts the wrapper on that folder. The test then drives the wrapper with Pump or
// PumpUntil. Calls that reach CRecordingCallback become lines the test can compare, kept under a
// mutex because they can come from different threads.
std::string Text(const CQDString& text) { return std::string(text.GetBuffer(), text.GetLength()); }

void SetRecordInt(CQDCMNIFInfo* pRecord, const char* path, int value)
{
    CQDVariant v;
    v.SetInt(value);
    pRecord->SetPropertyValue(path, v, true);
}

void SetRecordText(CQDCMNIFInfo* pRecord, const char* path, const std::string& text)
{
    CQDVariant v;
    v.SetString(CQDString(text.c_str()));
    pRecord->SetPropertyValue(path, v, true);
}

CResourceFolder::CResourceFolder()
{
    // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/qd-devices-XXXXXX";
    m_Root = mkdtemp(pattern);
    // Made here because the stream in Write creates no missing folders. Write, Path and PathInfo
    // use the same folder name, so change all four together.
    fs::create_directories(m_Root / "Default");
}

CResourceFolder::~CResourceFolder()
{
    // With an error code, a failed removal is reported here instead of thrown; an exception
    // leaving the destructor would end the test program.
    std::error_code error;
    fs::remove_all(m_Root, error);
}

void CResourceFolder::Write(const std::string& name, const std::string& bytes)
{
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // when Write returns. An existing file of that name is replaced, and binary mode keeps archive
    // bytes unchanged.
    std::ofstream(m_Root / "Default" / name, std::ios::binary) << bytes;
}

fs::path CResourceFolder::Path(const std::string& name) const { return m_Root / "Default" / name; }

CQDLocalizeUtility CResourceFolder::PathInfo() const
{
    CQDLocalizeUtility info;
    info.SetRootPath(m_Root.c_str());
    info.SetDefaultFolder("Default");
    return info;
}

CStartedWrapper::CStartedWrapper(const std::vector<std::string>& modules, const std::string& mapping,
                                 QD_NEW_TARGET_FUNC newTarget, const std::string& scripts,
                                 const std::string& peculiar, const std::map<std::string, std::string>& documents)
{
    // The driver is set up through static calls, not through this object, so the setup comes
    // before the wrapper starts. Tests set their answers after construction, as CCommandFixture
    // does in SetUp.
    CTestModule::Reset();
    CTestModule::RegisterAs(modules);
    std::map<std::string, std::string> archive = documents;
    // Assigned after the copy, so the mapping argument wins over a "ModuleMapping" entry in
    // documents.
    archive["ModuleMapping"] = mapping;
    m_Folder.Write("qdres200.dat", BuildDefineArchive(archive, scripts));
    m_Folder.Write("Peculiar.xml", peculiar);
    CQDLocalizeUtility info = m_Folder.PathInfo();
    // Both files are written by now, and the same path info serves for both arguments.
    CQDCMWrapper::InisializeAPI(&info, &info);
    m_Wrapper.Inisialize(newTarget, nullptr, nullptr);
}

// m_Folder is declared before m_Wrapper and so is destroyed after it: the files still exist while
// the wrapper shuts down.
CStartedWrapper::~CStartedWrapper()
{
    // Gives callbacks still queued one last round before Terminate.
    Pump(0);
    QD_SILENT_BEGIN
        m_Wrapper.Terminate();
    QD_SILENT_END
}

void CStartedWrapper::Pump(int waitMs)
{
    // A round is judged by its length alone. With waitMs 50, a call back after 3 ms counts as
    // having handled something and the loop goes on; one that took 50 ms or more ends it. With 0
    // the condition holds after the first call, so Pump(0) is exactly one round.
    for (;;)
    {
        const auto start = std::chrono::steady_clock::now();
        m_Wrapper.ProcessCallback(waitMs);
        if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(waitMs))
            return;
    }
}

bool CStartedWrapper::PumpUntil(const std::function<bool()>& done)
{
    // 1000 rounds of 10 ms give the limit of about 10 s; rounds that return early use up the count
    // too.
    for (int round = 0; round < 1000; ++round)
    {
        // Tested before pumping, so a condition that already holds costs no round. The predicate
        // runs on the calling thread, between rounds.
        if (done())
            return true;
        m_Wrapper.ProcessCallback(10);
    }
    // The last round may have fulfilled the condition after its test at the top of the loop.
    return done();
}

namespace
{
// A null exception is a valid input and gives "null", so OnReserved without one is recorded as
// "OnReserved:null". The exception is only read here, not released.
std::string Name(EQDException* pException) { return pException != nullptr ? Text(pException->GetName()) : "null"; }
} // namespace

// Returns a copy made under the lock, so a test can walk through it while another thread adds
// lines.
std::vector<std::string> CRecordingCallback::Lines()
{
    std::lock_guard<std::mutex> lock(m_Sync);
    return m_Lines;
}

size_t CRecordingCallback::Count()
{
    std::lock_guard<std::mutex> lock(m_Sync);
    return m_Lines.size();
}

void CRecordingCallback::Clear()
{
    std::lock_guard<std::mutex> lock(m_Sync);
    m_Lines.clear();
}

// Every callback below ends here. CCommandFixture::IsEnd matches a line that equals a name or
// starts with it and a colon, so the name must stay first and spelled as there.
void CRecordingCallback::Add(const std::string& line)
{
    std::lock_guard<std::mutex> lock(m_Sync);
    m_Lines.push_back(line);
}

void CRecordingCallback::OnProbe(CQDCMNIFInfo*, bool bAgain) { Add(std::string("OnProbe:") + (bAgain ? "1" : "0")); }
void CRecordingCallback::OnProbeEnd() { Add("OnProbeEnd"); }
// Only the exception's class name is kept; the module instance and the callback info leave no
// trace in the line.
void CRecordingCallback::OnProbeException(CQDCMNIFInfo*, EQDException* e, CQDModuleInstance*, CQDCallbackInfo*)
{
    Add("OnProbeException:" + Name(e));
}
void CRecordingCallback::OnCommunicationProgress(CQDCMNIFInfo*, const char* szEvent, size_t nValue)
{
    Add(std::string("OnCommunicationProgress:") + szEvent + ":" + std::to_string(nValue));
}
void CRecordingCallback::OnGetListInfo(CQDCMNIFInfo*) { Add("OnGetListInfo"); }
void CRecordingCallback::OnGetDetail(CQDCMNIFInfo*) { Add("OnGetDetail"); }
void CRecordingCallback::OnGetDetailException(CQDCMNIFInfo*, EQDException* e) { Add("OnGetDetailException:" + Name(e)); }
void CRecordingCallback::OnGetStatusListInfo(CQDCMNIFInfo*) { Add("OnGetStatusListInfo"); }
void CRecordingCallback::OnGetStatusListInfoException(CQDCMNIFInfo*, EQDException* e)
{
    Add("OnGetStatusListInfoException:" + Name(e));
}
void CRecordingCallback::OnRefreshData(CQDCMNIFInfo*, const char* szDataSetName)
{
    Add(std::string("OnRefreshData:") + szDataSetName);
}
void CRecordingCallback::OnExecCommand(CQDCMNIFInfo*, const char* szDataSetName)
{
    Add(std::string("OnExecCommand:") + szDataSetName);
}
// The data set comes before the exception name, giving "OnRefreshDataException:<set>:<exception>".
void CRecordingCallback::OnRefreshDataException(CQDCMNIFInfo*, const char* szDataSetName, EQDException* e)
{
    Add(std::string("OnRefreshDataException:") + szDataSetName + ":" + Name(e));
}
void CRecordingCallback::OnExecCommandException(CQDCMNIFInfo*, const char* szDataSetName, EQDException* e)
{
    Add(std::string("OnExecCommandException:") + szDataSetName + ":" + Name(e));
}
void CRecordingCallback::OnSetDetail(CQDCMNIFInfo*) { Add("OnSetDetail"); }
void CRecordingCallback::OnSetDetailException(CQDCMNIFInfo*, EQDException* e) { Add("OnSetDetailException:" + Name(e)); }
void CRecordingCallback::OnFactReset(CQDCMNIFInfo*) { Add("OnFactReset"); }
void CRecordingCallback::OnFactResetException(CQDCMNIFInfo*, EQDException* e) { Add("OnFactResetException:" + Name(e)); }
// A refused login is recorded as "OnLogin:0", not as an exception, and still counts as an end for
// IsEnd.
void CRecordingCallback::OnLogin(CQDCMNIFInfo*, bool bOK) { Add(std::string("OnLogin:") + (bOK ? "1" : "0")); }
void CRecordingCallback::OnLoginException(CQDCMNIFInfo*, EQDException* e) { Add("OnLoginException:" + Name(e)); }
void CRecordingCallback::OnChangePassword(CQDCMNIFInfo*, bool bOK)
{
    Add(std::string("OnChangePassword:") + (bOK ? "1" : "0"));
}
void CRecordingCallback::OnChangePasswordException(CQDCMNIFInfo*, EQDException* e)
{
    Add("OnChangePasswordException:" + Name(e));
}
void CRecordingCallback::OnRebootPolling(CQDCMNIFInfo*, bool bOK)
{
    Add(std::string("OnRebootPolling:") + (bOK ? "1" : "0"));
}
void CRecordingCallback::OnRebootPollingException(CQDCMNIFInfo*, EQDException* e)
{
    Add("OnRebootPollingException:" + Name(e));
}
// IsEnd does not list this operation, so a test that waits for it has to pass Finish its own
// predicate.
void CRecordingCallback::OnExecOperation(CQDCMNIFInfo*, long lResult) { Add("OnExecOperation:" + std::to_string(lResult)); }
void CRecordingCallback::OnExecBuiltInCommand(CQDCMNIFInfo*, long lResult)
{
    Add("OnExecBuiltInCommand:" + std::to_string(lResult));
}
void CRecordingCallback::OnExecBuiltInCommandException(CQDCMNIFInfo*, long lResult)
{
    Add("OnExecBuiltInCommandException:" + std::to_string(lResult));
}
void CRecordingCallback::OnGetDetailMakeProperty(CQDCMNIFInfo*) { Add("OnGetDetailMakeProperty"); }
void CRecordingCallback::OnReserved(CQDCMNIFInfo*, EQDException* e) { Add("OnReserved:" + Name(e)); }
// CCommandFixture::Queued filters these lines out by the prefix "OnGenerateProgress:", so keep the
// two in step.
void CRecordingCallback::OnGenerateProgress(CQDCMNIFInfo*, const char* szEvent)
{
    Add(std::string("OnGenerateProgress:") + szEvent);
}
void CRecordingCallback::OnGetStatusListInfoMakeProperty(CQDCMNIFInfo*) { Add("OnGetStatusListInfoMakeProperty"); }
