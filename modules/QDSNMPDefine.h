// modules - module drivers
// QDSNMPDefine: the reading helpers that the SNMP definition classes share.
#pragma once

class CQDModuleParamCollection;
class CQDXmlElement;
class IQDXmlNode;

// The module tag of every exception of the SNMP module.
constexpr const char* QDSNMP_MODULE = "QDMDSNMP";

// The element of a definition loader's arguments; a null collection, a null node or a node that is
// no element: EQDInvalidParamException from that source file.
CQDXmlElement* QDSNMPDefineElement(CQDModuleParamCollection* pParams, IQDXmlNode* pNode, const char* file);
// EQDDefineFormatException with the element's XML text as tag name.
[[noreturn]] void QDSNMPThrowDefineError(CQDXmlElement* pElement, const char* file, int line, const char* attribute);
