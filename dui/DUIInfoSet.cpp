// QDDUI - dialog framework
// DUIInfoSet: CDUIInfoSet, a definition set: the documents, scripts, strings and device
// information one settings dialog is built from.
#include "DUIInfoSet.h"

#include <cstdio>
#include <cstring>

#include "QDException.h"
#include "QDFileStream.h"
#include "QDFileUtility.h"
#include "QDLocalizeUtility.h"
#include "QDScriptCompiler.h"
#include "QDVariant.h"
#include "QDXmlDocument.h"

namespace
{
constexpr const char* kModule = "QDDUIFW";
constexpr const char* kFile = "DUIInfoSet";

// File types double as selection keys: Load stamps them on the documents, and the rebuild methods
// later pick documents by comparing GetFileType with them. A document added under another type
// text stays in the list but feeds neither table.
constexpr const char* kStringInfo = "StringInfo";
constexpr const char* kUILayout = "UILayout";
constexpr const char* kUIAction = "UIAction";
constexpr const char* kDataTypes = "DataTypes";
constexpr const char* kSettingItems = "SettingItems";
constexpr const char* kSettingItemAction = "SettingItemAction";
constexpr const char* kDeviceInfo = "DeviceInfo";

// Whether the file begins with the container magic.
bool IsContainerFile(const char* path)
{
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return false;
    char magic[4] = {};
    const size_t read = std::fread(magic, 1, sizeof magic, file);
    std::fclose(file);
    // A file shorter than four bytes counts as no container, because the short read fails the
    // first test and the zero-filled rest of the buffer is never compared.
    return read == sizeof magic && std::memcmp(magic, "QDDU", sizeof magic) == 0;
}

// Runs a container load; a failure of a file that is no container is dropped (the caller reads
// it as plain text), a failure of a container is raised as the container's error.
template <class F>
bool TryContainer(const CQDString& path, F load)
{
    // Exceptions are raised as pointers, so the holder takes ownership at once: returning false
    // destroys the dropped error, while release() hands it on to the next handler. Only
    // EQDException pointers are judged here; anything else passes straight through.
    try
    {
        load();
        return true;
    }
    catch (EQDException* e)
    {
        TQDExceptionHolder held(e);
        if (!IsContainerFile(path.GetBuffer()))
            return false;
        if (dynamic_cast<EQDIOException*>(e) != nullptr)
            throw held.release();
        // Callers see just one kind of error for a broken container: an I/O error passes as it is,
        // any other is replaced by one that carries the path.
        throw new EQDIOException(kModule, kFile, __LINE__, path.GetBuffer(), 0);
    }
}

// Deleter for the unique_ptr guards below. Document nodes are given back through Release, not
// delete.
void ReleaseDocumentNode(IQDXmlNode* node)
{
    if (node != nullptr)
        node->Release();
}
} // namespace

CDUIInfoSet::CDUIInfoSet() : CQDXmlNodeList(true) {}

// Clear runs explicitly so that teardown follows its order instead of the order in which members
// are declared. No exception may leave a destructor, hence the wrapper.
CDUIInfoSet::~CDUIInfoSet()
{
    QD_SILENT_BEGIN
        Clear();
    QD_SILENT_END
}

// Null is treated as an empty name, which matches no type and gives DUI_FILE_KIND_OTHER.
int CDUIInfoSet::GetFileKind(const char* typeName)
{
    const CQDString name(typeName == nullptr ? "" : typeName);
    for (const char* xml : {kStringInfo, kDeviceInfo, kSettingItems, kDataTypes, kUILayout})
    {
        if (name == xml)
            return DUI_FILE_KIND_XML;
    }
    if (name == kSettingItemAction || name == kUIAction)
        return DUI_FILE_KIND_SCRIPT;
    return DUI_FILE_KIND_OTHER;
}

// Fills the document list and the scripts only. The string table and device infos stay as they
// were until RebuildTables is called, so a caller that needs them must do so after loading.
void CDUIInfoSet::Load(CQDLocalizeUtility& localize, const CQDString& strPrefix)
{
    QD_WRAP_BEGIN
        const struct
        {
            const char* suffix;
            const char* type;
        } documents[] = {{"01.dat", kStringInfo}, {"05.dat", kSettingItems}, {"04.dat", kDataTypes},
                         {"02.dat", kUILayout},   {"07.dat", kDeviceInfo}},
          actions[] = {{"06.dat", kSettingItemAction}, {"03.dat", kUIAction}};
        // Appends the suffix to a copy of the prefix: "abc" and "01.dat" give "abc01.dat". This
        // unlocalized name is also what the document is later found under.
        auto name = [&strPrefix](const char* suffix) {
            CQDString fileName = strPrefix;
            fileName += suffix;
            return fileName;
        };
        for (const auto& file : documents)
            LoadDocumentFile(localize, file.type, name(file.suffix).GetBuffer());
        for (const auto& file : actions)
            LoadActionFile(localize, file.type, name(file.suffix).GetBuffer());
    QD_WRAP_END(kModule, kFile)
}

void CDUIInfoSet::LoadDocumentFile(CQDLocalizeUtility& localize, const char* szType, const char* szFileName)
{
    QD_WRAP_BEGIN
        const CQDString path = localize.GetLocalizedPath(szFileName);
        // Nothing there (or a folder): skipped. The loader looks while it opens the file.
        bool present = true;
        // Starts as true because a failing LoadExisting never reaches the assignment. If the file
        // is no container, TryContainer drops that failure and the code goes on to read the file
        // as text; starting with false would skip every such file.
        CQDXmlDocument* container = nullptr;
        const bool loaded = TryContainer(path, [&] {
            present = m_DefineLoader.LoadExisting(path.GetBuffer());
            if (present)
                container = m_DefineLoader.GetDocument(path.GetBuffer(), false);
        });
        if (!present)
            return;
        if (container != nullptr)
        {
            // The document gets the plain file name and the type, not the localized path, so that
            // FindDocument matches it the same way as a document made by Add.
            container->SetFileName(szFileName);
            container->SetFileType(szType);
            // Detaching moves the document from the loader to the set, so the two do not both hold
            // it. When the list already has that type and name, the first one stays and the new
            // one is left with the loader.
            if (FindDocument(szType, szFileName) == nullptr)
                AdoptDocument(path, m_DefineLoader.DetachDocument(path.GetBuffer()));
            return;
        }
        // A container without an XML record holds no document to read as text.
        if (loaded && IsContainerFile(path.GetBuffer()))
            return;
        // On a repeated load Add returns the document already held, so the text is parsed into
        // that one and the list gets no second entry.
        CQDXmlDocument* document = Add(szType, szFileName);
        CQDFileStream file;
        file.SetPath(path.GetBuffer());
        document->Parse(&file);
    QD_WRAP_END(kModule, kFile)
}

void CDUIInfoSet::LoadActionFile(CQDLocalizeUtility& localize, const char* szType, const char* szFileName)
{
    QD_WRAP_BEGIN
        const CQDString path = localize.GetLocalizedPath(szFileName);
        if (!IsFileExists(path.GetBuffer(), QD_FILE_KIND_FILE))
            return;
        const CQDString type(szType == nullptr ? "" : szType);
        const bool settingItems = type == kSettingItemAction;
        if (!settingItems && type != kUIAction)
            return;
        // A reference to the member, so the assignments below change the set itself. A recorded
        // path makes Actions ask the loader for the scripts; an empty one makes it use the set's
        // own collection.
        CQDString& recorded = settingItems ? m_strSettingItemActionsFileName : m_strUIActionsFileName;
        recorded = path;
        bool loaded = false;
        try
        {
            loaded = TryContainer(path, [&] {
                // The collection is created under the same path that is recorded, since that path
                // is the key Actions looks it up by.
                m_DefineLoader.CreateScriptCollection(path.GetBuffer());
                m_DefineLoader.Load(path.GetBuffer());
            });
        }
        catch (...)
        {
            // Undoes both steps before the error goes on: otherwise the recorded path would lead
            // Actions to a collection whose load had failed.
            m_DefineLoader.DeleteScriptCollection(path.GetBuffer());
            recorded.Empty();
            throw;
        }
        if (loaded)
            return;
        // Reached when the file is no container. The collection made for the attempt is dropped
        // and the path emptied, so that Actions returns the set's own collection, which the
        // compiler fills next.
        m_DefineLoader.DeleteScriptCollection(path.GetBuffer());
        recorded.Empty();
        CQDFileStream file;
        file.SetPath(path.GetBuffer());
        CQDScriptCompiler compiler;
        compiler.Compile(szFileName, &file, settingItems ? &m_SettingItemActions : &m_UIActions);
    QD_WRAP_END(kModule, kFile)
}

void CDUIInfoSet::RebuildTables()
{
    RebuildStringTable();
    RebuildDeviceInfos();
}

void CDUIInfoSet::RebuildStringTable()
{
    m_StringTable.Clear();
    for (CQDXmlNodeIterator it = Begin(); !it.IsEnd(); it.Next())
    {
        auto* document = static_cast<CQDXmlDocument*>(it.Get());
        if (document->GetFileType() == kStringInfo)
            m_StringTable.Load(document);
    }
}

// Loads as many device documents as possible and reports afterwards. If the second of three fails,
// the third is still loaded and then the second's error is raised; if both fail, the third's error
// is deleted and the second's is raised.
void CDUIInfoSet::RebuildDeviceInfos()
{
    m_DeviceInfos.RemoveAll();
    TQDExceptionHolder first;
    for (CQDXmlNodeIterator it = Begin(); !it.IsEnd(); it.Next())
    {
        auto* document = static_cast<CQDXmlDocument*>(it.Get());
        if (document->GetFileType() != kDeviceInfo)
            continue;
        try
        {
            m_DeviceInfos.Load(document);
        }
        catch (EQDException* e)
        {
            // A duplicate name ends that document only.
            if (!first)
                first.reset(e);
            else
                e->Delete();
        }
    }
    if (first)
        throw first.release();
}

const CQDString& CDUIInfoSet::GetName() const { return m_strName; }

void CDUIInfoSet::SetName(const char* name) { m_strName = name == nullptr ? "" : name; }

// Both type and name must match, and null counts as empty text. The cast relies on the list
// holding nothing but documents, which is what Add, AddDocument and AdoptDocument append.
CQDXmlDocument* CDUIInfoSet::FindDocument(const char* szFileType, const char* szFileName)
{
    const CQDString type(szFileType == nullptr ? "" : szFileType);
    const CQDString name(szFileName == nullptr ? "" : szFileName);
    for (CQDXmlNodeIterator it = Begin(); !it.IsEnd(); it.Next())
    {
        auto* document = static_cast<CQDXmlDocument*>(it.Get());
        if (document->GetFileType() == type && document->GetFileName() == name)
            return document;
    }
    return nullptr;
}

// Returns the held document when type and name are taken, so the result may already have content.
// The guard gives a new document back if a step before the end fails; after Append the list is its
// owner, and the caller must not release it.
CQDXmlDocument* CDUIInfoSet::Add(const char* szFileType, const char* szFileName)
{
    QD_WRAP_BEGIN
        if (CQDXmlDocument* held = FindDocument(szFileType, szFileName))
            return held;
        std::unique_ptr<CQDXmlDocument, decltype(&ReleaseDocumentNode)> document(QD_NEW(kModule, kFile, CQDXmlDocument),
                                                                         &ReleaseDocumentNode);
        document->SetFileType(szFileType);
        document->SetFileName(szFileName);
        Append(document.get());
        return document.release();
    QD_WRAP_END(kModule, kFile)
}

// Stores a copy, so the caller keeps its own document. Null, or a type and name already in the
// list, changes nothing.
void CDUIInfoSet::AddDocument(CQDXmlDocument* document)
{
    QD_WRAP_BEGIN
        if (document == nullptr ||
            FindDocument(document->GetFileType().GetBuffer(), document->GetFileName().GetBuffer()) != nullptr)
            return;
        std::unique_ptr<CQDXmlDocument, decltype(&ReleaseDocumentNode)> copy(QD_NEW(kModule, kFile, CQDXmlDocument),
                                                                     &ReleaseDocumentNode);
        copy->CopyFrom(document);
        // Type and name must equal the source's, or FindDocument would miss the copy and a second
        // call would add it again.
        copy->SetFileType(document->GetFileType().GetBuffer());
        copy->SetFileName(document->GetFileName().GetBuffer());
        copy->SetFilePath(document->GetFilePath().GetBuffer());
        copy->SetUserString(document->GetUserString().GetBuffer());
        Append(copy.get());
        copy.release();
    QD_WRAP_END(kModule, kFile)
}

// Takes over the caller's document without copying it. The guard releases it if filing or
// appending fails.
void CDUIInfoSet::AdoptDocument(const CQDString& path, CQDXmlDocument* document)
{
    std::unique_ptr<CQDXmlDocument, decltype(&ReleaseDocumentNode)> held(document, &ReleaseDocumentNode);
    m_AdoptedDocuments[path] = document;
    Append(document);
    held.release();
}

// Looks up by path, unlike FindDocument: the loader's documents come first, then those moved from
// the loader into the list.
CQDXmlDocument* CDUIInfoSet::GetDocument(const char* name)
{
    if (CQDXmlDocument* filed = m_DefineLoader.GetDocument(name, false))
        return filed;
    auto adopted = m_AdoptedDocuments.find(CQDString(name == nullptr ? "" : name));
    if (adopted == m_AdoptedDocuments.end())
        return nullptr;
    // Only while the set still holds it.
    for (CQDXmlNodeIterator it = Begin(); !it.IsEnd(); it.Next())
    {
        // Compares pointers only, so an entry whose document has left the list is never
        // dereferenced.
        if (it.Get() == adopted->second)
            return adopted->second;
    }
    return nullptr;
}

CDUIStringTable& CDUIInfoSet::GetStringTable() { return m_StringTable; }

CQDStreamCollection& CDUIInfoSet::GetStreamCollection() { return m_StreamCollection; }

// Never returns null: an empty path, or one the loader has no collection for, gives the set's own
// collection. The pointer may belong to the loader, so it must not be kept across Clear.
CQDScriptCollection* CDUIInfoSet::Actions(const CQDString& path, CQDScriptCollection& own)
{
    if (path.GetLength() != 0)
    {
        if (CQDScriptCollection* loaded = m_DefineLoader.GetScriptCollection(path.GetBuffer()))
            return loaded;
    }
    return &own;
}

CQDScriptCollection* CDUIInfoSet::GetSettingItemActions()
{
    return Actions(m_strSettingItemActionsFileName, m_SettingItemActions);
}

CQDScriptCollection* CDUIInfoSet::GetUIActions() { return Actions(m_strUIActionsFileName, m_UIActions); }

void CDUIInfoSet::GetData(const char* szName, CQDVariant& value, int* pStatus)
{
    // A set without device values (one being designed) measures no name to look up.
    CDUIDeviceInfo* item = m_DeviceInfos.GetCount() > 0 ? m_DeviceInfos.Find(szName) : nullptr;
    if (item != nullptr)
    {
        item->GetValue(value, pStatus);
        return;
    }
    // The value is cleared so that a caller reusing a variant does not take its former content for
    // this item's. The status pointer may be null.
    value.Clear();
    if (pStatus != nullptr)
        *pStatus = DUI_IODATA_STATUS_NOT_AVAILABLE;
}

void CDUIInfoSet::SetData(const char* szName, const CQDVariant& value, int nKind, bool bModify)
{
    if (CDUIDeviceInfo* item = m_DeviceInfos.Find(szName))
        item->SetValue(value, nKind, bModify);
}

bool CDUIInfoSet::IsInDataSet(const char* szDataSetName, const char* szName)
{
    CDUIDeviceInfo* item = m_DeviceInfos.Find(szName);
    return item != nullptr && item->IsInDataSet(szDataSetName);
}

CDUIInfoSet& CDUIInfoSet::operator=(const CDUIInfoSet& other)
{
    Assign(other);
    return *this;
}

// Makes a deep copy that does not depend on the other set's loader. The self-test comes first
// because Clear would otherwise empty the very set to be copied.
void CDUIInfoSet::Assign(const CDUIInfoSet& other)
{
    QD_WRAP_BEGIN
        if (&other == this)
            return;
        Clear();
        m_strName = other.m_strName;
        m_strSettingItemActionsFileName = other.m_strSettingItemActionsFileName;
        m_strUIActionsFileName = other.m_strUIActionsFileName;
        // The scripts the other set serves, wherever they are kept, become this set's own.
        // Reading the other set changes nothing of it; its getters are not const only because they
        // hand out what callers may change.
        auto& source = const_cast<CDUIInfoSet&>(other);
        // The getters return the scripts actually in use, from the loader or compiled from text;
        // copying the other set's members directly would miss the loader's.
        m_SettingItemActions.Copy(*source.GetSettingItemActions());
        m_UIActions.Copy(*source.GetUIActions());
        m_StreamCollection.Copy(other.m_StreamCollection);
        for (CQDXmlNodeIterator it = source.Begin(); !it.IsEnd(); it.Next())
            AddDocument(static_cast<CQDXmlDocument*>(it.Get()));
        // The tables are rebuilt from this set's copies rather than copied, since they refer to
        // documents and must not point into the other set. This has to follow the loop that adds
        // them.
        RebuildTables();
    QD_WRAP_END(kModule, kFile)
}

void CDUIInfoSet::Clear()
{
    // The tables refer to the documents: they go first.
    m_StringTable.Clear();
    m_DeviceInfos.RemoveAll();
    m_strName.Empty();
    m_strSettingItemActionsFileName.Empty();
    m_strUIActionsFileName.Empty();
    m_SettingItemActions.RemoveAll();
    m_UIActions.RemoveAll();
    m_StreamCollection.RemoveAll();
    m_DefineLoader.Clear();
    m_AdoptedDocuments.clear();
    // The qualified name calls the base list's version; a plain Clear() would call this method
    // again without end.
    CQDXmlNodeList::Clear();
}
