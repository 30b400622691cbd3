// dui - dialog framework
// DUIManager: CDUIManager, the dialog engine of one definition set.
//
// The manager builds the data types, IO data items, tables and pane tree of an analysed set,
// generates panes and dialogs through its factories, moves and checks values, runs the set's
// action scripts and advances auto-updating values on its own thread. The model classes reach it
// only through the virtual operations below, so tests can stand in a subclass.
#pragma once

#include <functional>
#include <list>
#include <map>
#include <memory>

#include "DUIDataTypeCollection.h"
#include "DUIIODataCollection.h"
#include "DUIPaneGroup.h"
#include "DUIPlatformIF.h"
#include "DUITableCollection.h"
#include "QDLocalizeUtility.h"
#include "QDScriptCollection.h"
#include "QDSemaphore.h"
#include "QDStopWatch.h"
#include "QDStreamCollection.h"
#include "QDString.h"
#include "QDThread.h"
#include "QDThreadSync.h"

class CDUIDataType;
class CDUIDataTypeCollection;
class CDUIInfoSet;
class CDUIIOData;
class CDUIIODataCollection;
class CDUINode;
class CDUIPane;
class CDUIPaneGroup;
class IDUISpreadSheetIF;
class CDUIStringTable;
class CDUITable;
class CDUITableCollection;
class CQDLocalizeUtility;
class CQDScriptParams;
class CQDVariant;
class IDUIControlIF;
class IDUIFactoryIF;
class IDUIIODataIF;
class IDUILayoutIF;
class IDUIReferenceEventIF;
class IQDScriptExtendIF;
class IQDStream;
class IQDXmlNode;

// Kinds of text references (ParseTextReference).
enum DUI_TEXT_KIND : int
{
    DUI_TEXT_STRING = 0,    // "s:" a string table identifier
    DUI_TEXT_IODATA = 1,    // "d:" the value of an IO data item
    DUI_TEXT_RESOURCE = 2,  // "r:" a file in the language folders
    DUI_TEXT_FIXED = 3,     // "f:" the text itself
    DUI_TEXT_STRING_ID = 4, // no prefix: a string table identifier
    DUI_TEXT_LABEL = 5      // "l:" a string table identifier followed by ":"
};

class CDUIManager : public CQDThread
{
public:
    CDUIManager();
    ~CDUIManager() override;

    // The auto-update thread: advances the auto-updating items by the whole seconds that passed,
    // once at least one second has accumulated; a failing item is traced and the tick goes on.
    virtual void OnThread(void* pData);
    void Run(void* pData) override { OnThread(pData); }

    virtual CQDString* GetName();
    virtual CQDLocalizeUtility* GetPathInfo();
    virtual void SetPathInfo(const CQDLocalizeUtility& pathInfo);
    // The caption of a message box: the resolved text, else the dialog title.
    virtual CQDString GetTitle(const char* szText);
    virtual void SetDialogTitle(const char* szTitle);
    // Appends a factory; null raises EQDInvalidParamException.
    virtual void AddFactory(IDUIFactoryIF* pFactory);
    virtual void SetScriptExtendIF(IQDScriptExtendIF* pScriptExtendIF);
    virtual IQDScriptExtendIF* GetScriptExtendIF();
    virtual void Terminate();
    virtual void Analyzes(CDUIInfoSet* pInfoSet, IDUIIODataIF* pIODataIF);
    virtual IQDXmlNode* GetUIInfoHeader(const char* szName);

    virtual void GeneratePane(IDUILayoutIF* pRootIF, const char* szPaneName, bool bIsDialog);
    virtual void GeneratePaneGroup(IDUILayoutIF* pRootIF, const char* szPaneGroupName);
    virtual int ShowDialog(IDUILayoutIF* pRootIF, const char* szDialogName);
    virtual void SetPaneVisible(const char* szPaneName, bool bValue);

    virtual bool IsModifyPane(const char* szPaneName);
    virtual bool CheckPane(const char* szPaneName, CQDString& strErrorControl, CQDString& strErrorMessage,
                           bool bShowMessageBox);
    virtual void GetControlValues(const char* szPaneName);
    virtual bool IsModify();
    virtual void RefreshIOData(const char* szDataSetName);
    virtual void OutputIOData(bool bExecuteBeforeOutputDataScript);

    virtual void InitializeIOData(CDUIIOData* pIOData);
    virtual void InitializeIODatas();
    virtual void ExecuteBeforeOutputDataScript();

    virtual CDUIPaneGroup* GetRootPaneGroup();
    virtual CDUIStringTable* GetStringTable();
    // The text a reference stands for; pShortcut receives the string table's shortcut, and with a
    // data type the "$(MINVALUE)" ... "$(MAXLENGTH)" placeholders take its limits.
    virtual CQDString GetText(const char* szText, CQDString* pShortcut, CDUIDataType* pDataType);

    virtual bool ExecuteNodeAction(CDUINode* pNode, const char* szEvent, CQDScriptParams* pParams);
    virtual bool ExecuteUIAction(const char* szScript);
    // The check script of a data type's "CheckAction" rule, run on the value under check.
    virtual bool ExecuteActionWithValue(CDUIDataType* pDataType, const char* szScript, CQDVariant* pValue);
    virtual bool ExecutePaneAction(CDUIPane* pPane, const char* szScript, CQDScriptParams* pParams);
    // The item's action for the event; its return value as text, empty when nothing ran.
    virtual CQDString ExecuteIODataAction(CDUIIOData* pIOData, const char* szEvent);

    // Lookups by name that register the listener on what they find; null for an empty or unknown name.
    virtual CDUIIOData* GetIOData(const char* szName, IDUIReferenceEventIF* pListener);
    // A new item in the IO data collection made from the template as array element nIndex.
    virtual CDUIIOData* AddArrayIOData(CDUIIOData* pTemplate, int nIndex, IDUIReferenceEventIF* pListener);
    virtual CDUIDataType* GetDataType(const char* szName, IDUIReferenceEventIF* pListener);
    virtual CDUITable* GetTable(const char* szName, IDUIReferenceEventIF* pListener);

    virtual void AddPaneGroup(CDUIPaneGroup* pGroup);
    virtual void AddPane(CDUIPane* pPane);
    virtual CDUIPane* GetPane(const char* szName);
    virtual void AddDialog(CDUIPane* pPane);
    virtual CDUIPane* GetDialog(const char* szName);
    virtual IDUIControlIF* CreateControl(IDUILayoutIF* pParentIF, CDUINode* pNode, CDUINode* pContainerNode,
                                         CDUINode* pSubNode);

    virtual CQDString FormatText(const char* szText, CQDScriptParams* pParams, int nFirst);

    virtual CDUITableCollection* GetTables();
    virtual CDUIIODataCollection* GetIODatas();
    virtual CDUIDataTypeCollection* GetDataTypes();
    // The sheet of that name, created through the installed creator on first use; null when no
    // creator is installed.
    virtual IDUISpreadSheetIF* GetSpreadSheet(const char* szName);
    virtual CDUIInfoSet* GetInfoSet();

    virtual IQDStream* GetImageStream(const char* szName);
    virtual int GetMessageBoxType(const char* szType);
    virtual IQDStream* GetAnimationStream(const char* szName);

    virtual void* GetExtendScriptParam();
    virtual void SetExtendScriptParam(void* pParam);

    virtual void ProcessEvents(DUI_PLATFORM_CONTROL hControl, const char* szEventName, CQDScriptParams* pParams);

    virtual void SetDisregardAutoUpdateInfo(bool bDisregard);
    virtual bool IsDisregardAutoUpdateInfo();
    // While set, ticks advance no item (their seconds are not made up later); waits for a tick in
    // progress.
    virtual void SetAutoUpdateEventStop(bool bStop);

    virtual void LoadUIInfoHeader(IQDXmlNode* pDocument);
    // The kind of a text reference, with its prefix removed from the text.
    virtual int ParseTextReference(CQDString& strText);
    virtual void ClearSpreadSheets();

    // The pane check with its results dropped and no message box.
    void CheckControlValues(const char* szPaneName);

    // The process-wide registry of named managers.
    static CDUIManager* FindManager(const char* szName);
    static CDUIManager* CreateManager(const char* szName);
    static bool AttachManager(const char* szName, CDUIManager* pManager);
    static void DeleteManager(const char* szName);
    static void DeleteAllManagers();

    // Makes the address-book sheets of every manager (the address-book library installs it);
    // an empty function removes it.
    using TSpreadSheetCreator = std::function<IDUISpreadSheetIF*()>;
    static void SetSpreadSheetCreator(TSpreadSheetCreator fnCreator);

    // GetText into strText (a string table's text is written into it in place), and in nVersion
    // what the result rests on: the string table's version where the text and the shortcut rest on
    // that table as it is and on nothing else (no data type, item value, file, element read on each
    // lookup, or other GetText than this class's), else 0.
    void GetTextWithOrigin(const char* szText, CQDString& strText, CQDString* pShortcut, CDUIDataType* pDataType,
                           uint64_t& nVersion);
    // Whether GetText gives now what it gave, with its shortcut, when GetTextWithOrigin filled nVersion.
    bool IsTextUnchanged(uint64_t nVersion);

protected:
    // One pass of the auto-update thread: waits up to 500 ms (a release by Terminate ends the wait
    // at once) and measures the milliseconds since the previous pass on the thread's clock, never
    // negative.
    virtual int WaitAutoUpdatePass(CQDStopWatch& clock);

private:
    // Analyzes and Terminate from a script of this manager's own event thread would delete what
    // the running action uses: EQDInvalidCallException.
    void RefuseOnOwnEventThread(int nLine);
    void TerminateModel();
    void StartAutoUpdate();
    IQDStream* GetStream(const char* szName, const char* szKind);
    // fn(pane) for the named pane, or for every pane in name order while fn answers true (an
    // empty or null name).
    template <class TFn>
    void ForEachPane(const char* szPaneName, TFn fn);
    // GetText into strResult (neither szText nor pShortcut may lie in it); with pVersion the origin
    // as GetTextWithOrigin gives it.
    void MakeText(const char* szText, CQDString& strResult, CQDString* pShortcut, CDUIDataType* pDataType,
                  uint64_t* pVersion);
    // ExecuteIODataAction for an item that names actions: the event's script, run.
    CQDString RunIODataAction(CDUIIOData* pIOData, const char* szEvent);

    CQDString m_strName;
    CQDLocalizeUtility m_PathInfo;
    CQDString m_strDialogTitle;
    std::list<IDUIFactoryIF*> m_FactoryList;
    CDUIInfoSet* m_pInfoSet = nullptr;
    IDUIIODataIF* m_pIODataIF = nullptr;
    IQDScriptExtendIF* m_pScriptExtendIF = nullptr;
    CDUIStringTable* m_pStringTable = nullptr;
    CDUIDataTypeCollection m_DataTypes;
    CDUIIODataCollection m_IODatas;
    CDUITableCollection m_Tables;
    std::map<CQDString, std::unique_ptr<IDUISpreadSheetIF>> m_SpreadSheetMap;
    CQDScriptCollection m_UIActions;
    CQDScriptCollection m_SIActions;
    std::map<CQDString, IQDXmlNode*> m_UIInfoHeader;
    CDUIPaneGroup m_RootPaneGroup;
    std::map<CQDString, CDUIPaneGroup*> m_PaneGroupMap;
    std::map<CQDString, CDUIPane*> m_PaneMap;
    std::map<CQDString, CDUIPane*> m_DialogMap;
    bool m_bAttach = false;
    CQDStreamCollection m_StreamCollection;
    bool m_bDisregardAutoUpdateInfo = false;
    std::list<CDUIIOData*> m_AutoUpdateList;
    CQDSemaphore m_AutoUpdateSemaphore;
    CQDSemaphore m_AutoUpdateListReloadSem;
    bool m_bAutoUpdateEventStop = false;
    CQDThreadSync m_AutoUpdateEventStopSync;
    void* m_pExtendScriptParam = nullptr;
};
