// link tests
// CMWrapperDriversLinkTest: a program linked as a build outside this tree links the engine, its
// archives by path with none of CMake's usage requirements. It starts the engine through the CM
// wrapper alone, as the application does, and names no driver: a request finds its built-in one.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "QDCMApi.h"
#include "QDCMWrapper.h"
#include "QDException.h"
#include "QDExecFunc.h"
#include "QDLocalizeUtility.h"
#include "QDMDExecFunc.h"
#include "QDMDSNMP.h"
#include "QDModuleController.h"
#include "QDModuleInstance.h"
#include "QDTarget.h"

namespace fs = std::filesystem;

namespace
{
std::string Text(const CQDString& text) { return std::string(text.GetBuffer(), text.GetLength()); }

// A resource folder with the engine's file list, a mapping of one executor instance and an empty
// template set.
class CResources
{
public:
    CResources()
    {
        char pattern[] = "/tmp/qd-link-XXXXXX";
        m_Root = mkdtemp(pattern);
        fs::create_directories(m_Root / "Default");
        Write("qdres201.dat", "<FileList><File name=\"ModuleMapping.xml\" type=\"xml\"/></FileList>");
        Write("ModuleMapping.xml", "<ModuleMapping><Module name=\"QDMDExecFunc\"/>"
                                   "<Instance name=\"Exec\" module=\"QDMDExecFunc\" method=\"ExecFunction\"/>"
                                   "</ModuleMapping>");
        Write("Peculiar.xml", "<PeculiarList/>");
    }
    ~CResources()
    {
        std::error_code error;
        fs::remove_all(m_Root, error);
    }
    CQDLocalizeUtility PathInfo() const
    {
        CQDLocalizeUtility info;
        info.SetRootPath(m_Root.c_str());
        info.SetDefaultFolder("Default");
        return info;
    }

private:
    void Write(const std::string& name, const std::string& text)
    {
        std::ofstream(m_Root / "Default" / name, std::ios::binary) << text;
    }

    fs::path m_Root;
};

TEST(CMWrapperDriversLinkTest, ARequestFindsItsBuiltInDriver)
{
    CResources resources;
    CQDLocalizeUtility info = resources.PathInfo();
    CQDCMWrapper wrapper;
    CQDModuleController* pController = wrapper.GetApi()->GetController();
    CQDTarget* pTarget = nullptr;
    try
    {
        CQDCMWrapper::InisializeAPI(&info, &info);
        wrapper.Inisialize(nullptr, nullptr, nullptr);
        EXPECT_NE(dynamic_cast<CQDMDSNMP*>(pController->GetModule("QDMDSNMP")), nullptr);
        pTarget = pController->NewTarget();
        CQDModuleInstance* pInstance = pController->CreateInstance(pTarget, "Exec", nullptr);
        ASSERT_NE(pInstance, nullptr);
        EXPECT_NE(dynamic_cast<CQDExecFunc*>(pInstance->GetModInstanceIF()), nullptr);
        pController->DestroyModuleInstance(pInstance);
        // The request runs the executor on this thread and leaves nothing behind.
        EXPECT_EQ(pController->Request(pTarget, "Exec", nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr),
                  nullptr);
    }
    catch (EQDException* pEx)
    {
        TQDExceptionHolder holder(pEx);
        ADD_FAILURE() << Text(pEx->GetMessage());
    }
    if (pTarget != nullptr)
        pTarget->Destroy(false);
    wrapper.Terminate();
    CQDCMWrapper::TerminateAPI();
}
}  // namespace
