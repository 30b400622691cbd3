// QDConfig - configuration
// QDConfigManagerOperations: the user operations of the configuration manager that do not act yet;
// each does nothing and answers its neutral value.
#include "QDConfigManager.h"

// ---- the base's operations ----
void CQDConfigManager::OnProbe(CQDCMNIFInfo*, bool) {}
void CQDConfigManager::OnProbeException(CQDCMNIFInfo*, EQDException*, CQDModuleInstance*, CQDCallbackInfo*) {}
void CQDConfigManager::TerminateDevices() {}
void CQDConfigManager::Reprobe() {}
void CQDConfigManager::ApplyDeviceOptions() {}
// The base class is named explicitly; an unqualified call would come back to this method and never
// end.
CQDNIFList* CQDConfigManager::GetNIFList() { return CQDCfgManagerBase::GetNIFList(); }
// Zero ranks any two entries as equal, whatever the column or direction, so a sort that relies on
// it gets no order from here.
int CQDConfigManager::CompareNIFListItems(IQDNIFInfoIF*, IQDNIFInfoIF*, int, bool) { return 0; }
// The record is not looked at, so null gets the same answer as a real one.
int CQDConfigManager::GetRecordState(CQDCMNIFInfo*) { return 0; }
// Device operations call this after claiming their record and again after releasing it, so it must
// cope with both situations.
void CQDConfigManager::UpdateMenus() {}
// The code is dropped whatever its value, so no step runs from here.
void CQDConfigManager::DispatchRequest(int) {}
void CQDConfigManager::OnDeviceManagerReset() {}
void CQDConfigManager::OnDeviceManagerSave() {}
void CQDConfigManager::DeleteSettingFiles() {}
// The answer is an empty string, not an error, and the record may be null because it is not read.
CQDString CQDConfigManager::GetExtendErrorString(CQDCMNIFInfo*) { return CQDString(); }
CQDString CQDConfigManager::GetOperateLogPath() { return CQDString(); }
void CQDConfigManager::SaveNIFListColumns() {}
// Neither the value nor the status is written: a caller sees what it passed in and has to
// initialize both beforehand.
void CQDConfigManager::GetData(const char*, CQDVariant&, int*) {}
// The value is dropped and no change flag is raised, even when the caller marks it as a
// modification.
void CQDConfigManager::SetData(const char*, const CQDVariant&, int, bool) {}
// Answers no for every pair of names, null included.
bool CQDConfigManager::IsInDataSet(const char*, const char*) { return false; }

// ---- device settings, status list, login and send ----
void CQDConfigManager::StartDeviceSetting() {}
void CQDConfigManager::OnEndDeviceSetting(bool) {}
void CQDConfigManager::PostShowDeviceSetting() {}
void CQDConfigManager::ShowDeviceSetting() {}
void CQDConfigManager::StartDeviceStatusList() {}
void CQDConfigManager::OnEndDeviceStatusList(bool) {}
void CQDConfigManager::PostShowDeviceStatusList() {}
void CQDConfigManager::ShowDeviceStatusList() {}
void CQDConfigManager::ShowInputPassword() {}
void CQDConfigManager::ShowShowState(QDCFG_EXEC_MODE, CQDCfgDUIDialogLogics*) {}
void CQDConfigManager::PostEndDialogDeviceSetting() {}
void CQDConfigManager::EndDialogDeviceSetting() {}
void CQDConfigManager::StartSendSettingData() {}
void CQDConfigManager::PostStartSendDetailSequence() {}
void CQDConfigManager::StartSendDetailSequence() {}
void CQDConfigManager::PostLoginForSettingNIF(QDCFG_EXEC_MODE) {}
void CQDConfigManager::LoginForSettingNIF() {}
void CQDConfigManager::PostStartExtendFactReset(int) {}
void CQDConfigManager::StartExtendFactReset(int) {}
void CQDConfigManager::PostStartExtendExecBuiltinCommand() {}
void CQDConfigManager::StartExtendExecBuiltinCommand() {}
// False is the failure answer: CheckDeviceState reacts to it with an error message and ends the
// state dialog with -1.
bool CQDConfigManager::CheckAndRecoveryFromPowerSaving() { return false; }
// Zero comes back without a dialog having been opened.
int CQDConfigManager::ShowModifyPassword() { return 0; }
// No request is queued by the posting methods of this group, so the step behind each of them is
// not started by them.
void CQDConfigManager::PostCheckDeviceState() {}
void CQDConfigManager::CheckDeviceState() {}
void CQDConfigManager::PostStartGetDetailSequence() {}
void CQDConfigManager::StartGetDetailSequence() {}
void CQDConfigManager::PostStartGetStatusListInfoSequence() {}
void CQDConfigManager::StartGetStatusListInfoSequence() {}
void CQDConfigManager::ChangePasswordForSettingNIF() {}
void CQDConfigManager::SendDataForSettingNIF() {}
void CQDConfigManager::StartRebootPolingForSettingNIF() {}

// ---- options, help, web ----
void CQDConfigManager::StartDeviceWebBrowserSetting() {}
void CQDConfigManager::ShowOptionSetting() {}
void CQDConfigManager::ShowOptionSettingHelp() {}
void CQDConfigManager::OutputOptionSetting() {}
void CQDConfigManager::CheckViewRefresh() {}
void CQDConfigManager::PostCheckViewRefresh() {}
void CQDConfigManager::ShowKAVROHomePage() {}
void CQDConfigManager::ShowVersion() {}
void CQDConfigManager::ShowHelp() {}
CQDString CQDConfigManager::GetDebugText() { return CQDString(); }
// Null stands for an unknown name, so the result has to be tested before it is used.
QDCFG_OPTION_VALUE* CQDConfigManager::FindOption(const char*) { return nullptr; }
// An empty text cannot be told apart from an option whose value really is empty.
CQDString CQDConfigManager::GetOptionText(const char*) { return CQDString(); }
void CQDConfigManager::ClearPasswordEntries() {}

// ---- device list and My Devices ----
void CQDConfigManager::SetFilter(int) {}
void CQDConfigManager::UpdateGroupMarks() {}
void CQDConfigManager::CreateGroup(const char*) {}
void CQDConfigManager::AddDeviceToGroup(int) {}
void CQDConfigManager::RemoveDeviceFromAllGroups() {}
void CQDConfigManager::RemoveDeviceFromGroup(int) {}

// ---- template check and dialog-script operations ----
void CQDConfigManager::StartTemplateCheck(const char*, const char*, const char*) {}
// The posting methods in this group queue nothing, and their Start counterparts return without
// touching a record.
void CQDConfigManager::PostChoiceExecCommand() {}
void CQDConfigManager::ChoiceExecCommand() {}
// Adds no entry, so a lookup finds only what the map already holds.
void CQDConfigManager::InitOptionMap() {}
void CQDConfigManager::PostExtendResetScanFolder() {}
void CQDConfigManager::StartExtendResetScanFolder() {}
void CQDConfigManager::PostExtendExecPeculiarOperation() {}
void CQDConfigManager::StartExtendExecPeculiarOperation() {}
