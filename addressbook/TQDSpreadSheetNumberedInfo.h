// addressbook - address-book exchange
// TQDSpreadSheetNumberedInfo: the number, label and enabled flag that lines and columns share.
#pragma once

#include <cstdint>

#include "QDString.h"

// TQDSpreadSheetNumberedInfo: implements the numbered part of a line or column interface (TIF):
// number 0, an empty UTF-8 label and enabled when made; Release deletes the object.
template <class TIF>
class TQDSpreadSheetNumberedInfo : public TIF
{
public:
    TQDSpreadSheetNumberedInfo() : m_nNumber(0), m_strLabel(QD_CHARSET_UTF8), m_bEnabled(true) {}

    int GetNumber() const override { return m_nNumber; }
    void SetNumber(int nNumber) override { m_nNumber = nNumber; }
    CQDString& GetLabel() override { return m_strLabel; }
    void SetLabel(const CQDString& strLabel) override { m_strLabel = strLabel; }
    bool IsEnabled() const override { return m_bEnabled; }
    void SetEnabled(bool bEnabled) override { m_bEnabled = bEnabled; }
    void Release() override { delete this; }

protected:
    int32_t m_nNumber;
    CQDString m_strLabel;
    bool m_bEnabled;
};
