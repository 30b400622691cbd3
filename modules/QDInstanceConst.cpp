// modules - module drivers
// QDInstanceConst: engine constants looked up in the scope of one module instance.
#include "QDInstanceConst.h"

#include "QDModInstanceInfo.h"
#include "QDModuleController.h"
#include "QDModuleInstance.h"

bool QDResolveInstanceConst(CQDModuleController* pController, const CQDModuleInstance* pInstance, const char* name,
                            CQDString& value)
{
    if (pController == nullptr)
        return false;
    const CQDModInstanceInfo* definition = pInstance != nullptr ? pInstance->GetModInstanceInfo() : nullptr;
    if (definition == nullptr)
        return pController->ResolveConst(name, value, nullptr, nullptr);
    return pController->ResolveConst(name, value, definition->GetModuleName().GetBuffer(),
                                     definition->GetName().GetBuffer());
}
