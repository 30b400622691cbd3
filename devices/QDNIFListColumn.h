// QDDevices - device records
// QDNIFListColumn: CQDNIFListColumn, one column of the device list.
#pragma once

#include "QDString.h"

// CQDNIFListColumn: the property path a column shows (its key), its localised caption, the layout
// definition's type text, its default width (never negative) and whether it is fixed.
class CQDNIFListColumn
{
public:
    CQDNIFListColumn();
    CQDNIFListColumn(const CQDNIFListColumn&) = delete;
    virtual ~CQDNIFListColumn() = default;
    // Copies all five fields.
    virtual CQDNIFListColumn& operator=(const CQDNIFListColumn& other);
    virtual void SetCaption(const char* caption);
    virtual const CQDString& GetCaption() const;
    virtual void SetDataName(const char* name);
    virtual const CQDString& GetDataName() const;
    virtual void SetType(const char* type);
    virtual const CQDString& GetType() const;
    virtual void SetFix(bool bFix);
    virtual bool IsFix() const;
    // A negative width is stored as 0.
    virtual void SetWidth(int width);
    virtual int GetWidth() const;

protected:
    int m_nWidth;
    bool m_bFix;
    CQDString m_strDataName;
    CQDString m_strCaption;
    CQDString m_strType;
};
