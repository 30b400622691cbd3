// QDConfig - configuration
// QDConfigManagerRequests: the request dispatch, the menus, the device list, the search, the device web page, help, version and home page, and the settings files.
// Not built yet: each operation does nothing and answers its neutral value.
#include "QDConfigManager.h"

void CQDConfigManager::OnProbe(CQDCMNIFInfo*, bool) {}
void CQDConfigManager::OnProbeException(CQDCMNIFInfo*, EQDException*, CQDModuleInstance*, CQDCallbackInfo*) {}
void CQDConfigManager::TerminateDevices() { m_DeviceManager.Terminate(); }
void CQDConfigManager::Reprobe() {}
void CQDConfigManager::ApplyDeviceOptions() {}
CQDNIFList* CQDConfigManager::GetNIFList() { return CQDCfgManagerBase::GetNIFList(); }
int CQDConfigManager::CompareNIFListItems(IQDNIFInfoIF*, IQDNIFInfoIF*, int, bool) { return 0; }
int CQDConfigManager::GetRecordState(CQDCMNIFInfo*) { return 0; }
void CQDConfigManager::UpdateMenus() {}
void CQDConfigManager::DispatchRequest(int) {}
void CQDConfigManager::OnDeviceManagerReset() {}
void CQDConfigManager::OnDeviceManagerSave() {}
void CQDConfigManager::DeleteSettingFiles() {}
CQDString CQDConfigManager::GetOperateLogPath() { return CQDString(); }
void CQDConfigManager::SaveNIFListColumns() {}
void CQDConfigManager::StartDeviceWebBrowserSetting() {}
void CQDConfigManager::CheckViewRefresh() {}
void CQDConfigManager::PostCheckViewRefresh() {}
void CQDConfigManager::ShowKAVROHomePage() {}
void CQDConfigManager::ShowVersion() {}
void CQDConfigManager::ShowHelp() {}
CQDString CQDConfigManager::GetDebugText() { return CQDString(); }
void CQDConfigManager::SetFilter(int) {}
void CQDConfigManager::UpdateGroupMarks() {}
void CQDConfigManager::CreateGroup(const char*) {}
void CQDConfigManager::AddDeviceToGroup(int) {}
void CQDConfigManager::RemoveDeviceFromAllGroups() {}
void CQDConfigManager::RemoveDeviceFromGroup(int) {}
