// dui - dialog definitions and data model
// DUIIOData: loading an item, moving its value to and from the provider, checks, clock ticks and
// the spare array.
#include "DUIIOData.h"

#include <ctime>
#include <string>
#include <vector>

#include "DUIBaseType.h"
#include "DUIDataType.h"
#include "DUIIODataIF.h"
#include "DUIManager.h"
#include "QDHexDigit.h"
#include "QDSocketAddress.h"
#include "QDThreadLock.h"
#include "DUIXmlTag.h"
#include "QDXmlElement.h"
#include "QDXmlNodeList.h"
#include "TQDXmlNodeIterator.h"

namespace
{
// Moves one data item between its XML element, its variant value in memory and the data provider.
// Load reads the attributes and normally ends with ReadFromDevice, which fetches the value, may
// fall back on the type's default text and converts the result to the item's base type;
// WriteToDevice sends it back. Reading, setting and checking the value run named actions through
// the manager. Less common texts and the action names live in a details block made on first need.
// Methods that take the item's lock do nothing to the item when they cannot get it.
constexpr const char* kModule = "QDDUIFW";
constexpr const char* kFile = "DUIIOData";
constexpr int kLineSpareInsert = 955;
constexpr int kLineSpareGet = 984;

// The attributes an item reads from its element, by their place in kItemAttributes.
enum : size_t
{
    kIOName, kTimeStump, kDataType, kCommonName, kCommonNamePrefix, kCommonNameSuffix, kUniqueGroup, kUnique,
    kEnable, kEmpty, kWork, kCheckModify, kLogging, kAccess, kHasSpareArray, kItemAttributeCount
};
// The names stand in the order of the enum, because an attribute is looked up by its place: a new
// one goes into both lists at the same position, before kItemAttributeCount.
constexpr std::string_view kItemAttributes[kItemAttributeCount] = {
    "ioName", "timeStump", "dataType", "commonName", "commonNamePrefix", "commonNameSuffix", "uniqueGroup", "unique",
    "enable", "empty",     "work",     "checkModify", "logging",        "access",           "hasSpareArray"};
constexpr TDUIAttributeNames<kItemAttributeCount> kItemAttributeNames(kItemAttributes);


// The bytes of a hexadecimal text: an optional "0x", a leading 0 for an odd count of digits, at
// most half the text's length, ending at the first character that is not a digit.
std::vector<unsigned char> HexBytes(const CQDString& strText)
{
    std::string strDigits(strText.GetBuffer(), static_cast<size_t>(strText.GetLength()));
    if (strDigits.size() >= 2 && strDigits[0] == '0' && (strDigits[1] == 'x' || strDigits[1] == 'X'))
        strDigits.erase(0, 2);
    // Padding goes by the length of the whole text, digits or not: "0xABC" becomes "0ABC" and
    // gives 0A BC, while "12G" becomes "012G", gives 01 and stops at the pair "2G".
    if (strDigits.size() % 2 != 0)
        strDigits.insert(strDigits.begin(), '0');
    std::vector<unsigned char> bytes;
    for (size_t i = 0; i + 1 < strDigits.size(); i += 2)
    {
        const int nHigh = QDHexDigitValue(strDigits[i]);
        const int nLow = QDHexDigitValue(strDigits[i + 1]);
        if (nHigh < 0 || nLow < 0)
            break;
        bytes.push_back(static_cast<unsigned char>(nHigh * 16 + nLow));
    }
    return bytes;
}

// The default value text of a data type as a value of its base type; false for the base types
// that take no default (IPv6 address, date, time, date and time).
bool ParseDefault(int nBaseType, const CQDString& strText, CQDVariant& out)
{
    switch (nBaseType)
    {
    case DUI_BASETYPE_SINT8:
        out.SetChar(static_cast<char>(strText.ToLong(0)));
        return true;
    case DUI_BASETYPE_SINT16:
        out.SetShort(static_cast<short>(strText.ToLong(0)));
        return true;
    case DUI_BASETYPE_SINT32:
    case DUI_BASETYPE_DECIMAL:
        out.SetLong(strText.ToLong(0));
        return true;
    case DUI_BASETYPE_UINT8:
        out.SetByte(static_cast<unsigned char>(strText.ToULong(0)));
        return true;
    case DUI_BASETYPE_UINT16:
        out.SetUShort(static_cast<unsigned short>(strText.ToULong(0)));
        return true;
    case DUI_BASETYPE_UINT32:
        out.SetULong(strText.ToULong(0));
        return true;
    case DUI_BASETYPE_DOUBLE:
        out.SetDouble(strText.ToDouble(0.0));
        return true;
    case DUI_BASETYPE_STRING:
    case DUI_BASETYPE_ASCIISTRING:
        out.SetString(strText);
        return true;
    case DUI_BASETYPE_HEXSTRING: {
        // The digits are the bytes of the text, not the text itself: "0x4142" gives "AB".
        const std::vector<unsigned char> bytes = HexBytes(strText);
        out.SetString(CQDString(bytes.data(), static_cast<int>(bytes.size()), QD_CHARSET_UTF8));
        return true;
    }
    case DUI_BASETYPE_IPV4ADDRESS:
        out.SetSocketAddress(CQDSocketAddress(0, strText.GetBuffer(), 0, false));
        return true;
    case DUI_BASETYPE_BOOLEAN:
        out.SetBool(strText.ToBool(false));
        return true;
    case DUI_BASETYPE_BINARY: {
        const std::vector<unsigned char> bytes = HexBytes(strText);
        out.SetBinary(bytes.data(), static_cast<int>(bytes.size()));
        return true;
    }
    default:
        return false;
    }
}

CQDString Decimal(int nValue) { return CQDString(std::to_string(nValue).c_str()); }
} // namespace

CDUIIOData::CDUIIOData(const char* szName) : m_strName(szName == nullptr ? "" : szName), m_nBaseType(DUI_BASETYPE_STRING) {}

CDUIIOData::~CDUIIOData() = default;

// Makes the block on first use, so code that only looks something up tests m_pDetails first, as
// GetActionName does.
CDUIIOData::CDetails& CDUIIOData::Details()
{
    if (m_pDetails == nullptr)
        m_pDetails.reset(QD_NEW(kModule, kFile, CDetails));
    return *m_pDetails;
}

void CDUIIOData::SetDetail(CQDString CDetails::*member, const CQDString& strText)
{
    // An empty text makes no details block, but where one exists it is stored, so that an old text
    // is overwritten.
    if (m_pDetails != nullptr || strText.GetLength() > 0)
        Details().*member = strText;
}

void CDUIIOData::SetDetail(CQDString CDetails::*member, const char* szText)
{
    if (m_pDetails != nullptr || (szText != nullptr && *szText != '\0'))
        Details().*member = szText;
}

CDUIIOData& CDUIIOData::operator=(const CDUIIOData& other)
{
    if (&other != this)
    {
        CQDVariant::operator=(other);
        Assign(other);
    }
    return *this;
}

template <class TFn>
void CDUIIOData::Locked(TFn fn)
{
    CQDThreadLock lock(&m_ThreadSync);
    if (lock.Lock())
        fn();
}

// Reads the value as a date and time, lets fn change the copy and stores it back under one lock,
// so no other locked change falls in between. For a read-only item the change leaves no modify
// mark behind.
template <class TFn>
void CDUIIOData::ChangeDateTime(TFn fn)
{
    CQDThreadLock lock(&m_ThreadSync);
    if (!lock.Lock())
        return;
    CQDDateTime dateTime = ToDateTime();
    fn(dateTime);
    SetDateTime(dateTime);
    if (m_nAccess == DUI_ACCESS_READ_ONLY)
        ResetModify();
}

void CDUIIOData::ForwardToValue(int nBias)
{
    QD_WRAP_BEGIN
    ChangeDateTime([nBias](CQDDateTime& dateTime) { dateTime.SetTimeZone(nBias); });
    QD_WRAP_END(kModule, kFile)
}

void CDUIIOData::SetDateTimeFlag(bool bTimeOnly)
{
    QD_WRAP_BEGIN
    ChangeDateTime([bTimeOnly](CQDDateTime& dateTime) { dateTime.SetTimeOnly(bTimeOnly); });
    QD_WRAP_END(kModule, kFile)
}

void CDUIIOData::Load(CQDXmlElement* pElement, CDUIManager* pManager, IDUIIODataIF* pIODataIF, CQDVariant* pCopyOut,
                      bool bNoRead, int nIndex)
{
    QD_WRAP_BEGIN
    SetElement(pElement);
    m_pManager = pManager;
    m_pIODataIF = pIODataIF;
    // Just the element, the manager and the provider are replaced then; the other attributes and
    // the value stay, and pCopyOut is not filled.
    if (pElement == nullptr)
        return;
    const TDUIAttributeSet<kItemAttributeCount> attributes(pElement, kItemAttributeNames);
    // A detail is read where the item has details or the attribute is there: an absent one makes
    // none. Most items set none of these attributes, so the test stands before each call.
    const auto given = [&](size_t nAttribute) { return m_pDetails != nullptr || !attributes.IsAbsent(nAttribute); };
    const auto readDetail = [&](size_t nAttribute, CQDString CDetails::*member) {
        if (m_pDetails != nullptr)
            attributes.Read(nAttribute, m_pDetails.get()->*member);
        else
        {
            CQDString strDetail;
            attributes.Read(nAttribute, strDetail);
            SetDetail(member, strDetail);
        }
    };
    const auto flag = [&](size_t nAttribute, bool bDefault) {
        return attributes.IsAbsent(nAttribute) ? bDefault : attributes.Bool(nAttribute, bDefault);
    };
    if (given(kIOName))
        readDetail(kIOName, &CDetails::strIOName);
    if (given(kTimeStump))
        readDetail(kTimeStump, &CDetails::strTimeStump);

    CQDString strHold;
    const char* szDataType = attributes.Text(kDataType, strHold);
    // A type the manager finds by this name wins. Otherwise the text is taken as the name of a
    // base type and m_pDataType stays null, so the item has no default value, no enumeration and
    // no type check.
    m_pDataType = (pManager != nullptr && *szDataType != '\0') ? pManager->GetDataType(szDataType, this) : nullptr;
    m_nBaseType = m_pDataType != nullptr ? m_pDataType->GetBaseType() : DUIGetBaseType(szDataType);

    // -1 stands for a single item; another index is a place in an array, whose common name is
    // built from its parts: prefix "A", suffix "B" and index 3 give "A.3.B". If either part is
    // empty, the common name is left as it was.
    if (nIndex == -1)
    {
        if (given(kCommonName))
            readDetail(kCommonName, &CDetails::strCommonName);
    }
    else
    {
        CQDString strPrefix;
        attributes.Read(kCommonNamePrefix, strPrefix);
        CQDString strSuffix;
        attributes.Read(kCommonNameSuffix, strSuffix);
        if (strPrefix.GetLength() > 0 && strSuffix.GetLength() > 0)
        {
            CQDString& strCommonName = Details().strCommonName;
            strCommonName = strPrefix;
            strCommonName += ".";
            strCommonName += Decimal(nIndex);
            strCommonName += ".";
            strCommonName += strSuffix;
        }
    }

    if (given(kUniqueGroup))
        readDetail(kUniqueGroup, &CDetails::strUniqueGroup);
    m_bUnique = flag(kUnique, false);
    m_bEnable = flag(kEnable, true);
    m_bEmpty = flag(kEmpty, false);
    m_bWork = flag(kWork, false);
    m_bCheckModify = flag(kCheckModify, true);
    // Set like the other flags above, before the item takes its lock to read its value.
    ApplyLogging(flag(kLogging, true));

    // Without the attribute the text is empty: read and write.
    m_nAccess = DUI_ACCESS_READ_WRITE;
    if (!attributes.IsAbsent(kAccess))
    {
        CQDString strAccess;
        attributes.Read(kAccess, strAccess);
        m_nAccess = ParseAccess(strAccess);
    }

    // Loading again with the attribute set replaces the array by an empty one; without it an array
    // made earlier stays.
    if (flag(kHasSpareArray, false))
        m_pSpareArray.reset(QD_NEW(kModule, kFile, CDUIArrayList));
    // The actions of an array belong to its first item only.
    if (nIndex == -1 || nIndex == 1)
        LoadActions(pElement);
    // Comes after the flags, the names and the data type, because ReadFromDevice depends on them.
    // The copy for the caller follows last, so that it holds the value just read.
    if (!bNoRead)
        ReadFromDevice();
    if (pCopyOut != nullptr)
        pCopyOut->Assign(*this, true);
    QD_WRAP_END(kModule, kFile)
}

// Copies attributes, texts, status and pointers, but neither the value nor the listeners:
// operator= copies the value itself, CloneTo reads a new one, and listeners go through
// CopyReferences. Manager, provider and data type are shared by both items afterwards.
void CDUIIOData::Assign(const CDUIIOData& other)
{
    QD_WRAP_BEGIN
    if (&other == this)
        return;
    CQDThreadLock lock(&m_ThreadSync);
    if (!lock.Lock())
        return;
    SetElement(other.GetElement());
    m_strName = other.m_strName;
    // The details' texts and actions; an item keeps its details once made.
    if (other.m_pDetails != nullptr)
        Details() = *other.m_pDetails;
    else if (m_pDetails != nullptr)
        *m_pDetails = CDetails();
    m_bUnique = other.m_bUnique;
    m_bWork = other.m_bWork;
    m_bCheckModify = other.m_bCheckModify;
    m_bEnable = other.m_bEnable;
    m_bEmpty = other.m_bEmpty;
    m_bSendForced = other.m_bSendForced;
    m_bCheckForced = other.m_bCheckForced;
    SetLogging(other.m_bLogging);
    m_bFlag = other.m_bFlag;
    m_nFlags = other.m_nFlags;
    m_pManager = other.m_pManager;
    m_pIODataIF = other.m_pIODataIF;
    m_nStatus = other.m_nStatus;
    m_nBaseType = other.m_nBaseType;
    m_pDataType = other.m_pDataType;
    m_nAccess = other.m_nAccess;
    // Each item owns its spare array: the copy gets an empty one of its own.
    if (other.m_pSpareArray == nullptr)
        m_pSpareArray.reset();
    else if (m_pSpareArray == nullptr)
        m_pSpareArray.reset(QD_NEW(kModule, kFile, CDUIArrayList));
    else
        m_pSpareArray->RemoveAll();
    QD_WRAP_END(kModule, kFile)
}

// The base class name in the inner call is needed: without it the method would call itself. The
// whole base call runs under the item's lock, and so does anything it calls back; the next three
// methods work the same way.
void CDUIIOData::CopyReferences(const CDUIReferenceMap& other)
{
    QD_WRAP_BEGIN
    Locked([&] { CDUIReferenceMap::CopyReferences(other); });
    QD_WRAP_END(kModule, kFile)
}

void CDUIIOData::AddReference(IDUIReferenceEventIF* pListener)
{
    QD_WRAP_BEGIN
    Locked([&] { CDUIReferenceMap::AddReference(pListener); });
    QD_WRAP_END(kModule, kFile)
}

void CDUIIOData::RemoveReference(IDUIReferenceEventIF* pListener)
{
    QD_WRAP_BEGIN
    Locked([&] { CDUIReferenceMap::RemoveReference(pListener); });
    QD_WRAP_END(kModule, kFile)
}

void CDUIIOData::OnReferenceEvent(int nEvent, int nParam)
{
    QD_WRAP_BEGIN
    Locked([&] { CDUIReferenceMap::OnReferenceEvent(nEvent, nParam); });
    QD_WRAP_END(kModule, kFile)
}

// Makes pTarget the numbered copy nIndex: "Item" with the IO name "IO" and index 3 becomes "Item3"
// and "IO3". The value is read only after the renaming, since Key() then addresses the copy's own
// value and not that of the source.
void CDUIIOData::CloneTo(CDUIIOData* pTarget, int nIndex)
{
    QD_WRAP_BEGIN
    if (pTarget == nullptr)
        return;
    pTarget->Assign(*this);
    CQDString strName = pTarget->GetName();
    strName += Decimal(nIndex);
    pTarget->SetName(strName.GetBuffer());
    if (pTarget->GetIOName().GetLength() > 0)
    {
        CQDString strIOName = pTarget->GetIOName();
        strIOName += Decimal(nIndex);
        pTarget->SetIOName(strIOName.GetBuffer());
    }
    pTarget->ReadFromDevice();
    QD_WRAP_END(kModule, kFile)
}

// Empties the value only; the flag that keeps an item from being read, and from being written
// unless forced, is m_bEmpty, set by SetEmptyFlag.
void CDUIIOData::SetEmptyValue()
{
    QD_WRAP_BEGIN
    Locked([&] { SetEmpty(); });
    QD_WRAP_END(kModule, kFile)
}

// The provider is asked by the IO name when there is one, else by the item's name. The result
// refers to a string inside the item, so it must not be kept across a change of the names.
const CQDString& CDUIIOData::Key() const
{
    return m_pDetails != nullptr && m_pDetails->strIOName.GetLength() > 0 ? m_pDetails->strIOName : m_strName;
}

void CDUIIOData::ReadFromDevice()
{
    QD_WRAP_BEGIN
    CQDThreadLock lock(&m_ThreadSync);
    // A work item or one flagged empty is not read: its value, status and modify mark stay as they
    // are.
    if (!lock.Lock() || m_bWork || m_bEmpty)
        return;
    CQDVariant value;
    if (m_pIODataIF != nullptr)
        m_pIODataIF->GetData(Key().GetBuffer(), value, &m_nStatus);
    // The default steps in only when the status is EMPTY, and the status then becomes VALUE as if
    // the value had been delivered. For a type that ParseDefault refuses, such as a date, the
    // value and the status stay as they were.
    if (m_nStatus == DUI_IODATA_STATUS_EMPTY && m_pDataType != nullptr && m_pDataType->GetDefaultValue().GetLength() > 0)
    {
        CQDVariant parsed;
        if (ParseDefault(m_pDataType->GetBaseType(), m_pDataType->GetDefaultValue(), parsed))
        {
            value = parsed;
            m_nStatus = DUI_IODATA_STATUS_VALUE;
        }
    }
    // The lock is held already: the value goes in directly instead of through SetValue, which
    // would take it a second time.
    StoreValue(value);
    // Comes after StoreValue, which changes the value and runs an action: a value fresh from the
    // provider has to count as unmodified.
    ResetModify();
    QD_WRAP_END(kModule, kFile)
}

void CDUIIOData::WriteToDevice()
{
    QD_WRAP_BEGIN
    CQDThreadLock lock(&m_ThreadSync);
    if (!lock.Lock() || m_pIODataIF == nullptr)
        return;
    // m_bSendForced overrides all three flags, so even a disabled work item is sent. The modify
    // mark is passed on and not tested, so unmodified values go out as well.
    if (m_bSendForced || (!m_bWork && m_bEnable && !m_bEmpty))
        m_pIODataIF->SetData(Key().GetBuffer(), *this, DUI_IODATA_SET_VALUE, IsModify());
    QD_WRAP_END(kModule, kFile)
}

void CDUIIOData::Refresh(const char* szDataSetName)
{
    QD_WRAP_BEGIN
    if (m_pIODataIF != nullptr && m_pIODataIF->IsInDataSet(szDataSetName, m_strName.GetBuffer()))
        ReadFromDevice();
    QD_WRAP_END(kModule, kFile)
}

// A clock tick is no edit: the modify mark from before is put back after AddSeconds, which resets
// it on a read-only item. Listeners are told last, when value and mark are both settled.
void CDUIIOData::Tick(int nSeconds)
{
    QD_WRAP_BEGIN
    const bool bModified = IsModify();
    AddSeconds(nSeconds);
    SetModify(bModified);
    OnReferenceEvent(DUI_REFERENCE_EVENT_VALUE_CHANGED, 0);
    QD_WRAP_END(kModule, kFile)
}

void CDUIIOData::AddSeconds(int nSeconds)
{
    QD_WRAP_BEGIN
    ChangeDateTime([nSeconds](CQDDateTime& dateTime) { dateTime.AddSeconds(nSeconds); });
    QD_WRAP_END(kModule, kFile)
}

// Other types answer false without being converted, so a string that merely looks like a date has
// no time zone here; IsTimeOnly follows the same rule.
bool CDUIIOData::HasTimeZone()
{
    const int nType = GetType();
    return (nType == QD_VT_DATETIME || nType == QD_VT_BINARY) && ToDateTime().HasTimeZone();
}

bool CDUIIOData::IsTimeOnly()
{
    const int nType = GetType();
    return (nType == QD_VT_DATETIME || nType == QD_VT_BINARY) && ToDateTime().IsTimeOnly();
}

int CDUIIOData::ParseAccess(const CQDString& strAccess)
{
    if (strAccess == "RO")
        return DUI_ACCESS_READ_ONLY;
    return strAccess == "WO" ? DUI_ACCESS_WRITE_ONLY : DUI_ACCESS_READ_WRITE;
}

int CDUIIOData::GetTimeZone() { return ToDateTime().GetTimeZone(); }

void CDUIIOData::SetSendForced(bool bForced)
{
    Locked([&] { m_bSendForced = bForced; });
}

void CDUIIOData::SetCheckForced(bool bForced)
{
    Locked([&] { m_bCheckForced = bForced; });
}

void CDUIIOData::SetLogging(bool bLogging)
{
    Locked([&] { ApplyLogging(bLogging); });
}

// Takes no lock itself; SetLogging is the locked way in. The secret mark set here is also what
// makes SpareDump hide the values.
void CDUIIOData::ApplyLogging(bool bLogging)
{
    m_bLogging = bLogging;
    // A value that must not be logged is a secret to every dump of the variant.
    SetSecret(!bLogging);
}

void CDUIIOData::SetFlag(bool bFlag)
{
    Locked([&] { m_bFlag = bFlag; });
}

// The range test comes before the shift, as shifting a 32-bit value by 32 or more is undefined.
// Bit 3 is tested with the mask 8; a number outside 0 to 31 reads as not set, and SetFlagBit
// ignores it.
bool CDUIIOData::TestFlagBit(int nBit) const
{
    return nBit >= 0 && nBit < 32 && (m_nFlags & (uint32_t{1} << nBit)) != 0;
}

void CDUIIOData::SetFlagBit(int nBit, bool bOn)
{
    if (nBit < 0 || nBit >= 32)
        return;
    CQDThreadLock lock(&m_ThreadSync);
    if (!lock.Lock())
        return;
    if (bOn)
        m_nFlags |= uint32_t{1} << nBit;
    else
        m_nFlags &= ~(uint32_t{1} << nBit);
}

// Moves a running clock value on: the timeStump text names a second provider value holding a time,
// and the seconds passed since that time are added. A stamp 60 seconds old moves the value 60
// seconds forward, one in the future moves it back. Unlike Tick, it does not notify the listeners.
void CDUIIOData::SyncTimeStamp()
{
    QD_WRAP_BEGIN
    const CQDString& strTimeStump = Detail(&CDetails::strTimeStump);
    if (strTimeStump.GetLength() == 0 || m_pDataType == nullptr || !m_pDataType->IsAutoUpdate() ||
        m_pIODataIF == nullptr)
        return;
    CQDVariant stamp;
    int nStatus = DUI_IODATA_STATUS_NOT_AVAILABLE;
    m_pIODataIF->GetData(strTimeStump.GetBuffer(), stamp, &nStatus);
    const time_t now = std::time(nullptr);
    const time_t then = stamp.ToDateTime().ToTime();
    AddSeconds(static_cast<int>(now - then));
    QD_WRAP_END(kModule, kFile)
}

CQDString CDUIIOData::RunAction(const char* szEvent)
{
    return m_pManager == nullptr ? CQDString() : m_pManager->ExecuteIODataAction(this, szEvent);
}

void CDUIIOData::GetValue(CQDVariant& out)
{
    QD_WRAP_BEGIN
    CQDThreadLock lock(&m_ThreadSync);
    if (!lock.Lock())
        return;
    // Runs before the copy, so a value that the action changes reaches out in its new state.
    RunAction("GetValue");
    out.Assign(*this, true);
    QD_WRAP_END(kModule, kFile)
}

void CDUIIOData::SetValue(const CQDVariant& value)
{
    QD_WRAP_BEGIN
    {
        CQDThreadLock lock(&m_ThreadSync);
        if (!lock.Lock())
            return;
        ConvertValue(value, *this);
    }
    // The action runs after the inner block has let go of the lock. StoreValue differs in this:
    // its caller still holds the lock while the action runs.
    RunAction("SetValue");
    QD_WRAP_END(kModule, kFile)
}

void CDUIIOData::StoreValue(const CQDVariant& value)
{
    ConvertValue(value, *this);
    RunAction("SetValue");
}

// Three steps can refuse the value and leave the reason in strMessage: the "Checking" action, the
// data type's test and the "Checked" action. An empty text from an action means no objection, so
// "Checking" returning "too long" fails the item before its type is looked at. Without a manager
// the result is false and strMessage is untouched. The data type's message alone is kept as the
// last error.
bool CDUIIOData::Check(CQDString& strMessage)
{
    QD_WRAP_BEGIN
    CQDThreadLock lock(&m_ThreadSync);
    if (!lock.Lock())
        return false;
    if (m_pDetails != nullptr)
        m_pDetails->strLastError.Empty();
    if (m_pManager == nullptr)
        return false;
    strMessage = RunAction("Checking");
    if (strMessage.GetLength() > 0)
        return false;
    if (m_pDataType != nullptr && !m_pDataType->Check(*this, strMessage, -1))
    {
        SetDetail(&CDetails::strLastError, strMessage);
        return false;
    }
    strMessage = RunAction("Checked");
    return strMessage.GetLength() == 0;
    QD_WRAP_END(kModule, kFile)
}

void CDUIIOData::SetEnable(bool bEnable)
{
    Locked([&] { m_bEnable = bEnable; });
}

void CDUIIOData::SetEmptyFlag(bool bEmpty)
{
    Locked([&] { m_bEmpty = bEmpty; });
}

// Bit 0 stores the opposite, "not supported", so an item whose flag bits are all clear counts as
// supported.
void CDUIIOData::SetSupported(bool bSupported) { SetFlagBit(0, !bSupported); }

bool CDUIIOData::IsSupported() const { return !TestFlagBit(0); }

CDUIEnumList* CDUIIOData::GetEnumList() const
{
    return m_pDataType == nullptr ? nullptr : m_pDataType->GetEnumList();
}

CQDString CDUIIOData::GetActionName(const char* szEvent) const
{
    if (m_pDetails == nullptr)
        return CQDString();
    // Uses find and not the index operator, so asking for an unknown event adds no entry; a null
    // event is looked up as the empty name.
    auto it = m_pDetails->actions.find(szEvent == nullptr ? "" : szEvent);
    return it == m_pDetails->actions.end() ? CQDString() : it->second;
}

// The charset comes from the data type, or is UTF-8 when the item has none. Source and destination
// can be the same variant, which is how the spare array methods convert their argument.
void CDUIIOData::ConvertValue(const CQDVariant& source, CQDVariant& destination) const
{
    DUIConvertVariant(m_nBaseType, m_pDataType != nullptr ? m_pDataType->GetCharSet() : QD_CHARSET_UTF8, source,
                      destination);
}

// Without a spare array the call does nothing. The value is converted in place, so the caller's
// variant changes too; SpareInsert and SpareSet do the same.
void CDUIIOData::SpareAdd(CQDVariant& value)
{
    QD_WRAP_BEGIN
    CQDThreadLock lock(&m_ThreadSync);
    if (!lock.Lock() || m_pSpareArray == nullptr)
        return;
    ConvertValue(value, value);
    m_pSpareArray->AddValue(value);
    QD_WRAP_END(kModule, kFile)
}

void CDUIIOData::SpareInsert(int nIndex, CQDVariant& value)
{
    QD_WRAP_BEGIN
    CQDThreadLock lock(&m_ThreadSync);
    if (!lock.Lock() || m_pSpareArray == nullptr)
        return;
    // An index equal to the count is allowed and names the place behind the last value: with 3
    // values, 3 passes and 4 throws. The exception is thrown as a pointer, so a handler that
    // catches by reference does not get it.
    if (nIndex > m_pSpareArray->GetCount())
        throw new EQDInvalidParamException(kModule, kFile, kLineSpareInsert);
    ConvertValue(value, value);
    m_pSpareArray->InsertValueAt(nIndex, value);
    QD_WRAP_END(kModule, kFile)
}

void CDUIIOData::SpareGet(int nIndex, CQDVariant& out)
{
    QD_WRAP_BEGIN
    CQDThreadLock lock(&m_ThreadSync);
    if (!lock.Lock() || m_pSpareArray == nullptr)
        return;
    // Stricter than SpareInsert: with 3 values, 0 to 2 can be read. An item without an array has
    // returned above, leaving out untouched, and does not throw.
    if (nIndex < 0 || nIndex >= m_pSpareArray->GetCount())
        throw new EQDInvalidParamException(kModule, kFile, kLineSpareGet);
    out = m_pSpareArray->GetValueAt(nIndex);
    QD_WRAP_END(kModule, kFile)
}

void CDUIIOData::SpareSet(int nIndex, CQDVariant& value)
{
    QD_WRAP_BEGIN
    CQDThreadLock lock(&m_ThreadSync);
    // An index past the end is ignored here and in SpareRemove, where SpareGet throws.
    if (!lock.Lock() || m_pSpareArray == nullptr || nIndex >= m_pSpareArray->GetCount())
        return;
    ConvertValue(value, value);
    m_pSpareArray->SetValueAt(nIndex, value);
    QD_WRAP_END(kModule, kFile)
}

int CDUIIOData::SpareCount()
{
    QD_WRAP_BEGIN
    CQDThreadLock lock(&m_ThreadSync);
    if (!lock.Lock() || m_pSpareArray == nullptr)
        return 0;
    return m_pSpareArray->GetCount();
    QD_WRAP_END(kModule, kFile)
}

void CDUIIOData::SpareRemove(int nIndex)
{
    QD_WRAP_BEGIN
    CQDThreadLock lock(&m_ThreadSync);
    if (!lock.Lock() || m_pSpareArray == nullptr || nIndex >= m_pSpareArray->GetCount())
        return;
    m_pSpareArray->RemoveAt(nIndex);
    QD_WRAP_END(kModule, kFile)
}

void CDUIIOData::SpareClear()
{
    QD_WRAP_BEGIN
    CQDThreadLock lock(&m_ThreadSync);
    // Removes the values but keeps the array itself, so SpareAdd still works afterwards.
    if (lock.Lock() && m_pSpareArray != nullptr && m_pSpareArray->GetCount() > 0)
        m_pSpareArray->RemoveAll();
    QD_WRAP_END(kModule, kFile)
}

// Maps each event to an action name, taken from the Action children. If two children name the same
// event the later one wins, and entries from an earlier load stay unless they are replaced.
void CDUIIOData::LoadActions(CQDXmlElement* pElement)
{
    QD_WRAP_BEGIN
    if (pElement == nullptr)
        return;
    for (CQDXmlNodeIterator it = pElement->GetChildNodes()->Begin(); !it.IsEnd(); it.Next())
    {
        IQDXmlNode* pNode = it.Get();
        if (!DUIIsElementTag(pNode, "Action"))
            continue;
        CQDXmlElement* pAction = static_cast<CQDXmlElement*>(pNode);
        Details().actions[pAction->GetAttribute("event")] = pAction->GetAttribute("name");
    }
    QD_WRAP_END(kModule, kFile)
}

CQDString CDUIIOData::SpareDump()
{
    QD_WRAP_BEGIN
    CQDThreadLock lock(&m_ThreadSync);
    CQDString strText("[");
    if (!lock.Lock() || m_pSpareArray == nullptr)
        return CQDString();
    bool bFirst = true;
    for (CDUIArrayValueIterator it = m_pSpareArray->Begin(); !it.IsEnd(); it.Next())
    {
        if (!bFirst)
            strText += ",";
        bFirst = false;
        strText += "\"";
        // Values are hidden one by one, so the dump of a secret item still shows how many there
        // are: two give ["[<Secret>]","[<Secret>]"]. An array without values gives "[]", an item
        // without an array an empty text.
        strText += IsSecret() ? CQDString("[<Secret>]") : it.Get()->GetValue().ToString("");
        strText += "\"";
    }
    strText += "]";
    return strText;
    QD_WRAP_END(kModule, kFile)
}
