// cmapi - module engine
// QDApiObject: CQDApiObject.
#include "QDApiObject.h"

#include "QDCMApi.h"

// Stores a facade pointer that it never deletes and asks it for the controller on each call, so
// SetApi or CopyApi redirects GetController at once.
CQDApiObject::CQDApiObject(CQDCMApi* pApi) : m_pApi(pApi) {}

CQDApiObject::~CQDApiObject() = default;

void CQDApiObject::SetApi(CQDCMApi* pApi) { m_pApi = pApi; }

CQDCMApi* CQDApiObject::GetApi() const { return m_pApi; }

void CQDApiObject::CopyApi(const CQDApiObject& other) { m_pApi = other.m_pApi; }

CQDModuleController* CQDApiObject::GetController() const
{
    return m_pApi != nullptr ? m_pApi->GetController() : nullptr;
}
