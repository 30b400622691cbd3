// Test helpers of the SNMP definition tests.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "QDXmlDocument.h"

class CQDXmlElement;

// A parsed XML text; the document lives as long as this object.
struct SSNMPTestDocument
{
    std::unique_ptr<CQDXmlDocument> pDocument;
    CQDXmlElement* Root() const;
};

SSNMPTestDocument SNMPParse(const std::string& text);
// The attribute named by the EQDDefineFormatException the action throws; "" when it throws nothing,
// "<other: Name>" for another exception.
std::string SNMPDefineErrorAttribute(const std::function<void()>& action);
// The class name of the exception the action throws, with its code when it is an error result
// ("EQDErrorResultException SNMP 3003"); "" when it throws nothing.
std::string SNMPExceptionText(const std::function<void()>& action);
