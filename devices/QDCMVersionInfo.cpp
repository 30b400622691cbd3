// QDDevices - device records
// QDCMVersionInfo: CQDCMVersionInfo, one entry of a device's version information tree.
#include "QDCMVersionInfo.h"

#include <string>

#include "QDCMVersionInfoCollection.h"
#include "QDException.h"

namespace
{
// Keeps the data of one version entry and the tree of entries below it. The setters store the
// row's fields, and package references are kept both as the raw variant and as a parsed list,
// which IsPackageMember compares with another entry's table and index. Flags for attributes,
// update and vendor let an absent field be told from a zero or empty one. Children live in a
// collection made by the first AddChild and dropped by ClearChildren, and the iterators,
// GetChildAt and the dump read them from there.
const char* const kModule = "QDCMWrapper";
const char* const kFile = "QDCMVersionInfo";
constexpr int kAttrBits = 8;
// The position is the bit number given to GetAttrBit, so the order must match QD_VERSION_ATTR_BIT.
const char* const kAttrNames[kAttrBits] = {"swup", "main", "res", "pkgver", "del", "indep", "pkgvsbl", "vsbl"};
// Indexed by the table number, in the order of QD_VERSION_TABLE.
const char* const kTableNames[] = {"0(P/S)", "1(Prt)", "2(Fax)", "3(Scn)"};

// An unsigned decimal; 0 for text that is not one.
int ReadIndex(const CQDString& text)
{
    const uint32_t value = text.ToULong(0);
    // A leading minus gives 0 whatever the unsigned conversion returned, and a value above
    // INT32_MAX gives 0 instead of turning into a negative int.
    return text.GetAt(0) == '-' || value > INT32_MAX ? 0 : static_cast<int>(value);
}

// The items between commas; none for an empty text.
std::vector<CQDString> SplitItems(const CQDString& text)
{
    std::vector<CQDString> items;
    if (text.GetLength() == 0)
        return items;
    int start = 0;
    for (;;)
    {
        // Empty items are kept: "1,,2" gives "1", an empty text and "2". Each round starts after
        // the last comma found, so the loop comes to an end.
        const int comma = text.Find(',', start);
        if (comma < 0)
        {
            items.push_back(text.Mid(start));
            return items;
        }
        items.push_back(text.Mid(start, comma - start));
        start = comma + 1;
    }
}
} // namespace

CQDCMVersionInfo::CQDCMVersionInfo()
    : m_nIndex(0), m_nValue1(1), m_nValue2(0), m_nUpdate(0), m_bHasUpdate(false), m_bHasAttr(false),
      m_bHasVender(false), m_nTable(0), m_pChildren(nullptr)
{
    // One clear attribute byte exists from the start, so the bits read false, while m_bHasAttr
    // stays false until attributes are set or copied in.
    const unsigned char zero = 0;
    m_Attr.Allocate(1);
    m_Attr.Write(0, &zero, 1);
}

CQDCMVersionInfo::~CQDCMVersionInfo() { ClearChildren(); }

// The entry must have been made with new, and no pointer to it may be used afterwards. The
// destructor is virtual, so a derived entry is destroyed as a whole.
void CQDCMVersionInfo::Release() { delete this; }

void CQDCMVersionInfo::SetName(const char* name) { m_strName = name != nullptr ? name : ""; }
const CQDString& CQDCMVersionInfo::GetName() const { return m_strName; }

void CQDCMVersionInfo::Copy(const CQDCMVersionInfo& other)
{
    if (&other == this)
        return;
    m_nIndex = other.m_nIndex;
    m_strNumber = other.m_strNumber;
    m_strDesc = other.m_strDesc;
    m_Attr.Assign(other.m_Attr);
    // The parsed lists and the raw variants must be copied together: IsPackageMember reads the
    // list and DumpEntry the variant, and copying just one would make them disagree.
    m_PackIdxList = other.m_PackIdxList;
    m_RelIdxList = other.m_RelIdxList;
    m_PackIdx.Assign(other.m_PackIdx, false);
    m_RelIdx.Assign(other.m_RelIdx, false);
    m_strVender = other.m_strVender;
    m_nValue1 = other.m_nValue1;
    m_nValue2 = other.m_nValue2;
    m_nUpdate = other.m_nUpdate;
    m_bHasUpdate = other.m_bHasUpdate;
    m_bHasAttr = other.m_bHasAttr;
    m_bHasVender = other.m_bHasVender;
    m_nTable = other.m_nTable;
}

void CQDCMVersionInfo::AddChild(CQDCMVersionInfo* pChild, const char* name)
{
    if (m_pChildren == nullptr)
        m_pChildren = QD_NEW(kModule, kFile, CQDCMVersionInfoCollection, this);
    // The holder is made before it receives the child. When AddNew throws, as on a duplicate name,
    // the child has not been attached and the caller still has to release it.
    CQDCMVersionInfoPtr* pHolder = m_pChildren->AddNew(name);
    if (pHolder == nullptr)
        QD_THROW(EQDMemoryAllocException, kModule, kFile);
    pHolder->SetVersionInfo(pChild);
}

CQDCMVersionInfoIterator CQDCMVersionInfo::GetIterator()
{
    // Callers loop on IsEnd without asking for children first, so the iterator returned for a
    // childless entry has to be at its end already.
    return m_pChildren != nullptr ? m_pChildren->Begin() : CQDCMVersionInfoIterator();
}

CQDCMVersionInfoConstIterator CQDCMVersionInfo::GetConstIterator() const
{
    return m_pChildren != nullptr ? m_pChildren->BeginConst() : CQDCMVersionInfoConstIterator();
}

int CQDCMVersionInfo::GetChildCount() const { return m_pChildren != nullptr ? m_pChildren->GetCount() : 0; }

CQDCMVersionInfo* CQDCMVersionInfo::GetChildAt(int position) const
{
    if (position < 0)
        return nullptr;
    int n = 0;
    // Counts through the children one by one, and a position past the last child leaves the loop
    // and gives null.
    for (CQDCMVersionInfoConstIterator it = GetConstIterator(); !it.IsEnd(); it.Next(), ++n)
        if (n == position)
            return it.GetVersionInfo();
    return nullptr;
}

void CQDCMVersionInfo::SetTable(int table) { m_nTable = table; }
int CQDCMVersionInfo::GetTable() const { return m_nTable; }

bool CQDCMVersionInfo::IsPackageMember(const CQDCMVersionInfo* pOther, bool bCross) const
{
    if (pOther == nullptr || !GetAttrBit(QD_VERSION_ATTR_PKGVER))
        return false;
    for (const QD_VERSION_PACKAGE_REF& ref : m_PackIdxList)
    {
        // A plain index holds only within the package's own table. With "4,5:3.2" on a package of
        // table 1, entries 4 and 5 of table 1 match here.
        if (pOther->m_nTable == m_nTable && pOther->m_nIndex == ref.nIndex)
            return true;
        // The same text reaches entry 2 of table 3, but only if the caller passes bCross. Without
        // a usable table part ref.bCross is false, so the zero defaults are not taken for a
        // target.
        if (bCross && ref.bCross && pOther->m_nTable == ref.nTable && pOther->m_nIndex == ref.nTableIndex)
            return true;
    }
    return false;
}

void CQDCMVersionInfo::SetIndex(int index) { m_nIndex = index; }
int CQDCMVersionInfo::GetIndex() const { return m_nIndex; }
void CQDCMVersionInfo::SetNumber(const char* number) { m_strNumber = number != nullptr ? number : ""; }
const CQDString& CQDCMVersionInfo::GetNumber() const { return m_strNumber; }
void CQDCMVersionInfo::SetDesc(const char* desc) { m_strDesc = desc != nullptr ? desc : ""; }
const CQDString& CQDCMVersionInfo::GetDesc() const { return m_strDesc; }

void CQDCMVersionInfo::SetPackIdx(const CQDVariant& value)
{
    m_PackIdx.Assign(value, false);
    m_PackIdxList.clear();
    for (const CQDString& item : SplitItems(value.ToString("")))
    {
        QD_VERSION_PACKAGE_REF ref;
        const int colon = item.Find(':');
        // For "5:2.1" the part before the colon gives index 5, and the rest is split below into
        // table 2 and index 1.
        ref.nIndex = ReadIndex(colon < 0 ? item : item.Mid(0, colon));
        CQDString table;
        CQDString index;
        // If the part after the colon does not split, the item stays in the list as a plain index.
        if (colon >= 0 && SplitAtDot(item.Mid(colon + 1), table, index))
        {
            ref.nTable = ReadIndex(table);
            ref.nTableIndex = ReadIndex(index);
            ref.bCross = true;
        }
        m_PackIdxList.push_back(ref);
    }
}

const CQDVariant& CQDCMVersionInfo::GetPackIdx() const { return m_PackIdx; }

void CQDCMVersionInfo::SetRelIdx(const CQDVariant& value)
{
    m_RelIdx.Assign(value, false);
    m_RelIdxList.clear();
    for (const CQDString& item : SplitItems(value.ToString("")))
    {
        QD_VERSION_PACKAGE_REF ref;
        CQDString table;
        CQDString index;
        // An item that does not split is still added, with zero table and index, so positions in
        // the list match the items of the text. bCross stays false here even for a good item.
        if (SplitAtDot(item, table, index))
        {
            ref.nTable = ReadIndex(table);
            ref.nTableIndex = ReadIndex(index);
        }
        m_RelIdxList.push_back(ref);
    }
}

const CQDVariant& CQDCMVersionInfo::GetRelIdx() const { return m_RelIdx; }

void CQDCMVersionInfo::SetVender(const char* vender)
{
    m_strVender = vender != nullptr ? vender : "";
    // A null vender is stored as empty text but still counts as present, so the dump prints its
    // line with empty brackets.
    m_bHasVender = true;
}

const CQDString& CQDCMVersionInfo::GetVender() const { return m_strVender; }
void CQDCMVersionInfo::SetValue1(int value) { m_nValue1 = value; }
int CQDCMVersionInfo::GetValue1() const { return m_nValue1; }
void CQDCMVersionInfo::SetValue2(int value) { m_nValue2 = value; }
int CQDCMVersionInfo::GetValue2() const { return m_nValue2; }

void CQDCMVersionInfo::SetUpdate(int update)
{
    m_nUpdate = update;
    // Tells an update number of 0 from no update number.
    m_bHasUpdate = true;
}

int CQDCMVersionInfo::GetUpdate() const { return m_nUpdate; }

void CQDCMVersionInfo::SetAttr(const CQDVariant& value)
{
    m_Attr.Assign(value.ToBinary(nullptr, 0));
    // Set even when the value has no bytes. The bits then read false and IsMainFirmware stops
    // looking at the description.
    m_bHasAttr = true;
}

bool CQDCMVersionInfo::GetAttrBitPosition(int n, int* pByte, unsigned char* pMask) const
{
    if (n < 0 || n >= kAttrBits)
        return false;
    if (pByte != nullptr)
        *pByte = 0;
    // Bit 0 is the highest bit: n = 0 gives 0x80, n = 3 gives 0x10 and n = 7 gives 0x01.
    if (pMask != nullptr)
        *pMask = static_cast<unsigned char>(0x80u >> n);
    return true;
}

void CQDCMVersionInfo::SetAttrBit(int n, bool bSet)
{
    int byte = 0;
    unsigned char mask = 0;
    if (!GetAttrBitPosition(n, &byte, &mask))
        return;
    // The byte is 0 for every valid bit, so this runs only for an empty array, as after SetAttr
    // with an empty value. The read and write below need the byte to exist.
    if (m_Attr.GetSize() <= byte)
    {
        const unsigned char zero = 0;
        CQDByteArray grown;
        grown.Allocate(byte + 1);
        if (m_Attr.GetSize() > 0)
            grown.Write(0, m_Attr.GetData(), m_Attr.GetSize());
        for (int i = m_Attr.GetSize(); i <= byte; ++i)
            grown.Write(i, &zero, 1);
        m_Attr.Assign(grown);
    }
    unsigned char value = 0;
    m_Attr.Read(byte, &value, 1);
    // Only the masked bit changes: setting bit 7 in 0x40 gives 0x41, and clearing bit 1 in that
    // gives 0x01.
    value = bSet ? static_cast<unsigned char>(value | mask) : static_cast<unsigned char>(value & ~mask);
    m_Attr.Write(byte, &value, 1);
    // Clearing a bit also makes the entry count as having attributes.
    m_bHasAttr = true;
}

bool CQDCMVersionInfo::GetAttrBit(int n) const
{
    int byte = 0;
    unsigned char mask = 0;
    if (!GetAttrBitPosition(n, &byte, &mask) || m_Attr.GetSize() <= byte)
        return false;
    unsigned char value = 0;
    m_Attr.Read(byte, &value, 1);
    return (value & mask) != 0;
}

bool CQDCMVersionInfo::IsSwup() const { return GetAttrBit(QD_VERSION_ATTR_SWUP); }
bool CQDCMVersionInfo::IsMain() const { return GetAttrBit(QD_VERSION_ATTR_MAIN); }
bool CQDCMVersionInfo::IsPkgver() const { return GetAttrBit(QD_VERSION_ATTR_PKGVER); }
bool CQDCMVersionInfo::IsIndep() const { return GetAttrBit(QD_VERSION_ATTR_INDEP); }
bool CQDCMVersionInfo::IsPkgvsbl() const { return GetAttrBit(QD_VERSION_ATTR_PKGVSBL); }
bool CQDCMVersionInfo::IsVsbl() const { return GetAttrBit(QD_VERSION_ATTR_VSBL); }
bool CQDCMVersionInfo::HasAttr() const { return m_bHasAttr; }
bool CQDCMVersionInfo::HasVender() const { return m_bHasVender; }
bool CQDCMVersionInfo::HasUpdate() const { return m_bHasUpdate; }

bool CQDCMVersionInfo::IsMainFirmware() const
{
    // Once attributes are present they decide alone: an entry described as "Firmware" whose main
    // bit is clear is not the main firmware.
    return m_bHasAttr ? GetAttrBit(QD_VERSION_ATTR_MAIN) : m_strDesc.CompareNoCase("Firmware") == 0;
}

bool CQDCMVersionInfo::SplitAtDot(const CQDString& text, CQDString& first, CQDString& second) const
{
    const int dot = text.Find('.');
    // Only the first dot counts: "1.2.3" gives "1" and "2.3", and ".5" passes with an empty first
    // part. On false both outputs keep their values.
    if (dot < 0 || dot == text.GetLength() - 1)
        return false;
    first = text.Mid(0, dot);
    second = text.Mid(dot + 1);
    return true;
}

void CQDCMVersionInfo::ClearChildren()
{
    if (m_pChildren != nullptr)
        m_pChildren->Release();
    // Keeps a second call or the destructor from releasing the collection again, and makes the
    // next AddChild create a new one.
    m_pChildren = nullptr;
}

CQDString CQDCMVersionInfo::FormatDumpLine(const CQDString& indent, const char* label, const CQDString& value) const
{
    CQDString line(indent);
    line += label;
    line += " : [";
    line += value;
    line += "]\n";
    return line;
}

CQDString CQDCMVersionInfo::DumpEntry(int level) const
{
    // A negative level counts as 0, since the cast to size_t would turn it into an enormous
    // length.
    const CQDString indent(std::string(static_cast<size_t>(level > 0 ? level : 0), '\t').c_str());
    CQDString text(indent);
    text += "[";
    text += m_strName;
    text += "] - [tbl:";
    // The bounds check guards the array; table 7, for example, is printed as its number followed
    // by question marks in parentheses.
    if (m_nTable >= 0 && m_nTable < static_cast<int>(sizeof kTableNames / sizeof kTableNames[0]))
        text += kTableNames[m_nTable];
    else
        text += (std::to_string(m_nTable) + "(\?\?\?)").c_str();
    text += "]/[idx:";
    text += std::to_string(m_nIndex).c_str();
    text += "]\n";
    if (m_strDesc.GetLength() > 0)
        text += FormatDumpLine(indent, "  Desc   ", m_strDesc);
    if (m_strNumber.GetLength() > 0)
        text += FormatDumpLine(indent, "  Number ", m_strNumber);
    if (m_bHasVender)
        text += FormatDumpLine(indent, "  Vender ", m_strVender);
    if (m_bHasUpdate)
        text += FormatDumpLine(indent, "  Update ", CQDString(std::to_string(m_nUpdate).c_str()));
    if (m_bHasAttr)
    {
        CQDString hex;
        if (m_Attr.GetSize() > 0)
            hex.BinaryToHexString(m_Attr.GetData(), m_Attr.GetSize(), false);
        text += indent;
        text += "  Attr    : [";
        text += hex;
        text += "] {";
        // An attribute byte of 0x41 lists "main" and "vsbl".
        for (int n = 0; n < kAttrBits; ++n)
        {
            if (GetAttrBit(n))
            {
                text += " ";
                text += kAttrNames[n];
            }
        }
        text += " }\n";
    }
    // The raw text is printed and not the parsed list, so malformed items show up as they were
    // received.
    const CQDString packIdx = m_PackIdx.ToString("");
    if (packIdx.GetLength() > 0)
        text += FormatDumpLine(indent, "  PackIdx", packIdx);
    const CQDString relIdx = m_RelIdx.ToString("");
    if (relIdx.GetLength() > 0)
        text += FormatDumpLine(indent, "  RelIdx ", relIdx);
    return text;
}

CQDString CQDCMVersionInfo::DumpTree(int level) const
{
    CQDString text = DumpEntry(level);
    for (CQDCMVersionInfoConstIterator it = GetConstIterator(); !it.IsEnd(); it.Next())
    {
        if (CQDCMVersionInfo* pChild = it.GetVersionInfo())
            text += pChild->DumpTree(level + 1);
        text += "\n";
    }
    return text;
}

const std::vector<QD_VERSION_PACKAGE_REF>& CQDCMVersionInfo::GetPackIdxList() const { return m_PackIdxList; }
const std::vector<QD_VERSION_PACKAGE_REF>& CQDCMVersionInfo::GetRelIdxList() const { return m_RelIdxList; }
const CQDByteArray& CQDCMVersionInfo::GetAttr() const { return m_Attr; }
