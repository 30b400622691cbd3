// simulator - loopback device simulator
// IDevSimDefinitions: the definitions of a running engine or of an archive.
#include "DevSimDefinitions.h"

#include "QDCMApi.h"
#include "QDDefineLoader.h"
#include "QDXmlDocument.h"

// Finds a named definition document, either in a running engine or in an archive's own loader, and
// returns its root element. A document that is not found gives null.
CQDXmlElement* CDevSimApiDefinitions::GetDocumentRoot(const char* szName)
{
    CQDXmlDocument* pDocument = m_Api.GetDefineDocument(szName, false);
    return pDocument != nullptr ? pDocument->GetDocumentElement() : nullptr;
}

CDevSimArchiveDefinitions::CDevSimArchiveDefinitions(const std::string& strPath) : m_spLoader(new CQDDefineLoader())
{
    m_spLoader->LoadFile(strPath.c_str());
}

// Defined here because unique_ptr needs the complete loader type to delete it.
CDevSimArchiveDefinitions::~CDevSimArchiveDefinitions() = default;

CQDXmlElement* CDevSimArchiveDefinitions::GetDocumentRoot(const char* szName)
{
    CQDXmlDocument* pDocument = m_spLoader->GetDocument(szName, false);
    return pDocument != nullptr ? pDocument->GetDocumentElement() : nullptr;
}
