// addressbook - address-book exchange
// QDSpreadSheetPropertyMap: TQDSpreadSheetPropertyMap, the text-to-text map of sheets and creator records.
#pragma once

#include <map>

#include "QDString.h"

// Keys in the order of CQDString comparison (byte order, letter case significant).
using TQDSpreadSheetPropertyMap = std::map<CQDString, CQDString>;
