// dui - dialog framework
// DUIManager: the dialog engine. Operations that are not built yet raise EQDUnsupportedException
// naming themselves.
#include "DUIManager.h"

#include "QDException.h"

namespace
{
constexpr const char* kModule = "QDDUIFW";
constexpr const char* kFile = "DUIManager";

// EQDUnsupportedException that carries the name of the operation that is not there yet.
class CDUIMissingOperation : public EQDUnsupportedException
{
public:
    CDUIMissingOperation(int line, const char* szOperation)
        : EQDUnsupportedException(kModule, kFile, line), m_strOperation(szOperation)
    {
    }
    const CQDString& GetMethodName() const override { return m_strOperation; }
    CQDString GetMessage() const override
    {
        CQDString str = GetName();
        str += ": Method Name=";
        str += m_strOperation;
        return str;
    }

private:
    CQDString m_strOperation;
};
} // namespace

#define DUI_MISSING(operation) throw new CDUIMissingOperation(__LINE__, "CDUIManager::" operation)

CDUIManager::CDUIManager() = default;
CDUIManager::~CDUIManager() = default;

CQDString* CDUIManager::GetName() { DUI_MISSING("GetName"); }
CQDLocalizeUtility* CDUIManager::GetPathInfo() { DUI_MISSING("GetPathInfo"); }
void CDUIManager::SetPathInfo(const CQDLocalizeUtility&) { DUI_MISSING("SetPathInfo"); }
CQDString CDUIManager::GetTitle(const char*) { DUI_MISSING("GetTitle"); }
void CDUIManager::SetDialogTitle(const char*) { DUI_MISSING("SetDialogTitle"); }
void CDUIManager::AddFactory(IDUIFactoryIF*) { DUI_MISSING("AddFactory"); }
void CDUIManager::SetScriptExtendIF(IQDScriptExtendIF*) { DUI_MISSING("SetScriptExtendIF"); }
IQDScriptExtendIF* CDUIManager::GetScriptExtendIF() { DUI_MISSING("GetScriptExtendIF"); }
void CDUIManager::Terminate() { DUI_MISSING("Terminate"); }
void CDUIManager::Analyzes(CDUIInfoSet*, IDUIIODataIF*) { DUI_MISSING("Analyzes"); }
IQDXmlNode* CDUIManager::GetUIInfoHeader(const char*) { DUI_MISSING("GetUIInfoHeader"); }

void CDUIManager::GeneratePane(IDUILayoutIF*, const char*, bool) { DUI_MISSING("GeneratePane"); }
void CDUIManager::GeneratePaneGroup(IDUILayoutIF*, const char*) { DUI_MISSING("GeneratePaneGroup"); }
int CDUIManager::ShowDialog(IDUILayoutIF*, const char*) { DUI_MISSING("ShowDialog"); }
void CDUIManager::SetPaneVisible(const char*, bool) { DUI_MISSING("SetPaneVisible"); }

bool CDUIManager::IsModifyPane(const char*) { DUI_MISSING("IsModifyPane"); }
bool CDUIManager::CheckPane(const char*, CQDString&, CQDString&, bool) { DUI_MISSING("CheckPane"); }
void CDUIManager::GetControlValues(const char*) { DUI_MISSING("GetControlValues"); }
bool CDUIManager::IsModify() { DUI_MISSING("IsModify"); }
void CDUIManager::RefreshIOData(const char*) { DUI_MISSING("RefreshIOData"); }
void CDUIManager::OutputIOData(bool) { DUI_MISSING("OutputIOData"); }

void CDUIManager::InitializeIOData(CDUIIOData*) { DUI_MISSING("InitializeIOData"); }
void CDUIManager::InitializeIODatas() { DUI_MISSING("InitializeIODatas"); }
void CDUIManager::ExecuteBeforeOutputDataScript() { DUI_MISSING("ExecuteBeforeOutputDataScript"); }

CDUIPaneGroup* CDUIManager::GetRootPaneGroup() { DUI_MISSING("GetRootPaneGroup"); }
CDUIStringTable* CDUIManager::GetStringTable() { DUI_MISSING("GetStringTable"); }
CQDString CDUIManager::GetText(const char*, CQDString*, CDUIDataType*) { DUI_MISSING("GetText"); }

bool CDUIManager::ExecuteNodeAction(CDUINode*, const char*, CQDScriptParams*) { DUI_MISSING("ExecuteNodeAction"); }
bool CDUIManager::ExecuteUIAction(const char*) { DUI_MISSING("ExecuteUIAction"); }
bool CDUIManager::ExecuteActionWithValue(CDUIDataType*, const char*, CQDVariant*)
{
    DUI_MISSING("ExecuteActionWithValue");
}
bool CDUIManager::ExecutePaneAction(CDUIPane*, const char*, CQDScriptParams*) { DUI_MISSING("ExecutePaneAction"); }
CQDString CDUIManager::ExecuteIODataAction(CDUIIOData*, const char*) { DUI_MISSING("ExecuteIODataAction"); }

CDUIIOData* CDUIManager::GetIOData(const char*, IDUIReferenceEventIF*) { DUI_MISSING("GetIOData"); }
CDUIIOData* CDUIManager::AddArrayIOData(CDUIIOData*, int, IDUIReferenceEventIF*) { DUI_MISSING("AddArrayIOData"); }
CDUIDataType* CDUIManager::GetDataType(const char*, IDUIReferenceEventIF*) { DUI_MISSING("GetDataType"); }
CDUITable* CDUIManager::GetTable(const char*, IDUIReferenceEventIF*) { DUI_MISSING("GetTable"); }

void CDUIManager::AddPaneGroup(CDUIPaneGroup*) { DUI_MISSING("AddPaneGroup"); }
void CDUIManager::AddPane(CDUIPane*) { DUI_MISSING("AddPane"); }
CDUIPane* CDUIManager::GetPane(const char*) { DUI_MISSING("GetPane"); }
void CDUIManager::AddDialog(CDUIPane*) { DUI_MISSING("AddDialog"); }
CDUIPane* CDUIManager::GetDialog(const char*) { DUI_MISSING("GetDialog"); }
IDUIControlIF* CDUIManager::CreateControl(IDUILayoutIF*, CDUINode*, CDUINode*, CDUINode*)
{
    DUI_MISSING("CreateControl");
}

CQDString CDUIManager::FormatText(const char*, CQDScriptParams*, int) { DUI_MISSING("FormatText"); }

CDUITableCollection* CDUIManager::GetTables() { DUI_MISSING("GetTables"); }
CDUIIODataCollection* CDUIManager::GetIODatas() { DUI_MISSING("GetIODatas"); }
CDUIDataTypeCollection* CDUIManager::GetDataTypes() { DUI_MISSING("GetDataTypes"); }
CDUISpreadSheet* CDUIManager::GetSpreadSheet(const char*) { DUI_MISSING("GetSpreadSheet"); }
CDUIInfoSet* CDUIManager::GetInfoSet() { DUI_MISSING("GetInfoSet"); }

IQDStream* CDUIManager::GetImageStream(const char*) { DUI_MISSING("GetImageStream"); }
int CDUIManager::GetMessageBoxType(const char*) { DUI_MISSING("GetMessageBoxType"); }
IQDStream* CDUIManager::GetAnimationStream(const char*) { DUI_MISSING("GetAnimationStream"); }

void* CDUIManager::GetExtendScriptParam() { DUI_MISSING("GetExtendScriptParam"); }
void CDUIManager::SetExtendScriptParam(void*) { DUI_MISSING("SetExtendScriptParam"); }

void CDUIManager::ProcessEvents(DUI_PLATFORM_CONTROL, const char*, CQDScriptParams*) { DUI_MISSING("ProcessEvents"); }

void CDUIManager::SetDisregardAutoUpdateInfo(bool) { DUI_MISSING("SetDisregardAutoUpdateInfo"); }
bool CDUIManager::IsDisregardAutoUpdateInfo() { DUI_MISSING("IsDisregardAutoUpdateInfo"); }
void CDUIManager::SetAutoUpdateEventStop(bool) { DUI_MISSING("SetAutoUpdateEventStop"); }

void CDUIManager::LoadUIInfoHeader(IQDXmlNode*) { DUI_MISSING("LoadUIInfoHeader"); }
int CDUIManager::ParseTextReference(CQDString&) { DUI_MISSING("ParseTextReference"); }
void CDUIManager::ClearSpreadSheets() { DUI_MISSING("ClearSpreadSheets"); }

void CDUIManager::CheckControlValues(const char*) { DUI_MISSING("CheckControlValues"); }

CDUIManager* CDUIManager::FindManager(const char*) { DUI_MISSING("FindManager"); }
CDUIManager* CDUIManager::CreateManager(const char*) { DUI_MISSING("CreateManager"); }
bool CDUIManager::AttachManager(const char*, CDUIManager*) { DUI_MISSING("AttachManager"); }
void CDUIManager::DeleteManager(const char*) { DUI_MISSING("DeleteManager"); }
void CDUIManager::DeleteAllManagers() { DUI_MISSING("DeleteAllManagers"); }
