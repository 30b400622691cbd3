// modules - module drivers
// QDSNMPOID: CQDSNMPOID, one OID definition of the SNMP module, and the coding of OIDs.
#include "QDSNMPOID.h"

#include <algorithm>
#include <deque>
#include <set>
#include <string>

#include "QDDefineFormatException.h"
#include "QDException.h"
#include "QDSNMPDefine.h"
#include "QDSNMPOIDFinder.h"
#include "QDXmlElement.h"
#include "VLProtocol/BERCoding.h"

namespace
{
constexpr const char* kModule = QDSNMP_MODULE;
constexpr const char* kFile = "QDSNMPOID";
constexpr int kResultEmptyOID = 3003;
// X.690 packs the first two arcs into one number, 40 * a + b. Both directions of the coding use
// this factor, so they stay in step.
constexpr long kFirstArcFactor = 40;
// Serves as the clamp limit when dotted text is coded and as the mask when bytes are decoded.
constexpr uint64_t kLowBits32 = 0xFFFFFFFFull;

struct SValueType
{
    const char* m_pszName;
    unsigned char m_nCode;
};

// Load compares these names without regard to case and stores the code beside the match. A type
// missing from this table is refused as a definition error.
constexpr SValueType kValueTypes[] = {
    {"integer", QDSNMP_TYPE_INTEGER},     {"octetString", QDSNMP_TYPE_OCTET_STRING},
    {"oid", QDSNMP_TYPE_OID},             {"ipAddress", QDSNMP_TYPE_IP_ADDRESS},
    {"counter", QDSNMP_TYPE_COUNTER},     {"gauge", QDSNMP_TYPE_GAUGE},
    {"timeTicks", QDSNMP_TYPE_TIME_TICKS}, {"oidString", QDSNMP_TYPE_OID_STRING},
};

// Copies by size, not up to a terminator, because OID content may hold zero bytes. Empty input
// returns before the data pointer is used.
std::string ToStdString(const CQDByteArray& value)
{
    const int nSize = value.GetSize();
    if (nSize <= 0)
        return std::string();
    return std::string(reinterpret_cast<const char*>(value.GetData()), static_cast<size_t>(nSize));
}

// Frees the old content first, because Append adds to what is there.
void AssignBytes(CQDByteArray& out, const std::string& bytes)
{
    out.Free();
    if (!bytes.empty())
        out.Append(bytes.data(), static_cast<int>(bytes.size()));
}
} // namespace

CQDSNMPOID::CQDSNMPOID() = default;

CQDSNMPOID::~CQDSNMPOID() = default;

CQDString CQDSNMPOID::GetStringFromOIDValue(const CQDByteArray& value) const
{
    QD_WRAP_BEGIN
    const int nValueSize = value.GetSize();
    for (const CQDByteArray& prefix : m_StringPrefixList)
    {
        const int nPrefixSize = prefix.GetSize();
        // An empty prefix stands for a name that no definition has: it matches nothing.
        if (nPrefixSize == 0 || nPrefixSize >= nValueSize)
            continue;
        if (!std::equal(prefix.GetData(), prefix.GetData() + nPrefixSize, value.GetData()))
            continue;
        const int nLength = value.GetData()[nPrefixSize];
        // The first prefix that matches decides: when its length is wrong, later prefixes are not
        // tried. With a 3-byte prefix and a length byte of 3, the value must have exactly 3 + 1 +
        // 3 = 7 bytes.
        if (nValueSize != nPrefixSize + 1 + nLength)
            return CQDString();
        return CQDString(value.GetData() + nPrefixSize + 1, nLength);
    }
    return CQDString();
    QD_WRAP_END(kModule, kFile)
}

// Refills the fields that come from attributes but leaves the full OID and the prefix bytes as
// they were. After another Load, both resolution passes must run again before those match the new
// attributes.
void CQDSNMPOID::Load(CQDModuleParamCollection* pParams, IQDXmlNode* pNode, bool bRequireOID)
{
    QD_WRAP_BEGIN
    CQDXmlElement* pElement = QDSNMPDefineElement(pParams, pNode, kFile);

    m_strName = pElement->GetAttribute("name");
    if (m_strName.GetLength() == 0)
        QDSNMPThrowDefineError(pElement, kFile, __LINE__, "name");

    m_strParentName = pElement->GetAttribute("parentName");
    m_strOID = pElement->GetAttribute("oid");
    m_strOIDPath = pElement->GetAttribute("oidPath");
    // Either attribute is enough. With bRequireOID false both may be missing, and the definition
    // then adds an empty part to its chain.
    if (bRequireOID && m_strOID.GetLength() == 0 && m_strOIDPath.GetLength() == 0)
        QDSNMPThrowDefineError(pElement, kFile, __LINE__, "oid");

    const CQDString type = pElement->GetAttribute("type");
    // Without a "type" attribute m_nType keeps its value, which is QDSNMP_TYPE_NONE in a new
    // object.
    if (type.GetLength() != 0)
    {
        bool bFound = false;
        for (const SValueType& entry : kValueTypes)
        {
            if (type.CompareNoCase(entry.m_pszName) == 0)
            {
                m_nType = entry.m_nCode;
                bFound = true;
                break;
            }
        }
        if (!bFound)
            QDSNMPThrowDefineError(pElement, kFile, __LINE__, "type");
    }

    // Cleared even when the attribute is missing, so names from an earlier Load do not stay
    // behind.
    m_StringPrefixNameList.clear();
    const CQDString prefixes = pElement->GetAttribute("oidStringPrefix");
    if (prefixes.GetLength() != 0)
    {
        const std::string text(prefixes.GetBuffer(), static_cast<size_t>(prefixes.GetLength()));
        size_t nStart = 0;
        // Splits at commas without trimming: "a,,b" gives "a", "" and "b", and a blank after a
        // comma stays part of the name.
        for (;;)
        {
            const size_t nComma = text.find(',', nStart);
            const size_t nEnd = nComma == std::string::npos ? text.size() : nComma;
            m_StringPrefixNameList.emplace_back(text.substr(nStart, nEnd - nStart).c_str());
            if (nComma == std::string::npos)
                break;
            nStart = nComma + 1;
        }
    }

    m_bTable = pElement->GetAttributeBool("table", false);
    m_strPropertyPath = pElement->GetAttribute("propertyPath");
    m_strParentPropertyPath = pElement->GetAttribute("parentPropertyPath");
    m_strTimeStumpPath = pElement->GetAttribute("timeStumpPath");
    m_bVariable = pElement->GetAttributeBool("variable", false);
    m_strVariableType = pElement->GetAttribute("variableType");
    QD_WRAP_END(kModule, kFile)
}

// Walks up the parent names and joins each ancestor's own "oid" part, not its full OID.
// Definitions can therefore be resolved in any order, as long as all of them are loaded.
void CQDSNMPOID::ResolveFullOID(IQDSNMPOIDFinder* pDriver)
{
    QD_WRAP_BEGIN
    if (pDriver == nullptr)
        QD_THROW(EQDInvalidParamException, kModule, kFile);
    std::deque<const CQDString*> parts{&m_strOID};
    // Starts with this object, so a definition that names itself as parent is caught at the first
    // step.
    std::set<const CQDSNMPOID*> visited{this};
    for (const CQDSNMPOID* pCurrent = this; pCurrent->m_strParentName.GetLength() != 0;)
    {
        const CQDSNMPOID* pParent = pDriver->FindOID(pCurrent->m_strParentName);
        if (pParent == nullptr)
            break;
        // Without this test a parent loop would keep adding parts and not end. The error carries
        // the name of the definition being resolved, wherever in the chain the loop closes.
        if (!visited.insert(pParent).second)
            throw new EQDDefineFormatException(kModule, kFile, __LINE__, m_strName.GetBuffer(), "parentName");
        parts.push_front(&pParent->m_strOID);
        pCurrent = pParent;
    }
    CQDString full;
    for (const CQDString* pPart : parts)
    {
        // An empty part leaves only its separator: "1.3", "" and "4" give "1.3.4".
        const int nLength = full.GetLength();
        // A part that already ends in a dot gets no second one: "1.3." and "4" give "1.3.4".
        // Nothing is put before the first non-empty part.
        if (nLength != 0 && full.GetBuffer()[nLength - 1] != '.')
            full += '.';
        full += *pPart;
    }
    m_strFullOID = full;
    QD_WRAP_END(kModule, kFile)
}

void CQDSNMPOID::ResolveStringPrefixes(IQDSNMPOIDFinder* pDriver)
{
    QD_WRAP_BEGIN
    if (pDriver == nullptr)
        QD_THROW(EQDInvalidParamException, kModule, kFile);
    m_StringPrefixList.clear();
    for (CQDString& name : m_StringPrefixNameList)
    {
        CQDByteArray bytes;
        const CQDSNMPOID* pPrefix = pDriver->FindOID(name);
        // A name that no definition has keeps its text and gets the empty prefix, which matches
        // nothing: an unknown entry must not make arbitrary values readable as text.
        if (pPrefix != nullptr)
        {
            // The name is overwritten with the OID text, so a second pass would look up that text
            // instead of the name. Run Load again before repeating this pass.
            name = pPrefix->m_strFullOID;
            // OIDTextToBytes throws on an empty text, so a definition with an empty full OID keeps
            // the empty prefix instead.
            if (name.GetLength() != 0)
                OIDTextToBytes(name.GetBuffer(), bytes);
        }
        // Added for unknown names too, so both lists keep the same length and order.
        m_StringPrefixList.push_back(bytes);
    }
    QD_WRAP_END(kModule, kFile)
}

void CQDSNMPOID::EncodeSubIdentifier(long value, CQDByteArray& out)
{
    QD_WRAP_BEGIN
    std::string bytes;
    // A negative value takes its own branch because the cast to uint64_t would turn -1 into 2^64 -
    // 1. Here -1 gives the single byte 0x7F.
    if (value < 0)
        bytes.push_back(static_cast<char>(value & 0x7F));
    else
        vlq::AppendBERArc(bytes, static_cast<uint64_t>(value));
    AssignBytes(out, bytes);
    QD_WRAP_END(kModule, kFile)
}

// Splits the text at the dots, merges the first two numbers and codes each later one in base 128.
// "1.3.6.1.4.1.311" becomes 2B 06 01 04 01 82 37: 40 + 3 = 43 is 2B, and 311 = 2 * 128 + 55 is 82
// 37.
void CQDSNMPOID::OIDTextToBytes(const char* text, CQDByteArray& out)
{
    QD_WRAP_BEGIN
    if (text == nullptr || *text == '\0')
        QD_THROW_ARGS(EQDErrorResultException, kModule, kFile, "SNMP", kResultEmptyOID);
    const std::string strText(text);
    std::vector<long> numbers;
    size_t nStart = 0;
    for (;;)
    {
        const size_t nDot = strText.find('.', nStart);
        const size_t nEnd = nDot == std::string::npos ? strText.size() : nDot;
        // Arcs are 32-bit: a number beyond them is held at the largest arc (of either sign) rather
        // than wrapped, so the first two arcs' sum cannot overflow either.
        const int64_t nLimit = static_cast<int64_t>(kLowBits32);
        const int64_t nNumber = CQDString(strText.substr(nStart, nEnd - nStart).c_str()).ToInt64(0);
        numbers.push_back(static_cast<long>(std::clamp<int64_t>(nNumber, -nLimit, nLimit)));
        // Tested after the piece is stored, so a trailing dot adds a last 0: "1.3." reads as 1, 3,
        // 0.
        if (nDot == std::string::npos)
            break;
        nStart = nDot + 1;
    }
    std::string bytes;
    const auto appendArc = [&bytes](long nArc) {
        if (nArc < 0)
            bytes.push_back(static_cast<char>(nArc & 0x7F));
        else
            vlq::AppendBERArc(bytes, static_cast<uint64_t>(nArc));
    };
    long nFirst = numbers[0] * kFirstArcFactor;
    if (numbers.size() >= 2)
        nFirst += numbers[1];
    appendArc(nFirst);
    // Starts at 2 because the first two numbers are already in nFirst.
    for (size_t i = 2; i < numbers.size(); ++i)
        appendArc(numbers[i]);
    // The output changes only here, so an exception thrown earlier leaves the caller's bytes as
    // they were.
    AssignBytes(out, bytes);
    QD_WRAP_END(kModule, kFile)
}

CQDString CQDSNMPOID::OIDBytesToText(const CQDByteArray& value)
{
    QD_WRAP_BEGIN
    const std::string data = ToStdString(value);
    if (data.empty())
        return CQDString();
    size_t nPos = 0;
    uint64_t nArc = 0;
    bool bCut = false;
    bool bTooLong = false;
    vlq::ReadBERArc(data, nPos, nArc, bCut, bTooLong);
    uint32_t nFirst = static_cast<uint32_t>(nArc & kLowBits32);
    std::string text;
    // Under roots 0 and 1 the second arc is below 40, so any sum from 80 up belongs to root 2. 43
    // gives "1.3"; 1079 gives "2.999". A lone "1", coded as 40, comes back as "1.0".
    if (nFirst < 2 * kFirstArcFactor)
        text = std::to_string(nFirst / kFirstArcFactor) + "." + std::to_string(nFirst % kFirstArcFactor);
    else
        text = "2." + std::to_string(nFirst - 2 * kFirstArcFactor);
    // The loop ends because each ReadBERArc call moves nPos past the group it read.
    while (nPos < data.size())
    {
        vlq::ReadBERArc(data, nPos, nArc, bCut, bTooLong);
        text += "." + std::to_string(static_cast<uint32_t>(nArc & kLowBits32));
    }
    return CQDString(text.c_str());
    QD_WRAP_END(kModule, kFile)
}
