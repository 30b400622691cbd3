// modules - module drivers
// QDPCFieldDefinition: helpers shared by the readers of the QDPC definitions.
#pragma once

#include "QDString.h"

class CQDXmlElement;
class IQDXmlNode;

// Raises EQDDefineFormatException (module "QDMDQDPC") naming the element by its XML text.
[[noreturn]] void QDPCThrowDefineError(const char* file, int line, const CQDXmlElement* pElement,
                                       const char* attribute);
// The attribute's value (empty when absent).
CQDString QDPCAttribute(const CQDXmlElement* pElement, const char* name);
// The node as an element when it is one named exactly name, else null.
CQDXmlElement* QDPCChildElement(IQDXmlNode* pNode, const char* name);
