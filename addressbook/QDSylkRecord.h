// addressbook - address-book exchange
// QDSylkRecord: QD_SYLK_RECORD, one record of a SYLK file as the reader parsed it, and its type codes.
#pragma once

#include <map>

#include "QDByteArray.h"
#include "QDString.h"

// The record types of a SYLK file, from the first bytes of a record (letter case significant).
enum QD_SYLK_RECORD_TYPE : int
{
    QD_SYLK_UNKNOWN = -1, // anything else: skipped after the first record
    QD_SYLK_ID = 0,       // "ID": must be the first record
    QD_SYLK_BOUNDS = 1,   // "B": X and Y read, not used
    QD_SYLK_CELL = 2,     // "C": X, Y and the cell text K
    QD_SYLK_FORMAT = 3,   // "F": only its X and Y move the current position
    QD_SYLK_NE = 4,       // "NE", "NN", "NU", "W": fields parsed, not used
    QD_SYLK_NN = 5,
    QD_SYLK_NU = 6,
    QD_SYLK_P = 7,        // "P": its P field may carry the creator text
    QD_SYLK_W = 8,
    QD_SYLK_END = 9,      // "E": the end of the file
    QD_SYLK_EMPTY = 10,   // an empty record: skipped
};

// QD_SYLK_RECORD: what ParseRecord makes of one record. Field values are the bytes after the
// field letter, ";;" kept as ";" (as ";;" in a K field); a letter met twice keeps its first value.
struct QD_SYLK_RECORD
{
    CQDByteArray bytes;
    int nType = QD_SYLK_EMPTY;
    std::map<unsigned char, CQDByteArray> fields;
    // The record's position: the fields of a B record, the current position after a C or F
    // record; 0 for the other types.
    int nX = 0;
    int nY = 0;
    // A C record's K text: the value without its enclosing quotation marks, still escaped.
    bool bHasK = false;
    CQDString strK;
    // A P record's creator text "KAVRO-SYLK:" + category + ":" + rest.
    bool bHasCreator = false;
    CQDString strCreatorName;
    CQDString strCreatorCategory;
    CQDString strCreatorRest;
};
