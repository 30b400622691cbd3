// addressbook - address-book exchange
// DUISpreadSheetCellInfo: CDUISpreadSheetCellInfo, the address-book sheet's cell that checks its value.
#pragma once

#include "QDSpreadSheetCellInfo.h"

class CDUIDataType;
class CDUIIOData;

// CDUISpreadSheetCellInfo: a spreadsheet cell that checks its text against the data type of a
// dialog value and remembers which rule failed: the size in bytes (too big, tested first), else
// the length in characters (too long), and the pattern (format error). Convert then makes the
// text fit: a format error empties the cell, unless the kana fix is on and the text passes once
// its full-width katakana are half-width; a text too long or too big is cut to the limit, never
// inside a character. A value without a data type is neither checked nor converted.
class CDUISpreadSheetCellInfo : public CQDSpreadSheetCellInfo
{
public:
    // The base cell's initial state; no flag set.
    CDUISpreadSheetCellInfo();

    virtual bool IsFormatError() const;
    virtual bool IsTooLong() const;
    virtual bool IsTooBig() const;
    // Whether Convert may make full-width katakana half-width before it gives up on a format error.
    virtual void SetKanaFix(bool bKanaFix);
    // Clears the three flags and sets them from the data type's rules; true when none is set.
    // False, flags unchanged, without a data type. The rules' own exceptions pass.
    virtual bool Check(CDUIIOData* pIOData);
    // Deals with the flags of the last check, clearing each one it dealt with; nothing without a
    // data type.
    virtual void Convert(CDUIIOData* pIOData);
    // The text's length in characters (UTF-16 units) or in bytes is below the limit.
    virtual bool IsShorterThan(int nLimit, bool bCharacters) const;
    // Replaces every full-width katakana of the text by its half-width form; other characters
    // stay as they are. The cell is no longer null afterwards.
    virtual void ToHalfWidthKana();

protected:
    bool m_bFormatError;
    bool m_bTooLong;
    bool m_bTooBig;
    bool m_bKanaFix;

private:
    // Sets the size flag, and when it is clear the length flag, from the type's rules.
    void CheckLimits(CDUIDataType& type);
    // The text passes the type's rules of that kind.
    bool Passes(CDUIDataType& type, int nKind) const;
};
