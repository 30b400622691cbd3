// CoreModule - core communication library
// DefinitionReader: the event loop, attribute walk and number rules shared by the behaviours' definition readers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class PXP_Parser;

namespace vlq
{

class IProtocolBehavior;

// Called for a start tag with the element name and its depth (1 for a child of the protocol's
// element). VL_E_DEFINITION makes the reader log the element as unknown at that level.
using DefinitionStartHandler = std::function<uint32_t(const std::string& strName, int nDepth)>;
// Called for an end tag with the depth of the element that closes.
using DefinitionEndHandler = std::function<void(int nDepth)>;

// Takes parser events up to and including the end tag of the protocol's element (the parser stands
// just after its start tag): parser errors give 0x80003001, a declaration or the end of the document
// 0x80003003, each with its error line under the operation "ParseXMLElement". The first failure of
// a handler ends the reading with its result. Text, comments and other markup are skipped.
uint32_t ReadDefinitionElement(PXP_Parser& parser, const DefinitionStartHandler& onStart,
                               const DefinitionEndHandler& onEnd);

// Calls visit for every attribute of the current start tag, in document order. An attribute that
// visit refuses (unknown, or a value it cannot take) ends the walk: the error line
// "<szOperation>:80003003 NAME:<attribute>, VALUE:<value>" is logged and 0x80003003 answered.
uint32_t ForEachAttribute(PXP_Parser& parser, const char* szOperation,
                          const std::function<bool(const std::string& strName, const std::string& strValue)>& visit);
// A required attribute's presence: when bPresent is false, logs "<szOperation>:80003003 <szMissing>"
// (the element's own text, as "NO NAME FIELD!"). Returns bPresent.
bool RequireAttribute(bool bPresent, const char* szOperation, const char* szMissing);

// Reads a definition number as strtol does in the base (leading blanks, a 0x prefix in base 16):
// the whole text must be consumed, an empty text reads 0, and the value must lie in 0..nMax.
bool ParseDefinitionNumber(const std::string& strText, int nBase, uint32_t nMax, uint32_t& nValue);

// Lets the behaviour read the first element of a text that holds one protocol element alone (as
// "<SNMPv1>...</SNMPv1>"): the behaviour's result, or 0x80003001 when the text is not XML.
uint32_t ReadProtocolDefinitions(IProtocolBehavior& behavior, const std::string& strXml);

} // namespace vlq
