// addressbook - address-book exchange
// DUISpreadSheetLayout: the address-book sheet's tests of the maker's header layouts, of its creator
// record and of sectioned speed-dial lists.
#include "DUISpreadSheet.h"

#include <string_view>
#include <vector>

#include "QDException.h"
#include "QDSpreadSheetCellInfoList.h"
#include "QDSylkCreatorInfo.h"

namespace
{
constexpr const char* kModule = "QDDUIFW";
constexpr const char* kFile = "DUISpreadSheet";

// One name of a header layout; the layouts of the maker's files all compare exactly.
struct SHeaderName
{
    const char* szName;
    bool bExact;
};

constexpr const char* kProtocol = "Protocol(MSNetwork(SMB):0,FTP:1)";
constexpr const char* kFtpPassive = "FtpPassive(OFF:0,ON:1)";

constexpr SHeaderName kFaxLayout[] = {{"Index", true}, {"Name", true}, {"Kana", true}, {"FaxNumber", true}};
constexpr SHeaderName kMailLayout[] = {{"Index", true}, {"Name", true}, {"Kana", true}, {"MailAddress", true}};
constexpr SHeaderName kNumberedMailLayout[] = {
    {"Number", true}, {"Name", true}, {"Index", true}, {"MailAddress", true}};
constexpr SHeaderName kGroupMailLayout[] = {{"Number", true},      {"Name", true},    {"Index", true},
                                            {"MailAddress", true}, {"IsGroup", true}, {"GroupIndex", true}};
constexpr SHeaderName kFolderLayout[] = {{"Index", true},      {"Name", true},         {"Kana", true},
                                         {"FolderPath", true}, {"AuthUserName", true}, {"AuthPassword", true}};
constexpr SHeaderName kNumberedFolderLayout[] = {{"Number", true},       {"Name", true},         {"Index", true},
                                                 {"FolderPath", true},   {"AuthUserName", true},
                                                 {"AuthPassword", true}, {kProtocol, true}};
constexpr SHeaderName kFtpFolderLayout[] = {
    {"Number", true},       {"Name", true},   {"Index", true},   {"FolderPath", true}, {"AuthUserName", true},
    {"AuthPassword", true}, {kProtocol, true}, {"FtpPort", true}, {kFtpPassive, true}};
constexpr SHeaderName kCommonLayout[] = {
    {"Number", true},       {"Name", true},       {"Index", true},   {"Address", true},     {"Type", true},
    {"IsGroup", true},      {"GroupIndex", true}, {"AuthUserName", true}, {"AuthPassword", true},
    {kProtocol, true},      {"FtpPort", true},    {kFtpPassive, true}, {"FaxSpeed", true}};
constexpr SHeaderName kContactsLayout[] = {{"Number", true},
                                           {"Type(Mail:0,Folder:1,Fax:2,Group(Mail):3,Group(Fax):4,None:-1)", true},
                                           {"Name", true},
                                           {"Index", true},
                                           {"Address", true},
                                           {"GroupIndex", true},
                                           {"FrequentlyUse(OFF:0,ON:>0)", true},
                                           {"FtpPort(1-65536)", true},
                                           {"AuthUserName", true},
                                           {"AuthPassword", true},
                                           {kProtocol, true},
                                           {kFtpPassive, true},
                                           {"FaxSpeed(Auto:0,High:1,Normal:2,Low:3)", true},
                                           {"FaxFcode(SUB)", true},
                                           {"FaxPassword", true},
                                           {"GroupIndex2", true},
                                           {"GroupIndex3", true},
                                           {"GroupIndex4", true}};
constexpr SHeaderName kAccessLayout[] = {{"UserName", true}, {"Password", true}, {"Copy", true},     {"Scan", true},
                                         {"Fax", true},      {"PCPrint", true},  {"CardPrint", true}};

// A layout and the kind of address book it stands for.
struct SLayout
{
    int nKind;
    const SHeaderName* pNames;
    size_t nNames;
};

template <size_t N>
constexpr SLayout Layout(int nKind, const SHeaderName (&names)[N])
{
    return {nKind, names, N};
}

constexpr SLayout kFax = Layout(3, kFaxLayout);
constexpr SLayout kMail = Layout(1, kMailLayout);
constexpr SLayout kNumberedMail = Layout(1, kNumberedMailLayout);
constexpr SLayout kGroupMail = Layout(4, kGroupMailLayout);
constexpr SLayout kFolder = Layout(2, kFolderLayout);
constexpr SLayout kNumberedFolder = Layout(2, kNumberedFolderLayout);
constexpr SLayout kFtpFolder = Layout(2, kFtpFolderLayout);
constexpr SLayout kCommon = Layout(6, kCommonLayout);
constexpr SLayout kContacts = Layout(8, kContactsLayout);
constexpr SLayout kAccess = Layout(7, kAccessLayout);

// The layouts that make a file one of the maker's, in the order they are tried; the contacts
// layout is not among them.
constexpr SLayout kKavroLayouts[] = {kFax,   kMail,           kNumberedMail, kGroupMail, kFolder,
                                     kNumberedFolder, kFtpFolder, kCommon,       kAccess};
// The order in which the header decides the kind: the first layout that matches.
constexpr SLayout kKindLayouts[] = {kContacts,  kAccess, kCommon,         kFax,      kGroupMail,
                                    kMail,      kNumberedMail, kFolder, kNumberedFolder, kFtpFolder};

// The creator kinds that a file of each kind of address book may carry.
constexpr const char* kMailKind = "Scan-MailAddress";
constexpr const char* kFolderKind = "Scan-SaveFolder";
constexpr const char* kFaxKind = "Fax-FaxNumber";
constexpr const char* kCommonKind = "Common-Address";
// GetFileInfoKind: the creator kinds in the order they are looked up, with the kind each gives.
struct SFileInfoKind
{
    const char* szKind;
    int nKind;
};
constexpr SFileInfoKind kFileInfoKinds[] = {{kMailKind, 1}, {kFolderKind, 2}, {kFaxKind, 3}, {kCommonKind, 6}};

// IsKavroSupportFormat: a common address book or a contacts file takes a file of another kind
// when the flag of that kind is set.
constexpr int kAcceptsMailFlag = 0x8000;
constexpr int kAcceptsFolderFlag = 0x4000;
constexpr int kAcceptsFaxFlag = 0x2000;

// IsSpeedDialFormat: the sections of a speed-dial list, in their order.
constexpr char kSpeedDialSections[] = {'S', 'G', 'W', 'N'};
constexpr int kSpeedDialEnd = static_cast<int>(sizeof(kSpeedDialSections)) - 1;

constexpr const char* kExtSylk = "slk";
constexpr const char* kExtCsv = "csv";

// The position of the letter among the speed-dial sections, -1 for another letter.
int SectionOf(char letter)
{
    for (int i = 0; i <= kSpeedDialEnd; ++i)
        if (kSpeedDialSections[i] == letter)
            return i;
    return -1;
}

// Whether the record's file information holds the creator kind with a version of major number 1
// (the entry is copied into the record's kind and version to read it).
bool HasFileInfo(CQDSylkCreatorInfo& record, const char* szKind)
{
    const TQDSpreadSheetPropertyMap& properties = record.GetProperties();
    const auto it = properties.find(CQDString(szKind));
    if (it == properties.end())
        return false;
    record.SetKind(it->first);
    record.SetVersion(it->second);
    return record.GetMajorVersion() == 1;
}

// Whether every name of the layout stands in a cell of the header line.
bool MatchesLayout(CDUISpreadSheet& sheet, const SLayout& layout, CQDSpreadSheetCellInfoList* pCells)
{
    for (size_t i = 0; i < layout.nNames; ++i)
        if (!sheet.HasCellText(&layout.pNames[i].szName, pCells, layout.pNames[i].bExact))
            return false;
    return true;
}
} // namespace

bool CDUISpreadSheet::IsFormat(const char* szExt) const { return m_strFormatExt.CompareNoCase(szExt) == 0; }

CQDSpreadSheetCellInfoList* CDUISpreadSheet::HeaderCells() const
{
    IQDSpreadSheetLineInfo* pLine = m_LineList.FindByNumber(1);
    return pLine != nullptr ? pLine->GetCellList() : nullptr;
}

CQDSylkCreatorInfo* CDUISpreadSheet::SylkCreator() const { return dynamic_cast<CQDSylkCreatorInfo*>(m_pCreatorInfo); }

bool CDUISpreadSheet::HasCellText(const char* const* pszTexts, CQDSpreadSheetCellInfoList* pCells, bool bExact)
{
    QD_WRAP_BEGIN
    if (pszTexts == nullptr || *pszTexts == nullptr || pCells == nullptr)
        return false;
    const CQDString strText(*pszTexts);
    const int nLength = strText.GetLength();
    for (CQDSpreadSheetCellInfoIterator it = pCells->Begin(); !it.IsEnd(); it.Next())
    {
        if (it.Get() == nullptr)
            continue;
        const CQDString& strValue = it.Get()->GetValue();
        if (bExact ? strValue.Compare(strText) == 0
                   : strValue.GetLength() >= nLength && strValue.Mid(0, nLength).Compare(strText) == 0)
            return true;
    }
    return false;
    QD_WRAP_END(kModule, kFile)
}

bool CDUISpreadSheet::IsHeaderDataLine(const char* szNames, int nCount)
{
    QD_WRAP_BEGIN
    CQDSpreadSheetCellInfoList* pCells = HeaderCells();
    if (pCells == nullptr)
        return false;
    // The pieces between the commas, empty ones included.
    std::vector<CQDString> names;
    const std::string_view text(szNames == nullptr ? "" : szNames);
    for (size_t nStart = 0;;)
    {
        const size_t nComma = text.find(',', nStart);
        const std::string_view piece = text.substr(nStart, nComma == std::string_view::npos ? nComma : nComma - nStart);
        names.emplace_back(piece.data(), static_cast<int>(piece.size()), QD_CHARSET_UTF8);
        if (nComma == std::string_view::npos)
            break;
        nStart = nComma + 1;
    }
    int nMatched = 0;
    for (CQDSpreadSheetCellInfoIterator it = pCells->Begin(); !it.IsEnd(); it.Next())
    {
        if (it.Get() != nullptr)
        {
            const CQDString& strValue = it.Get()->GetValue();
            for (const CQDString& strName : names)
                if (strValue.Compare(strName) == 0)
                {
                    ++nMatched;
                    break;
                }
        }
        if (nMatched >= nCount)
            return true;
    }
    return false;
    QD_WRAP_END(kModule, kFile)
}

bool CDUISpreadSheet::IsKavroFormat()
{
    QD_WRAP_BEGIN
    CQDSpreadSheetCellInfoList* pCells = IsFormat(kExtSylk) ? HeaderCells() : nullptr;
    if (pCells == nullptr)
        return false;
    for (const SLayout& layout : kKavroLayouts)
        if (MatchesLayout(*this, layout, pCells))
            return true;
    return false;
    QD_WRAP_END(kModule, kFile)
}

int CDUISpreadSheet::CheckKavroFormatType()
{
    QD_WRAP_BEGIN
    CQDSpreadSheetCellInfoList* pCells = IsFormat(kExtSylk) ? HeaderCells() : nullptr;
    if (pCells == nullptr)
        return -1;
    for (const SLayout& layout : kKindLayouts)
        if (MatchesLayout(*this, layout, pCells))
            return layout.nKind;
    return -1;
    QD_WRAP_END(kModule, kFile)
}

bool CDUISpreadSheet::IsSpeedDialFormat()
{
    QD_WRAP_BEGIN
    if (!IsFormat(kExtCsv))
        return false;
    int nSection = 0;
    for (CQDSpreadSheetLineInfoIterator it = m_LineList.Begin(); !it.IsEnd(); it.Next())
    {
        CQDSpreadSheetCellInfoList* pCells = it.Get() != nullptr ? it.Get()->GetCellList() : nullptr;
        IQDSpreadSheetCellInfo* pCell = pCells != nullptr && pCells->GetCount() > 0 ? pCells->GetAt(0) : nullptr;
        if (pCell == nullptr || pCell->IsNull() || pCell->GetValue().GetLength() == 0)
            continue;
        const CQDString& strValue = pCell->GetValue();
        if (strValue.GetLength() > 1 && strValue.Mid(1).ToLong(-1) == -1)
            return false;
        const int nLetter = SectionOf(strValue.GetBuffer()[0]);
        // A section may follow only the one before it.
        if (nLetter != nSection)
        {
            if (nLetter != nSection + 1)
                return false;
            nSection = nLetter;
        }
        if (nSection == kSpeedDialEnd)
            return true;
    }
    return false;
    QD_WRAP_END(kModule, kFile)
}

int CDUISpreadSheet::GetFileInfoKind()
{
    QD_WRAP_BEGIN
    if (!IsFormat(kExtSylk))
        return 0;
    CQDSylkCreatorInfo* pRecord = SylkCreator();
    if (pRecord == nullptr)
        return -1;
    if (pRecord->GetName().GetLength() == 0)
        return 0;
    for (const SFileInfoKind& entry : kFileInfoKinds)
        if (HasFileInfo(*pRecord, entry.szKind))
            return entry.nKind;
    return -1;
    QD_WRAP_END(kModule, kFile)
}

bool CDUISpreadSheet::IsKavroSupportFormat(int nKind, int nFlags)
{
    QD_WRAP_BEGIN
    // A CSV file carries no creator record and may be taken as any kind.
    if (!IsFormat(kExtSylk))
        return true;
    CQDSylkCreatorInfo* pRecord = SylkCreator();
    if (pRecord == nullptr)
        return false;
    if (pRecord->GetName().GetLength() == 0)
        return true;
    const char* szWanted = nullptr;
    switch (nKind)
    {
    case 1:
    case 4: szWanted = kMailKind; break;
    case 2: szWanted = kFolderKind; break;
    case 3: szWanted = kFaxKind; break;
    case 7: return true;
    case 6:
    case 8:
        switch (GetFileInfoKind())
        {
        case 1:
        case 4:
            if ((nFlags & kAcceptsMailFlag) != 0)
                return true;
            break;
        case 2:
            if ((nFlags & kAcceptsFolderFlag) != 0)
                return true;
            break;
        case 3:
            if ((nFlags & kAcceptsFaxFlag) != 0)
                return true;
            break;
        case 6:
        case 8: return true;
        default: break;
        }
        szWanted = kCommonKind;
        break;
    default: return false;
    }
    if (HasFileInfo(*pRecord, szWanted))
        return true;
    // A common address book holds every kind of entry.
    return nKind >= 1 && nKind <= 4 && HasFileInfo(*pRecord, kCommonKind);
    QD_WRAP_END(kModule, kFile)
}
