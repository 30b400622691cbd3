// QDStdShare - base library
// QDVariantAdapter: CQDVariantAdapter, presents a variant held elsewhere as an IQDVariantObjectIF.
#pragma once

#include "QDVariantObjectIF.h"

// CQDVariantAdapter: wraps a CQDVariant (not owned, possibly NULL) so that a variant of the
// object kind can read and write it. With nothing wrapped it presents an empty value and ignores
// writes. Raises nothing of its own.
class CQDVariantAdapter : public IQDVariantObjectIF
{
public:
    explicit CQDVariantAdapter(CQDVariant* wrapped = nullptr);
    ~CQDVariantAdapter() override = default;

    // The wrapped variant's own kind (a reference answers 19); 0 when nothing is wrapped.
    int GetType() override;
    // The wrapped variant's operator= (kind, value and modified flag copied).
    void SetValue(const CQDVariant& value) override;
    // out's operator= with the wrapped variant; with nothing wrapped out becomes empty.
    void GetValue(CQDVariant& out) override;
    virtual void SetVariant(CQDVariant* wrapped);

private:
    CQDVariant* m_pVariant;
};
