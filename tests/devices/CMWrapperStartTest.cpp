// devices tests
// CMWrapperStartTest: a program whose process state InisializeAPI has not touched yet, so the
// wrapper's refusals without path informations show.
#include <gtest/gtest.h>

#include "QDCMWrapper.h"
#include "QDException.h"
#include "support/DeviceTestSupport.h"

namespace
{
std::string Message(EQDException* pException)
{
    TQDExceptionHolder holder(pException);
    return Text(pException->GetName()) + " " + Text(pException->GetMessage());
}
} // namespace

TEST(CMWrapperStart, WithoutPathInformationNothingIsReadFromTheCurrentFolder)
{
    CQDCMWrapper wrapper;
    try
    {
        wrapper.Inisialize(nullptr, nullptr, nullptr);
        FAIL() << "started without a resource path";
    }
    catch (EQDException* e)
    {
        const std::string text = Message(e);
        EXPECT_EQ(text.rfind("EQDUnexpectedException", 0), 0u) << text;
        EXPECT_NE(text.find("resource path"), std::string::npos) << text;
    }
    try
    {
        CQDCMWrapper::InisializeAPI(nullptr, nullptr);
        FAIL() << "loaded a template set without a template-set path";
    }
    catch (EQDException* e)
    {
        const std::string text = Message(e);
        EXPECT_NE(text.find("template-set path"), std::string::npos) << text;
    }
}

TEST(CMWrapperStart, AMissingTemplateSetEndsInisializeAPI)
{
    CResourceFolder folder;
    CQDLocalizeUtility info = folder.PathInfo();
    try
    {
        CQDCMWrapper::InisializeAPI(&info, &info);
        FAIL() << "no Peculiar.dat and no Peculiar.xml";
    }
    catch (EQDException* e)
    {
        TQDExceptionHolder holder(e);
    }
    // A template set that is plain XML loads into the shared generator.
    folder.Write("Peculiar.xml", R"(<PeculiarList><TemplateSet name="Generic"/></PeculiarList>)");
    CQDCMWrapper::InisializeAPI(&info, &info);
    CQDCMWrapper wrapper;
    EXPECT_NE(wrapper.GetXmlGenerator(), nullptr);
}
