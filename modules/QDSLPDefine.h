// modules - module drivers
// QDSLPDefine: the module tag and the reading helpers that the SLP definition classes share.
#pragma once

#include <functional>

#include "QDString.h"

class CQDXmlElement;
class IQDXmlNode;

// The module tag of every exception of the SLP module.
constexpr const char* QDSLP_MODULE = "QDMDSLP";

// The node as an element; null, or a node that is no element: EQDInvalidParamException from that
// source file.
CQDXmlElement* QDSLPDefineElement(IQDXmlNode* pNode, const char* file);
// The attribute's text; empty or absent: EQDDefineFormatException naming it.
CQDString QDSLPRequireAttribute(CQDXmlElement* pElement, const char* attribute, const char* file, int line);
// Calls the action for every child element of the element, in document order; with a name only
// for those named exactly so. Text and comment nodes are skipped.
void QDSLPForEachChildElement(CQDXmlElement* pElement, const char* name, const std::function<void(IQDXmlNode*)>& action);
