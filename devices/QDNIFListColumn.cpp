// QDDevices - device records
// QDNIFListColumn: CQDNIFListColumn, one column of the device list.
#include "QDNIFListColumn.h"

// Holds the state of one column. The text setters turn null into an empty string and the width
// setter raises a negative value to 0, so readers need no checks of their own. A new column has
// width 0 and is not fixed. The text getters return references to the members, so a later set
// shows through them.
CQDNIFListColumn::CQDNIFListColumn() : m_nWidth(0), m_bFix(false) {}

CQDNIFListColumn& CQDNIFListColumn::operator=(const CQDNIFListColumn& other)
{
    // Copied without clamping, because the constructor and SetWidth already keep the source's
    // width at 0 or more.
    m_nWidth = other.m_nWidth;
    m_bFix = other.m_bFix;
    m_strDataName = other.m_strDataName;
    m_strCaption = other.m_strCaption;
    m_strType = other.m_strType;
    return *this;
}

void CQDNIFListColumn::SetCaption(const char* caption) { m_strCaption = caption != nullptr ? caption : ""; }
const CQDString& CQDNIFListColumn::GetCaption() const { return m_strCaption; }
void CQDNIFListColumn::SetDataName(const char* name) { m_strDataName = name != nullptr ? name : ""; }
const CQDString& CQDNIFListColumn::GetDataName() const { return m_strDataName; }
void CQDNIFListColumn::SetType(const char* type) { m_strType = type != nullptr ? type : ""; }
const CQDString& CQDNIFListColumn::GetType() const { return m_strType; }
void CQDNIFListColumn::SetFix(bool bFix) { m_bFix = bFix; }
bool CQDNIFListColumn::IsFix() const { return m_bFix; }
void CQDNIFListColumn::SetWidth(int width) { m_nWidth = width < 0 ? 0 : width; }
int CQDNIFListColumn::GetWidth() const { return m_nWidth; }
