// QDDevices - device records
// QDXmlSettingsFile: CQDXmlSettingsFile, one XML file of the settings folder held in memory.
#include "QDXmlSettingsFile.h"

#include <string>

#include "QDException.h"
#include "QDFileStream.h"
#include "QDFileUtility.h"
#include "QDMemoryStream.h"
#include "QDTrace.h"
#include "QDXmlElement.h"
#include "QDXmlFileSave.h"
#include "QDXmlNodeList.h"

namespace
{
// Keeps one settings file as an XML document in memory. Load reads and checks the file through
// ReadFile, whose failures all go through Refuse as EQDOpenException; Load then either sets the
// unusable file aside and makes a new one, or passes the refusal on. The loaded flag ties the
// calls together: it is set only at the end of a successful Load, cleared by Close, and an
// unforced Save does nothing without it.
const char* const kModule = "QDConfig";
const char* const kFile = "QDXmlSettingsFile";
constexpr int kFolderMode = 0700;
const char* const kBrokenSuffix = ".broken";

CQDString JoinPath(const CQDString& folder, const CQDString& name)
{
    CQDString path = folder;
    path += "/";
    path += name;
    return path;
}

} // namespace

CQDXmlSettingsFile::CQDXmlSettingsFile(const char* fileName, const char* rootName, const char* xmlns,
                                       const char* errorText)
    : m_strFileName(fileName), m_strRootName(rootName), m_strXmlns(xmlns), m_strErrorText(errorText)
{
}

CQDXmlElement* CQDXmlSettingsFile::Load(const char* folder)
{
    QD_WRAP_BEGIN
    m_bLoaded = false;
    m_strFolder = folder != nullptr ? folder : "";
    m_strFilePath = JoinPath(m_strFolder, m_strFileName);
    m_Document.Clear();
    // Leftover temporary files of this settings file are removed before reading, but only if the
    // folder is already there; Save creates it when needed.
    if (IsFileExists(m_strFolder.GetBuffer(), QD_FILE_KIND_ANY))
        QDRemoveStaleTempFiles(m_strFolder.GetBuffer(), m_strFileName.GetBuffer());
    m_strBrokenCopy = "";
    bool bMake = !IsFileExists(m_strFilePath.GetBuffer(), QD_FILE_KIND_ANY);
    if (!bMake)
    {
        try
        {
            ReadFile();
        }
        catch (EQDOpenException* pEx)
        {
            // The user's bytes are kept aside before anything is written over them; without a copy
            // the refusal stands.
            std::string copy;
            // The same exception goes on to the caller when the path is not of the file kind or no
            // copy could be made, so it must not be deleted before this test.
            if (!IsFileExists(m_strFilePath.GetBuffer(), QD_FILE_KIND_FILE) ||
                !QDKeepFileCopy(m_strFilePath.GetBuffer(), kBrokenSuffix, copy))
                throw;
            pEx->Delete();
            m_strBrokenCopy = copy.c_str();
            TraceLog(kModule, kFile, __LINE__, 0, "CQDXmlSettingsFile::Load(): unusable file kept as %s", copy.c_str());
            bMake = true;
        }
    }
    if (bMake)
    {
        // The document is empty at this point, cleared either at the start of Load or by Refuse,
        // so the new element becomes its only root.
        CQDXmlElement* pRoot = m_Document.CreateElement(m_strRootName.GetBuffer());
        m_Document.AppendChild(pRoot);
        pRoot->SetAttribute("xmlns", m_strXmlns.GetBuffer());
        // Forced, because the loaded flag is still false and a plain Save would return without
        // writing.
        Save(true);
        // Reading the new file back puts it through the same checks as an existing one. A failure
        // here leaves Load as an exception, with no second attempt at replacement.
        ReadFile();
    }
    m_bLoaded = true;
    return m_Document.GetDocumentElement();
    QD_WRAP_END(kModule, kFile)
}

void CQDXmlSettingsFile::ReadFile()
{
    try
    {
        CQDFileStream stream;
        stream.SetPath(m_strFilePath.GetBuffer());
        stream.Open(QD_STREAM_MODE_READ);
        m_Document.Parse(&stream);
        // The parser accepts names that the writer refuses: such a file could never be saved.
        CQDMemoryStream probe;
        // A trial save to memory makes an unwritable document fail now, while the file on disk is
        // still untouched.
        m_Document.Save(&probe);
    }
    catch (EQDException* pEx)
    {
        TQDExceptionHolder holder(pEx);
        // Refuse copies the message into its own text before it throws, so the new exception does
        // not depend on the old one.
        Refuse(pEx->GetMessage().GetBuffer());
    }
    CQDXmlElement* pRoot = m_Document.GetDocumentElement();
    // Only the root's tag name is compared; its xmlns attribute is not checked.
    if (pRoot == nullptr || pRoot->GetTagName() != m_strRootName)
        Refuse("unexpected document element");
}

void CQDXmlSettingsFile::Refuse(const char* reason)
{
    m_Document.Clear();
    CQDString text = m_strErrorText;
    text += " ";
    text += m_strFilePath;
    text += ": ";
    text += reason;
    QD_THROW_ARGS(EQDOpenException, kModule, kFile, text.GetBuffer(), 0);
}

void CQDXmlSettingsFile::Save(bool bForce)
{
    QD_WRAP_BEGIN
    if (!m_bLoaded && !bForce)
        return;
    // The folder must exist before the file can be written into it. Mode 0700 gives access to the
    // owner alone.
    MakeFolders(m_strFolder.GetBuffer(), kFolderMode);
    m_Document.SetFormatOutput(true);
    QDSaveXmlDocumentAtomically(m_Document, m_strFilePath.GetBuffer(), kModule, kFile);
    QD_WRAP_END(kModule, kFile)
}

void CQDXmlSettingsFile::Close()
{
    m_bLoaded = false;
    m_strFilePath = "";
    m_strFolder = "";
}

bool CQDXmlSettingsFile::IsLoaded() const { return m_bLoaded; }

CQDXmlDocument& CQDXmlSettingsFile::GetDocument() { return m_Document; }

const CQDString& CQDXmlSettingsFile::GetFilePath() const { return m_strFilePath; }

const CQDString& CQDXmlSettingsFile::GetFolder() const { return m_strFolder; }

const CQDString& CQDXmlSettingsFile::GetBrokenCopy() const { return m_strBrokenCopy; }

// Recurses into the children first, always with bSelf true, so the flag matters only for the
// starting element. If a holds b and d, and b holds c, the visits are c, b, d, and then a if bSelf
// is set. Text and other non-element nodes are skipped.
void QDWalkElements(CQDXmlElement* pElement, bool bSelf, const std::function<void(CQDXmlElement*)>& visit)
{
    if (pElement == nullptr)
        return;
    CQDXmlNodeList* children = pElement->GetChildNodes();
    // The count is taken once, which is why the visitor must not remove elements during the walk.
    const int count = children != nullptr ? children->GetLength() : 0;
    for (int i = 0; i < count; ++i)
    {
        IQDXmlNode* node = children->Item(i);
        if (node != nullptr && node->GetNodeType() == QD_XML_ELEMENT_NODE)
            QDWalkElements(static_cast<CQDXmlElement*>(node), true, visit);
    }
    if (bSelf)
        visit(pElement);
}
