// QDConfig - configuration
// QDConfigManagerDeviceSetting: opening the device settings: the state dialog, the device-state check, the login, the details, the settings dialog and its end.
// Not built yet: each operation does nothing and answers its neutral value.
#include "QDConfigManager.h"

void CQDConfigManager::StartDeviceSetting() {}
void CQDConfigManager::OnEndDeviceSetting(bool) {}
void CQDConfigManager::PostShowDeviceSetting() {}
void CQDConfigManager::ShowDeviceSetting() {}
void CQDConfigManager::ShowInputPassword() {}
void CQDConfigManager::ShowShowState(QDCFG_EXEC_MODE, CQDCfgDUIDialogLogics*) {}
void CQDConfigManager::PostLoginForSettingNIF(QDCFG_EXEC_MODE) {}
void CQDConfigManager::LoginForSettingNIF() {}
bool CQDConfigManager::CheckAndRecoveryFromPowerSaving() { return false; }
void CQDConfigManager::PostCheckDeviceState() {}
void CQDConfigManager::CheckDeviceState() {}
void CQDConfigManager::PostStartGetDetailSequence() {}
void CQDConfigManager::StartGetDetailSequence() {}
