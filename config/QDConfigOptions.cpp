// QDConfig - configuration
// QDConfigOptions: CQDConfigOptions, the options store: the defaults resource and the user's options
// file, merged at start-up, read and written through key paths.
#include "QDConfigOptions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "QDConfigOptionKeys.h"
#include "QDException.h"
#include "QDFileStream.h"
#include "QDFileUtility.h"
#include "QDIPAddressText.h"
#include "QDMemoryStream.h"
#include "QDMyDeviceGroupInfoList.h"
#include "QDNIFListColumnList.h"
#include "QDPathUtility.h"
#include "QDSocketAddress.h"
#include "QDSubnetInfoList.h"
#include "QDThreadLock.h"
#include "QDTrace.h"
#include "QDUnicastInfoList.h"
#include "QDXmlElement.h"
#include "QDXmlFileSave.h"
#include "QDXmlNamedNodeMap.h"
#include "QDXmlNodeList.h"
#include "QDXmlStartTagBudget.h"
#include "TQDXmlNodeIterator.h"

namespace
{
const char* const kModule = "QDConfig";
const char* const kFile = "QDConfigOptions";
// Owner-only access, used for each folder created here. CheckPrivateFolder refuses a folder that
// group or others may write to, so a wider mode could make Load reject a folder it has just made.
constexpr mode_t kFolderMode = 0700;
const char* const kBrokenSuffix = ".broken";
// Used for a column whose "width" attribute is missing or is not a number.
constexpr int kDefaultColumnWidth = 120;
// Columns that ConvertOldFormat adds, switched off, to a package column list that lacks them.
const char* const kOldPackageColumns[] = {"Info_ModelName", "Info_MACAddress", "TCPIP_IPAddress"};

// The holder that every public operation puts on the store's lock.
#define QDCFG_OPTIONS_LOCK       \
    CQDThreadLock lock(&m_ThreadSync); \
    lock.Lock()

// A number as the options file writes it: digits, "," and "." with at most a leading sign; its
// value is the leading decimal number. False for empty or other text.
bool ParseOptionNumber(const CQDString& text, long long* pValue)
{
    const char* p = text.GetBuffer();
    if (p == nullptr || *p == 0)
        return false;
    // The sign is skipped for the character check only; strtoll below starts at p and so still
    // sees it.
    const char* q = (*p == '+' || *p == '-') ? p + 1 : p;
    // Separators pass the check, but strtoll stops at the first one: "1,024" gives 1 and "-12.5"
    // gives -12. Text such as "12px" is refused as a whole instead of being read as 12.
    for (const char* c = q; *c != 0; ++c)
        if ((*c < '0' || *c > '9') && *c != ',' && *c != '.')
            return false;
    *pValue = std::strtoll(p, nullptr, 10);
    return true;
}

// Falls back to def only when the text is no number. A number outside the int range is clamped, so
// "3000000000" gives 2147483647 and not the default.
int ReadInt(const CQDString& text, int def)
{
    long long value = 0;
    if (!ParseOptionNumber(text, &value))
        return def;
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int>(value);
}

// For the bounds check: a text that is not a number counts as 0.
long long NumberOrZero(const CQDString& text)
{
    long long value = 0;
    return ParseOptionNumber(text, &value) ? value : 0;
}

// Accepts both spellings found in the options: the words, in any letter case, and numbers, where
// non-zero means true. "0.5" is false because only its leading 0 is read, and a word such as "yes"
// gives def.
bool ReadBool(const CQDString& text, bool def)
{
    if (text.GetLength() == 0)
        return def;
    if (text.CompareNoCase("true") == 0)
        return true;
    if (text.CompareNoCase("false") == 0)
        return false;
    long long value = 0;
    return ParseOptionNumber(text, &value) ? value != 0 : def;
}

CQDString IntText(long long value) { return CQDString(std::to_string(value).c_str()); }

// The node type is checked before the static_cast, since text nodes also turn up among the
// children. Null is accepted, so lookups and GetParentNode() results can be passed straight in.
CQDXmlElement* AsElement(IQDXmlNode* node)
{
    return node != nullptr && node->GetNodeType() == QD_XML_ELEMENT_NODE ? static_cast<CQDXmlElement*>(node) : nullptr;
}

// Collects the matching direct children into a vector first, so a caller may change the child list
// while it loops over the result. The pointers still belong to the tree. A null node gives an
// empty vector, which is why the list getters can pass in a failed lookup.
std::vector<CQDXmlElement*> ChildElements(IQDXmlNode* node, const char* name = nullptr)
{
    std::vector<CQDXmlElement*> children;
    CQDXmlNodeList* list = node != nullptr ? node->GetChildNodes() : nullptr;
    if (list == nullptr)
        return children;
    for (CQDXmlNodeIterator it = list->Begin(); !it.IsEnd(); it.Next())
    {
        CQDXmlElement* child = AsElement(it.Get());
        if (child != nullptr && (name == nullptr || child->GetTagName() == name))
            children.push_back(child);
    }
    return children;
}

// Tells an absent attribute from an empty one, which a length test on GetAttribute does not do.
bool HasAttribute(CQDXmlElement* element, const char* name) { return element->GetAttributeNode(name) != nullptr; }

// "Configs/..." to "Options/..." (the bare root too) and back.
CQDString ToOptionPath(const CQDString& path)
{
    // The bare root has no trailing slash, so the Replace below would not match it. "Configs/A/B"
    // takes the other route and becomes "Options/A/B".
    if (path == QDCFG_DEFAULTS_ROOT)
        return CQDString(QDCFG_OPTION_ROOT);
    CQDString out(path);
    out.Replace("Configs/", "Options/");
    return out;
}

CQDString ToDefaultsPath(const char* path)
{
    CQDString out(path != nullptr ? path : "");
    out.Replace("Options/", "Configs/");
    return out;
}

// The address text as a socket address gives it back: the numeric host when it resolves.
CQDString NormalizeAddress(const CQDString& text)
{
    CQDSocketAddress address;
    address.Set(QD_SOCKADDR_PROTOCOL_UDP, text.GetBuffer(), 0);
    address.GetSockAddr();
    CQDString host = address.GetNumericHost();
    // A host without a numeric form keeps the text the address object holds, so a name that does
    // not resolve is not lost from the lists.
    return host.GetLength() > 0 ? host : address.GetHost();
}

// Both sides get the same protocol and port 0, so only the host can make them differ.
bool IsSameSocketAddress(const CQDString& a, const CQDString& b)
{
    CQDSocketAddress first;
    first.Set(QD_SOCKADDR_PROTOCOL_UDP, a.GetBuffer(), 0);
    CQDSocketAddress second;
    second.Set(QD_SOCKADDR_PROTOCOL_UDP, b.GetBuffer(), 0);
    return first.IsSameAddress(second);
}

// Refuses a settings folder that another user could change or swap.
void CheckPrivateFolder(const CQDString& folder)
{
    struct stat info {};
    // lstat examines the entry itself. With stat a symbolic link would be followed to its target
    // and the ELOOP case below could not occur.
    if (lstat(folder.GetBuffer(), &info) != 0)
        return;
    // Holds an errno value that the exception carries to the caller; 0 means accepted. Read access
    // for others is tolerated, write access is not: mode 0755 passes and 0775 gives EACCES.
    int reason = 0;
    if (S_ISLNK(info.st_mode))
        reason = ELOOP;
    else if (!S_ISDIR(info.st_mode))
        reason = ENOTDIR;
    else if (info.st_uid != geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        reason = EACCES;
    if (reason != 0)
    {
        TraceLog(kModule, kFile, __LINE__, 0, "CQDConfigOptions::Load(): settings folder refused, %s",
                 folder.GetBuffer());
        QD_THROW_ARGS(EQDOpenException, kModule, kFile, folder.GetBuffer(), reason);
    }
}

} // namespace

CQDConfigOptions::CQDConfigOptions() : m_bFolderCreated(false), m_bRecovered(false) {}

CQDConfigOptions::~CQDConfigOptions() = default;

// Prefers the runtime folder of the session and otherwise uses a folder under the temp folder
// whose name ends in the user ID, so that two users never share one.
CQDString CQDConfigOptions::GetPortableBaseFolder()
{
    const uid_t uid = geteuid();
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"))
    {
        struct stat info {};
        // The variable is used only if it names an absolute, real directory of this user with no
        // access for others. This is stricter than CheckPrivateFolder: mode 0750 leaves 050 after
        // the mask and is passed over.
        if (runtime[0] == '/' && lstat(runtime, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == uid &&
            (info.st_mode & 077) == 0)
            return CQDString(runtime);
    }
    const CQDString base = AppendPath(GetTempFolder().GetBuffer(), ("quindara-" + std::to_string(uid)).c_str());
    // The result is ignored because the folder normally exists after the first run. The check that
    // follows must come after this call, since it decides whether whatever now stands at that path
    // belongs to this user.
    mkdir(base.GetBuffer(), kFolderMode);
    CheckPrivateFolder(base);
    return base;
}

// Runs the whole start-up sequence under the lock. The order matters: the defaults must be parsed
// before the option file is converted, updated or merged against them, and the merge comes after
// the version handling so that it fills only what is still missing. The result is written back at
// the end, even when the user changed nothing.
void CQDConfigOptions::Load(const char* defaultsPath, const char* folderName, const char* fileName,
                            const char* defaultLogPath, bool portable, bool folderIsPath)
{
    QD_WRAP_BEGIN
    QDCFG_OPTIONS_LOCK;
    // 1. Defaults: a missing or malformed resource leaves what could be read.
    try
    {
        CQDFileStream stream;
        stream.SetPath(defaultsPath != nullptr ? defaultsPath : "");
        stream.Open(QD_STREAM_MODE_READ);
        m_DefaultDocument.Parse(&stream);
    }
    catch (EQDException* pEx)
    {
        TraceObject(kModule, kFile, __LINE__, pEx);
        pEx->Delete();
    }
    // 2. The log path default.
    if (CQDXmlElement* pLog = m_DefaultDocument.GetElementByPath(QDCFG_DEFAULTS_KEY_LOG_FILE_PATH, true))
        pLog->SetAttribute("default", defaultLogPath != nullptr ? defaultLogPath : "");
    // 3. Paths.
    const char* name = folderName != nullptr ? folderName : "";
    // With folderIsPath the name is taken as the complete path and portable has no effect.
    // Otherwise it is appended to the base folder, so "app" under "/base" gives "/base/app".
    if (folderIsPath)
        m_strFolderPath = name;
    else
    {
        const CQDString base = portable ? GetPortableBaseFolder() : GetUserSettingsFolder();
        m_strFolderPath = AppendPath(base.GetBuffer(), name);
    }
    m_strFilePath = AppendPath(m_strFolderPath.GetBuffer(), fileName != nullptr ? fileName : "");
    // Existence is tested before the creation, so the flag is true only if nothing stood at that
    // path and the folder could be made.
    m_bFolderCreated = !IsFileExists(m_strFolderPath.GetBuffer(), QD_FILE_KIND_ANY) &&
                       MakeFolders(m_strFolderPath.GetBuffer(), kFolderMode);
    // Must follow the creation and come before the steps below that delete, read and write files
    // in the folder.
    CheckPrivateFolder(m_strFolderPath);
    QDRemoveStaleTempFiles(m_strFolderPath.GetBuffer(), fileName);
    // 4. The option file.
    m_bRecovered = false;
    // Both recovery fields are reset, so that a repeated Load reports only its own outcome.
    m_strBrokenCopy = "";
    // On false the option document is empty. The version step is then skipped and the merge builds
    // all options from the defaults.
    const bool bRead = ReadOptionFile();
    // 5. Format version.
    const CQDXmlElement* pDefaultsRoot = m_DefaultDocument.GetDocumentElement();
    // The "xmlns" attribute of the root serves as the format version. The const_cast is needed
    // because GetAttribute is called on an element held through a const pointer.
    const CQDString version =
        pDefaultsRoot != nullptr ? const_cast<CQDXmlElement*>(pDefaultsRoot)->GetAttribute("xmlns") : CQDString();
    CQDXmlElement* pRoot = m_OptionDocument.GetDocumentElement();
    // Three cases follow. A file without a version is in the old layout and is converted; a file
    // with another version gets its changed defaults updated; a file with the same version goes to
    // the merge untouched.
    if (bRead && pRoot != nullptr)
    {
        const CQDString fileVersion = pRoot->GetAttribute("xmlns");
        if (fileVersion.GetLength() == 0)
        {
            pRoot->SetAttribute("xmlns", version.GetBuffer());
            ConvertOldFormat(pRoot);
        }
        else if (fileVersion != version)
        {
            pRoot->SetAttribute("xmlns", version.GetBuffer());
            if (CQDXmlElement* pConfigs = m_DefaultDocument.GetElementByPath(QDCFG_DEFAULTS_ROOT, false))
                UpdateDefaults(pConfigs);
        }
    }
    // 6. - 8. Merge, version and log path.
    if (CQDXmlElement* pConfigs = m_DefaultDocument.GetElementByPath(QDCFG_DEFAULTS_ROOT, false))
        MergeDefaults(pConfigs);
    // In an empty document the merge creates the root on the way to its first child, so the root
    // itself never receives the attributes of the defaults. This line gives it the version;
    // without it the next Load would take the file for the old format.
    if (CQDXmlElement* pOptions = m_OptionDocument.GetElementByPath(QDCFG_OPTION_ROOT, true))
        pOptions->SetAttribute("xmlns", version.GetBuffer());
    // Only an empty value is filled, so a log path chosen by the user survives each start.
    if (CQDXmlElement* pLogPath = m_OptionDocument.GetElementByPath(QDCFG_KEY_LOG_FILE_PATH, true))
        if (pLogPath->GetAttribute("value").GetLength() == 0)
            pLogPath->SetAttribute("value", defaultLogPath != nullptr ? defaultLogPath : "");
    // 9.
    Save();
    QD_WRAP_END(kModule, kFile)
}

// Returns true only for a file that parses, can be written again and has the expected root. A
// missing file is the normal first start and gives false without a broken copy. Every false return
// leaves the option document empty.
bool CQDConfigOptions::ReadOptionFile()
{
    m_OptionDocument.Clear();
    if (!IsFileExists(m_strFilePath.GetBuffer(), QD_FILE_KIND_ANY))
        return false;
    // Set as the last step of the try block, so a failure to open, parse or write the document
    // back all count as unusable.
    bool bParsed = false;
    try
    {
        CQDFileStream stream;
        stream.SetPath(m_strFilePath.GetBuffer());
        stream.Open(QD_STREAM_MODE_READ);
        m_OptionDocument.Parse(&stream);
        // The parser accepts names that the writer refuses; such a file could never be saved
        // again, so it counts as unusable like one that does not parse.
        CQDMemoryStream probe;
        // Written to memory only; the bytes are thrown away and just the absence of an exception
        // counts.
        m_OptionDocument.Save(&probe);
        bParsed = true;
    }
    catch (EQDException* pEx)
    {
        TraceObject(kModule, kFile, __LINE__, pEx);
        pEx->Delete();
    }
    // A failed parse may leave part of a tree behind, so a root element alone proves nothing and
    // is tested together with bParsed.
    CQDXmlElement* pRoot = m_OptionDocument.GetDocumentElement();
    if (bParsed && pRoot != nullptr && pRoot->GetTagName() == QDCFG_OPTION_ROOT)
        return true;
    // Not ours to repair in place: keep the user's bytes, then start from the defaults.
    if (IsFileExists(m_strFilePath.GetBuffer(), QD_FILE_KIND_FILE))
        KeepBrokenFile();
    // Drops what was read of the rejected document; otherwise the merge would treat its elements
    // as the user's options.
    m_OptionDocument.Clear();
    return false;
}

// Copies the unusable file aside and records the copy's name for GetBrokenFileCopy. The original
// stays where it is until Save replaces it.
void CQDConfigOptions::KeepBrokenFile()
{
    std::string copy;
    if (!QDKeepFileCopy(m_strFilePath.GetBuffer(), kBrokenSuffix, copy))
    {
        // Without a copy the file must not be overwritten.
        const int error = errno;
        // Throwing here leaves ReadOptionFile before Load reaches its Save, and so the user's only
        // copy stays on disk. The errno value was taken beforehand because building the path
        // string could change it.
        QD_THROW_ARGS(EQDOpenException, kModule, kFile, (std::string(m_strFilePath.GetBuffer()) + kBrokenSuffix).c_str(),
                      error);
    }
    m_bRecovered = true;
    // The name is the one QDKeepFileCopy reports, not one rebuilt from the suffix.
    m_strBrokenCopy = copy.c_str();
    TraceLog(kModule, kFile, __LINE__, 0, "CQDConfigOptions::Load(): unusable option file kept as %s", copy.c_str());
}

// The setters change only the document in memory. Their changes reach the disk when this is
// called, so a caller must save after the last of them.
void CQDConfigOptions::Save()
{
    QD_WRAP_BEGIN
    QDCFG_OPTIONS_LOCK;
    // The folder may have been removed since Load, so it is made again, with owner-only access,
    // before the file is written.
    MakeFolders(m_strFolderPath.GetBuffer(), kFolderMode);
    m_OptionDocument.SetFormatOutput(true);
    QDSaveXmlDocumentAtomically(m_OptionDocument, m_strFilePath.GetBuffer(), kModule, kFile);
    QD_WRAP_END(kModule, kFile)
}

// The lock ends with this call, but the returned pointer still leads into the shared document. It
// must not be used after the element is removed or the document is loaded again. Callers inside
// this class hold the lock themselves while they use it.
CQDXmlElement* CQDConfigOptions::GetDefaultElement(const char* path, bool bCreate)
{
    QDCFG_OPTIONS_LOCK;
    return m_DefaultDocument.GetElementByPath(path, bCreate);
}

// Climbs from the node to the last element above it, then writes the names in reverse: C inside B
// inside Configs gives "Configs/B/C". The names are appended, so path must come in empty. Siblings
// with the same tag share one path, which is why elements with a "dataName" need a second lookup.
void CQDConfigOptions::GetNodePath(IQDXmlNode* pNode, CQDString& path)
{
    QDCFG_OPTIONS_LOCK;
    std::vector<CQDString> names;
    for (IQDXmlNode* node = pNode; AsElement(node) != nullptr; node = node->GetParentNode())
        names.push_back(node->GetNodeName());
    for (auto it = names.rbegin(); it != names.rend(); ++it)
    {
        if (it != names.rbegin())
            path += "/";
        path += *it;
    }
}

// The GetDefault methods read the "default" attribute of the defaults resource, while their plain
// counterparts read "value" from the user's options. The argument def is the last resort, for a
// missing element or unreadable text.
int CQDConfigOptions::GetDefaultInt(const char* path, int def)
{
    QDCFG_OPTIONS_LOCK;
    CQDXmlElement* pElement = m_DefaultDocument.GetElementByPath(path, false);
    return pElement != nullptr ? ReadInt(pElement->GetAttribute("default"), def) : def;
}

bool CQDConfigOptions::GetDefaultBool(const char* path, bool def)
{
    QDCFG_OPTIONS_LOCK;
    CQDXmlElement* pElement = m_DefaultDocument.GetElementByPath(path, false);
    return pElement != nullptr ? ReadBool(pElement->GetAttribute("default"), def) : def;
}

CQDString CQDConfigOptions::GetDefaultString(const char* path)
{
    QDCFG_OPTIONS_LOCK;
    CQDXmlElement* pElement = m_DefaultDocument.GetElementByPath(path, false);
    return pElement != nullptr ? pElement->GetAttribute("default") : CQDString();
}

// Reads the text between the tags, not the "default" attribute that GetDefaultString returns.
CQDString CQDConfigOptions::GetDefaultText(const char* path)
{
    QDCFG_OPTIONS_LOCK;
    CQDXmlElement* pElement = m_DefaultDocument.GetElementByPath(path, false);
    return pElement != nullptr ? pElement->GetText() : CQDString();
}

// Follows the same borrowing rule as GetDefaultElement. With bCreate a missing element is added,
// so callers that only read pass false to keep the options unchanged.
CQDXmlElement* CQDConfigOptions::GetOptionElement(const char* path, bool bCreate)
{
    QDCFG_OPTIONS_LOCK;
    return m_OptionDocument.GetElementByPath(path, bCreate);
}

int CQDConfigOptions::GetInt(const char* path, int def)
{
    QDCFG_OPTIONS_LOCK;
    // Takes the lock a second time on the same thread, as many methods here do when they call one
    // another. The lock must therefore stay re-entrant.
    CQDXmlElement* pElement = GetOptionElement(path, false);
    return pElement != nullptr ? ReadInt(pElement->GetAttribute("value"), def) : def;
}

void CQDConfigOptions::SetInt(const char* path, int value)
{
    QDCFG_OPTIONS_LOCK;
    if (CQDXmlElement* pElement = GetOptionElement(path, false))
        pElement->SetAttribute("value", IntText(value).GetBuffer());
}

bool CQDConfigOptions::GetBool(const char* path, bool def)
{
    QDCFG_OPTIONS_LOCK;
    CQDXmlElement* pElement = GetOptionElement(path, false);
    return pElement != nullptr ? ReadBool(pElement->GetAttribute("value"), def) : def;
}

// Creates the element if it is missing. The words written here and the "1" and "0" found in
// converted files are both understood by ReadBool.
void CQDConfigOptions::SetBool(const char* path, bool value)
{
    QDCFG_OPTIONS_LOCK;
    if (CQDXmlElement* pElement = GetOptionElement(path, true))
        pElement->SetAttribute("value", value ? "true" : "false");
}

CQDString CQDConfigOptions::GetString(const char* path)
{
    QDCFG_OPTIONS_LOCK;
    CQDXmlElement* pElement = GetOptionElement(path, false);
    return pElement != nullptr ? pElement->GetAttribute("value") : CQDString();
}

// Null is stored as an empty value. An empty value does not last if the defaults have a non-empty
// one: MergeDefaults fills it in at the next Load.
void CQDConfigOptions::SetString(const char* path, const char* text)
{
    QDCFG_OPTIONS_LOCK;
    if (CQDXmlElement* pElement = GetOptionElement(path, true))
        QDXmlSetClippedAttributes(pElement, {{"value", CQDString(text != nullptr ? text : "")}});
}

CQDString CQDConfigOptions::GetText(const char* path)
{
    QDCFG_OPTIONS_LOCK;
    CQDXmlElement* pElement = GetOptionElement(path, false);
    return pElement != nullptr ? pElement->GetText() : CQDString();
}

void CQDConfigOptions::SetText(const char* path, const char* text)
{
    QDCFG_OPTIONS_LOCK;
    if (CQDXmlElement* pElement = GetOptionElement(path, true))
        pElement->SetText(text);
}

void CQDConfigOptions::GetWindowMinSize(const char* prefix, int* pWidth, int* pHeight, int defWidth, int defHeight)
{
    QDCFG_OPTIONS_LOCK;
    // The prefix is joined to the name without a separator, so it must end in "/" to reach a
    // child: "Options/MainWindow/" leads to "Options/MainWindow/Width". A null output pointer
    // means that the caller does not want that number.
    const std::string base(prefix != nullptr ? prefix : "");
    CQDXmlElement* pW = GetOptionElement((base + "Width").c_str(), false);
    CQDXmlElement* pH = GetOptionElement((base + "Height").c_str(), false);
    if (pWidth != nullptr)
        *pWidth = pW != nullptr ? ReadInt(pW->GetAttribute("min"), defWidth) : defWidth;
    if (pHeight != nullptr)
        *pHeight = pH != nullptr ? ReadInt(pH->GetAttribute("min"), defHeight) : defHeight;
}

void CQDConfigOptions::GetWindowSize(const char* prefix, int* pWidth, int* pHeight, int defWidth, int defHeight)
{
    QDCFG_OPTIONS_LOCK;
    const std::string base(prefix != nullptr ? prefix : "");
    if (pWidth != nullptr)
        *pWidth = GetInt((base + "Width").c_str(), defWidth);
    if (pHeight != nullptr)
        *pHeight = GetInt((base + "Height").c_str(), defHeight);
}

void CQDConfigOptions::SetWindowSize(const char* prefix, int width, int height)
{
    QDCFG_OPTIONS_LOCK;
    const std::string base(prefix != nullptr ? prefix : "");
    // Goes through SetString, which creates an element that is not there yet.
    SetString((base + "Width").c_str(), IntText(width).GetBuffer());
    SetString((base + "Height").c_str(), IntText(height).GetBuffer());
}

void CQDConfigOptions::GetWindowPosition(const char* prefix, int* pX, int* pY, int defX, int defY)
{
    QDCFG_OPTIONS_LOCK;
    const std::string base(prefix != nullptr ? prefix : "");
    if (pX != nullptr)
        *pX = GetInt((base + "Xpos").c_str(), defX);
    if (pY != nullptr)
        *pY = GetInt((base + "Ypos").c_str(), defY);
}

void CQDConfigOptions::SetWindowPosition(const char* prefix, int x, int y)
{
    QDCFG_OPTIONS_LOCK;
    const std::string base(prefix != nullptr ? prefix : "");
    // Coordinates may be negative; IntText writes "-5" and ParseOptionNumber accepts the leading
    // sign.
    SetString((base + "Xpos").c_str(), IntText(x).GetBuffer());
    SetString((base + "Ypos").c_str(), IntText(y).GetBuffer());
}

// Turns "Column" elements into a column list. The two flags choose which attribute decides:
// GetColumnList goes by the user's "value" and GetDefaultColumnList by "default". The details of a
// column, such as its caption, come from pAllColumns and only its width from the element.
void CQDConfigOptions::BuildColumnList(CQDXmlElement* pElement, CQDNIFListColumnList* pAllColumns,
                                       CQDNIFListColumnList* pList, bool bByValue, bool bByDefault)
{
    QDCFG_OPTIONS_LOCK;
    if (pList == nullptr)
        return;
    // Empties the target first, so pList must not be the same list as pAllColumns, which is
    // searched below.
    pList->RemoveAll();
    for (CQDXmlElement* pColumn : ChildElements(pElement, "Column"))
    {
        const int value = ReadInt(pColumn->GetAttribute("value"), 0);
        const int def = ReadInt(pColumn->GetAttribute("default"), 0);
        // A column with value 0 and default 1 is left out of the user's list but appears in the
        // default list. A missing attribute counts as 0.
        if (!((bByValue && value != 0) || (bByDefault && def != 0)))
            continue;
        const CQDString dataName = pColumn->GetAttribute("dataName");
        CQDNIFListColumn* pKnown = pAllColumns != nullptr ? pAllColumns->Find(dataName.GetBuffer()) : nullptr;
        CQDNIFListColumn* pAdded = pList->AddNew(dataName.GetBuffer());
        // The assignment copies the whole known column, its width included. The stored width is
        // therefore set after it; the other way round it would be overwritten. A column unknown to
        // pAllColumns shows its data name as the caption.
        if (pKnown != nullptr)
            *pAdded = *pKnown;
        else
            pAdded->SetCaption(dataName.GetBuffer());
        pAdded->SetWidth(ReadInt(pColumn->GetAttribute("width"), kDefaultColumnWidth));
    }
    // Reached with an empty list when nothing is switched on or the element does not exist. The
    // fixed columns then stand in, so that the view still has something to show.
    if (pList->GetCount() > 0 || pAllColumns == nullptr)
        return;
    for (CQDNIFListColumnIterator it = pAllColumns->Begin(); !it.IsEnd(); it.Next())
        if (it.Get()->IsFix())
            *pList->AddNew(it.Get()->GetDataName().GetBuffer()) = *it.Get();
}

void CQDConfigOptions::GetDefaultColumnList(const char* path, CQDNIFListColumnList* pAllColumns,
                                            CQDNIFListColumnList* pList)
{
    QDCFG_OPTIONS_LOCK;
    BuildColumnList(GetDefaultElement(path, false), pAllColumns, pList, false, true);
}

void CQDConfigOptions::GetColumnList(const char* path, CQDNIFListColumnList* pAllColumns, CQDNIFListColumnList* pList)
{
    QDCFG_OPTIONS_LOCK;
    BuildColumnList(GetOptionElement(path, false), pAllColumns, pList, true, false);
}

// Writes the shown columns in their given order with value 1, then the remaining columns of the
// defaults with value 0. With defaults A, B, C and shown columns C, A the result is C=1, A=1, B=0.
void CQDConfigOptions::SetColumnList(const char* path, CQDNIFListColumnList* pShownColumns)
{
    QDCFG_OPTIONS_LOCK;
    CQDXmlElement* pOption = GetOptionElement(path, true);
    CQDXmlElement* pDefaults = GetDefaultElement(ToDefaultsPath(path).GetBuffer(), false);
    // Without a matching defaults element the hidden columns could not be listed, so the stored
    // children are left as they are.
    if (pOption == nullptr || pDefaults == nullptr || pShownColumns == nullptr)
        return;
    ReplaceChildren(pOption);
    for (CQDNIFListColumnIterator it = pShownColumns->Begin(); !it.IsEnd(); it.Next())
    {
        CQDXmlElement* pColumn = m_OptionDocument.CreateElement("Column");
        pOption->AppendChild(pColumn);
        pColumn->SetAttribute("dataName", it.Get()->GetDataName().GetBuffer());
        pColumn->SetAttribute("width", IntText(it.Get()->GetWidth()).GetBuffer());
        pColumn->SetAttribute("value", "1");
        CQDXmlElement* pDefault = pDefaults->FindChildElement("Column", "dataName", it.Get()->GetDataName().GetBuffer());
        if (pDefault != nullptr && pDefault->GetAttribute("default").GetLength() > 0)
            pColumn->SetAttribute("default", pDefault->GetAttribute("default").GetBuffer());
    }
    // Hidden columns are stored too. If one were missing, MergeDefaults would add it at the next
    // Load with its default as the value, and a column the user had hidden would come back.
    for (CQDXmlElement* pDefault : ChildElements(pDefaults))
    {
        const CQDString dataName = pDefault->GetAttribute("dataName");
        if (pOption->FindChildElement("Column", "dataName", dataName.GetBuffer()) != nullptr)
            continue;
        CQDXmlElement* pColumn = m_OptionDocument.CreateElement("Column");
        pOption->AppendChild(pColumn);
        pColumn->SetAttribute("dataName", dataName.GetBuffer());
        pColumn->SetAttribute("value", "0");
        for (const char* attribute : {"width", "default"})
            if (pDefault->GetAttribute(attribute).GetLength() > 0)
                pColumn->SetAttribute(attribute, pDefault->GetAttribute(attribute).GetBuffer());
    }
}

// An element that is null gives an empty list, and keys without a value are passed over, so the
// result may be shorter than the number of "Key" elements.
void CQDConfigOptions::GetKeyListFrom(CQDXmlElement* pElement, std::vector<CQDString>& list)
{
    list.clear();
    for (CQDXmlElement* pKey : ChildElements(pElement, "Key"))
    {
        const CQDString value = pKey->GetAttribute("value");
        if (value.GetLength() > 0)
            list.push_back(value);
    }
}

void CQDConfigOptions::GetDefaultKeyList(const char* path, std::vector<CQDString>& list)
{
    QDCFG_OPTIONS_LOCK;
    GetKeyListFrom(GetDefaultElement(path, false), list);
}

void CQDConfigOptions::GetKeyList(const char* path, std::vector<CQDString>& list)
{
    QDCFG_OPTIONS_LOCK;
    GetKeyListFrom(GetOptionElement(path, false), list);
}

void CQDConfigOptions::SetKeyList(const char* path, const std::vector<CQDString>& list)
{
    QDCFG_OPTIONS_LOCK;
    CQDXmlElement* pElement = GetOptionElement(path, true);
    if (pElement == nullptr)
        return;
    // Reached for an empty list as well, which therefore clears the stored keys.
    ReplaceChildren(pElement);
    for (const CQDString& value : list)
    {
        CQDXmlElement* pKey = m_OptionDocument.CreateElement("Key");
        pElement->AppendChild(pKey);
        QDXmlSetClippedAttributes(pKey, {{"value", value}});
    }
}

// Despite the name it only removes; callers append the new children themselves. The child list
// shrinks with each removal, so the first item is taken until none is left. pElement must not be
// null.
void CQDConfigOptions::ReplaceChildren(CQDXmlElement* pElement)
{
    CQDXmlNodeList* children = pElement->GetChildNodes();
    while (children != nullptr && children->GetLength() > 0)
        pElement->RemoveChild(children->Item(0));
}

void CQDConfigOptions::GetAddressList(CQDSubnetInfoList* pList)
{
    QDCFG_OPTIONS_LOCK;
    if (pList == nullptr)
        return;
    pList->RemoveAll();
    for (CQDXmlElement* pAddress : ChildElements(GetOptionElement(QDCFG_KEY_PROBE_ADDRESS_LIST, false), "Address"))
    {
        CQDSubnetInfo* pInfo = pList->AddNew();
        pInfo->SetAddress(pAddress->GetAttribute("networkAddress").GetBuffer());
        pInfo->SetMask(pAddress->GetAttribute("subnetMask").GetBuffer());
    }
}

void CQDConfigOptions::SetAddressList(CQDSubnetInfoList* pList)
{
    QDCFG_OPTIONS_LOCK;
    CQDXmlElement* pElement = GetOptionElement(QDCFG_KEY_PROBE_ADDRESS_LIST, true);
    // A null list leaves the stored addresses alone, whereas an empty list clears them.
    if (pElement == nullptr || pList == nullptr)
        return;
    ReplaceChildren(pElement);
    for (CQDSubnetInfoIterator it = pList->Begin(); !it.IsEnd(); it.Next())
    {
        CQDXmlElement* pAddress = m_OptionDocument.CreateElement("Address");
        pElement->AppendChild(pAddress);
        QDXmlSetClippedAttributes(pAddress, {{"networkAddress", it.Get()->GetAddress()}, {"subnetMask", it.Get()->GetMask()}});
    }
}

void CQDConfigOptions::GetUnicastList(CQDUnicastInfoList* pList)
{
    QDCFG_OPTIONS_LOCK;
    if (pList == nullptr)
        return;
    pList->RemoveAll();
    for (CQDXmlElement* pEntry : ChildElements(GetOptionElement(QDCFG_KEY_PROBE_UNICAST_LIST, false), "UnicastAddr"))
    {
        const CQDString address = NormalizeAddress(pEntry->GetAttribute("addr"));
        // A later element of the same address wins; the list keeps one entry per address.
        CQDUnicastInfo* pInfo = pList->Find(address.GetBuffer());
        if (pInfo == nullptr)
            pInfo = pList->AddNew(address.GetBuffer());
        pInfo->SetAddress(address.GetBuffer());
        pInfo->SetGroupID(pEntry->GetAttribute("mdID").GetBuffer());
    }
}

// Unlike GetUnicastList, this hands out the stored text as it is, without normalizing it and with
// duplicates kept.
void CQDConfigOptions::GetUnicastAddresses(CQDSubnetInfoList* pList)
{
    QDCFG_OPTIONS_LOCK;
    if (pList == nullptr)
        return;
    pList->RemoveAll();
    for (CQDXmlElement* pEntry : ChildElements(GetOptionElement(QDCFG_KEY_PROBE_UNICAST_LIST, false), "UnicastAddr"))
        pList->AddNew()->SetAddress(pEntry->GetAttribute("addr").GetBuffer());
}

void CQDConfigOptions::SetUnicastList(CQDUnicastInfoList* pList)
{
    QDCFG_OPTIONS_LOCK;
    if (pList == nullptr)
        return;
    CQDUnicastInfoList stored;
    // The stored entries must be read before ReplaceChildren removes them, because their group IDs
    // may be needed below.
    GetUnicastList(&stored);
    CQDXmlElement* pElement = GetOptionElement(QDCFG_KEY_PROBE_UNICAST_LIST, true);
    if (pElement == nullptr)
        return;
    ReplaceChildren(pElement);
    for (CQDUnicastInfoIterator it = pList->Begin(); !it.IsEnd(); it.Next())
    {
        const CQDString address = NormalizeAddress(it.Get()->GetAddress());
        CQDString group = it.Get()->GetGroupID();
        // An entry whose flag is not set keeps the group ID already stored for its address; its
        // own ID is used only if the address is new. With the flag set, the caller's ID wins. The
        // search works because both sides were normalized in the same way.
        if (!it.Get()->GetFlag())
            if (CQDUnicastInfo* pStored = stored.Find(address.GetBuffer()))
                group = pStored->GetGroupID();
        CQDXmlElement* pEntry = m_OptionDocument.CreateElement("UnicastAddr");
        pElement->AppendChild(pEntry);
        QDXmlSetClippedAttributes(pEntry, {{"addr", address}, {"mdID", group}});
    }
}

void CQDConfigOptions::ClearUnicastMdID(const char* address)
{
    QDCFG_OPTIONS_LOCK;
    const CQDString wanted(address != nullptr ? address : "");
    for (CQDXmlElement* pEntry : ChildElements(GetOptionElement(QDCFG_KEY_PROBE_UNICAST_LIST, true), "UnicastAddr"))
    {
        // Compared as socket addresses, so the stored text need not match the argument letter by
        // letter. The first match is emptied and ends the search; the entry itself stays in the
        // list.
        if (IsSameSocketAddress(pEntry->GetAttribute("addr"), wanted))
        {
            pEntry->SetAttribute("mdID", "");
            return;
        }
    }
}

void CQDConfigOptions::GetMyDeviceGroups(CQDMyDeviceGroupInfoList* pList)
{
    QDCFG_OPTIONS_LOCK;
    if (pList == nullptr)
        return;
    pList->RemoveAll();
    for (CQDXmlElement* pGroup : ChildElements(GetOptionElement(QDCFG_KEY_MY_DEVICE, false), "DeviceGroup"))
    {
        CQDMyDeviceGroupInfo* pInfo = pList->AddNew();
        pInfo->SetID(pGroup->GetAttribute("id").GetBuffer());
        pInfo->SetName(pGroup->GetAttribute("name").GetBuffer());
    }
}

void CQDConfigOptions::SetMyDeviceGroups(CQDMyDeviceGroupInfoList* pList)
{
    QDCFG_OPTIONS_LOCK;
    CQDXmlElement* pElement = GetOptionElement(QDCFG_KEY_MY_DEVICE, true);
    if (pElement == nullptr || pList == nullptr)
        return;
    // The elements are rebuilt from ID and name alone, so nothing else that a stored group element
    // held is carried over.
    ReplaceChildren(pElement);
    for (CQDMyDeviceGroupInfoIterator it = pList->Begin(); !it.IsEnd(); it.Next())
    {
        CQDXmlElement* pGroup = m_OptionDocument.CreateElement("DeviceGroup");
        pElement->AppendChild(pGroup);
        QDXmlSetClippedAttributes(pGroup, {{"id", it.Get()->GetID()}, {"name", it.Get()->GetName()}});
    }
}

void CQDConfigOptions::GetIPRangeList(CQDUnicastInfoList* pStarts, CQDUnicastInfoList* pEnds)
{
    QDCFG_OPTIONS_LOCK;
    if (pStarts == nullptr || pEnds == nullptr)
        return;
    // The two lists run in parallel: entry n of one and entry n of the other form a range. Each
    // range must therefore add exactly one entry to both, even when an address repeats.
    pStarts->RemoveAll();
    pEnds->RemoveAll();
    // Ranges may share a start or an end: an address already in its list is kept under its
    // position instead of its text.
    auto add = [](CQDUnicastInfoList* pList, const CQDString& address) {
        const char* szKey = pList->Find(address.GetBuffer()) == nullptr ? address.GetBuffer() : nullptr;
        pList->AddNew(szKey)->SetAddress(address.GetBuffer());
    };
    for (CQDXmlElement* pRange : ChildElements(GetOptionElement(QDCFG_KEY_PROBE_IPRANGE_LIST, false), "IPAddrRange"))
    {
        add(pStarts, NormalizeAddress(pRange->GetAttribute("startAddr")));
        add(pEnds, NormalizeAddress(pRange->GetAttribute("endAddr")));
    }
}

// Appends every address of the stored ranges to pList. The return value is not the number of
// addresses but the number of ranges left out because they could not be read or went over the
// limit.
int CQDConfigOptions::ExpandIPRangeList(CQDSubnetInfoList* pList)
{
    QDCFG_OPTIONS_LOCK;
    if (pList == nullptr)
        return 0;
    // When the unicast search is on, entries that the caller has already put in pList stay and the
    // ranges are added behind them. When it is off, the list starts empty.
    if (!GetBool(QDCFG_KEY_PROBE_UNICAST_SEARCH, QDCFG_FALLBACK_PROBE_UNICAST_SEARCH_EXPAND))
        pList->RemoveAll();
    // Counts addresses from ranges only, so entries that were in pList before do not use up the
    // limit.
    int added = 0;
    int skipped = 0;
    for (CQDXmlElement* pRange : ChildElements(GetOptionElement(QDCFG_KEY_PROBE_IPRANGE_LIST, false), "IPAddrRange"))
    {
        const CQDString startText = pRange->GetAttribute("startAddr");
        const CQDString endText = pRange->GetAttribute("endAddr");
        // An all-zero address at either end marks a range that is not filled in. It is passed over
        // without counting as skipped.
        if (startText == "0.0.0.0" || endText == "0.0.0.0")
            continue;
        uint32_t start = 0;
        uint32_t end = 0;
        if (!QDTryIPv4StringToULong(startText, start) || !QDTryIPv4StringToULong(endText, end))
        {
            TraceLog(kModule, kFile, __LINE__, 0, "CQDConfigOptions::ExpandIPRangeList(): not a range, %s-%s",
                     startText.GetBuffer(), endText.GetBuffer());
            ++skipped;
            continue;
        }
        // Must come before the count, where the unsigned subtraction would wrap round to a huge
        // number for a reversed range.
        if (end < start)
            continue;
        const uint64_t count = static_cast<uint64_t>(end) - start + 1;
        // A range is taken whole or not at all, and later ones still get their chance. With a
        // limit of 100, ranges of 60, 50 and 40 addresses would add the first and the third, and
        // count the second as skipped.
        if (added + count > static_cast<uint64_t>(QDCFG_MAX_EXPANDED_ADDRESSES))
        {
            TraceLog(kModule, kFile, __LINE__, 0,
                     "CQDConfigOptions::ExpandIPRangeList(): range over the limit of %d addresses, %s-%s",
                     QDCFG_MAX_EXPANDED_ADDRESSES, startText.GetBuffer(), endText.GetBuffer());
            ++skipped;
            continue;
        }
        for (uint64_t n = start; n <= end; ++n)
            pList->AddNew()->SetAddress(QDULongToIPv4String(static_cast<uint32_t>(n)).GetBuffer());
        added += static_cast<int>(count);
    }
    return skipped;
}

void CQDConfigOptions::SetIPRangeList(CQDUnicastInfoList* pStarts, CQDUnicastInfoList* pEnds)
{
    QDCFG_OPTIONS_LOCK;
    CQDXmlElement* pElement = GetOptionElement(QDCFG_KEY_PROBE_IPRANGE_LIST, true);
    if (pElement == nullptr || pStarts == nullptr || pEnds == nullptr)
        return;
    ReplaceChildren(pElement);
    CQDUnicastInfoIterator start = pStarts->Begin();
    CQDUnicastInfoIterator end = pEnds->Begin();
    // Both iterators advance together and the loop stops at the end of the shorter list, so a
    // start without an end is not stored.
    for (; !start.IsEnd() && !end.IsEnd(); start.Next(), end.Next())
    {
        CQDXmlElement* pRange = m_OptionDocument.CreateElement("IPAddrRange");
        pElement->AppendChild(pRange);
        QDXmlSetClippedAttributes(pRange, {{"startAddr", NormalizeAddress(start.Get()->GetAddress())},
                                           {"endAddr", NormalizeAddress(end.Get()->GetAddress())}});
    }
}

void CQDConfigOptions::SetFilter(const char* name)
{
    QDCFG_OPTIONS_LOCK;
    SetString(QDCFG_KEY_FILTER, name);
}

CQDString CQDConfigOptions::GetFilter()
{
    QDCFG_OPTIONS_LOCK;
    return GetString(QDCFG_KEY_FILTER);
}

// A path lookup cannot tell columns of one list apart, as they share tag and path. This takes any
// element of the group, goes up to its parent and searches all children with that tag, pFirst
// included. It works in whichever document pFirst belongs to.
CQDXmlElement* CQDConfigOptions::FindSiblingByDataName(CQDXmlElement* pFirst, const CQDString& name,
                                                       const CQDString& dataName)
{
    if (pFirst == nullptr)
        return nullptr;
    for (CQDXmlElement* pSibling : ChildElements(pFirst->GetParentNode(), name.GetBuffer()))
        if (HasAttribute(pSibling, "dataName") && pSibling->GetAttribute("dataName") == dataName)
            return pSibling;
    return nullptr;
}

// Walks the defaults tree, children first, and brings the options in line with it. An existing
// option only has its value repaired; a missing one is created with the attributes of the default.
// Options unknown to the defaults are not visited and so remain.
void CQDConfigOptions::MergeDefaults(CQDXmlElement* pElement)
{
    QDCFG_OPTIONS_LOCK;
    if (pElement == nullptr)
        return;
    for (CQDXmlElement* pChild : ChildElements(pElement))
        MergeDefaults(pChild);
    const CQDString def = pElement->GetAttribute("default");
    const CQDString min = pElement->GetAttribute("min");
    const CQDString max = pElement->GetAttribute("max");
    const CQDString dataName = pElement->GetAttribute("dataName");
    CQDString path;
    GetNodePath(pElement, path);
    const CQDString optionPath = ToOptionPath(path);
    const CQDString name = pElement->GetTagName();
    CQDXmlElement* pFirst = nullptr;
    CQDXmlElement* pOption = nullptr;
    if (dataName.GetLength() == 0)
        pOption = m_OptionDocument.GetElementByPath(optionPath.GetBuffer(), false);
    else
    {
        // Any element with this path will do here, since it serves only to find the parent. Null
        // means that the list has no entry with this tag yet.
        pFirst = m_OptionDocument.GetElementByPath(optionPath.GetBuffer(), false);
        pOption = FindSiblingByDataName(pFirst, name, dataName);
    }
    if (pOption != nullptr)
    {
        // An empty value takes the default, and so does one out of bounds; it is not moved to the
        // nearest bound. With min 100 and default 800, a value of 50 becomes 800, and so does
        // "abc", which counts as 0.
        const CQDString value = pOption->GetAttribute("value");
        if (value.GetLength() == 0 && def.GetLength() > 0)
            pOption->SetAttribute("value", def.GetBuffer());
        else if ((min.GetLength() > 0 && NumberOrZero(value) < NumberOrZero(min)) ||
                 (max.GetLength() > 0 && NumberOrZero(value) > NumberOrZero(max)))
            pOption->SetAttribute("value", def.GetBuffer());
        return;
    }
    // Other entries with this tag exist but not this one. Creating by path would hand back the
    // first of them and overwrite it, so a new element is appended beside it.
    if (dataName.GetLength() > 0 && pFirst != nullptr && AsElement(pFirst->GetParentNode()) != nullptr)
    {
        pOption = m_OptionDocument.CreateElement(name.GetBuffer());
        pFirst->GetParentNode()->AppendChild(pOption);
    }
    else
        pOption = m_OptionDocument.GetElementByPath(optionPath.GetBuffer(), true);
    if (pOption == nullptr)
        return;
    if (dataName.GetLength() > 0)
        pOption->SetAttribute("dataName", dataName.GetBuffer());
    if (CQDXmlNamedNodeMap* attributes = pElement->GetAttributes())
    {
        for (CQDXmlNodeIterator it = attributes->Begin(); !it.IsEnd(); it.Next())
        {
            const CQDString attribute = it.Get()->GetNodeName();
            // The limits are left out of the options; the bounds check above reads them from the
            // defaults element.
            if (attribute != "min" && attribute != "max")
                pOption->SetAttribute(attribute.GetBuffer(), it.Get()->GetNodeValue().GetBuffer());
        }
    }
    // Comes after the copying, so a "value" attribute given in the defaults takes precedence over
    // "default".
    if (pOption->GetAttribute("value").GetLength() == 0 && def.GetLength() > 0)
        pOption->SetAttribute("value", def.GetBuffer());
}

// Used for a file of another version. Where the default recorded in the file differs from the new
// one, the new default replaces both it and the user's value. With default 5 and value 7 in the
// file, a new default of 6 gives 6 for both, while an unchanged 5 leaves the 7 alone.
void CQDConfigOptions::UpdateDefaults(CQDXmlElement* pElement)
{
    QDCFG_OPTIONS_LOCK;
    if (pElement == nullptr)
        return;
    for (CQDXmlElement* pChild : ChildElements(pElement))
        UpdateDefaults(pChild);
    const CQDString newDefault = pElement->GetAttribute("default");
    const CQDString dataName = pElement->GetAttribute("dataName");
    CQDString path;
    GetNodePath(pElement, path);
    const CQDString optionPath = ToOptionPath(path);
    CQDXmlElement* pOption = nullptr;
    // A plain option that is missing is created here. A missing element with a "dataName" gives
    // null instead and is left for MergeDefaults to add.
    if (dataName.GetLength() == 0)
        pOption = m_OptionDocument.GetElementByPath(optionPath.GetBuffer(), true);
    else
        pOption = FindSiblingByDataName(m_OptionDocument.GetElementByPath(optionPath.GetBuffer(), false),
                                        pElement->GetTagName(), dataName);
    if (pOption == nullptr || pOption->GetAttribute("default") == newDefault)
        return;
    // The option no longer has a default, so the old record is dropped and the user's value stays.
    if (newDefault.GetLength() == 0)
    {
        pOption->RemoveAttribute("default");
        return;
    }
    pOption->SetAttribute("default", newDefault.GetBuffer());
    // A file path keeps the user's value; only its recorded default changes.
    if (pOption->GetTagName() != "FilePath")
        pOption->SetAttribute("value", newDefault.GetBuffer());
}

// Rewrites a tree without a version in place, from the leaves up: text content becomes the "value"
// attribute, sizes and positions become separate elements, "show" becomes "value", and the current
// defaults are recorded. It runs before MergeDefaults, which looks for values in the new places.
void CQDConfigOptions::ConvertOldFormat(CQDXmlElement* pElement)
{
    QDCFG_OPTIONS_LOCK;
    if (pElement == nullptr)
        return;
    const CQDString name = pElement->GetTagName();
    // The walk sees children appended while it runs (the "Width" made from a "Size").
    CQDXmlNodeList* children = pElement->GetChildNodes();
    // The index moves on only when the node stays. After a removal the next node has slid into
    // position i, so a step forward would miss it. The length is read anew each time for the same
    // reason.
    for (int i = 0; children != nullptr && i < children->GetLength();)
    {
        IQDXmlNode* node = children->Item(i);
        if (CQDXmlElement* pChild = AsElement(node))
        {
            // Must run before the removal below, because converting a "Size" reads its attributes
            // and appends "Width" and "Height" to this element.
            ConvertOldFormat(pChild);
            const CQDString childName = pChild->GetTagName();
            if (name == "MainWindow" && (childName == "Size" || childName == "Position"))
            {
                pElement->RemoveChild(pChild);
                continue;
            }
        }
        else if (node->GetNodeType() == QD_XML_TEXT_NODE)
        {
            CQDString text = node->GetNodeValue();
            CQDString trimmed(text);
            trimmed.Trim();
            // Layout between elements is no value.
            if (trimmed.GetLength() > 0)
                QDXmlSetClippedAttributes(pElement, {{"value", text}});
            pElement->RemoveChild(node);
            continue;
        }
        ++i;
    }
    // Null for the root element, whose parent is the document and not an element. The lambda below
    // uses pParent unchecked, so its callers test it first.
    CQDXmlElement* pParent = AsElement(pElement->GetParentNode());
    auto addSibling = [&](const char* sibling, const char* attribute) {
        CQDXmlElement* pNew = m_OptionDocument.CreateElement(sibling);
        pParent->AppendChild(pNew);
        pNew->SetAttribute("value", pElement->GetAttribute(attribute).GetBuffer());
    };
    if (name == "Size" && pParent != nullptr)
    {
        addSibling("Width", "width");
        addSibling("Height", "height");
    }
    else if (name == "Position" && pParent != nullptr)
    {
        addSibling("Xpos", "xpos");
        addSibling("Ypos", "ypos");
    }
    else if (name != "Size" && name != "Position")
    {
        // A non-empty "show" overrides a value that is already there. It is moved before the words
        // are turned into digits below, so that "show" set to "true" ends up as "1".
        const CQDString show = pElement->GetAttribute("show");
        if (show.GetLength() > 0)
        {
            pElement->SetAttribute("value", show.GetBuffer());
            pElement->RemoveAttribute("show");
        }
        const CQDString value = pElement->GetAttribute("value");
        if (value.CompareNoCase("true") == 0)
            pElement->SetAttribute("value", "1");
        else if (value.CompareNoCase("false") == 0)
            pElement->SetAttribute("value", "0");
    }
    CQDString path;
    GetNodePath(pElement, path);
    const CQDString dataName = pElement->GetAttribute("dataName");
    // The path was built after the node's children were converted and leads to the first default
    // with these tags; for an element with a "dataName" the right sibling is then picked from that
    // group.
    CQDXmlElement* pDefault = m_DefaultDocument.GetElementByPath(ToDefaultsPath(path.GetBuffer()).GetBuffer(), false);
    if (dataName.GetLength() > 0)
        pDefault = FindSiblingByDataName(pDefault, name, dataName);
    if (pDefault != nullptr && pDefault->GetAttribute("default").GetLength() > 0)
    {
        // Records the current default in the converted file, so that a later UpdateDefaults can
        // tell whether the default has changed.
        pElement->SetAttribute("default", pDefault->GetAttribute("default").GetBuffer());
        // An empty value would be filled with the default by the merge that follows. The "0" keeps
        // this column switched off.
        if (dataName == "IPAddress" && pElement->GetAttribute("value").GetLength() == 0)
            pElement->SetAttribute("value", "0");
    }
    // The rest is done once, for the root, after the recursion has converted everything below it.
    if (pParent != nullptr || name != QDCFG_OPTION_ROOT)
        return;
    CQDXmlElement* pPackage = m_OptionDocument.GetElementByPath(QDCFG_KEY_PACKAGE_COLUMN_LIST, false);
    if (pPackage == nullptr)
        return;
    // A column is added as switched off if the old list does not have it. Were it left out and the
    // defaults switch it on, the merge would make it appear in a list where the user never had it.
    for (const char* column : kOldPackageColumns)
    {
        if (pPackage->FindChildElement("Column", "dataName", column) != nullptr)
            continue;
        CQDXmlElement* pColumn = m_OptionDocument.CreateElement("Column");
        pPackage->AppendChild(pColumn);
        pColumn->SetAttribute("dataName", column);
        pColumn->SetAttribute("default", "1");
        pColumn->SetAttribute("value", "0");
    }
}

CQDString CQDConfigOptions::GetFolderPath()
{
    // The path is returned by value under the lock, so a Load on another thread cannot change it
    // halfway through the copy.
    QDCFG_OPTIONS_LOCK;
    return m_strFolderPath;
}

CQDString CQDConfigOptions::GetFilePath()
{
    QDCFG_OPTIONS_LOCK;
    return m_strFilePath;
}

// Describes the latest Load only: a folder created by an earlier run, or by a later Save, gives
// false.
bool CQDConfigOptions::IsFolderCreatedByLoad()
{
    QDCFG_OPTIONS_LOCK;
    return m_bFolderCreated;
}

// True when the latest Load found an option file it could not use and started from the defaults.
// Callers can use it to tell the user where the old content went, together with GetBrokenFileCopy.
bool CQDConfigOptions::IsRecoveredFromBrokenFile()
{
    QDCFG_OPTIONS_LOCK;
    return m_bRecovered;
}

// Empty unless the latest Load kept a copy of an unusable file.
CQDString CQDConfigOptions::GetBrokenFileCopy()
{
    QDCFG_OPTIONS_LOCK;
    return m_strBrokenCopy;
}
