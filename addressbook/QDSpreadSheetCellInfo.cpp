// addressbook - address-book exchange
// QDSpreadSheetCellInfo: the standard cell's value, flags and place.
#include "QDSpreadSheetCellInfo.h"

#include "QDSpreadSheetColumnInfoIF.h"
#include "QDSpreadSheetLineInfoIF.h"

// Holds a cell's text beside a separate null flag, so that an empty text that was set differs from
// no value; the line and column are plain pointers that are not deleted here.
CQDSpreadSheetCellInfo::CQDSpreadSheetCellInfo()
    : m_pLine(nullptr), m_pColumn(nullptr), m_strValue(QD_CHARSET_UTF8), m_bNull(true), m_bEnabled(true)
{
}

bool CQDSpreadSheetCellInfo::IsNull() const { return m_bNull; }

// Text written through this reference leaves the null flag as it was; SetValue is what clears it.
CQDString& CQDSpreadSheetCellInfo::GetValue() { return m_strValue; }

void CQDSpreadSheetCellInfo::SetValue(const CQDString& strValue)
{
    m_strValue = strValue;
    m_bNull = false;
}

void CQDSpreadSheetCellInfo::SetNull()
{
    m_strValue.Empty();
    m_bNull = true;
}

bool CQDSpreadSheetCellInfo::IsEnabled() const { return m_bEnabled; }

void CQDSpreadSheetCellInfo::SetEnabled(bool bEnabled) { m_bEnabled = bEnabled; }

IQDSpreadSheetLineInfo* CQDSpreadSheetCellInfo::GetLine() const { return m_pLine; }

void CQDSpreadSheetCellInfo::SetLine(IQDSpreadSheetLineInfo* pLine) { m_pLine = pLine; }

IQDSpreadSheetColumnInfo* CQDSpreadSheetCellInfo::GetColumn() const { return m_pColumn; }

void CQDSpreadSheetCellInfo::SetColumn(IQDSpreadSheetColumnInfo* pColumn) { m_pColumn = pColumn; }

std::pair<int, int> CQDSpreadSheetCellInfo::GetPosition() const
{
    return {m_pLine != nullptr ? m_pLine->GetNumber() : 0, m_pColumn != nullptr ? m_pColumn->GetNumber() : 0};
}

void CQDSpreadSheetCellInfo::Release() { delete this; }
