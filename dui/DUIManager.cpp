// dui - dialog framework
// DUIManager: the dialog engine of one definition set: analysis, the model's lookups, panes and
// factories, action scripts and text references.
#include "DUIManager.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <typeinfo>

#include "DUIControlIF.h"
#include "DUIDataType.h"
#include "DUIEventThread.h"
#include "DUIFactoryIF.h"
#include "DUIInfoSet.h"
#include "DUIIOData.h"
#include "DUINode.h"
#include "DUIPane.h"
#include "DUIPathRule.h"
#include "DUIScriptExtend.h"
#include "DUISpreadSheetIF.h"
#include "DUIStringTable.h"
#include "QDCompiler.h"
#include "QDException.h"
#include "QDScript.h"
#include "QDScriptParams.h"
#include "QDStream.h"
#include "QDThreadLock.h"
#include "QDTrace.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"
#include "QDXmlNodeList.h"

namespace
{
// These two names go into every QD_WRAP_END of the file and into the exceptions thrown here, so an
// error that leaves a method carries the place it passed through.
constexpr const char* kModule = "QDDUIFW";
constexpr const char* kFile = "DUIManager";

// The auto-update thread's wait per pass, and its arithmetic.
constexpr int kAutoUpdateWaitMs = 500;
// Ticks are counted in whole seconds, while the thread measures milliseconds. With a wait of 500
// ms a pass is normally about half a second, so roughly each second pass completes a second.
constexpr int kMsPerSecond = 1000;

// The line that AddFactory's refusal of a null factory carries.
constexpr int kLineAddFactoryNull = 250;

// The process-wide registry of named managers.
struct CManagerRegistry
{
    // Recursive because CreateManager and AttachManager call FindManager while they hold it, and
    // because the delete methods destroy managers under it: a destructor that looks up a manager
    // on the same thread must not block on itself.
    std::recursive_mutex mutex;
    std::map<CQDString, CDUIManager*> managers;
};

// The registry is made on first use and is not deleted, so code that runs while static objects are
// destroyed can still look up or delete managers.
CManagerRegistry& Registry()
{
    static CManagerRegistry* s_pRegistry = new CManagerRegistry();
    return *s_pRegistry;
}

// The creator of the address-book sheets.
struct CSheetCreator
{
    // Guards fnCreate only. It is not recursive, so the creator must not be called while it is
    // held; GetSpreadSheet copies the function out first.
    std::mutex mutex;
    CDUIManager::TSpreadSheetCreator fnCreate;
};

// One creator serves every manager of the process. Like the registry it is made on first use and
// not deleted, so it outlasts the static objects.
CSheetCreator& SheetCreator()
{
    static CSheetCreator* s_pCreator = new CSheetCreator();
    return *s_pCreator;
}

// Maps null to the empty string, so names from outside can be used as map keys and compared
// without a null test at each caller. A null name and an empty one therefore mean the same key.
CQDString Text(const char* sz)
{
    return CQDString(sz != nullptr ? sz : "");
}

// The kind of a zero-terminated text reference by its two-byte prefix ("s:", "d:", "r:", "f:",
// "l:"); no known prefix (also a text shorter than two bytes) names a string table identifier.
int TextReferenceKind(const char* szText)
{
    // The letter of each prefix; the colon behind it is common to all.
    static const struct
    {
        char chLetter;
        int nKind;
    } kPrefixes[] = {{'s', DUI_TEXT_STRING}, {'d', DUI_TEXT_IODATA}, {'r', DUI_TEXT_RESOURCE},
                     {'f', DUI_TEXT_FIXED}, {'l', DUI_TEXT_LABEL}};
    // The second byte is read only behind a first one that is not the end.
    if (szText[0] == '\0' || szText[1] != ':')
        return DUI_TEXT_STRING_ID;
    // With "s:Title" the second byte is a colon and 's' is in the table, which gives
    // DUI_TEXT_STRING. "x:Title" passes the colon test but matches no letter, so the whole text,
    // its "x:" included, counts as an identifier.
    for (const auto& prefix : kPrefixes)
        if (szText[0] == prefix.chLetter)
            return prefix.nKind;
    return DUI_TEXT_STRING_ID;
}

// Whether the text holds the byte: most texts need no change, and this is all it takes to know.
bool HoldsByte(const CQDString& strText, char ch)
{
    return std::memchr(strText.GetBuffer(), ch, static_cast<size_t>(strText.GetLength())) != nullptr;
}

// Whether a reference of that kind begins with a prefix.
bool HasTextPrefix(int nKind) { return nKind != DUI_TEXT_STRING_ID; }

// Runs one action script, absorbing the failures of the run: an EQDException object is deleted
// and the run reports false.
bool RunScript(const CQDScript* pScript, CQDScriptParams& params, CQDScriptCollection* pScripts,
               CDUIScriptExtend& form, void* pUser)
{
    // Only EQDException pointers are absorbed here; anything else thrown passes on to the caller.
    // The exception object is on the heap and must be released with its own Delete. The script's
    // results come back through params, so after a false their content should not be used.
    try
    {
        pScript->Run(&params, pScripts, &form, pUser);
        return true;
    }
    catch (EQDException* pEx)
    {
        pEx->Delete();
        return false;
    }
}

// Null means that there is nothing to run, whether the collection is missing, the action name is
// empty or no script has that name. The callers treat the three cases alike.
CQDScript* FindScript(CQDScriptCollection* pScripts, const CQDString& strName)
{
    if (pScripts == nullptr || strName.GetLength() == 0)
        return nullptr;
    return pScripts->FindByName(strName);
}

// The element of that name with the listener registered on it; null for an empty name.
template <class TCollection>
auto FindAndListen(TCollection& collection, const char* szName, IDUIReferenceEventIF* pListener)
    -> decltype(collection.Find(szName))
{
    // An absent or empty name is answered without a search, and no listener is registered. The
    // listener is added only to an element that was found, so a failed lookup leaves nothing to
    // undo.
    if (szName == nullptr || *szName == '\0')
        return nullptr;
    auto* pFound = collection.Find(szName);
    if (pFound != nullptr)
        pFound->AddReference(pListener);
    return pFound;
}

// For the maps that hold plain pointers. A null name is searched as the empty name, so it can find
// an entry that was registered under an empty name.
template <class T>
T* FindIn(const std::map<CQDString, T*>& map, const char* szName)
{
    const auto found = map.find(Text(szName));
    return found != map.end() ? found->second : nullptr;
}
} // namespace

CDUIManager::CDUIManager() : m_AutoUpdateSemaphore(1, 0), m_AutoUpdateListReloadSem(1, 0) {}

// Calls TerminateModel instead of Terminate, which leaves out the refusal on the manager's own
// event thread: a destructor has no caller to report it to. The silent block keeps errors of the
// teardown from leaving the destructor.
CDUIManager::~CDUIManager()
{
    QD_SILENT_BEGIN
    TerminateModel();
    QD_SILENT_END
}

// ---- set-up -----------------------------------------------------------------------------------

CQDString* CDUIManager::GetName() { return &m_strName; }
CQDLocalizeUtility* CDUIManager::GetPathInfo() { return &m_PathInfo; }

// The path information is copied into the manager. Later calls of GetStream and "r:" text
// references read it, so it has to be set before the first of them.
void CDUIManager::SetPathInfo(const CQDLocalizeUtility& pathInfo)
{
    QD_WRAP_BEGIN
    m_PathInfo = pathInfo;
    QD_WRAP_END(kModule, kFile)
}

// The title is the fallback of GetTitle for dialogs that name none. TerminateModel does not touch
// it, so it holds across several analyses.
void CDUIManager::SetDialogTitle(const char* szTitle) { m_strDialogTitle = Text(szTitle); }

// The order of registration matters: CreateControl and ShowDialog ask the factories in this order
// and stop at the first that answers, and ProcessEvents uses the first one alone. The manager
// keeps the bare pointer and does not delete it, so a factory must stay alive as long as the
// manager may use it.
void CDUIManager::AddFactory(IDUIFactoryIF* pFactory)
{
    if (pFactory == nullptr)
        throw new EQDInvalidParamException(kModule, kFile, kLineAddFactoryNull);
    m_FactoryList.push_back(pFactory);
}

void CDUIManager::SetScriptExtendIF(IQDScriptExtendIF* pScriptExtendIF) { m_pScriptExtendIF = pScriptExtendIF; }
IQDScriptExtendIF* CDUIManager::GetScriptExtendIF() { return m_pScriptExtendIF; }
void* CDUIManager::GetExtendScriptParam() { return m_pExtendScriptParam; }
void CDUIManager::SetExtendScriptParam(void* pParam) { m_pExtendScriptParam = pParam; }
// The flag is read when Analyzes loads the data types. Changing it afterwards has no effect on the
// loaded model until the next analysis.
void CDUIManager::SetDisregardAutoUpdateInfo(bool bDisregard) { m_bDisregardAutoUpdateInfo = bDisregard; }
bool CDUIManager::IsDisregardAutoUpdateInfo() { return m_bDisregardAutoUpdateInfo; }

// ---- analysis ---------------------------------------------------------------------------------

void CDUIManager::RefuseOnOwnEventThread(int nLine)
{
    // Both callers take the whole model apart, which must not happen beneath an event of this
    // manager that is still running on its event thread. The line number of the caller is passed
    // in so that the exception names the call that was refused.
    if (CDUIEventThread::GetCurrentManager() == this)
        throw new EQDInvalidCallException(kModule, kFile, nLine);
}

// The public way to drop the model: the refusal comes first, so a refused call has changed
// nothing.
void CDUIManager::Terminate()
{
    QD_WRAP_BEGIN
    RefuseOnOwnEventThread(__LINE__);
    TerminateModel();
    QD_WRAP_END(kModule, kFile)
}

// Brings the manager back to the state before Analyzes and may run on an empty model. The name,
// path information, dialog title, factories and script extension stay, so another Analyzes can
// follow without a new set-up.
void CDUIManager::TerminateModel()
{
    // The stop flag is set before the semaphore is released: the auto-update thread wakes from its
    // timed wait, tests IsStop at once and leaves. In the other order it could wake, see no stop
    // and go into another pass. The thread has to be ended before the items go, because it walks
    // m_AutoUpdateList and calls Tick on them.
    SetStop(true);
    m_AutoUpdateSemaphore.Release();
    m_AutoUpdateListReloadSem.Release();
    Stop();
    // The groups stay until RemoveAll below; their nodes, which nothing reads any more, go with
    // the controls, so the tree is walked once.
    m_RootPaneGroup.TerminateAndDeleteNodes();
    // The list holds bare pointers to the elements of m_IODatas, so it is emptied before the
    // collection is.
    m_AutoUpdateList.clear();
    m_IODatas.RemoveAll();
    m_DataTypes.RemoveAll();
    m_Tables.RemoveAll();
    m_SIActions.RemoveAll();
    m_StreamCollection.RemoveAll();
    // The string table belongs to the definition set and the header map points at nodes of the
    // set's documents. Both are only let go here, not deleted.
    m_pStringTable = nullptr;
    m_UIInfoHeader.clear();
    m_RootPaneGroup.RemoveAll();
    // The three maps are indexes of bare pointers to the groups and panes. They are cleared
    // together with the tree, because a name left in them would lead GetPane or GetDialog to a
    // removed object.
    m_PaneGroupMap.clear();
    m_PaneMap.clear();
    m_DialogMap.clear();
    m_UIActions.RemoveAll();
    ClearSpreadSheets();
    m_pInfoSet = nullptr;
    m_pIODataIF = nullptr;
}

// Builds the model from a definition set in a fixed order: scripts, data types, items, arrays,
// tables, initial actions, layouts, and last the auto-update thread. The set is not copied; its
// string table, scripts, streams and header nodes are used later too, so it must outlive the model
// or be released by Terminate first.
void CDUIManager::Analyzes(CDUIInfoSet* pInfoSet, IDUIIODataIF* pIODataIF)
{
    QD_WRAP_BEGIN
    RefuseOnOwnEventThread(__LINE__);
    TerminateModel();
    m_pInfoSet = pInfoSet;
    // Without a separate provider the definition set itself serves the items' values. If the set
    // is null too, the cast keeps the pointer null, and the method ends with an empty model.
    m_pIODataIF = pIODataIF != nullptr ? pIODataIF : static_cast<IDUIIODataIF*>(pInfoSet);
    if (pInfoSet == nullptr)
        return;
    m_pStringTable = &pInfoSet->GetStringTable();
    if (CQDScriptCollection* pScripts = pInfoSet->GetSettingItemActions())
        m_SIActions.CopyFrom(*pScripts);
    if (CQDScriptCollection* pScripts = pInfoSet->GetUIActions())
        m_UIActions.CopyFrom(*pScripts);

    // The documents are sorted by type before anything is loaded, so the load order below does not
    // depend on the order in which the set lists them. Within one type the list order is kept.
    std::vector<CQDXmlDocument*> dataTypes;
    std::vector<CQDXmlDocument*> settingItems;
    std::vector<CQDXmlDocument*> layouts;
    bool bStringsDropped = false;
    const int nDocuments = pInfoSet->GetLength();
    for (int i = 0; i < nDocuments; ++i)
    {
        IQDXmlNode* pNode = pInfoSet->Item(i);
        if (pNode == nullptr || pNode->GetNodeType() != QD_XML_DOCUMENT_NODE)
            continue;
        // The cast relies on the node type tested just before; the list's element type is the
        // general node.
        auto* pDocument = static_cast<CQDXmlDocument*>(pNode);
        const CQDString& strType = pDocument->GetFileType();
        if (CQDXmlElement* pRoot = pDocument->GetDocumentElement())
        {
            // The count is taken before the filter runs and compared afterwards. The filter works
            // on the set's own document in place, so for a "StringInfo" document with, say, 20
            // children before and 18 after, the string table would still refer to two removed
            // elements.
            const int nChildren = pRoot->GetChildNodes()->GetLength();
            // The document's own filter skips a tree that holds no such attribute.
            pDocument->RemoveElementsByAttribute("os", "Mac", QD_XML_NOT_EQUAL);
            // The string table refers to the texts' elements, the root's children.
            bStringsDropped |= strType == "StringInfo" && pRoot->GetChildNodes()->GetLength() != nChildren;
        }
        if (strType == "DataTypes")
            dataTypes.push_back(pDocument);
        else if (strType == "SettingItems")
            settingItems.push_back(pDocument);
        else if (strType == "UILayout")
            layouts.push_back(pDocument);
    }
    // A dropped text must not be looked up any more: the table is read again from what is left.
    if (bStringsDropped)
        pInfoSet->RebuildStringTable();
    for (CQDXmlDocument* pDocument : dataTypes)
        m_DataTypes.Load(this, pDocument, m_bDisregardAutoUpdateInfo);
    // Three separate passes over the same documents: the items of every document are loaded before
    // the first array, and every array before the first table. A later pass can thus refer to
    // items of any document, whatever the document order.
    for (CQDXmlDocument* pDocument : settingItems)
        m_IODatas.Load(pDocument, this, m_pIODataIF, nullptr, false);
    for (CQDXmlDocument* pDocument : settingItems)
        m_IODatas.LoadArrays(pDocument, this, m_pIODataIF, nullptr, false);
    for (CQDXmlDocument* pDocument : settingItems)
        m_Tables.Load(this, pDocument);
    // The initial actions run when types, items and tables are complete, but before the layouts
    // are loaded, so their scripts find no pane yet.
    InitializeIODatas();
    for (CQDXmlDocument* pDocument : layouts)
    {
        LoadUIInfoHeader(pDocument);
        if (CQDXmlElement* pRoot = pDocument->GetDocumentElement())
            m_RootPaneGroup.Load(this, pRoot);
    }
    // Started last, so that the thread does not tick items while the model is still being built.
    StartAutoUpdate();
    QD_WRAP_END(kModule, kFile)
}

void CDUIManager::StartAutoUpdate()
{
    // Without an auto-updating item no thread is started at all. The time stamps are synchronized
    // before the start, so the first tick counts from now and not from the time of loading.
    if (m_AutoUpdateList.empty())
        return;
    for (CDUIIOData* pIOData : m_AutoUpdateList)
        pIOData->SyncTimeStamp();
    Start(nullptr);
}

// Runs in two rounds: every item has had its "Initialize" before the first "AfterInitialize"
// starts, so a script of the second round can rely on the initial values of all items. The list of
// auto-updating items is rebuilt along the way.
void CDUIManager::InitializeIODatas()
{
    // The semaphore is held while the list is rebuilt, since OnThread takes the same one before it
    // walks the list.
    QD_WRAP_BEGIN
    m_AutoUpdateListReloadSem.Wait(CQDSemaphore::WAIT_INFINITE);
    try
    {
        m_AutoUpdateList.clear();
        for (auto it = m_IODatas.Begin(); !it.IsEnd(); it.Next())
        {
            CDUIIOData* pIOData = it.Get();
            ExecuteIODataAction(pIOData, "Initialize");
            CDUIDataType* pDataType = pIOData->GetDataType();
            if (pDataType != nullptr && pDataType->IsAutoUpdate())
                m_AutoUpdateList.push_back(pIOData);
        }
    }
    catch (...)
    {
        // Released before the exception goes on; otherwise the next wait, which has no time limit,
        // would block for good.
        m_AutoUpdateListReloadSem.Release();
        throw;
    }
    m_AutoUpdateListReloadSem.Release();
    for (auto it = m_IODatas.Begin(); !it.IsEnd(); it.Next())
        ExecuteIODataAction(it.Get(), "AfterInitialize");
    QD_WRAP_END(kModule, kFile)
}

// Gives one item the same two actions that InitializeIODatas runs, directly one after the other.
// Work items are passed over here, although the full run includes them. The auto-update list stays
// as it is.
void CDUIManager::InitializeIOData(CDUIIOData* pIOData)
{
    QD_WRAP_BEGIN
    if (pIOData == nullptr || pIOData->IsWork())
        return;
    ExecuteIODataAction(pIOData, "Initialize");
    ExecuteIODataAction(pIOData, "AfterInitialize");
    QD_WRAP_END(kModule, kFile)
}

// Indexes the child elements of the document's first "Header" element by name. Only the nodes'
// addresses are kept; the nodes stay with their document.
void CDUIManager::LoadUIInfoHeader(IQDXmlNode* pDocument)
{
    QD_WRAP_BEGIN
    if (pDocument == nullptr || pDocument->GetNodeType() != QD_XML_DOCUMENT_NODE)
        return;
    CQDXmlElement* pRoot = static_cast<CQDXmlDocument*>(pDocument)->GetDocumentElement();
    if (pRoot == nullptr)
        return;
    CQDXmlNodeList* pChildren = pRoot->GetChildNodes();
    IQDXmlNode* pHeader = nullptr;
    const int nChildren = pChildren != nullptr ? pChildren->GetLength() : 0;
    // The loop ends at the first match, so a second "Header" in the same document is not read.
    for (int i = 0; i < nChildren && pHeader == nullptr; ++i)
    {
        IQDXmlNode* pChild = pChildren->Item(i);
        if (pChild != nullptr && pChild->GetNodeType() == QD_XML_ELEMENT_NODE && pChild->GetNodeName() == "Header")
            pHeader = pChild;
    }
    CQDXmlNodeList* pItems = pHeader != nullptr ? pHeader->GetChildNodes() : nullptr;
    const int nItems = pItems != nullptr ? pItems->GetLength() : 0;
    for (int i = 0; i < nItems; ++i)
    {
        IQDXmlNode* pItem = pItems->Item(i);
        // Text and comment nodes are left out. emplace does not replace, so for a repeated name
        // the first element wins, also across several layout documents.
        if (pItem != nullptr && pItem->GetNodeType() == QD_XML_ELEMENT_NODE)
            m_UIInfoHeader.emplace(pItem->GetNodeName(), pItem);
    }
    QD_WRAP_END(kModule, kFile)
}

IQDXmlNode* CDUIManager::GetUIInfoHeader(const char* szName) { return FindIn(m_UIInfoHeader, szName); }

// ---- the model's lookups ----------------------------------------------------------------------

CDUIPaneGroup* CDUIManager::GetRootPaneGroup() { return &m_RootPaneGroup; }
CDUIStringTable* CDUIManager::GetStringTable() { return m_pStringTable; }
CDUITableCollection* CDUIManager::GetTables() { return &m_Tables; }
CDUIIODataCollection* CDUIManager::GetIODatas() { return &m_IODatas; }
CDUIDataTypeCollection* CDUIManager::GetDataTypes() { return &m_DataTypes; }
CDUIInfoSet* CDUIManager::GetInfoSet() { return m_pInfoSet; }

CDUIIOData* CDUIManager::GetIOData(const char* szName, IDUIReferenceEventIF* pListener)
{
    QD_WRAP_BEGIN
    return FindAndListen(m_IODatas, szName, pListener);
    QD_WRAP_END(kModule, kFile)
}

// Makes the element with index nIndex of an array item. The clone is built in a local object
// first, because its name, which the collection needs as the key, is known only after CloneTo has
// run. The stored item then receives the clone's content by assignment, and the listener is
// registered on the stored one, not on the local.
CDUIIOData* CDUIManager::AddArrayIOData(CDUIIOData* pTemplate, int nIndex, IDUIReferenceEventIF* pListener)
{
    QD_WRAP_BEGIN
    if (pTemplate == nullptr)
        return nullptr;
    CDUIIOData clone;
    pTemplate->CloneTo(&clone, nIndex);
    CDUIIOData* pIOData = m_IODatas.AddNew(clone.GetName().GetBuffer());
    *pIOData = clone;
    pIOData->AddReference(pListener);
    return pIOData;
    QD_WRAP_END(kModule, kFile)
}

CDUIDataType* CDUIManager::GetDataType(const char* szName, IDUIReferenceEventIF* pListener)
{
    QD_WRAP_BEGIN
    return FindAndListen(m_DataTypes, szName, pListener);
    QD_WRAP_END(kModule, kFile)
}

CDUITable* CDUIManager::GetTable(const char* szName, IDUIReferenceEventIF* pListener)
{
    QD_WRAP_BEGIN
    return FindAndListen(m_Tables, szName, pListener);
    QD_WRAP_END(kModule, kFile)
}

// Replaces the creator for the whole process. Sheets that managers already hold are not affected,
// since GetSpreadSheet finds them in its map and does not ask again.
void CDUIManager::SetSpreadSheetCreator(TSpreadSheetCreator fnCreator)
{
    CSheetCreator& creator = SheetCreator();
    std::lock_guard<std::mutex> lock(creator.mutex);
    creator.fnCreate = std::move(fnCreator);
}

// Sheets are made on the first request and then kept by name, so each later call with the name
// returns the same object. The manager owns it; the pointer is valid until ClearSpreadSheets,
// which TerminateModel calls. The name is only the key and is not passed to the creator.
IDUISpreadSheetIF* CDUIManager::GetSpreadSheet(const char* szName)
{
    QD_WRAP_BEGIN
    const CQDString strName = Text(szName);
    const auto found = m_SpreadSheetMap.find(strName);
    if (found != m_SpreadSheetMap.end())
        return found->second.get();
    TSpreadSheetCreator fnCreate;
    {
        // The function is copied under the lock and called after the lock has gone. A creator that
        // itself sets or uses the process-wide creator does not deadlock that way.
        CSheetCreator& creator = SheetCreator();
        std::lock_guard<std::mutex> lock(creator.mutex);
        fnCreate = creator.fnCreate;
    }
    if (!fnCreate)
        return nullptr;
    std::unique_ptr<IDUISpreadSheetIF> pSheet(fnCreate());
    // A null result is not stored, so the next request for the name tries the creator again.
    if (pSheet == nullptr)
        return nullptr;
    IDUISpreadSheetIF* pResult = pSheet.get();
    m_SpreadSheetMap.emplace(strName, std::move(pSheet));
    return pResult;
    QD_WRAP_END(kModule, kFile)
}

void CDUIManager::ClearSpreadSheets() { m_SpreadSheetMap.clear(); }

// Searches in three steps: the definition set's streams, the manager's own ones, then a file below
// the root path. A stream from the set thus hides a file of the same name. It has no wrap block of
// its own; the two public methods that call it supply one.
IQDStream* CDUIManager::GetStream(const char* szName, const char* szKind)
{
    const CQDString strName = Text(szName);
    if (m_pInfoSet != nullptr)
        if (IQDStream* pStream = m_pInfoSet->GetStreamCollection().Find(strName.GetBuffer()))
            return pStream;
    if (IQDStream* pStream = m_StreamCollection.Find(strName.GetBuffer()))
        return pStream;
    if (!DUIIsSafeRelativeName(strName))
        return nullptr;
    // Path and kind are set again before each addition, because the path information can change
    // between calls and the same collection serves images and animations. AddStream puts the new
    // stream into the manager's own collection, where the second step finds it next time.
    m_StreamCollection.SetDefaultPath(m_PathInfo.GetRootPath().GetBuffer());
    m_StreamCollection.SetKindType(szKind, QD_STREAM_TYPE_FILE);
    return m_StreamCollection.AddStream(strName.GetBuffer(), szKind);
}

IQDStream* CDUIManager::GetImageStream(const char* szName)
{
    QD_WRAP_BEGIN
    return GetStream(szName, "Image");
    QD_WRAP_END(kModule, kFile)
}

IQDStream* CDUIManager::GetAnimationStream(const char* szName)
{
    QD_WRAP_BEGIN
    return GetStream(szName, "Animation");
    QD_WRAP_END(kModule, kFile)
}

// ---- panes, dialogs and factories ---------------------------------------------------------------

void CDUIManager::AddPaneGroup(CDUIPaneGroup* pGroup)
{
    // Groups without a name are not indexed and can be reached only through the tree. For two
    // groups of one name the first stays, as emplace does not replace; the same holds for panes
    // and dialogs below.
    if (pGroup != nullptr && pGroup->GetName().GetLength() > 0)
        m_PaneGroupMap.emplace(pGroup->GetName(), pGroup);
}

void CDUIManager::AddPane(CDUIPane* pPane)
{
    if (pPane != nullptr)
        m_PaneMap.emplace(pPane->GetName(), pPane);
}

void CDUIManager::AddDialog(CDUIPane* pPane)
{
    // Dialogs have a map of their own, so a dialog and a pane may share a name, and the methods
    // that walk all panes do not touch dialogs.
    if (pPane != nullptr)
        m_DialogMap.emplace(pPane->GetName(), pPane);
}

CDUIPane* CDUIManager::GetPane(const char* szName) { return FindIn(m_PaneMap, szName); }
CDUIPane* CDUIManager::GetDialog(const char* szName) { return FindIn(m_DialogMap, szName); }

// An empty or null group name stands for the whole tree from the root. A name that is not
// registered generates nothing and raises no error.
void CDUIManager::GeneratePaneGroup(IDUILayoutIF* pRootIF, const char* szPaneGroupName)
{
    QD_WRAP_BEGIN
    CDUIPaneGroup* pGroup = szPaneGroupName == nullptr || *szPaneGroupName == '\0'
                                ? &m_RootPaneGroup
                                : FindIn(m_PaneGroupMap, szPaneGroupName);
    if (pGroup != nullptr)
        pGroup->Generate(this, pRootIF, nullptr);
    QD_WRAP_END(kModule, kFile)
}

void CDUIManager::GeneratePane(IDUILayoutIF* pRootIF, const char* szPaneName, bool bIsDialog)
{
    QD_WRAP_BEGIN
    CDUIPane* pPane = bIsDialog ? GetDialog(szPaneName) : GetPane(szPaneName);
    if (pPane != nullptr)
        pPane->Generate(this, pRootIF, nullptr);
    QD_WRAP_END(kModule, kFile)
}

// The first factory that reports the dialog as handled ends the search, and its nResult is
// returned. An unknown dialog gives 0, the same as a dialog that ended with 0, so a caller cannot
// tell the two apart by the result.
int CDUIManager::ShowDialog(IDUILayoutIF* pRootIF, const char* szDialogName)
{
    QD_WRAP_BEGIN
    CDUIPane* pDialog = GetDialog(szDialogName);
    if (pDialog == nullptr)
        return 0;
    int nResult = 0;
    for (IDUIFactoryIF* pFactory : m_FactoryList)
        if (pFactory->CreateDialog(this, pRootIF, pDialog, nResult))
            break;
    return nResult;
    QD_WRAP_END(kModule, kFile)
}

// A pane is switched only once it has a control; before that the call does nothing and the wish is
// not remembered.
void CDUIManager::SetPaneVisible(const char* szPaneName, bool bValue)
{
    QD_WRAP_BEGIN
    CDUIPane* pPane = GetPane(szPaneName);
    if (pPane != nullptr && pPane->GetControl() != nullptr)
        pPane->SetVisible(bValue, this);
    QD_WRAP_END(kModule, kFile)
}

// Two cases share this method. Without a sub-node the factories make the control of pNode itself
// under pParentIF. With a sub-node they make a control inside the container's layout, and
// pParentIF is not used.
IDUIControlIF* CDUIManager::CreateControl(IDUILayoutIF* pParentIF, CDUINode* pNode, CDUINode* pContainerNode,
                                          CDUINode* pSubNode)
{
    QD_WRAP_BEGIN
    IDUILayoutIF* pContainerIF = nullptr;
    if (pContainerNode != nullptr && pContainerNode->GetControl() != nullptr)
        pContainerIF = pContainerNode->GetControl()->GetLayoutIF();
    if (pSubNode == nullptr)
    {
        for (IDUIFactoryIF* pFactory : m_FactoryList)
            if (IDUIControlIF* pControl = pFactory->CreateControlForNode(this, pParentIF, pNode))
                return pControl;
        return nullptr;
    }
    // A sub-node control needs a container whose own control exists already and offers a layout
    // interface, so containers must be created before their content.
    if (pContainerIF == nullptr)
        return nullptr;
    CDUIPane* pPane = pNode != nullptr ? pNode->GetPane() : nullptr;
    for (IDUIFactoryIF* pFactory : m_FactoryList)
        if (IDUIControlIF* pControl = pFactory->CreateControl(this, pPane, pContainerIF, pSubNode))
            return pControl;
    return nullptr;
    QD_WRAP_END(kModule, kFile)
}

void CDUIManager::ProcessEvents(DUI_PLATFORM_CONTROL hControl, const char* szEventName, CQDScriptParams* pParams)
{
    QD_WRAP_BEGIN
    if (!m_FactoryList.empty())
        m_FactoryList.front()->ProcessEvents(hControl, szEventName, pParams);
    QD_WRAP_END(kModule, kFile)
}

// ---- action scripts ---------------------------------------------------------------------------

bool CDUIManager::ExecuteNodeAction(CDUINode* pNode, const char* szEvent, CQDScriptParams* pParams)
{
    QD_WRAP_BEGIN
    if (m_pInfoSet == nullptr || pNode == nullptr || pNode->GetPane() == nullptr)
        return true;
    CQDScriptCollection* pScripts = m_pInfoSet->GetUIActions();
    const CQDScript* pScript = FindScript(pScripts, pNode->GetActionName(szEvent != nullptr ? szEvent : ""));
    if (pScript == nullptr)
        return true;
    CDUIScriptExtend form(this, m_pScriptExtendIF, pNode->GetPane(), pNode);
    // The script works on a local parameter set that starts from the caller's, and its return
    // value is read from there.
    CQDScriptParams params;
    if (pParams != nullptr)
        params = *pParams;
    if (!RunScript(pScript, params, pScripts, form, m_pExtendScriptParam))
        return false;
    return params.GetReturnValue().ToBool(false);
    QD_WRAP_END(kModule, kFile)
}

bool CDUIManager::ExecuteUIAction(const char* szScript)
{
    QD_WRAP_BEGIN
    if (m_pInfoSet == nullptr)
        return true;
    CQDScriptCollection* pScripts = m_pInfoSet->GetUIActions();
    const CQDScript* pScript = FindScript(pScripts, Text(szScript));
    if (pScript == nullptr)
        return true;
    // The cast selects the constructor that takes a pane; a bare nullptr would also fit the one
    // that takes an item. The script runs without a pane or node.
    CDUIScriptExtend form(this, m_pScriptExtendIF, static_cast<CDUIPane*>(nullptr));
    CQDScriptParams params;
    if (!RunScript(pScript, params, pScripts, form, m_pExtendScriptParam))
        return false;
    return params.GetReturnValue().ToBool(false);
    QD_WRAP_END(kModule, kFile)
}

// Runs a setting-item script for a data type and a value that need not belong to an item. The type
// travels as an integer, which selects its own constructor of the script form. True when there is
// no script, as for the other actions.
bool CDUIManager::ExecuteActionWithValue(CDUIDataType* pDataType, const char* szScript, CQDVariant* pValue)
{
    QD_WRAP_BEGIN
    if (m_pInfoSet == nullptr || pDataType == nullptr)
        return true;
    CQDScriptCollection* pScripts = m_pInfoSet->GetSettingItemActions();
    const CQDScript* pScript = FindScript(pScripts, Text(szScript));
    if (pScript == nullptr)
        return true;
    CDUIScriptExtend form(this, m_pScriptExtendIF, reinterpret_cast<uintptr_t>(pDataType), pValue);
    CQDScriptParams params;
    if (!RunScript(pScript, params, pScripts, form, m_pExtendScriptParam))
        return false;
    return params.GetReturnValue().ToBool(false);
    QD_WRAP_END(kModule, kFile)
}

// Differs from the actions above: a missing script gives false, the script works directly on the
// caller's parameters, and the result says only that the run ended without an error. What the
// script returned has to be read from pParams.
bool CDUIManager::ExecutePaneAction(CDUIPane* pPane, const char* szScript, CQDScriptParams* pParams)
{
    QD_WRAP_BEGIN
    if (m_pInfoSet == nullptr || pParams == nullptr)
        return false;
    const CQDString strName = Text(szScript);
    CQDScriptCollection* pScripts = m_pInfoSet->GetUIActions();
    const CQDScript* pScript = FindScript(pScripts, strName);
    if (pScript == nullptr)
    {
        // The name is looked up in the UI actions first and then among the setting-item actions.
        // pScripts is switched along with it, because the script must run with the collection it
        // came from.
        pScripts = m_pInfoSet->GetSettingItemActions();
        pScript = FindScript(pScripts, strName);
    }
    if (pScript == nullptr)
        return false;
    CDUIScriptExtend form(this, m_pScriptExtendIF, pPane);
    return RunScript(pScript, *pParams, pScripts, form, m_pExtendScriptParam);
    QD_WRAP_END(kModule, kFile)
}

CQDString CDUIManager::ExecuteIODataAction(CDUIIOData* pIOData, const char* szEvent)
{
    // Most items name no action for the event: nothing to look up then. The answer for them takes
    // no frame for what running a script needs.
    if (m_pInfoSet == nullptr || pIOData == nullptr || !pIOData->HasActions())
        return CQDString();
    return RunIODataAction(pIOData, szEvent);
}

// Expects the checks of ExecuteIODataAction, since it uses m_pInfoSet and pIOData without testing
// them. No script, a failed run and a script without a return value all give the empty string.
QD_NOINLINE CQDString CDUIManager::RunIODataAction(CDUIIOData* pIOData, const char* szEvent)
{
    QD_WRAP_BEGIN
    CQDScriptCollection* pScripts = m_pInfoSet->GetSettingItemActions();
    const CQDScript* pScript = FindScript(pScripts, pIOData->GetActionName(szEvent != nullptr ? szEvent : ""));
    if (pScript == nullptr)
        return CQDString();
    CDUIScriptExtend form(this, m_pScriptExtendIF, pIOData);
    CQDScriptParams params;
    if (!RunScript(pScript, params, pScripts, form, m_pExtendScriptParam))
        return CQDString();
    return params.GetReturnValue().ToString("");
    QD_WRAP_END(kModule, kFile)
}

// ---- text references --------------------------------------------------------------------------

int CDUIManager::ParseTextReference(CQDString& strText)
{
    QD_WRAP_BEGIN
    const int nKind = strText.GetLength() < 2 ? DUI_TEXT_STRING_ID : TextReferenceKind(strText.GetBuffer());
    if (HasTextPrefix(nKind))
        strText = strText.Mid(2);
    return nKind;
    QD_WRAP_END(kModule, kFile)
}

CQDString CDUIManager::GetText(const char* szText, CQDString* pShortcut, CDUIDataType* pDataType)
{
    QD_WRAP_BEGIN
    CQDString strText;
    MakeText(szText, strText, pShortcut, pDataType, nullptr);
    return strText;
    QD_WRAP_END(kModule, kFile)
}

// Gives the text and a version for callers that keep it: with a version other than 0 they may use
// the text again as long as IsTextUnchanged confirms it. 0 means that the text has to be fetched
// anew each time.
void CDUIManager::GetTextWithOrigin(const char* szText, CQDString& strText, CQDString* pShortcut,
                                    CDUIDataType* pDataType, uint64_t& nVersion)
{
    QD_WRAP_BEGIN
    nVersion = 0;
    // What another class's GetText rests on is not known here; an empty text it is not asked for.
    const bool bOwnText = typeid(*this) == typeid(CDUIManager);
    if (!bOwnText && szText != nullptr && *szText != '\0')
    {
        strText = GetText(szText, pShortcut, pDataType);
        return;
    }
    MakeText(szText, strText, pShortcut, pDataType, bOwnText ? &nVersion : nullptr);
    QD_WRAP_END(kModule, kFile)
}

bool CDUIManager::IsTextUnchanged(uint64_t nVersion)
{
    // Version 0 marks a text that may not be kept and is refused before the comparison. After
    // Terminate there is no table, so every kept text counts as outdated.
    return nVersion != 0 && m_pStringTable != nullptr && m_pStringTable->GetVersion() == nVersion;
}

// The common core of GetText and GetTextWithOrigin. It resolves the reference by its prefix, turns
// the two characters "\n" into a line break and adds the colon of a label for string table kinds,
// then fills in the limits of the data type. *pVersion is written only when the text depends on
// nothing but the string table.
void CDUIManager::MakeText(const char* szText, CQDString& strResult, CQDString* pShortcut, CDUIDataType* pDataType,
                           uint64_t* pVersion)
{
    if (pShortcut != nullptr)
        pShortcut->Empty();
    // Most definition attributes are absent: nothing to resolve.
    if (szText == nullptr || *szText == '\0')
    {
        // An empty reference stays empty whatever the table holds, so it may be kept under the
        // current version.
        if (pVersion != nullptr && m_pStringTable != nullptr)
            *pVersion = m_pStringTable->GetVersion();
        strResult = CQDString();
        return;
    }
    // A reference of a kind other than the string table's.
    const auto otherText = [&](int nKind, const char* szRest) {
        switch (nKind)
        {
        case DUI_TEXT_IODATA: {
            // An item reference takes the item's value at this moment; an unknown or empty item
            // name gives an empty text.
            CDUIIOData* pIOData = *szRest != '\0' ? m_IODatas.Find(szRest) : nullptr;
            return pIOData != nullptr ? pIOData->ToString("") : CQDString();
        }
        case DUI_TEXT_RESOURCE:
            return m_PathInfo.GetLocalizedPath(szRest);
        default:
            return CQDString(szRest);
        }
    };
    // A string table's text is made in the caller's string.
    {
        const int nKind = TextReferenceKind(szText);
        const char* szRest = HasTextPrefix(nKind) ? szText + 2 : szText;
        const bool bStringTable = nKind == DUI_TEXT_STRING || nKind == DUI_TEXT_STRING_ID || nKind == DUI_TEXT_LABEL;
        // A known id's entry says which bytes its text holds: most texts are used as they are.
        const CDUIStringTable::SText* pEntry =
            bStringTable && m_pStringTable != nullptr ? m_pStringTable->FindText(szRest) : nullptr;
        // Without an entry the identifier itself becomes the text, so "l:Width" with no entry
        // "Width" in the table reads "Width:". Only when there is no table at all is the looked-up
        // part empty.
        if (pEntry != nullptr)
            CDUIStringTable::MakeString(*pEntry, pShortcut, strResult);
        else
            strResult = !bStringTable             ? otherText(nKind, szRest)
                        : m_pStringTable != nullptr ? CQDString(szRest)
                                                    : CQDString();
        if (bStringTable)
        {
            if (pEntry != nullptr ? pEntry->bBackslash : HoldsByte(strResult, '\\'))
                strResult.Replace("\\n", "\n");
            if (nKind == DUI_TEXT_LABEL)
                strResult += ":";
        }
        // Neither the line breaks nor the colon bring a dollar sign into an entry's text.
        const bool bPlaceholder = (pDataType != nullptr || pVersion != nullptr) &&
                                  (pEntry != nullptr ? pEntry->bDollar : HoldsByte(strResult, '$')) &&
                                  strResult.Find("$(", 0) >= 0;
        // A string table's text, or a fixed one, without placeholders rests on the table alone
        // unless the entry's shortcut is read from its element on each lookup.
        const bool bTableOnly = pVersion != nullptr && m_pStringTable != nullptr &&
                                (bStringTable || nKind == DUI_TEXT_FIXED) && !bPlaceholder &&
                                (pEntry == nullptr || pEntry->bShortcutInPlace);
        // With limits 1 and 99, "$(MINVALUE) to $(MAXVALUE)" becomes "1 to 99". The inserted texts
        // are plain numbers, so no replacement can bring in a placeholder for a later one.
        if (pDataType != nullptr && bPlaceholder)
        {
            const struct
            {
                const char* szPlaceholder;
                int32_t nValue;
            } limits[] = {{"$(MINVALUE)", pDataType->GetMinValue()},   {"$(MAXVALUE)", pDataType->GetMaxValue()},
                          {"$(MINSIZE)", pDataType->GetMinSize()},     {"$(MAXSIZE)", pDataType->GetMaxSize()},
                          {"$(MINLENGTH)", pDataType->GetMinLength()}, {"$(MAXLENGTH)", pDataType->GetMaxLength()}};
            for (const auto& limit : limits)
            {
                CQDString strValue;
                strValue.SetLong(limit.nValue);
                strResult.Replace(limit.szPlaceholder, strValue.GetBuffer());
            }
        }
        // Handed out only with the text it belongs to, when nothing can fail any more.
        if (bTableOnly)
            *pVersion = m_pStringTable->GetVersion();
    }
}

CQDString CDUIManager::GetTitle(const char* szText)
{
    QD_WRAP_BEGIN
    if (szText == nullptr || *szText == '\0')
        return m_strDialogTitle;
    return GetText(szText, nullptr, nullptr);
    QD_WRAP_END(kModule, kFile)
}

// Expands "$(n)" to a script parameter and "$(name)" to the value of an item. The source comes
// from GetText without a data type, so "$(MINVALUE)" and its kind are not replaced by limits here
// but looked up as item names. Inserted values are not searched for placeholders again.
CQDString CDUIManager::FormatText(const char* szText, CQDScriptParams* pParams, int nFirst)
{
    QD_WRAP_BEGIN
    const CQDString strSource = GetText(szText, nullptr, nullptr);
    CQDString strResult;
    int nPosition = 0;
    for (;;)
    {
        const int nOpen = strSource.Find("$(", nPosition);
        if (nOpen < 0)
        {
            // Position 0 means that nothing has been expanded, so the source is returned as it is;
            // otherwise only the rest behind the last placeholder is added.
            if (nPosition == 0)
                return strSource;
            strResult += strSource.Mid(nPosition);
            return strResult;
        }
        // In "a$$(x)" the search finds "$(" at 2 with a '$' at 1, so "a" and "$(" are added and
        // the scan resumes at 4, which gives "a$(x)". The length passed to Mid cannot be negative:
        // behind the start the scan resumes after a parenthesis, so the extra '$' lies within the
        // unread part.
        if (nOpen > 0 && strSource.GetAt(nOpen - 1) == '$')
        {
            // "$$(" stands for the text "$(": one sign is dropped and the expansion goes on
            // behind the parenthesis.
            strResult += strSource.Mid(nPosition, nOpen - 1 - nPosition);
            strResult += "$(";
            nPosition = nOpen + 2;
            continue;
        }
        strResult += strSource.Mid(nPosition, nOpen - nPosition);
        const int nClose = strSource.Find(")", nOpen + 2);
        // A "$(" without a closing parenthesis ends the result; it and everything behind it are
        // left out.
        if (nClose < 0)
            return strResult;
        const CQDString strName = strSource.Mid(nOpen + 2, nClose - nOpen - 2);
        if (strName.IsNumeric())
        {
            if (pParams != nullptr)
            {
                // "$(1)" is the parameter at nFirst; numbers past the list name nothing.
                const long nNumber = strName.ToLong(0);
                // With nFirst 2 and five parameters, "$(3)" gives index 2 - 1 + 3 = 4, the last
                // one, while "$(4)" gives 5 and adds nothing. Testing the number against the count
                // before the sum keeps a huge number from overflowing it, and "$(0)" ends up at
                // -1.
                const long nIndex = nNumber >= 1 && nNumber <= pParams->GetCount()
                                        ? static_cast<long>(nFirst) - 1 + nNumber
                                        : -1;
                if (nIndex >= nFirst && nIndex >= 0 && nIndex < pParams->GetCount())
                    if (CQDVariant* pValue = pParams->GetAt(static_cast<int>(nIndex)))
                        strResult += pValue->ToString("");
            }
        }
        else if (CDUIIOData* pIOData = m_IODatas.Find(strName.GetBuffer()))
        {
            strResult += pIOData->ToString("");
        }
        nPosition = nClose + 1;
    }
    QD_WRAP_END(kModule, kFile)
}

// Translates the type name to its number; null, an empty text and any name outside the table give
// 4.
int CDUIManager::GetMessageBoxType(const char* szType)
{
    const CQDString strType = Text(szType);
    static const struct
    {
        const char* szName;
        int nKind;
    } kKinds[] = {{"Information", 0}, {"Question", 1}, {"Exclamation", 2}, {"Error", 3}};
    for (const auto& kind : kKinds)
        if (strType == kind.szName)
            return kind.nKind;
    return 4;
}

// ---- values, checks and output ------------------------------------------------------------------

template <class TFn>
void CDUIManager::ForEachPane(const char* szPaneName, TFn fn)
{
    // Without a name fn is called for the registered panes in the map's order until it returns
    // false. With a name it is called at most once and its result is ignored; for an unknown name
    // it is not called, which CheckPane detects with its own flag.
    if (szPaneName == nullptr || *szPaneName == '\0')
    {
        for (auto& entry : m_PaneMap)
            if (!fn(entry.second))
                return;
        return;
    }
    if (CDUIPane* pPane = GetPane(szPaneName))
        fn(pPane);
}

void CDUIManager::GetControlValues(const char* szPaneName)
{
    QD_WRAP_BEGIN
    ForEachPane(szPaneName, [this](CDUIPane* pPane) {
        pPane->GetControlValues(this);
        return true;
    });
    QD_WRAP_END(kModule, kFile)
}

bool CDUIManager::CheckPane(const char* szPaneName, CQDString& strErrorControl, CQDString& strErrorMessage,
                            bool bShowMessageBox)
{
    QD_WRAP_BEGIN
    // Every pane is checked, also after one has failed; a pane name that is not registered fails.
    bool bValid = true;
    bool bChecked = false;
    ForEachPane(szPaneName, [&](CDUIPane* pPane) {
        bChecked = true;
        if (!pPane->CheckControlValues(this, strErrorControl, strErrorMessage, bShowMessageBox))
            bValid = false;
        return true;
    });
    // When all panes are asked for and none is registered, the check passes; bChecked counts only
    // for a named pane.
    const bool bAll = szPaneName == nullptr || *szPaneName == '\0';
    return bValid && (bChecked || bAll);
    QD_WRAP_END(kModule, kFile)
}

// Runs the check for its effects on the panes alone: the result and the error texts are dropped,
// and no message box is asked for.
void CDUIManager::CheckControlValues(const char* szPaneName)
{
    QD_WRAP_BEGIN
    CQDString strErrorControl;
    CQDString strErrorMessage;
    CheckPane(szPaneName, strErrorControl, strErrorMessage, false);
    QD_WRAP_END(kModule, kFile)
}

bool CDUIManager::IsModifyPane(const char* szPaneName)
{
    QD_WRAP_BEGIN
    bool bModified = false;
    ForEachPane(szPaneName, [&](CDUIPane* pPane) {
        // The callback returns false at the first modified pane, which ends the walk, so a later
        // pane cannot overwrite the result.
        bModified = pPane->IsModify(this);
        return !bModified;
    });
    return bModified;
    QD_WRAP_END(kModule, kFile)
}

bool CDUIManager::IsModify()
{
    QD_WRAP_BEGIN
    for (auto it = m_IODatas.Begin(); !it.IsEnd(); it.Next())
    {
        CDUIIOData* pIOData = it.Get();
        // Work items and items excluded from the modification check do not count, so a change in
        // them alone leaves the answer false.
        if (!pIOData->IsWork() && pIOData->IsCheckModify() && pIOData->IsModify())
            return true;
    }
    return false;
    QD_WRAP_END(kModule, kFile)
}

void CDUIManager::RefreshIOData(const char* szDataSetName)
{
    QD_WRAP_BEGIN
    for (auto it = m_IODatas.Begin(); !it.IsEnd(); it.Next())
        if (!it.Get()->IsWork())
            it.Get()->Refresh(szDataSetName);
    QD_WRAP_END(kModule, kFile)
}

// Writes every item except the work items to the device. The actions before it do run for work
// items too, so their scripts can still prepare values that other items write.
void CDUIManager::OutputIOData(bool bExecuteBeforeOutputDataScript)
{
    QD_WRAP_BEGIN
    // Every item's action has run before the first item is written.
    if (bExecuteBeforeOutputDataScript)
        ExecuteBeforeOutputDataScript();
    for (auto it = m_IODatas.Begin(); !it.IsEnd(); it.Next())
        if (!it.Get()->IsWork())
            it.Get()->WriteToDevice();
    QD_WRAP_END(kModule, kFile)
}

void CDUIManager::ExecuteBeforeOutputDataScript()
{
    QD_WRAP_BEGIN
    for (auto it = m_IODatas.Begin(); !it.IsEnd(); it.Next())
        ExecuteIODataAction(it.Get(), "BeforeOutputData");
    QD_WRAP_END(kModule, kFile)
}

// ---- auto-update --------------------------------------------------------------------------------

int CDUIManager::WaitAutoUpdatePass(CQDStopWatch& clock)
{
    m_AutoUpdateSemaphore.Wait(kAutoUpdateWaitMs);
    clock.Update();
    const int nElapsed = clock.GetElapsedTime();
    return nElapsed > 0 ? nElapsed : 0;
}

// Body of the auto-update thread. It adds up the measured passes, and whenever at least one second
// has come together it ticks each listed item with the number of whole seconds.
void CDUIManager::OnThread(void*)
{
    CQDStopWatch clock(0);
    clock.Start();
    int nAccumulated = 0;
    for (;;)
    {
        const int nPass = WaitAutoUpdatePass(clock);
        if (IsStop())
            return;
        // The carry stays below a second, so only the longest pass needs bounding.
        nAccumulated += std::min(nPass, std::numeric_limits<int>::max() - nAccumulated);
        if (nAccumulated < kMsPerSecond)
            continue;
        // With passes of 700 and 600 ms the sum is 1300: the items are ticked with 1 second and
        // 300 ms are carried over, so no time is lost by rounding.
        const int nSeconds = nAccumulated / kMsPerSecond;
        nAccumulated %= kMsPerSecond;
        // Held for the whole round, so InitializeIODatas cannot rebuild the list while it is being
        // walked.
        m_AutoUpdateListReloadSem.Wait(CQDSemaphore::WAIT_INFINITE);
        {
            CQDThreadLock lock(&m_AutoUpdateEventStopSync);
            if (lock.Lock())
                for (CDUIIOData* pIOData : m_AutoUpdateList)
                {
                    // While the stop flag is set the items are passed over. The seconds of such a
                    // round are already taken off the sum and are not made up later.
                    if (m_bAutoUpdateEventStop)
                        continue;
                    try
                    {
                        pIOData->Tick(nSeconds);
                    }
                    catch (...)
                    {
                        // A failing item is traced and its exception dropped, so the remaining
                        // items still get their tick and the thread goes on.
                        TraceError(kModule, kFile, __LINE__, "", "auto-update of \"%s\" failed",
                                   pIOData->GetName().GetBuffer());
                        QDDropException();
                    }
                }
        }
        m_AutoUpdateListReloadSem.Release();
    }
}

void CDUIManager::SetAutoUpdateEventStop(bool bStop)
{
    QD_WRAP_BEGIN
    CQDThreadLock lock(&m_AutoUpdateEventStopSync);
    if (lock.Lock())
        m_bAutoUpdateEventStop = bStop;
    QD_WRAP_END(kModule, kFile)
}

// ---- the registry -----------------------------------------------------------------------------

CDUIManager* CDUIManager::FindManager(const char* szName)
{
    CManagerRegistry& registry = Registry();
    std::lock_guard<std::recursive_mutex> lock(registry.mutex);
    return FindIn(registry.managers, szName);
}

// Returns the manager of that name or makes and registers a new one. Search and insertion happen
// under one lock, so two threads asking for the same name get the same manager. The registry owns
// what is made here; DeleteManager or DeleteAllManagers releases it.
CDUIManager* CDUIManager::CreateManager(const char* szName)
{
    QD_WRAP_BEGIN
    CManagerRegistry& registry = Registry();
    std::lock_guard<std::recursive_mutex> lock(registry.mutex);
    if (CDUIManager* pManager = FindManager(szName))
        return pManager;
    auto* pManager = new CDUIManager();
    pManager->m_strName = Text(szName);
    registry.managers.emplace(pManager->m_strName, pManager);
    return pManager;
    QD_WRAP_END(kModule, kFile)
}

// Registers a manager that somebody else owns. The delete methods only remove it from the
// registry, and its owner must take it out before destroying it. For a null manager or a name in
// use nothing changes, the manager's own name included.
bool CDUIManager::AttachManager(const char* szName, CDUIManager* pManager)
{
    QD_WRAP_BEGIN
    CManagerRegistry& registry = Registry();
    std::lock_guard<std::recursive_mutex> lock(registry.mutex);
    if (pManager == nullptr || FindManager(szName) != nullptr)
        return false;
    pManager->m_strName = Text(szName);
    pManager->m_bAttach = true;
    registry.managers.emplace(pManager->m_strName, pManager);
    return true;
    QD_WRAP_END(kModule, kFile)
}

void CDUIManager::DeleteManager(const char* szName)
{
    QD_WRAP_BEGIN
    CManagerRegistry& registry = Registry();
    std::lock_guard<std::recursive_mutex> lock(registry.mutex);
    const auto found = registry.managers.find(Text(szName));
    if (found == registry.managers.end())
        return;
    // The entry is erased before the manager is deleted, so code that runs in its destructor and
    // asks for the name no longer finds it.
    CDUIManager* pManager = found->second;
    registry.managers.erase(found);
    if (!pManager->m_bAttach)
        delete pManager;
    QD_WRAP_END(kModule, kFile)
}

void CDUIManager::DeleteAllManagers()
{
    QD_WRAP_BEGIN
    CManagerRegistry& registry = Registry();
    std::lock_guard<std::recursive_mutex> lock(registry.mutex);
    std::map<CQDString, CDUIManager*> managers;
    // The entries are moved to a local map first. The registry is empty while the managers are
    // destroyed, so a lookup from a destructor finds none of them, and a registry change made
    // there cannot disturb the loop. Attached managers are left to their owners.
    managers.swap(registry.managers);
    for (auto& entry : managers)
        if (!entry.second->m_bAttach)
            delete entry.second;
    QD_WRAP_END(kModule, kFile)
}
