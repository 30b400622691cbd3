// devices tests
// TemplateCacheTest: the CM wrapper's caches of template documents and scripts, read from a
// temporary template-set folder holding containers written by the definition loader, plain XML
// and script source.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "CMApiTestSupport.h"
#include "DUIDefineLoader.h"
#include "QDCMWrapper.h"
#include "QDException.h"
#include "QDFileStream.h"
#include "QDScriptCollection.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"
#include "support/DeviceTestSupport.h"

namespace
{
// Checks which template files are read, cached and read again by running the wrapper on real files
// in a temporary folder. SetUp writes the sources, packs two of them into containers and
// initialises the API last, so the template set is in place when it is read. Comparing returned
// pointers tells a cached object from a new one, and rewriting a file on disk shows when its
// content is read again. TearDown terminates the API while the folder and its path information
// still exist, because fixture members are destroyed after it.
class TemplateCache : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Folder.Write("Peculiar.xml", "<PeculiarList/>");
        m_Folder.Write("Plain.xml", R"(<Root a="1"/>)");
        m_Folder.Write("Script.scr", "int F()\n{\n\treturn 1;\n}\n");
        m_Folder.Write("BoxSource.xml", R"(<Boxed b="2"><Inner/></Boxed>)");
        m_Folder.Write("ScriptSource.scr", "int Boxed()\n{\n\treturn 2;\n}\n");
        Pack("Box.dat", [&](CDUIDefineLoader& loader) { loader.LoadXmlFile(m_Folder.Path("BoxSource.xml").c_str()); },
             "");
        Pack("Scripts.dat",
             [&](CDUIDefineLoader& loader) { loader.LoadScriptFile(m_Folder.Path("ScriptSource.scr").c_str()); },
             m_Folder.Path("ScriptSource.scr").string());
        m_Info = m_Folder.PathInfo();
        // Peculiar.xml has to be on disk by now: this call reads the template set and raises if it
        // cannot be parsed.
        CQDCMWrapper::InisializeAPI(&m_Info, &m_Info);
    }
    void TearDown() override { CQDCMWrapper::TerminateAPI(); }

    // The fill callback picks the XML or the script loader, so one helper makes both kinds of
    // container. It runs before SaveBinary, and the source file it loads must already be in the
    // folder.
    template <class TFill>
    void Pack(const std::string& name, TFill fill, const std::string& selection)
    {
        CDUIDefineLoader loader;
        fill(loader);
        CQDFileStream stream;
        stream.SetPath(m_Folder.Path(name).c_str());
        loader.SaveBinary(&stream, selection.c_str());
    }
    // A document without a root element gives an empty name, but a null document is not accepted.
    static std::string RootName(CQDXmlDocument* pDocument)
    {
        CQDXmlElement* pRoot = pDocument->GetDocumentElement();
        return pRoot != nullptr ? Text(pRoot->GetNodeName()) : "";
    }

    CResourceFolder m_Folder;
    CQDLocalizeUtility m_Info;
};
} // namespace

TEST_F(TemplateCache, DocumentsFromContainersPlainXmlOrNothing)
{
    CQDCMWrapper wrapper;
    CQDXmlDocument* pPlain = wrapper.GetDefineDocument("Plain.xml", "DataTypes");
    ASSERT_NE(pPlain, nullptr);
    EXPECT_EQ(RootName(pPlain), "Root");
    EXPECT_EQ(Text(pPlain->GetFileName()), "Plain.xml");
    EXPECT_EQ(Text(pPlain->GetFileType()), "DataTypes");
    EXPECT_EQ(Text(pPlain->GetFilePath()), m_Folder.Path("Plain.xml").string());
    // The type is not part of the cache key: the same name asked for with another type returns the
    // same object.
    EXPECT_EQ(wrapper.GetDefineDocument("Plain.xml", "Other"), pPlain);

    CQDXmlDocument* pBox = CQDCMWrapper::GetTemplateDefineDocument("Box.dat", "UILayout");
    EXPECT_EQ(RootName(pBox), "Boxed");
    EXPECT_EQ(Text(pBox->GetFileType()), "UILayout");

    // A missing file gives a document without a root instead of null. It still carries its path
    // and is cached like a real one.
    CQDXmlDocument* pMissing = CQDCMWrapper::GetTemplateDefineDocument("Missing.xml", "T");
    EXPECT_EQ(pMissing->GetDocumentElement(), nullptr);
    EXPECT_EQ(Text(pMissing->GetFilePath()), m_Folder.Path("Missing.xml").string());
    EXPECT_EQ(CQDCMWrapper::GetTemplateDefineDocument("Missing.xml", "T"), pMissing);

    // Without a name there is nothing to cache under, so two calls give two separate documents and
    // the caller has to release both. The named documents above are not released here.
    CQDXmlDocument* pEmpty = CQDCMWrapper::GetTemplateDefineDocument("", "T");
    CQDXmlDocument* pEmpty2 = CQDCMWrapper::GetTemplateDefineDocument(nullptr, "T");
    EXPECT_NE(pEmpty, pEmpty2);
    EXPECT_EQ(pEmpty->GetDocumentElement(), nullptr);
    pEmpty->Release();
    pEmpty2->Release();
}

TEST_F(TemplateCache, ABrokenFileRaisesAndIsNotCached)
{
    m_Folder.Write("Broken.xml", "<Root><unclosed></Root>");
    EXPECT_NE(ThrownName([&] { CQDCMWrapper::GetTemplateDefineDocument("Broken.xml", "T"); }), "");
    // The same name is asked for again after the repair. Had the failed document stayed in the
    // cache, the second request would not see the new content.
    m_Folder.Write("Broken.xml", "<Root/>");
    EXPECT_EQ(RootName(CQDCMWrapper::GetTemplateDefineDocument("Broken.xml", "T")), "Root");
}

TEST_F(TemplateCache, ScriptsFromContainersSourceOrNothing)
{
    CQDCMWrapper wrapper;
    // Unlike documents, a script without a name gives null, so callers must check for it.
    EXPECT_EQ(wrapper.GetActionScript(""), nullptr);
    EXPECT_EQ(wrapper.GetActionScript(nullptr), nullptr);
    CQDScriptCollection* pSource = wrapper.GetActionScript("Script.scr");
    ASSERT_NE(pSource, nullptr);
    EXPECT_NE(pSource->FindByName(CQDString("F")), nullptr);
    EXPECT_EQ(wrapper.GetActionScript("Script.scr"), pSource);
    CQDScriptCollection* pBoxed = wrapper.GetActionScript("Scripts.dat");
    EXPECT_NE(pBoxed->FindByName(CQDString("Boxed")), nullptr);
    // A named script whose file is missing is an empty collection, cached under its name, not
    // null.
    CQDScriptCollection* pMissing = wrapper.GetActionScript("Missing.scr");
    ASSERT_NE(pMissing, nullptr);
    EXPECT_EQ(pMissing->GetCount(), 0);
    EXPECT_EQ(wrapper.GetActionScript("Missing.scr"), pMissing);
    // A compile error keeps what compiled before it.
    m_Folder.Write("Half.scr", "int Good()\n{\n\treturn 1;\n}\nint Bad(\n");
    // The compile error does not reach the caller as an exception, unlike the broken XML document
    // in the test above.
    CQDScriptCollection* pHalf = wrapper.GetActionScript("Half.scr");
    EXPECT_NE(pHalf->FindByName(CQDString("Good")), nullptr);
}

TEST_F(TemplateCache, ReloadKeepsTheObjectsAndRefreshesTheirContent)
{
    CQDXmlDocument* pPlain = CQDCMWrapper::GetTemplateDefineDocument("Plain.xml", "T");
    CQDXmlDocument* pBox = CQDCMWrapper::GetTemplateDefineDocument("Box.dat", "T");
    CQDScriptCollection* pScripts = CQDCMWrapper::GetTemplateActionScript("Script.scr");
    m_Folder.Write("Plain.xml", R"(<Changed a="2"/>)");
    m_Folder.Write("Script.scr", "int G()\n{\n\treturn 2;\n}\n");
    // Reload refills the cached objects in place, so pointers taken before it stay usable. The new
    // script replaces the old one: G is found afterwards and F is gone.
    CQDCMWrapper::ReloadTemplateFileCache();
    EXPECT_EQ(CQDCMWrapper::GetTemplateDefineDocument("Plain.xml", "T"), pPlain);
    EXPECT_EQ(CQDCMWrapper::GetTemplateActionScript("Script.scr"), pScripts);
    EXPECT_EQ(RootName(pPlain), "Changed");
    EXPECT_EQ(Text(pPlain->GetFileName()), "Plain.xml");
    EXPECT_EQ(Text(pPlain->GetFilePath()), m_Folder.Path("Plain.xml").string());
    EXPECT_EQ(RootName(pBox), "Boxed");
    EXPECT_NE(pScripts->FindByName(CQDString("G")), nullptr);
    EXPECT_EQ(pScripts->FindByName(CQDString("F")), nullptr);
    // A file gone bad is passed over; the others still reload.
    m_Folder.Write("Plain.xml", "<Root");
    EXPECT_NO_THROW(CQDCMWrapper::ReloadTemplateFileCache());

    // Plain.xml was last left broken, so the root "Again" can come only from a fresh read after
    // the cache was emptied. The pointers taken earlier are not used past this point.
    CQDCMWrapper::RemoveTemplateFileCache();
    m_Folder.Write("Plain.xml", R"(<Again/>)");
    EXPECT_EQ(RootName(CQDCMWrapper::GetTemplateDefineDocument("Plain.xml", "T")), "Again");
}

TEST_F(TemplateCache, ATemplateSetContainerIsPreferredToPlainXml)
{
    m_Folder.Write("PeculiarSource.xml", R"(<PeculiarList><TemplateSet name="FromContainer"/></PeculiarList>)");
    Pack("Peculiar.dat",
         [&](CDUIDefineLoader& loader) { loader.LoadXmlFile(m_Folder.Path("PeculiarSource.xml").c_str()); }, "");
    m_Folder.Write("Peculiar.xml", "this is not XML");
    // The plain file would fail: the container is read.
    EXPECT_NO_THROW(CQDCMWrapper::InisializeAPI(&m_Info, &m_Info));
    // Now neither the container nor the plain file can be read, so initialisation raises.
    m_Folder.Write("Peculiar.dat", "QDDU broken");
    EXPECT_NE(ThrownName([&] { CQDCMWrapper::InisializeAPI(&m_Info, &m_Info); }), "");
}
