// dui - dialog framework
// DUIScriptFamilies: the families of dialog script functions that bind their handlers into the
// registration tables. Each family has a registration function of its own, declared in its own
// header and called here once; a name that no family binds yet registers nothing, so a script
// calling it falls back to the SettingItemAction scripts.
#include "DUIScriptFunctionTable.h"

#include "DUIScriptAddressBookFunctions.h"
#include "DUIScriptControlFunctions.h"
#include "DUIScriptDialogFunctions.h"
#include "DUIScriptFileFunctions.h"
#include "DUIScriptFlagFunctions.h"
#include "DUIScriptIPAddressFunctions.h"
#include "DUIScriptLimitFunctions.h"
#include "DUIScriptListFunctions.h"
#include "DUIScriptSpreadSheetFunctions.h"
#include "DUIScriptStringFunctions.h"
#include "DUIScriptSubItemFunctions.h"
#include "DUIScriptSystemFunctions.h"
#include "DUIScriptTimeFunctions.h"
#include "DUIScriptValueFunctions.h"

void DUIBindScriptFunctionFamilies(CDUIScriptFunctionTable& table)
{
    DUIBindValueFunctions(table);
    DUIBindFlagFunctions(table);
    DUIBindTimeFunctions(table);
    DUIBindLimitFunctions(table);
    DUIBindListFunctions(table);
    DUIBindSpreadSheetFunctions(table);
    DUIBindAddressBookFunctions(table);
    DUIBindSubItemFunctions(table);
    DUIBindSystemFunctions(table);
    DUIBindIPAddressFunctions(table);
    DUIBindStringFunctions(table);
    DUIBindFileFunctions(table);
    DUIBindDialogFunctions(table);
    DUIBindControlFunctions(table);
}
