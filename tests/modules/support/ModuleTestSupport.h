// Test helpers of the protocol modules' definition and packet tests.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "QDXmlDocument.h"

class CQDXmlElement;

// A parsed document that the test keeps while it uses its elements.
struct SModuleTestDocument
{
    std::unique_ptr<CQDXmlDocument> pDocument;
    CQDXmlElement* Root() const;
};

SModuleTestDocument ModuleParse(const std::string& text);

// Runs the action; the attribute that its EQDDefineFormatException names, "" when it raised
// none, "<other: name>" for another exception.
std::string ModuleDefineErrorAttribute(const std::function<void()>& action);

// The class name of the EQDException that the action raised, "" when none.
std::string ModuleExceptionName(const std::function<void()>& action);

// The class name of the exception the action throws, with its code when it is an error result
// ("EQDErrorResultException SNMP 3003"); "" when it throws nothing.
std::string ModuleExceptionText(const std::function<void()>& action);
