// xml - XML documents
// QDXmlStartTagBudget: CQDXmlStartTagBudget, what the attributes of one start tag may hold so that
// the house parser reads them back, and the setter that clips texts from outside to it.
#pragma once

#include <utility>
#include <vector>

#include "QDString.h"

class CQDXmlElement;

// CQDXmlStartTagBudget: adds up the attributes of one start tag as the parser stores them, under the
// limits every reader of the system uses (PXP_DEFAULT_LIMITS): at most 32 attributes, their names
// 512 bytes and their values 4096 bytes with one terminator each, a namespace URI 128 bytes. The
// writer refuses a tag beyond them, so that nothing is saved that its reader refuses.
class CQDXmlStartTagBudget
{
public:
    // Counts one attribute; false when the tag would then no longer read back.
    bool Add(const char* name, int nameLength, int valueLength);
    // Value bytes still free for further attributes with names of these lengths (their own
    // terminators taken off); -1 when their names or their count no longer fit.
    int ValueRoom(const std::vector<int>& nameLengths) const;

private:
    int m_nCount = 0;
    int m_nNameBytes = 0;
    int m_nValueBytes = 0;
};

// Sets the attributes of the element to the values, each clipped at a UTF-8 character boundary
// so that the start tag reads back with the element's other attributes as they are: values that
// fit their share of the room stay whole, the others share the rest equally. For texts that come
// from outside (devices, the user) and go into a file. Values must be valid UTF-8.
void QDXmlSetClippedAttributes(CQDXmlElement* pElement, const std::vector<std::pair<const char*, CQDString>>& attributes);
