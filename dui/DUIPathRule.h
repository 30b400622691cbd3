// dui - dialog framework
// DUIPathRule: the rule for names from definitions and scripts that become file paths.
#pragma once

#include "QDString.h"

// True for a name that may be opened below a folder of the application: not empty, not absolute
// ("/..." or "\..."), with no ".." component. Images, animations and text files
// named by a definition or a script are opened only when their name passes.
bool DUIIsSafeRelativeName(const CQDString& strName);
