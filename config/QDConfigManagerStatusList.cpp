// QDConfig - configuration
// QDConfigManagerStatusList: the device status list and the administrator password change.
// Not built yet: each operation does nothing and answers its neutral value.
#include "QDConfigManager.h"

void CQDConfigManager::StartDeviceStatusList() {}
void CQDConfigManager::OnEndDeviceStatusList(bool) {}
void CQDConfigManager::PostShowDeviceStatusList() {}
void CQDConfigManager::ShowDeviceStatusList() {}
int CQDConfigManager::ShowModifyPassword() { return 0; }
void CQDConfigManager::PostStartGetStatusListInfoSequence() {}
void CQDConfigManager::StartGetStatusListInfoSequence() {}
void CQDConfigManager::ChangePasswordForSettingNIF() {}
