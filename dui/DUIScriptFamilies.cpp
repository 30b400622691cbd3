// dui - dialog framework
// DUIScriptFamilies: the families of dialog script functions that bind their handlers into the
// registration tables. Each family has a registration function of its own, declared in its own
// header and called here once; a name that no family binds yet registers nothing, so a script
// calling it falls back to the SettingItemAction scripts.
#include "DUIScriptFunctionTable.h"

#include "DUIScriptFileFunctions.h"
#include "DUIScriptIPAddressFunctions.h"
#include "DUIScriptStringFunctions.h"
#include "DUIScriptSystemFunctions.h"

void DUIBindScriptFunctionFamilies(CDUIScriptFunctionTable& table)
{
    DUIBindSystemFunctions(table);
    DUIBindIPAddressFunctions(table);
    DUIBindStringFunctions(table);
    DUIBindFileFunctions(table);
}
