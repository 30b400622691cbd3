// Tests of CQDCfgDummyPropertyNIFInfo: the record of the template check takes its properties from
// a dummy-property file and generates its list and detail definitions from the built generic
// template set, whose dialog values then read the file's values.
#include <gtest/gtest.h>

#include <string>

#include "../QDStdShare/support/FileTestSupport.h"
#include "DUIIOData.h"
#include "DUIIODataCollection.h"
#include "QDCMWrapper.h"
#include "QDCfgDummyPropertyNIFInfo.h"
#include "QDCfgDummyPropertyXMLFileLoader.h"
#include "QDLocalizeUtility.h"
#include "QDProperty.h"
#include "QDTargetLock.h"
#include "support/CfgManagerFixture.h"

namespace
{
std::string Str(const CQDString& text) { return std::string(text.GetBuffer(), text.GetLength()); }

// The IP address stands under two paths with the same value. The A2 set changes the device name
// alone, so that name tells which sets were merged.
const char* const kDummyFile = R"(<?xml version="1.0" encoding="utf-8"?>
<DummyPropertyInfo xmlns="http://quindara.invalid/quindara/2009/05/dummy-property-info">
  <DummyPropertySet hardwareType="default">
    <Property path="QDPC.02_0000_01.ModelName" dataType="String" value="Generic NIF"/>
    <Property path="MACAddress" dataType="MACAddress" value="00:1B:00:00:00:09"/>
    <Property path="IPAddress" dataType="IPV4Address" value="192.0.2.9"/>
    <Property path="QDPC.01_0010.IPAddress" dataType="IPV4Address" value="192.0.2.9"/>
    <Property path="QDPC.01_0020.DeviceName" dataType="String" value="front-desk"/>
  </DummyPropertySet>
  <DummyPropertySet hardwareType="A2">
    <Property path="QDPC.01_0020.DeviceName" dataType="String" value="lab-printer"/>
  </DummyPropertySet>
</DummyPropertyInfo>
)";

class DummyPropertyNIFInfoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Resources.SetRootPath((BuiltResourceRoot() + "/Resources").c_str());
        m_Resources.SetDefaultFolder("Default");
        m_Templates.SetRootPath((BuiltResourceRoot() + "/TemplateSet").c_str());
        m_Templates.SetDefaultFolder("Default");
        // Cached template files are dropped first, so that the templates come from the root just
        // set.
        CQDCMWrapper::RemoveTemplateFileCache();
        // The API gets the addresses of two fixture members, whose folders must be set by now;
        // TearDown ends the API while both still exist.
        CQDCMWrapper::InisializeAPI(&m_Resources, &m_Templates);
        WriteFileText(m_Folder.Join("dummy.xml"), kDummyFile);
        // When this fails, GoogleTest skips the test body.
        ASSERT_TRUE(m_Loader.Load(m_Folder.Join("dummy.xml").c_str()));
    }
    void TearDown() override { CQDCMWrapper::TerminateAPI(); }
    // Reads through the record's DUI manager, so the test calls this after ResetDUIManager and
    // RebuildDetail; the name is that of a dialog item, not a property path.
    std::string Item(CQDCfgDummyPropertyNIFInfo& record, const char* name)
    {
        CDUIIOData* pIOData = record.GetDUIManager()->GetIODatas()->Find(name);
        if (pIOData == nullptr)
            return "<missing>";
        CQDVariant value;
        pIOData->GetValue(value);
        return Str(value.ToString(""));
    }

    CScopedTempFolder m_Folder;
    CQDLocalizeUtility m_Resources;
    CQDLocalizeUtility m_Templates;
    CQDCfgDummyPropertyXMLFileLoader m_Loader;
    CQDCMWrapper m_Wrapper;
};

TEST_F(DummyPropertyNIFInfoTest, GeneratesItsSetsFromTheGenericTemplateSet)
{
    CQDCfgDummyPropertyNIFInfo record;
    // SetDummyProperty needs the wrapper and throws without it, as the second test shows.
    record.SetQDCMWrapper(&m_Wrapper);
    // The merge comes before the generation, so the file's values are in the record when its sets
    // and dialog are built.
    ASSERT_TRUE(record.MergeByHardwareType(m_Loader, "A2"));
    record.SetDummyProperty("GenericNIF");
    record.ResetDUIManager();
    record.RebuildDetail();

    EXPECT_EQ(record.GetListInfoSet().GetDeviceInfos().GetCount(),
              record.GetDetailInfoSet().GetDeviceInfos().GetCount());
    // Equal counts alone would also let two empty sets pass.
    EXPECT_GT(record.GetDetailInfoSet().GetDeviceInfos().GetCount(), 0);
    CQDVariant model;
    // Starts at -1, so the 0 checked below must have been written by GetData.
    int status = -1;
    record.GetDetailInfoSet().GetData("Info_ModelName", model, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Str(model.ToString("")), "Generic NIF");
    // The dialog reads the file's values, the hardware type's set over the default one.
    EXPECT_EQ(Item(record, "Info_MACAddress"), "00:1B:00:00:00:09");
    EXPECT_EQ(Item(record, "General_DeviceName"), "lab-printer");
    EXPECT_EQ(Item(record, "TCPIP_IPAddress"), "192.0.2.9");
    // The file holds no value for this item; it exists because the templates, not the file, decide
    // which items there are.
    EXPECT_NE(record.GetDUIManager()->GetIODatas()->Find("SNMP_ReadCommunity"), nullptr);
    // The list values come through the record's row.
    EXPECT_EQ(Str(record.GetValueString("Info_ModelName", false)), "Generic NIF");
}

TEST_F(DummyPropertyNIFInfoTest, MergeNeedsALoadedFileAndGenerationAWrapper)
{
    CQDCfgDummyPropertyNIFInfo record;
    CQDCfgDummyPropertyXMLFileLoader empty;
    EXPECT_FALSE(record.MergeByHardwareType(empty, nullptr));
    EXPECT_TRUE(record.MergeByHardwareType(m_Loader, nullptr));
    {
        // The property pointer is used under the record's lock, and the block releases that lock
        // before SetDummyProperty is called.
        CQDTargetLock lock(&record);
        CQDProperty* pName = record.FindProperty("QDPC.01_0020.DeviceName", false);
        ASSERT_NE(pName, nullptr);
        EXPECT_EQ(Str(pName->ToString("")), "front-desk");
    }
    // Stays empty when nothing is thrown, which makes the last check fail.
    std::string thrown;
    try
    {
        record.SetDummyProperty("GenericNIF");
    }
    catch (EQDException* pException)
    {
        // The exception is caught by pointer and has to be released with Delete, so its name is
        // copied out before that.
        thrown = Str(pException->GetName());
        pException->Delete();
    }
    EXPECT_EQ(thrown, "EQDNullObjectException");
}
} // namespace
