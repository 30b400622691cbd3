// dui - dialog framework
// DUIScriptFunctionTable: CDUIScriptFunctionTable, the two registration tables of the dialog
// script functions and the handlers bound to their rows.
#pragma once

#include <vector>

#include "QDString.h"

class CDUIScriptExtend;
class CQDScriptParams;

// A dialog script function: (the calling provider, the object part of the called name, empty
// without a "."; the call's arguments; the run's user pointer). The result goes into the
// arguments' return value; failures are EQDScriptException 3001 or 3006.
using TDUIScriptFunctionHandler = void (*)(CDUIScriptExtend* pExtend, const CQDString& strObject,
                                           CQDScriptParams& params, void* pUser);

// One row of a registration table: the name scripts call and its handler, null while no family
// serves the name (the row then registers nothing).
struct DUI_SCRIPT_FUNCTION_ROW
{
    const char* szName;
    TDUIScriptFunctionHandler pHandler;
};

// CDUIScriptFunctionTable: the data table (85 names) and the dialog table (34 names) in
// registration order. Families of functions bind their handlers by name, each from a
// registration function of its own listed in DUIScriptFamilies.cpp; a name that stands in both
// tables ("SetEnabled", "IsEnabled") is bound in both at once. The process-wide table is built
// once, on first use, and only read afterwards.
class CDUIScriptFunctionTable
{
public:
    // The rows without handlers.
    CDUIScriptFunctionTable();

    // The process-wide table with every family bound.
    static const CDUIScriptFunctionTable& Get();

    // Binds the handler to every row of that name; a name no row has is kept in the list of
    // unknown names (a fault of the family, found by the tests).
    void Bind(const char* szName, TDUIScriptFunctionHandler pHandler);

    const std::vector<DUI_SCRIPT_FUNCTION_ROW>& GetDataRows() const { return m_DataRows; }
    const std::vector<DUI_SCRIPT_FUNCTION_ROW>& GetDialogRows() const { return m_DialogRows; }
    const std::vector<CQDString>& GetUnknownNames() const { return m_UnknownNames; }

private:
    std::vector<DUI_SCRIPT_FUNCTION_ROW> m_DataRows;
    std::vector<DUI_SCRIPT_FUNCTION_ROW> m_DialogRows;
    std::vector<CQDString> m_UnknownNames;
};

// Binds the handlers of every family of dialog script functions (DUIScriptFamilies.cpp).
void DUIBindScriptFunctionFamilies(CDUIScriptFunctionTable& table);
