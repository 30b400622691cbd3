// addressbook - address-book exchange
// QDSpreadSheetLineInfo: the standard line's cells.
#include "QDSpreadSheetLineInfo.h"

CQDSpreadSheetLineInfo::CQDSpreadSheetLineInfo() : m_CellList(true) {}

CQDSpreadSheetCellInfoList* CQDSpreadSheetLineInfo::GetCellList() { return &m_CellList; }

void CQDSpreadSheetLineInfo::SetFactory(IQDSpreadSheetFactory* pFactory) { m_CellList.SetFactory(pFactory); }
