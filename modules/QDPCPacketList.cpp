// modules - module drivers
// QDPCPacketList: CQDPCPacketList, the named, ordered functions that one QDPC request runs.
#include "QDPCPacketList.h"

#include <new>

#include "QDException.h"
#include "QDPCFieldDefinition.h"
#include "QDPCFunction.h"
#include "QDXmlElement.h"
#include "QDXmlNodeList.h"

namespace
{
// Reads the functions of one request from a definition element and hands them out by position. A
// caller starts at GetFirst and raises the index until IsEnd, taking each function from GetAt. The
// functions belong to the list, so pointers from GetAt must not outlive it.
constexpr const char* kModule = "QDMDQDPC";
constexpr const char* kFile = "QDPCPacketList";
} // namespace

CQDPCPacketList::CQDPCPacketList() = default;

CQDPCPacketList::~CQDPCPacketList()
{
    for (CQDPCFunction* function : m_Functions)
        delete function;
}

const CQDString& CQDPCPacketList::GetName() const { return m_strName; }

void CQDPCPacketList::SetName(const CQDString& name) { m_strName = name; }

void CQDPCPacketList::Load(CQDMDQDPC* pDriver, CQDXmlElement* pElement)
{
    QD_WRAP_BEGIN
    if (pElement == nullptr)
        QD_THROW(EQDInvalidParamException, kModule, kFile);
    for (CQDXmlNodeIterator it = pElement->GetChildNodes()->Begin(); !it.IsEnd(); it.Next())
    {
        CQDXmlElement* child = QDPCChildElement(it.Get(), "Function");
        if (child == nullptr)
            continue;
        CQDPCFunction* function = new (std::nothrow) CQDPCFunction();
        if (function == nullptr)
            QD_THROW(EQDMemoryAllocException, kModule, kFile);
        // Appending before loading means the destructor frees the function even when its Load
        // raises. A second call adds to the list instead of replacing its contents.
        m_Functions.push_back(function);
        function->Load(pDriver, child);
    }
    QD_WRAP_END(kModule, kFile)
}

int CQDPCPacketList::GetFirst() const { return 0; }

bool CQDPCPacketList::IsEnd(int position) const
{
    // Negative positions count as the end too, which lets GetAt use this as its bounds check. In
    // an empty list position 0 is already the end.
    return position < 0 || position >= static_cast<int>(m_Functions.size());
}

int CQDPCPacketList::GetCount() const { return static_cast<int>(m_Functions.size()); }

const CQDPCFunction* CQDPCPacketList::GetAt(int position) const
{
    return IsEnd(position) ? nullptr : m_Functions[static_cast<size_t>(position)];
}
