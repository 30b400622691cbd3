// xml - XML documents
// PXP_JisTable: the generated Shift_JIS to UTF-16 table (JIS X 0208 and the NEC row).
#pragma once

// Lead bytes 0x81-0x9F and 0xE0-0xEA, 188 trail bytes each (0x40-0x7E, 0x80-0xFC).
constexpr int PXP_JIS_LEAD_ROWS = 42;
constexpr int PXP_JIS_TRAIL_COLUMNS = 188;
constexpr int PXP_JIS_TABLE_SIZE = PXP_JIS_LEAD_ROWS * PXP_JIS_TRAIL_COLUMNS;

extern const unsigned short g_PXPJisTable[PXP_JIS_TABLE_SIZE];
