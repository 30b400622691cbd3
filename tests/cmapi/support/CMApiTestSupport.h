// cmapi tests - support
// CMApiTestSupport: documents from text and exception checks shared by the module engine's tests.
#pragma once

#include <string>

#include "QDException.h"
#include "QDXmlDocument.h"

// Replaces the document's content by the tree of the text.
void ParseXmlText(CQDXmlDocument& document, const std::string& text);

// The class name of the family exception that the call raises, "" when it raises none; the
// exception is released.
template <class TCall>
std::string ThrownName(TCall call)
{
    try
    {
        call();
    }
    catch (EQDException* e)
    {
        TQDExceptionHolder holder(e);
        return e->GetName().GetBuffer();
    }
    return "";
}

#include <map>

// A definition archive holding the documents (name -> XML text) and the compiled functions of
// the script source, as the definition loader writes it.
std::string BuildDefineArchive(const std::map<std::string, std::string>& documents,
                               const std::string& scriptSource = std::string());
