// modules - module drivers
// QDInstanceConst: engine constants looked up in the scope of one module instance, and the packet
// list that a request names.
#include "QDInstanceConst.h"

#include "QDModInstanceInfo.h"
#include "QDModuleController.h"
#include "QDModuleInstance.h"
#include "QDModuleParamCollection.h"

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

CQDString QDRequestPacketListName(CQDModuleParamCollection* pParams)
{
    CQDString listName;
    if (const CQDModuleParam* name = pParams->Find("packetListName"))
        listName = name->ToString("");
    if (listName.GetLength() == 0)
        listName = pParams->GetMethod();
    return listName;
}
