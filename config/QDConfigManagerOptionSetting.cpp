// QDConfig - configuration
// QDConfigManagerOptionSetting: the options dialog, its value bindings and the template check.
// Not built yet: each operation does nothing and answers its neutral value.
#include "QDConfigManager.h"

void CQDConfigManager::GetData(const char*, CQDVariant&, int*) {}
void CQDConfigManager::SetData(const char*, const CQDVariant&, int, bool) {}
bool CQDConfigManager::IsInDataSet(const char*, const char*) { return false; }
void CQDConfigManager::ShowOptionSetting() {}
void CQDConfigManager::ShowOptionSettingHelp() {}
void CQDConfigManager::OutputOptionSetting() {}
QDCFG_OPTION_VALUE* CQDConfigManager::FindOption(const char*) { return nullptr; }
CQDString CQDConfigManager::GetOptionText(const char*) { return CQDString(); }
void CQDConfigManager::ClearPasswordEntries() {}
void CQDConfigManager::StartTemplateCheck(const char*, const char*, const char*) {}
void CQDConfigManager::InitOptionMap() {}
void CQDConfigManager::ExtendOptionSetting(IQDScriptExtendIF*, const CQDString&, CQDScriptParams&, void*) {}
