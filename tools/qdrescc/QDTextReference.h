// qdrescc - resource checker
// QDTextReference: which attributes of the dialog definitions hold text references, shared by the
// checker and the resource tests.
#pragma once

#include <cstring>

// True for an attribute whose value is a text reference ("s:", "l:", "d:", "r:", "f:" or a bare
// string id): a layout node's caption, text, prefix, suffix and image, a check rule's error, and
// the caption of an enumeration entry, a table column or a device-list column.
inline bool QDIsTextReferenceAttribute(const char* element, const char* attribute)
{
    if (std::strcmp(attribute, "error") == 0)
        return true;
    if (std::strcmp(element, "Enumeration") == 0 || std::strcmp(element, "TableColumn") == 0 ||
        std::strcmp(element, "qdcfg:Column") == 0)
        return std::strcmp(attribute, "caption") == 0;
    for (const char* name : {"caption", "text", "prefix", "suffix", "image"})
    {
        if (std::strcmp(attribute, name) == 0)
            return true;
    }
    return false;
}
