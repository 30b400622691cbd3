// modules - module drivers
// QDDefineError: the refusal of a definition element that every driver's definition readers share.
#include "QDDefineError.h"

#include "QDDefineFormatException.h"
#include "QDXmlElement.h"

void QDThrowDefineError(const char* module, const char* file, int line, const CQDXmlElement* pElement,
                        const char* attribute)
{
    const CQDString tag = const_cast<CQDXmlElement*>(pElement)->ToString(false);
    throw new EQDDefineFormatException(module, file, line, tag.GetBuffer(), attribute);
}
