// modules - module drivers
// QDDefineError: the refusal of a definition element that every driver's definition readers share.
#pragma once

class CQDXmlElement;

// Raises EQDDefineFormatException with the driver's module tag, naming the element by its XML text
// and the attribute that was refused.
[[noreturn]] void QDThrowDefineError(const char* module, const char* file, int line, const CQDXmlElement* pElement,
                                     const char* attribute);
