// QDConfig - configuration
// QDConfigManagerSend: sending the settings, the reboot polling after a send and the factory reset.
// Not built yet: each operation does nothing and answers its neutral value.
#include "QDConfigManager.h"

CQDString CQDConfigManager::GetExtendErrorString(CQDCMNIFInfo*) { return CQDString(); }
void CQDConfigManager::PostEndDialogDeviceSetting() {}
void CQDConfigManager::EndDialogDeviceSetting() {}
void CQDConfigManager::StartSendSettingData() {}
void CQDConfigManager::PostStartSendDetailSequence() {}
void CQDConfigManager::StartSendDetailSequence() {}
void CQDConfigManager::PostStartExtendFactReset(int) {}
void CQDConfigManager::StartExtendFactReset(int) {}
void CQDConfigManager::SendDataForSettingNIF() {}
void CQDConfigManager::StartRebootPolingForSettingNIF() {}
