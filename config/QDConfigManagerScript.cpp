// QDConfig - configuration
// QDConfigManagerScript: the operations that dialog scripts start: built-in commands, data-set completions, the peculiar operations and the scan-folder reset.
// Not built yet: each operation does nothing and answers its neutral value.
#include "QDConfigManager.h"

void CQDConfigManager::PostStartExtendExecBuiltinCommand() {}
void CQDConfigManager::StartExtendExecBuiltinCommand() {}
void CQDConfigManager::PostChoiceExecCommand() {}
void CQDConfigManager::ChoiceExecCommand() {}
void CQDConfigManager::PostExtendResetScanFolder() {}
void CQDConfigManager::StartExtendResetScanFolder() {}
void CQDConfigManager::PostExtendExecPeculiarOperation() {}
void CQDConfigManager::StartExtendExecPeculiarOperation() {}
