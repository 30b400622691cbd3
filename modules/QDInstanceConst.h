// modules - module drivers
// QDInstanceConst: engine constants looked up in the scope of one module instance, and the packet
// list that a request names.
#pragma once

#include "QDString.h"

class CQDModuleController;
class CQDModuleInstance;
class CQDModuleParamCollection;

// The constant of that name in the instance's scope (its definition's instance path, then its
// module, then the common scope). False, value untouched, without a controller or a constant.
bool QDResolveInstanceConst(CQDModuleController* pController, const CQDModuleInstance* pInstance, const char* name,
                            CQDString& value);

// The request's packet list: its non-empty parameter "packetListName", else its method.
CQDString QDRequestPacketListName(CQDModuleParamCollection* pParams);
