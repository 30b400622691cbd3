// QDStdShare - base library
// QDVariantObjectIF: IQDVariantObjectIF, a value that lives elsewhere and is reached through a variant.
#pragma once

class CQDVariant;

// IQDVariantObjectIF: what a variant of the object kind (20) holds. The variant reads the value
// with GetValue into a temporary each time it needs it and writes it with SetValue; it never
// calls GetType. The variant does not own the object: the object must outlive it.
// The order of the virtual operations is fixed; implementers append their own after them.
class IQDVariantObjectIF
{
public:
    virtual ~IQDVariantObjectIF() = default;
    // The kind of the value the object presents.
    virtual int GetType() = 0;
    // Stores a value into the object.
    virtual void SetValue(const CQDVariant& value) = 0;
    // Writes the object's present value into out.
    virtual void GetValue(CQDVariant& out) = 0;
};
