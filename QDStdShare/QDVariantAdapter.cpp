// QDStdShare - base library
// QDVariantAdapter: CQDVariantAdapter, presents a variant held elsewhere as an IQDVariantObjectIF.
#include "QDVariantAdapter.h"

#include "QDVariant.h"

CQDVariantAdapter::CQDVariantAdapter(CQDVariant* wrapped) : m_pVariant(wrapped) {}

int CQDVariantAdapter::GetType()
{
    return m_pVariant != nullptr ? m_pVariant->GetType() : QD_VT_EMPTY;
}

void CQDVariantAdapter::SetValue(const CQDVariant& value)
{
    if (m_pVariant != nullptr)
        *m_pVariant = value;
}

void CQDVariantAdapter::GetValue(CQDVariant& out)
{
    if (m_pVariant != nullptr)
        out = *m_pVariant;
    else
        out.SetType(QD_VT_EMPTY);
}

void CQDVariantAdapter::SetVariant(CQDVariant* wrapped) { m_pVariant = wrapped; }
