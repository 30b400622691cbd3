// dui - dialog script extensions
// DUIScriptControlFunctions: the control functions of dialog scripts (SetFocus, SetVisible,
// IsVisible, SetControlValue, GetControlValue, SelectGroup, SetRange, SetDropDownHeight,
// ResetEnumList, SelectItem, UpSelected, DownSelected, ClearSelected, GetSelectedIndex,
// GetSelectedCount). The object part names the node ("<pane>.<node>" or a node of the form's
// pane). Three target rules:
// - node required (SelectGroup ... GetSelectedCount): no node is 3006;
// - node or pane (SetVisible, IsVisible, SetControlValue, GetControlValue): without the node the
//   pane itself, without either nothing;
// - node only, never an error (SetFocus).
// A node without a control (its pane not generated yet) does nothing and gives the default.
#pragma once

#include "DUIScriptFunctionSupport.h"

class CDUIScriptFunctionTable;

// Binds the fifteen handlers (all in the dialog table).
void DUIBindControlFunctions(CDUIScriptFunctionTable& table);
