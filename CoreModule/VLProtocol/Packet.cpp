// CoreModule - core communication library
// CPacket: the one packet implementation: a named, ordered field table and the protocol's behaviour.
#include "VLProtocol/Packet.h"

#include <limits>
#include <new>
#include <stdexcept>
#include <type_traits>

#include "VLLog/VLLog.h"
#include "VLLog/VLScopedLogFunc.h"
#include "VLProtocol/IntegerCoding.h"
#include "VLProtocol/QDPCBehaviorOperations.h"
#include "VLSDK/VLResultCode.h"

namespace vlq
{

// Keeps a packet's fields in an ordered table and leaves their protocol meaning to a shared
// behaviour object. Raw reads copy out of the table under the lock, while numeric access, encoding
// and reply matching hand the whole packet to the behaviour. A raw write asks the behaviour for
// the size limit, stores the bytes and then runs the QDPC follow-ups. The behaviour and its two
// raw pointers change together, at construction or in TakeBehavior while the table is empty. With
// no behaviour those delegated operations return an error, but raw reads and enumeration still
// work.
const char* const kQDPCProtocolName = "QDPC";

namespace
{

// Compared exactly with the behaviour's own name in SplitVariableBindings; no other spelling
// passes.
const char* const kSNMPv1ProtocolName = "SNMPv1";
const char* const kCopyFailed = "FAILED TO COPY CPACKET!";
const char* const kFieldSeparator = ".";

} // namespace

// Each initializer uses the member before it, and members are initialized in the order the class
// declares them, so the declarations must stay in the order m_spBehavior, m_pBehavior, m_pQDPC.
CPacket::CPacket(const Poco::SharedPtr<IProtocolBehavior>& spBehavior)
    : m_spBehavior(spBehavior), m_pBehavior(m_spBehavior.get()), m_pQDPC(FindQDPCOperations(m_pBehavior))
{
}

// Both packets share one behaviour object, so the QDPC pointer is copied without asking for the
// protocol name again; the shared pointer held here keeps both raw pointers valid. The lock is not
// copied: the new packet has its own.
CPacket::CPacket(const CPacket& other)
    : IVLPacket(), m_spBehavior(other.m_spBehavior), m_pBehavior(m_spBehavior.get()), m_pQDPC(other.m_pQDPC)
{
    Poco::ScopedWriteRWLock lock(m_lock);
    m_fields.Reserve(other.m_fields.Size());
    // Adding in entry order keeps the field order. Add answers false only for a name already
    // there, and running out of memory leaves as std::bad_alloc, not as this runtime_error.
    for (const CPacketFieldTable::SEntry& entry : other.m_fields.Entries())
        if (!m_fields.Add(entry.m_strName, entry.m_data.eType, entry.m_data.binValue, entry.m_data.strFieldTypeName))
            throw std::runtime_error(kCopyFailed);
}

bool CPacket::TakeBehavior(const Poco::SharedPtr<IProtocolBehavior>& spBehavior)
{
    Poco::ScopedWriteRWLock lock(m_lock);
    // Present fields got their types and initial values under the current behaviour, so only an
    // empty table may change protocol.
    if (m_fields.Size() != 0)
        return false;
    // This assignment may release the old behaviour, which leaves both raw pointers stale until
    // the next two lines renew them; nothing may use them in between.
    m_spBehavior = spBehavior;
    m_pBehavior = m_spBehavior.get();
    m_pQDPC = FindQDPCOperations(m_pBehavior);
    return true;
}

CPacket::~CPacket()
{
    Poco::ScopedReadRWLock lock(m_lock);
    m_fields.Clear();
}

// Takes no lock, because ReadField and SetField call it with the lock already held. The pointer
// leads into the table's vector, so it must not be kept once the lock is gone.
const CFieldData* CPacket::FindField(const std::string& strName) const
{
    const CFieldData* pField = m_fields.Find(strName);
    if (pField == nullptr)
        LogMissingField(strName);
    return pField;
}

void CPacket::LogMissingField(const std::string& strName)
{
    // The operation name in the message is fixed, whichever caller missed the field.
    CVLLog::Error("%s:%x %s NOT EXISTS!", "getFieldData", VL_E_INVALID_ARG, strName);
}

CFieldData* CPacket::FindField(const std::string& strName)
{
    // The cast to const picks the other overload; without it this method would call itself
    // endlessly. Removing const again is sound because this object is not const here.
    return const_cast<CFieldData*>(static_cast<const CPacket*>(this)->FindField(strName));
}

uint32_t CPacket::EnumFields(std::vector<std::string>& vecNames) const
{
    // The log object is given the address of nResult, so nResult is declared first to outlive it,
    // and the returns store their code in it instead of returning a bare constant.
    uint32_t nResult = VL_E_FAIL;
    CVLScopedLogFunc log("EnumFields", &nResult);
    Poco::ScopedReadRWLock lock(m_lock);
    // Earlier content of vecNames is dropped. The names are copies, so the caller can go on using
    // them after the lock is released and the fields change.
    vecNames.clear();
    vecNames.reserve(m_fields.Size());
    for (const CPacketFieldTable::SEntry& entry : m_fields.Entries())
        vecNames.push_back(entry.m_strName);
    nResult = VL_OK;
    return nResult;
}

uint32_t CPacket::EnumFields(std::vector<std::string>& vecNames, const std::string& strPrefix) const
{
    uint32_t nResult = VL_E_FAIL;
    CVLScopedLogFunc log("EnumFields", &nResult);
    Poco::ScopedReadRWLock lock(m_lock);
    vecNames.clear();
    // A plain character match: "a.1" finds "a.1" and also "a.12". A name shorter than the prefix
    // does not match, and an empty prefix matches every field.
    for (const CPacketFieldTable::SEntry& entry : m_fields.Entries())
        if (entry.m_strName.compare(0, strPrefix.size(), strPrefix) == 0)
            vecNames.push_back(entry.m_strName);
    return nResult = VL_OK;
}

template <typename TRead>
uint32_t CPacket::ReadField(const char* szOperation, const std::string& strName, TRead read) const
{
    // The read callback runs only when the field exists, so on VL_E_INVALID_ARG the caller's
    // output variable keeps its old value.
    uint32_t nResult = VL_E_FAIL;
    CVLScopedLogFunc log(szOperation, &nResult);
    Poco::ScopedReadRWLock lock(m_lock);
    const CFieldData* pField = FindField(strName);
    if (pField == nullptr)
        return nResult = VL_E_INVALID_ARG;
    // Runs under the shared lock, so the callback should copy what it needs and not keep a
    // reference to the record.
    read(*pField);
    return nResult = VL_OK;
}

uint32_t CPacket::GetFieldType(const std::string& strName, int32_t& eType) const
{
    return ReadField("GetFieldType", strName, [&](const CFieldData& field) { eType = field.eType; });
}

uint32_t CPacket::GetFieldTypeName(const std::string& strName, std::string& strTypeName) const
{
    return ReadField("GetFieldTypeName", strName,
                     [&](const CFieldData& field) { strTypeName = field.strFieldTypeName; });
}

uint32_t CPacket::AddField(const std::string& strName, int32_t eType, const std::string& strTypeName)
{
    if (m_pBehavior == nullptr)
        return VL_E_INVALID_ARG;
    // Held until the field is in the table. AddFieldValue must therefore stay free of locking, as
    // a Poco::RWLock cannot be taken again by the thread that holds it for writing.
    Poco::ScopedWriteRWLock lock(m_lock);
    std::string strInitial;
    const uint32_t nResult = m_pBehavior->GetInitialValue(eType, strInitial);
    if (nResult != VL_OK)
        return nResult;
    return AddFieldValue(strName, eType, strTypeName, strInitial);
}

namespace
{
// The traced add of one field by add() (false: the name exists, strName is as it was).
template <typename TAdd>
uint32_t TracedAdd(const std::string& strName, TAdd add)
{
    uint32_t nResult = VL_E_FAIL;
    CVLScopedLogFunc log("AddFieldValue", &nResult);
    try
    {
        // The callback lets the copying and the moving AddFieldValue share one trace and one
        // mapping of failures to result codes.
        if (!add())
        {
            CVLLog::Error("%s:%x %s ALREADY EXISTS!", "AddFieldValue", VL_E_INVALID_ARG, strName);
            return nResult = VL_E_INVALID_ARG;
        }
    }
    catch (const std::bad_alloc& e)
    {
        CVLLog::Error("%s:%x FAILED TO new CFieldData(eType, binValue, strFieldTypeName)! %s", "AddFieldValue",
                      VL_OK, e.what());
        // Only running out of memory becomes a result code; an exception of another type goes on
        // to the caller.
        return nResult = VL_E_OUT_OF_MEMORY;
    }
    return nResult = VL_OK;
}
} // namespace

uint32_t CPacket::AddFieldValue(const std::string& strName, int32_t eType, const std::string& strTypeName,
                                std::string_view strValue, CFieldData** ppRecord)
{
    const uint32_t nResult =
        TracedAdd(strName, [&] { return m_fields.Add(strName, eType, strValue, strTypeName); });
    // Add appends, so the last record is the new one. On failure *ppRecord is not written, so the
    // caller must look at the result first.
    if (nResult == VL_OK && ppRecord != nullptr)
        *ppRecord = &m_fields.Last();
    return nResult;
}

uint32_t CPacket::AddFieldValue(std::string&& strName, int32_t eType, const std::string& strTypeName,
                                std::string&& strValue)
{
    // std::move only casts here: the table takes the strings over after its search for a
    // duplicate, so TracedAdd can still log strName when the answer is false.
    return TracedAdd(strName, [&] { return m_fields.Add(std::move(strName), eType, std::move(strValue), strTypeName); });
}

uint32_t CPacket::GetField(const std::string& strName, std::string& strValue) const
{
    return ReadField("GetField", strName, [&](const CFieldData& field) { strValue = field.binValue; });
}

template <typename T>
uint32_t CPacket::GetTypedField(const char* szOperation, const std::string& strName, T& nValue) const
{
    uint32_t nResult = VL_E_FAIL;
    CVLScopedLogFunc log(szOperation, &nResult);
    if (m_pBehavior == nullptr)
        return nResult = VL_E_INVALID_ARG;
    // The behaviour delivers every number as 64 signed bits; the code below narrows it to T. On
    // failure nValue stays as it was.
    int64_t nRead = 0;
    nResult = m_pBehavior->GetNumericField(*this, strName, nRead);
    if (nResult != VL_OK)
        return nResult;
    if constexpr (std::is_signed_v<T>)
    {
        // For int16_t a stored 40000 exceeds 32767 and is refused instead of wrapping to a
        // negative number.
        if (nRead < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
            nRead > static_cast<int64_t>(std::numeric_limits<T>::max()))
            return nResult = VL_E_OUT_OF_RANGE;
        nValue = static_cast<T>(nRead);
    }
    else
    {
        // The bits are reinterpreted, so -1 becomes 18446744073709551615. A uint64_t accepts that,
        // which restores large values stored through setField, while a uint32_t refuses it as
        // above 4294967295.
        const uint64_t nUnsigned = static_cast<uint64_t>(nRead);
        if (nUnsigned > static_cast<uint64_t>(std::numeric_limits<T>::max()))
            return nResult = VL_E_OUT_OF_RANGE;
        nValue = static_cast<T>(nUnsigned);
    }
    return nResult = VL_OK;
}

uint32_t CPacket::getField(const std::string& strName, int64_t& nValue) const
{
    return GetTypedField("getField", strName, nValue);
}
// Needed where int64_t is long, as on 64-bit Linux, because long long is then a distinct type.
// Where int64_t is itself long long, the two overloads would be the same function and not compile.
uint32_t CPacket::getField(const std::string& strName, long long& nValue) const
{
    return GetTypedField("getField", strName, nValue);
}
uint32_t CPacket::getField(const std::string& strName, int32_t& nValue) const
{
    return GetTypedField("getField", strName, nValue);
}
uint32_t CPacket::getField(const std::string& strName, int16_t& nValue) const
{
    return GetTypedField("getField", strName, nValue);
}
uint32_t CPacket::getField(const std::string& strName, int8_t& nValue) const
{
    return GetTypedField("getField", strName, nValue);
}
uint32_t CPacket::getField(const std::string& strName, uint64_t& nValue) const
{
    return GetTypedField("getField", strName, nValue);
}
uint32_t CPacket::getField(const std::string& strName, unsigned long long& nValue) const
{
    return GetTypedField("getField", strName, nValue);
}
uint32_t CPacket::getField(const std::string& strName, uint32_t& nValue) const
{
    return GetTypedField("getField", strName, nValue);
}
uint32_t CPacket::getField(const std::string& strName, uint16_t& nValue) const
{
    return GetTypedField("getField", strName, nValue);
}
uint32_t CPacket::getField(const std::string& strName, uint8_t& nValue) const
{
    return GetTypedField("getField", strName, nValue);
}

uint32_t CPacket::SetField(const std::string& strName, const std::string& strValue)
{
    uint32_t nResult = VL_E_FAIL;
    CVLScopedLogFunc log("SetField", &nResult);
    if (m_pBehavior == nullptr)
        return nResult = VL_E_INVALID_ARG;
    uint32_t nMaxLength = 0;
    bool bExact = false;
    nResult = m_pBehavior->GetFieldSize(*this, strName, nMaxLength, bExact);
    if (nResult != VL_OK)
        return nResult;
    // With a limit of 4, five bytes give VL_E_OUT_OF_RANGE. Three bytes pass here but give
    // VL_E_INVALID_ARG below when the size is exact; otherwise anything from zero to four bytes is
    // accepted.
    if (strValue.size() > nMaxLength)
        return nResult = VL_E_OUT_OF_RANGE;
    if (bExact && strValue.size() != nMaxLength)
        return nResult = VL_E_INVALID_ARG;
    {
        Poco::ScopedReadRWLock lock(m_lock);
        CFieldData* pField = FindField(strName);
        if (pField == nullptr)
            return nResult = VL_E_INVALID_ARG;
        pField->binValue = strValue;
    }
    // Runs after the block above has released the lock: both operations receive the packet itself,
    // and an AddField on it would wait forever for a lock this thread still held.
    if (IQDPCBehaviorOperations* pQDPC = GetQDPCOperations())
    {
        // Counted instances and dependent fields follow the new value; their results are not ours.
        int64_t nCounter = 0;
        // Bytes that do not convert to an integer count as 0 and do not fail the call, since the
        // value is already stored.
        if (BytesToInteger(strValue, nCounter, false) != VL_OK)
            nCounter = 0;
        pQDPC->ApplyCounter(*this, strName, static_cast<uint32_t>(nCounter));
        pQDPC->ApplyDependencies(*this, strName);
    }
    return nResult = VL_OK;
}

uint32_t CPacket::SetNumeric(const char* szOperation, const std::string& strName, int64_t nValue)
{
    uint32_t nResult = VL_E_FAIL;
    CVLScopedLogFunc log(szOperation, &nResult);
    if (m_pBehavior == nullptr)
        return nResult = VL_E_INVALID_ARG;
    // No range check happens on this side: the setField overloads widen to 64 bits, and whether
    // the number fits the field is left to the behaviour's result.
    nResult = m_pBehavior->SetNumericField(nValue, strName, *this);
    return nResult;
}

uint32_t CPacket::setField(const std::string& strName, int64_t nValue)
{
    return SetNumeric("setField", strName, nValue);
}
uint32_t CPacket::setField(const std::string& strName, long long nValue)
{
    return SetNumeric("setField", strName, static_cast<int64_t>(nValue));
}
uint32_t CPacket::setField(const std::string& strName, int32_t nValue)
{
    return SetNumeric("setField", strName, nValue);
}
uint32_t CPacket::setField(const std::string& strName, int16_t nValue)
{
    return SetNumeric("setField", strName, nValue);
}
uint32_t CPacket::setField(const std::string& strName, int8_t nValue)
{
    return SetNumeric("setField", strName, nValue);
}
uint32_t CPacket::setField(const std::string& strName, uint64_t nValue)
{
    // Values above the int64_t maximum turn negative with the same bits, 18446744073709551615
    // becoming -1; the unsigned branch of GetTypedField reverses this.
    return SetNumeric("setField", strName, static_cast<int64_t>(nValue));
}
uint32_t CPacket::setField(const std::string& strName, unsigned long long nValue)
{
    return SetNumeric("setField", strName, static_cast<int64_t>(nValue));
}
uint32_t CPacket::setField(const std::string& strName, uint32_t nValue)
{
    // Widening keeps the value: 4294967295 stays positive and does not become -1.
    return SetNumeric("setField", strName, static_cast<int64_t>(nValue));
}
uint32_t CPacket::setField(const std::string& strName, uint16_t nValue)
{
    return SetNumeric("setField", strName, static_cast<int64_t>(nValue));
}
uint32_t CPacket::setField(const std::string& strName, uint8_t nValue)
{
    return SetNumeric("setField", strName, static_cast<int64_t>(nValue));
}

uint32_t CPacket::ToBinary(std::string& strBinary, uint32_t nSecurityMode, SecureSNMPContext* pContext)
{
    uint32_t nResult = VL_E_FAIL;
    CVLScopedLogFunc log("ToBinary", &nResult);
    if (m_pBehavior == nullptr)
        return nResult = VL_E_INVALID_ARG;
    // Held through the whole encoding. A behaviour that adds fields meanwhile has to use
    // AddFieldValue, because AddField wants the write lock, which cannot be granted while this
    // thread holds the shared one.
    Poco::ScopedReadRWLock lock(m_lock);
    nResult = m_pBehavior->EncodePacket(*this, strBinary, nSecurityMode, pContext);
    return nResult;
}

uint32_t CPacket::IsReplyOf(const IVLPacket& other, bool& bReply) const
{
    // bReply is not written in this case, so it means nothing until the result has been checked.
    if (m_pBehavior == nullptr)
        return VL_E_INVALID_ARG;
    return m_pBehavior->IsReplyOf(*this, other, bReply);
}

uint32_t CPacket::GetProtocolName(std::string& strName) const
{
    uint32_t nResult = VL_E_FAIL;
    CVLScopedLogFunc log("GetProtocolName", &nResult);
    if (m_pBehavior == nullptr)
        return nResult = VL_E_INVALID_ARG;
    nResult = m_pBehavior->GetProtocolName(strName);
    return nResult;
}

IQDPCBehaviorOperations* CPacket::FindQDPCOperations(IProtocolBehavior* pBehavior)
{
    if (pBehavior == nullptr)
        return nullptr;
    std::string strProtocol;
    // The name is checked first, so QDPCOperations is not called on a behaviour of another
    // protocol or on one that fails to give its name.
    if (pBehavior->GetProtocolName(strProtocol) != VL_OK || strProtocol != kQDPCProtocolName)
        return nullptr;
    return pBehavior->QDPCOperations();
}

IQDPCBehaviorOperations* CPacket::GetQDPCOperations() const
{
    return m_pQDPC;
}

uint32_t CPacket::RemoveFieldsOfVersion(char cVersion)
{
    IQDPCBehaviorOperations* pQDPC = GetQDPCOperations();
    if (pQDPC == nullptr)
        return VL_E_PROTOCOL_OPERATION;
    return pQDPC->RemoveFieldsOfVersion(*this, cVersion);
}

bool CPacket::HasVersionFields() const
{
    IQDPCBehaviorOperations* pQDPC = GetQDPCOperations();
    // Another protocol simply answers false here, whereas RemoveFieldsOfVersion reports
    // VL_E_PROTOCOL_OPERATION for it.
    return pQDPC != nullptr && pQDPC->HasVersionFields(*this);
}

uint32_t CPacket::SplitVariableBindings(std::vector<uint32_t>& vecCounts, uint32_t nReserve) const
{
    std::string strProtocol;
    // The null test must come first, as the later conditions call through the pointer. A missing
    // behaviour is reported like a wrong protocol, and vecCounts is left alone in both cases.
    if (m_pBehavior == nullptr || m_pBehavior->GetProtocolName(strProtocol) != VL_OK ||
        strProtocol != kSNMPv1ProtocolName)
        return VL_E_PROTOCOL_OPERATION;
    return m_pBehavior->SplitVariableBindings(*this, vecCounts, nReserve);
}

// Both counts are one more than the last number. For "a" with nCount 3, "b" and nSubCount 3 the
// names are a1.b1, a1.b2, a2.b1 and a2.b2. With both counts zero the single name a.b is removed.
uint32_t CPacket::RemoveField(const std::string& strName, uint32_t nCount, const std::string& strSubName,
                              uint32_t nSubCount)
{
    // The separator comes only with a sub-name, so an empty one leaves no trailing dot.
    const std::string strSub = strSubName.empty() ? std::string() : kFieldSeparator + strSubName;
    // With a count the names are numbered series and a missing name ends the current series; without
    // one every name must be there.
    const bool bNumbered = nCount != 0;
    // An nCount of 1 gives no base names at all: nothing is removed and the result is VL_OK. Zero
    // gives one pass with the name unnumbered.
    const uint32_t nBases = bNumbered ? nCount - 1 : 1;
    for (uint32_t nBase = 1; nBase <= nBases; ++nBase)
    {
        const std::string strComposed = (bNumbered ? strName + std::to_string(nBase) : strName) + strSub;
        if (nSubCount == 0)
        {
            // With a count, a missing name is passed over: if a2 is absent, a1 and a3 are still
            // erased.
            if (!m_fields.Erase(strComposed) && !bNumbered)
                return VL_E_INVALID_ARG;
            continue;
        }
        for (uint32_t nInner = 1; nInner < nSubCount; ++nInner)
        {
            // Each erase moves the later fields down by one, so record pointers obtained earlier
            // must not be used afterwards.
            if (m_fields.Erase(strComposed + std::to_string(nInner)))
                continue;
            // Fields erased before the gap stay erased: with a1 present and a2 missing, a1 is gone
            // although the call fails.
            if (!bNumbered)
                return VL_E_INVALID_ARG;
            // Leaves only the inner loop; the next base name starts again at sub-number 1.
            break;
        }
    }
    return VL_OK;
}

} // namespace vlq
