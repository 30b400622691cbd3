// dui - dialog definitions and data model
// DUIArrayList: the spare array's values by index.
#include "DUIArrayList.h"

namespace
{
// Stores variants by index, each wrapped in a value object that the list owns. Inserting and
// adding first let the base create an empty element through CreateObject and then set its value;
// reading and writing go to an existing element through its node.
constexpr const char* kModule = "QDDUIFW";
constexpr const char* kFile = "DUIArrayList";
constexpr int kLineCreate = 52;
} // namespace

CDUIArrayList::~CDUIArrayList() { RemoveAll(); }

void CDUIArrayList::DeleteObject(CDUIArrayValue* pValue) { delete pValue; }

CDUIArrayValue* CDUIArrayList::CreateObject()
{
    try
    {
        return new CDUIArrayValue();
    }
    catch (const std::bad_alloc&)
    {
        // Turns the standard exception into the framework's own, thrown as a pointer with a fixed
        // line number that does not shift with edits.
        throw new EQDMemoryAllocException(kModule, kFile, kLineCreate);
    }
}

void CDUIArrayList::InsertValueAt(int nIndex, const CQDVariant& value)
{
    QD_WRAP_BEGIN
    InsertNewAt(nIndex)->SetValue(value);
    QD_WRAP_END(kModule, kFile)
}

void CDUIArrayList::AddValue(const CQDVariant& value)
{
    QD_WRAP_BEGIN
    AddNew()->SetValue(value);
    QD_WRAP_END(kModule, kFile)
}

CQDVariant CDUIArrayList::GetValueAt(int nIndex)
{
    QD_WRAP_BEGIN
    return (*GetNodeAt(nIndex))->GetValue();
    QD_WRAP_END(kModule, kFile)
}

void CDUIArrayList::SetValueAt(int nIndex, const CQDVariant& value)
{
    QD_WRAP_BEGIN
    (*GetNodeAt(nIndex))->SetValue(value);
    QD_WRAP_END(kModule, kFile)
}
