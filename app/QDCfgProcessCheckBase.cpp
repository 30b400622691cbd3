// QDApp - window side
// QDCfgProcessCheckBase: CQDCfgProcessCheckBase, what every start-up check of the application shares.
#include "QDCfgProcessCheckBase.h"

#include <memory>

#include "DUIDefineLoader.h"
#include "DUIStringTable.h"
#include "QDConfigManagerMac.h"
#include "QDException.h"
#include "QDFileStream.h"
#include "QDFileUtility.h"
#include "QDPathUtility.h"
#include "QDSystemVersion.h"
#include "QDTrace.h"
#include "QDXmlDocument.h"

namespace
{
const char* const kModule = "QDConfig";
const char* const kFile = "QDCfgProcessCheckBase";

// The oldest kernel supported: 3.2, in the encoding of GetSystemVersion.
constexpr uint32_t kMinimumSystemVersion = 0x0320;
// Below the resource root: the folder of the language folders, and the fallback folder in it.
const char* const kResourcesFolder = "Resources";
const char* const kDefaultFolderName = "Default";
// The string table of the dialog definition set, and the window strings ("qdres5" + "01.dat").
const char* const kDialogStringFile = "qdres301.dat";
const char* const kWindowStringFile = "qdres501.dat";

// The texts of the string table in the file, or false when the file cannot be read. The table is
// the definition container's document; a file the container reader yields no document for is read
// as plain XML.
bool LoadStringTable(const CQDString& strPath, CDUIStringTable& table, std::unique_ptr<CDUIDefineLoader>& pLoader,
                     CQDXmlDocument& plain)
{
    try
    {
        pLoader = std::make_unique<CDUIDefineLoader>();
        CQDXmlDocument* document = nullptr;
        try
        {
            pLoader->Load(strPath.GetBuffer());
            document = pLoader->GetDocument(strPath.GetBuffer(), false);
        }
        catch (...)
        {
            QDDropException();
            document = nullptr;
        }
        if (document == nullptr)
        {
            CQDFileStream stream;
            stream.SetPath(strPath.GetBuffer());
            stream.Open(QD_STREAM_MODE_READ);
            plain.Parse(&stream);
            stream.Close();
            document = &plain;
        }
        table.Load(document);
        return true;
    }
    catch (...)
    {
        QDDropException();
        return false;
    }
}
}  // namespace

const char* const CQDCfgProcessCheckBase::kBuiltInMessage =
    "Could not find files needed to start.\nPlease install application again.";

CQDCfgProcessCheckBase::CQDCfgProcessCheckBase() = default;

CQDCfgProcessCheckBase::~CQDCfgProcessCheckBase() = default;

void CQDCfgProcessCheckBase::SetResourcePath(const char* szPath)
{
    m_strResourcePath = szPath != nullptr ? szPath : "";
}

bool CQDCfgProcessCheckBase::CheckOSVersion(const char* szPath)
{
    if (m_strResourcePath.GetLength() == 0)
        SetResourcePath(szPath);
    if (IsSupportedOSVersion())
        return true;
    ShowErrorMessageBox("OSVER_ERROR");
    return false;
}

bool CQDCfgProcessCheckBase::IsSupportedOSVersion()
{
    const uint32_t nVersion = qdplatform::GetSystemVersion();
    return nVersion != 0 && nVersion >= kMinimumSystemVersion;
}

bool CQDCfgProcessCheckBase::CheckDefaultFiles() { return true; }

bool CQDCfgProcessCheckBase::IsLocalizedSetMissing()
{
    const CQDLocalizeUtility localizer = MakeLocalizer();
    const CQDString strDefault = GetDefaultFolder();
    return IsFallingBackToDefault(strDefault.GetBuffer(), kDialogStringFile, localizer) ||
           IsFallingBackToDefault(strDefault.GetBuffer(), kWindowStringFile, localizer);
}

bool CQDCfgProcessCheckBase::IsFallingBackToDefault(const char* szDefaultFolder, const char* szFileName,
                                                    const CQDLocalizeUtility& localizer)
{
    const CQDString strFolder = AppendPath(szDefaultFolder, "");
    if (localizer.GetLocalizedPath("").CompareNoCase(strFolder) == 0)
        return false;
    return localizer.GetLocalizedPath(szFileName).CompareNoCase(AppendPath(szDefaultFolder, szFileName)) == 0;
}

CQDString CQDCfgProcessCheckBase::GetMessageBoxText(const char* szMessageID) const
{
    const CQDString strStringFile = MakeLocalizer().GetLocalizedPath(kDialogStringFile);
    CQDString strMessage = kBuiltInMessage;
    if (szMessageID != nullptr && szMessageID[0] != '\0' && IsFileExists(strStringFile.GetBuffer(), QD_FILE_KIND_FILE))
    {
        // The table refers to the documents it was read from: they live as long as it is used.
        std::unique_ptr<CDUIDefineLoader> pLoader;
        CQDXmlDocument plain;
        CDUIStringTable table;
        if (LoadStringTable(strStringFile, table, pLoader, plain))
        {
            const CDUIStringTable::SText* pText = table.FindText(szMessageID);
            strMessage = pText != nullptr ? CDUIStringTable::MakeString(*pText, nullptr) : CQDString();
        }
        else
        {
            TraceWarning(kModule, kFile, __LINE__, "the string table %s cannot be read", strStringFile.GetBuffer());
        }
    }
    strMessage.Replace("\\n", "\n");
    return strMessage;
}

void CQDCfgProcessCheckBase::ShowErrorMessageBox(const char* szMessageID)
{
    const CQDString strMessage = GetMessageBoxText(szMessageID);
    if (strMessage.GetLength() > 0)
        CQDConfigManagerMac::ShowNativeErrorMessageDialog(strMessage.GetBuffer());
}

void CQDCfgProcessCheckBase::ShowWarningMessageBox(const char* szMessageID)
{
    const CQDString strMessage = GetMessageBoxText(szMessageID);
    if (strMessage.GetLength() > 0)
        CQDConfigManagerMac::ShowNativeWarningMessageDialog(strMessage.GetBuffer());
}

CQDLocalizeUtility CQDCfgProcessCheckBase::MakeLocalizer() const
{
    CQDLocalizeUtility localizer;
    localizer.SetRootPath(AppendPath(m_strResourcePath.GetBuffer(), kResourcesFolder).GetBuffer());
    localizer.SetDefaultFolder(kDefaultFolderName);
    // Only a language the system names: without one every look-up goes to the default folder.
    localizer.SetLanguageList(CQDLocalizeUtility::GetSystemLanguage().GetBuffer(), false);
    return localizer;
}

CQDString CQDCfgProcessCheckBase::GetDefaultFolder() const
{
    const CQDString strResources = AppendPath(m_strResourcePath.GetBuffer(), kResourcesFolder);
    return AppendPath(strResources.GetBuffer(), kDefaultFolderName);
}
