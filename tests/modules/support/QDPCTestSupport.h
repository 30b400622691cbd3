// Test helpers of the QDPC definition and packet tests.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "QDXmlDocument.h"

class CQDXmlElement;

// A parsed document that the test keeps while it uses its elements.
struct SQDPCTestDocument
{
    std::unique_ptr<CQDXmlDocument> pDocument;
    CQDXmlElement* Root() const;
};

SQDPCTestDocument QDPCParse(const std::string& text);

// Runs the action; the attribute that its EQDDefineFormatException names, "" when it raised
// none, "<other: name>" for another exception.
std::string QDPCDefineErrorAttribute(const std::function<void()>& action);

// The class name of the EQDException that the action raised, "" when none.
std::string QDPCExceptionName(const std::function<void()>& action);
