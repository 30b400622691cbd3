// QDAddressBook - address-book exchange
// QDWebCfgTranslateContacts: CQDWebCfgTranslateContacts, the translation of a device's address book
// between the web configuration's JSON contacts and the MIB tables of its property tree.
#include "QDWebCfgTranslateContacts.h"

#include <picojson.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "QDException.h"
#include "QDProperty.h"
#include "QDTrace.h"

namespace
{
const char kModule[] = "QDCom";
const char kFile[] = "QDWebCfgTranslateContacts";

const char kSupportPath[] = "MIB.kvHrAddrBookMngIntegrateSupport";
const char kFaxLimitPath[] = "MIB.kvFaxMaxSpeedAndGroupDialNum";
const char kMailLimitPath[] = "MIB.kvHrMailAddrMaxAddrsAndGroups";
const char kFolderLimitPath[] = "MIB.kvHrFolderMaxAddresses";
// The node's presence is the signal, not its value: BuildHasFieldMap creates it when an imported
// element has the group member key, and TranslateMIBtoJSON tests whether it can be found. Nothing
// here removes it again.
const char kHasGroupMemberPath[] = "JSON.hasGroupMember";
// The bits of the support word (its first two bytes, big-endian).
const unsigned kMailSupportBit = 0x8000;
const unsigned kFolderSupportBit = 0x4000;
const unsigned kFaxSupportBit = 0x2000;

const char kContacts[] = "Contacts";
const char kContactInfo[] = "ContactInfo";

// The values of "Type".
enum EContactType
{
    // These numbers travel in the JSON. The tables do not store them as such: on export the type
    // is rebuilt from the table that stands for the slot plus its EntryType (0 single, otherwise
    // group) or AccessProtocol (0 or otherwise).
    kTypeEmpty = 0,
    kTypeFax = 1,
    kTypeFaxGroup = 2,
    kTypeMail = 3,
    kTypeMailGroup = 4,
    kTypeFolder = 5,
    kTypeFolderProtocol1 = 6,
};
// "RegularUse" of an empty slot.
const double kEmptyRegularUse = 65535;

// "PortAndSpeed" of a fax slot against its CommunicationMode (index).
const int kPortAndSpeedOfMode[] = {14, 13, 5, 3};

// The JSON kind of each member, indexed by QDWEBCFG_CONTACT_KEY.
enum EMemberKind
{
    kText,
    kNumber,
    kNumberArray
};
// The order must follow the key enumeration, because ReadElementValues uses one index for the
// key's name, its kind and its value. If the count grows without an entry here, the new member
// silently becomes kText, the zero value of the enumeration.
const EMemberKind kMemberKind[QDWEBCFG_CONTACT_KEY_COUNT] = {
    kText, kText, kText, kText, kNumber, kText, kText, kNumber, kNumber, kNumberArray, kNumber, kText, kText};

// One MIB object of a table: its path with "%d" for the slot, the member it stands for, whether a
// writer writes it when the element lacks the member (else it is skipped) and whether a reader
// stops without it (else the member's mark follows the object's presence), and the field of the
// slot's record it holds (exactly one of the four).
template <class TItem>
struct SContactRow
{
    const char* szPath;
    QDWEBCFG_CONTACT_KEY eKey;
    bool bWriteRequired;
    bool bReadRequired;
    // WriteRows and ReadRows test the first three pointers in this order and fall back to pULong
    // without testing it, so a row with all four null would dereference a null member pointer.
    CQDString TItem::*pText;
    CQDByteArray TItem::*pBinary;
    int TItem::*pInt;
    uint32_t TItem::*pULong;
};

// A text row is written even when the element lacks the member, so text left over from an earlier
// entry in the slot is replaced. Passing false for bReadRequired relaxes the reader alone; the
// writer still writes the object.
template <class TItem>
constexpr SContactRow<TItem> TextRow(const char* path, QDWEBCFG_CONTACT_KEY key, CQDString TItem::*field,
                                     bool bReadRequired = true)
{
    return {path, key, true, bReadRequired, field, nullptr, nullptr, nullptr};
}
// Neither side insists on the object: without the member in the JSON the stored value stays as it
// was, and without the object in the tree the member is left out of the exported element.
template <class TItem>
constexpr SContactRow<TItem> OptionalTextRow(const char* path, QDWEBCFG_CONTACT_KEY key, CQDString TItem::*field)
{
    return {path, key, false, false, field, nullptr, nullptr, nullptr};
}
// Used for the group bitmaps. The row shares its key with the text row for a single number or
// address, since one JSON member stands for both objects.
template <class TItem>
constexpr SContactRow<TItem> BinaryRow(const char* path, QDWEBCFG_CONTACT_KEY key, CQDByteArray TItem::*field)
{
    return {path, key, true, true, nullptr, field, nullptr, nullptr};
}
template <class TItem>
constexpr SContactRow<TItem> IntRow(const char* path, QDWEBCFG_CONTACT_KEY key, int TItem::*field)
{
    return {path, key, true, true, nullptr, nullptr, field, nullptr};
}
// The key is fixed here because the three tables all map this object to the same member. That
// sharing matters on export, where a table read later can clear the mark an earlier one set.
template <class TItem>
constexpr SContactRow<TItem> RegularAddressRow(const char* path, uint32_t TItem::*field)
{
    return {path, QDWEBCFG_KEY_REGULAR_USE, false, false, nullptr, nullptr, nullptr, field};
}

using SFaxRow = SContactRow<QDWEBCFG_FAX_ITEM>;
using SMailRow = SContactRow<QDWEBCFG_MAIL_ITEM>;
using SFolderRow = SContactRow<QDWEBCFG_FOLDER_ITEM>;

// Number and NumberIndex both stand for QDWEBCFG_KEY_ADDR_AND_GROUP: a single entry fills the
// first and a group the second. Both are written each time, so turning a group into a single entry
// also overwrites its old bitmap.
const SFaxRow kFaxRows[] = {
    TextRow("MIB.kvFaxSpeedAndGroupDial.%d.Name", QDWEBCFG_KEY_NAME, &QDWEBCFG_FAX_ITEM::strName),
    TextRow("MIB.kvFaxSpeedAndGroupDial.%d.NameinKana", QDWEBCFG_KEY_INDEX_WORD, &QDWEBCFG_FAX_ITEM::strNameinKana),
    TextRow("MIB.kvFaxSpeedAndGroupDial.%d.Number", QDWEBCFG_KEY_ADDR_AND_GROUP, &QDWEBCFG_FAX_ITEM::strNumber),
    BinaryRow("MIB.kvFaxSpeedAndGroupDial.%d.NumberIndex", QDWEBCFG_KEY_ADDR_AND_GROUP,
              &QDWEBCFG_FAX_ITEM::byaNumberIndex),
    IntRow("MIB.kvFaxSpeedAndGroupDial.%d.EntryType", QDWEBCFG_KEY_TYPE, &QDWEBCFG_FAX_ITEM::nEntryType),
    IntRow("MIB.kvFaxSpeedAndGroupDial.%d.CommunicationMode", QDWEBCFG_KEY_PORT_AND_SPEED,
           &QDWEBCFG_FAX_ITEM::nCommunicationMode),
    RegularAddressRow("MIB.kvFaxSpeedAndGroupDial.%d.RegularAddress", &QDWEBCFG_FAX_ITEM::ulRegularAddress),
    OptionalTextRow("MIB.kvFaxSpeedAndGroupDial.%d.SUBAddress", QDWEBCFG_KEY_SUB_ADDRESS,
                    &QDWEBCFG_FAX_ITEM::strSUBAddress),
    OptionalTextRow("MIB.kvFaxSpeedAndGroupDial.%d.Password", QDWEBCFG_KEY_FAX_PASSWORD,
                    &QDWEBCFG_FAX_ITEM::strPassword),
};

const SMailRow kMailRows[] = {
    TextRow("MIB.kvHrMailAddrAndGroup.%d.Name", QDWEBCFG_KEY_NAME, &QDWEBCFG_MAIL_ITEM::strName),
    TextRow("MIB.kvHrMailAddrAndGroup.%d.NameinKana", QDWEBCFG_KEY_INDEX_WORD, &QDWEBCFG_MAIL_ITEM::strNameinKana),
    TextRow("MIB.kvHrMailAddrAndGroup.%d.Address", QDWEBCFG_KEY_ADDR_AND_GROUP, &QDWEBCFG_MAIL_ITEM::strAddress),
    BinaryRow("MIB.kvHrMailAddrAndGroup.%d.AddressIndex", QDWEBCFG_KEY_ADDR_AND_GROUP,
              &QDWEBCFG_MAIL_ITEM::byaAddressIndex),
    IntRow("MIB.kvHrMailAddrAndGroup.%d.EntryType", QDWEBCFG_KEY_TYPE, &QDWEBCFG_MAIL_ITEM::nEntryType),
    RegularAddressRow("MIB.kvHrMailAddrAndGroup.%d.RegularAddress", &QDWEBCFG_MAIL_ITEM::ulRegularAddress),
};

// Address1 has to come before Address2 and Address3. It marks the shared QDWEBCFG_KEY_SAVE_TO
// first, so a device without the two later pieces still exports the path instead of losing the
// member.
const SFolderRow kFolderRows[] = {
    TextRow("MIB.kvHrFolder.%d.Name", QDWEBCFG_KEY_NAME, &QDWEBCFG_FOLDER_ITEM::strName),
    TextRow("MIB.kvHrFolder.%d.NameinKana", QDWEBCFG_KEY_INDEX_WORD, &QDWEBCFG_FOLDER_ITEM::strNameinKana),
    TextRow("MIB.kvHrFolder.%d.Address1", QDWEBCFG_KEY_SAVE_TO, &QDWEBCFG_FOLDER_ITEM::strAddress1),
    TextRow("MIB.kvHrFolder.%d.Address2", QDWEBCFG_KEY_SAVE_TO, &QDWEBCFG_FOLDER_ITEM::strAddress2, false),
    TextRow("MIB.kvHrFolder.%d.Address3", QDWEBCFG_KEY_SAVE_TO, &QDWEBCFG_FOLDER_ITEM::strAddress3, false),
    IntRow("MIB.kvHrFolder.%d.AccessProtocol", QDWEBCFG_KEY_TYPE, &QDWEBCFG_FOLDER_ITEM::nAccessProtocol),
    TextRow("MIB.kvHrFolder.%d.AuthName", QDWEBCFG_KEY_USER_NAME, &QDWEBCFG_FOLDER_ITEM::strAuthName),
    TextRow("MIB.kvHrFolder.%d.AuthPasswd", QDWEBCFG_KEY_PASSWORD, &QDWEBCFG_FOLDER_ITEM::strAuthPasswd),
    IntRow("MIB.kvHrFolder.%d.PassiveModeEnable", QDWEBCFG_KEY_CONNECTION_MODE,
           &QDWEBCFG_FOLDER_ITEM::nPassiveModeEnable),
    IntRow("MIB.kvHrFolder.%d.FtpPort", QDWEBCFG_KEY_PORT_AND_SPEED, &QDWEBCFG_FOLDER_ITEM::nFtpPort),
    RegularAddressRow("MIB.kvHrFolder.%d.RegularAddress", &QDWEBCFG_FOLDER_ITEM::ulRegularAddress),
};

using THasField = std::array<bool, QDWEBCFG_CONTACT_KEY_COUNT>;

// Writes the rows of one table for a slot; false when an object cannot be made (the rows before it
// stay written).
template <class TItem, size_t N>
bool WriteRows(CQDWebCfgTranslateBase& base, int slot, const TItem& item, const SContactRow<TItem> (&rows)[N],
               const THasField& hasField)
{
    for (const SContactRow<TItem>& row : rows)
    {
        // Only optional rows depend on the marks. A required row is written from the record even
        // if the JSON did not mention its member.
        if (!hasField[row.eKey] && !row.bWriteRequired)
            continue;
        CQDProperty* pObject = base.FindIndexedProperty(row.szPath, true, slot);
        if (pObject == nullptr)
            return false;
        if (row.pText != nullptr)
            pObject->SetString(item.*row.pText);
        else if (row.pBinary != nullptr)
            pObject->SetBinary(item.*row.pBinary);
        else if (row.pInt != nullptr)
            pObject->SetInt(item.*row.pInt);
        else
            pObject->SetULong(item.*row.pULong);
        // ReadRows takes a modified object as a sign that the row was edited, and ExportSlot
        // prefers edited rows. Clearing the state here keeps the translator's own writes from
        // counting as such edits.
        pObject->ResetModify();
    }
    return true;
}

// Reads the rows of one table for a slot and marks the members they stand for; false when a
// required object is missing. A missing optional object clears its member's mark, unless an
// earlier object of this table stood for the same member (the pieces of a folder path).
template <class TItem, size_t N>
bool ReadRows(CQDWebCfgTranslateBase& base, int slot, TItem& item, const SContactRow<TItem> (&rows)[N],
              THasField& hasField, bool bGroupMember)
{
    // Marks made by this call are kept apart from hasField, which may already carry marks from
    // another table of the same slot. Without the split, a mark from the fax table would look like
    // an earlier piece from this one.
    THasField markedHere{};
    for (const SContactRow<TItem>& row : rows)
    {
        CQDProperty* pObject = base.FindIndexedProperty(row.szPath, false, slot);
        if (pObject == nullptr)
        {
            // Fields read before this point stay in the item and marks stay set, so the caller has
            // to discard the slot on false.
            if (row.bReadRequired)
                return false;
            // The last table read decides for a shared optional member: if the fax row has a
            // RegularAddress and the mail table has no such object, reading mail after fax clears
            // the mark and the element goes out without the member.
            if (!markedHere[row.eKey])
                hasField[row.eKey] = false;
            continue;
        }
        hasField[row.eKey] = true;
        markedHere[row.eKey] = true;
        if (row.pText != nullptr)
            item.*row.pText = pObject->ToString("");
        else if (row.pBinary != nullptr)
        {
            item.*row.pBinary = pObject->ToBinary(nullptr, 0);
            // The fax and mail tables carry a group's members in this row.
            if (bGroupMember)
                hasField[QDWEBCFG_KEY_GROUP_MEMBER] = true;
        }
        else if (row.pInt != nullptr)
            item.*row.pInt = pObject->ToInt(0);
        else
            item.*row.pULong = pObject->ToULong(0);
        // One modified object is enough to mark the whole record, and a later unmodified one does
        // not undo it.
        item.bModified = item.bModified || pObject->IsModifyTree();
    }
    return true;
}

// A JSON number cut to an int, the ends of the range for numbers beyond it.
int TruncateToInt(double number)
{
    // Converting a double outside the int range is undefined in C++, so NaN and both ends are
    // settled before the cast. For example, 2.9 gives 2, -2.9 gives -2 and 3000000000 gives
    // INT_MAX.
    if (std::isnan(number))
        return 0;
    if (number >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (number <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(number);
}

// The members of one element as the translation takes them; absent members read 0 and "".
struct SElementValues
{
    std::array<int, QDWEBCFG_CONTACT_KEY_COUNT> anNumber{};
    std::array<CQDString, QDWEBCFG_CONTACT_KEY_COUNT> astrText;
    std::vector<double> members;
};

// False for a member of the wrong JSON kind.
bool ReadElementValues(const picojson::object& object, SElementValues& values)
{
    // Keys are looked up by name, so members unknown to the table are ignored and absent ones keep
    // their initial value. A wrong kind ends the reading at once, and TranslateElement then writes
    // no table for that element.
    for (int key = 0; key < QDWEBCFG_CONTACT_KEY_COUNT; ++key)
    {
        const auto it = object.find(g_strContactKeys[key]);
        if (it == object.end())
            continue;
        const picojson::value& member = it->second;
        switch (kMemberKind[key])
        {
        case kText:
        {
            if (!member.is<std::string>())
                return false;
            const std::string& text = member.get<std::string>();
            values.astrText[key].SetData(text.data(), static_cast<int>(text.size()), QD_CHARSET_UTF8);
            break;
        }
        case kNumber:
            if (!member.is<double>())
                return false;
            values.anNumber[key] = TruncateToInt(member.get<double>());
            break;
        case kNumberArray:
            if (!member.is<picojson::array>())
                return false;
            for (const picojson::value& number : member.get<picojson::array>())
            {
                if (!number.is<double>())
                    return false;
                // The list ends at the first number that truncates to 0, and whatever follows is
                // neither used nor checked for its kind. For example, [2.9, -1, 5, 0, 8] gives the
                // members 2 and 5.
                const double slot = std::trunc(number.get<double>());
                if (slot == 0)
                    break;
                // A negative slot names no member.
                if (slot > 0)
                    values.members.push_back(slot);
            }
            break;
        }
    }
    return true;
}

// The mode is the position in the table: 13 gives 1 and 5 gives 2. A value not listed, such as 7,
// falls back to mode 0, which is exported as 14, so unlisted values do not survive a round trip.
int ModeOfPortAndSpeed(int portAndSpeed)
{
    for (int mode = 0; mode < static_cast<int>(std::size(kPortAndSpeedOfMode)); ++mode)
        if (kPortAndSpeedOfMode[mode] == portAndSpeed)
            return mode;
    return 0;
}

// A mode outside the table gives 0, which is none of the listed values; mode 1 gives 13 and mode 4
// gives 0.
int PortAndSpeedOfMode(int mode)
{
    return mode >= 0 && mode < static_cast<int>(std::size(kPortAndSpeedOfMode)) ? kPortAndSpeedOfMode[mode] : 0;
}

// The group bitmap of a hexadecimal text (devices with few entries): its bytes with the bit order
// of each reversed. Text that is not hexadecimal gives an empty bitmap.
CQDByteArray HexBitmap(const CQDString& text)
{
    // Two digits make one byte, so an odd last digit is not counted in the size. The text numbers
    // slots from the lowest bit and the bitmap from the highest: "05" is the byte 0x05, which
    // reversed is 0xA0, meaning slots 1 and 3.
    CQDByteArray bitmap;
    const int size = text.GetLength() / 2;
    if (size < 1)
        return bitmap;
    std::vector<unsigned char> buffer(static_cast<size_t>(size));
    const int written = text.HexStringToBinary(buffer.data(), size);
    if (written > 0)
        bitmap.Append(buffer.data(), written);
    CQDWebCfgTranslateContacts::ReverseBitOrder(bitmap);
    return bitmap;
}

// The inverse of HexBitmap. It reverses a copy, because the caller's bitmap is still the one the
// record holds; a one-byte bitmap 0x80, slot 1 alone, becomes the byte 0x01 before it is printed.
CQDString HexText(const CQDByteArray& bitmap)
{
    CQDByteArray reversed(bitmap);
    CQDWebCfgTranslateContacts::ReverseBitOrder(reversed);
    CQDString text;
    if (reversed.GetSize() > 0)
        text.BinaryToHexString(reversed.GetData(), reversed.GetSize(), true);
    return text;
}

picojson::value TextValue(const CQDString& text) { return picojson::value(std::string(text.GetBuffer(), text.GetLength())); }

// How far a cut at most limit bytes into text at offset may go without splitting a UTF-8 sequence.
int PieceLength(const char* bytes, int length, int offset, int limit)
{
    // This early return also guarantees that bytes[cut] below lies inside the text, since cut is
    // then smaller than length.
    if (length - offset <= limit)
        return length - offset;
    // The cut moves back while the byte after it is a continuation byte. With the bytes 61 62 E3
    // 81 82 63 and a limit of 4, it goes from 4 to 3 to 2, so the piece is two bytes and the
    // three-byte character starts the next one.
    int cut = offset + limit;
    // At most three continuation bytes follow the lead byte of a sequence.
    for (int back = 0; back < 3 && cut > offset && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80; ++back)
        --cut;
    // If backing up would leave nothing, the full limit is used and a sequence is split, so that
    // the piece still makes progress.
    return cut > offset ? cut - offset : limit;
}

// The text goes through "%s" so that a percent sign in it is not read as a format, and the line
// comes from the caller so that the trace shows the place of the call.
void TraceLine(int line, const char* text) { TraceLog(kModule, kFile, line, 0, "%s", text); }
} // namespace

// The support flags start out false, so Initialize has to run before either translation. Without
// it, an import checks the elements but writes no table, and an export visits no slot.
CQDWebCfgTranslateContacts::CQDWebCfgTranslateContacts(CQDProperty* pRootProperty)
    : CQDWebCfgTranslateBase(pRootProperty)
    , m_nMaxEntries(kMaxEntries)
    , m_bFaxSupport(false)
    , m_bMailSupport(false)
    , m_bFolderSupport(false)
    , m_abHasField{}
    , m_bHasGroupMember(false)
{
}

CQDWebCfgTranslateContacts::~CQDWebCfgTranslateContacts() = default;

// Rereads the device's abilities from the tree, resetting the old ones first so that a repeated
// call does not keep a flag whose support word has gone. Index 0 makes FindIndexedProperty take
// these paths as they are, without a slot.
void CQDWebCfgTranslateContacts::Initialize()
{
    m_bFaxSupport = false;
    m_bMailSupport = false;
    m_bFolderSupport = false;
    if (CQDProperty* pSupport = FindIndexedProperty(kSupportPath, false, 0))
    {
        // A shorter value reads its missing bytes as 0.
        const CQDByteArray bytes = pSupport->ToBinary(nullptr, 0);
        const unsigned high = bytes.GetSize() > 0 ? bytes.GetData()[0] : 0;
        const unsigned low = bytes.GetSize() > 1 ? bytes.GetData()[1] : 0;
        // The first byte is the high one. For example, the bytes A0 00 give 0xA000, which holds
        // 0x8000 and 0x2000: mail and fax are supported and folder is not.
        const unsigned word = (high << 8) | low;
        m_bMailSupport = (word & kMailSupportBit) != 0;
        m_bFolderSupport = (word & kFolderSupportBit) != 0;
        m_bFaxSupport = (word & kFaxSupportBit) != 0;
    }
    // One slot number addresses all three tables, so the smallest limit among the supported ones
    // applies to the whole book: limits of 100 for fax and 50 for mail give 50. An unsupported
    // table or a missing limit object does not lower it.
    m_nMaxEntries = kMaxEntries;
    const std::pair<bool, const char*> limits[] = {
        {m_bFaxSupport, kFaxLimitPath}, {m_bMailSupport, kMailLimitPath}, {m_bFolderSupport, kFolderLimitPath}};
    for (const auto& limit : limits)
    {
        if (!limit.first)
            continue;
        if (CQDProperty* pLimit = FindIndexedProperty(limit.second, false, 0))
            m_nMaxEntries = std::min(m_nMaxEntries, pLimit->ToInt(0));
    }
}

// Must run before the tables of an element are written, because WriteRows consults these marks for
// optional rows. A key counts as present whatever its value, and the marks of the previous element
// are dropped first, even if this one is not an object.
void CQDWebCfgTranslateContacts::BuildHasFieldMap(const picojson::value& element)
{
    m_abHasField.fill(false);
    if (!element.is<picojson::object>())
        return;
    const picojson::object& object = element.get<picojson::object>();
    for (int key = 0; key < QDWEBCFG_CONTACT_KEY_COUNT; ++key)
        m_abHasField[key] = object.count(g_strContactKeys[key]) != 0;
    if (m_abHasField[QDWEBCFG_KEY_GROUP_MEMBER])
    {
        if (CQDProperty* pHas = FindIndexedProperty(kHasGroupMemberPath, true, 0))
            pHas->SetBool(true);
    }
}

// Uses the marks BuildHasFieldMap left for the current element, so it belongs after that call;
// otherwise the sub-address, password and regular address would follow another element's members.
bool CQDWebCfgTranslateContacts::FaxToMIB(int slot, const QDWEBCFG_FAX_ITEM& item)
{
    return WriteRows(*this, slot, item, kFaxRows, m_abHasField);
}

bool CQDWebCfgTranslateContacts::MailToMIB(int slot, const QDWEBCFG_MAIL_ITEM& item)
{
    return WriteRows(*this, slot, item, kMailRows, m_abHasField);
}

bool CQDWebCfgTranslateContacts::FolderToMIB(int slot, const QDWEBCFG_FOLDER_ITEM& item)
{
    return WriteRows(*this, slot, item, kFolderRows, m_abHasField);
}

// Fills the record and also changes m_abHasField, which ExportSlot reads afterwards to choose the
// members to emit.
bool CQDWebCfgTranslateContacts::MIBtoFax(int slot, QDWEBCFG_FAX_ITEM& item)
{
    return ReadRows(*this, slot, item, kFaxRows, m_abHasField, m_bHasGroupMember);
}

bool CQDWebCfgTranslateContacts::MIBtoMail(int slot, QDWEBCFG_MAIL_ITEM& item)
{
    return ReadRows(*this, slot, item, kMailRows, m_abHasField, m_bHasGroupMember);
}

// Passes false for the group member flag, as the folder table has no bitmap row that could carry
// one.
bool CQDWebCfgTranslateContacts::MIBtoFolder(int slot, QDWEBCFG_FOLDER_ITEM& item)
{
    return ReadRows(*this, slot, item, kFolderRows, m_abHasField, false);
}

// Slot 1 is the highest bit of the first byte. Slot 10 becomes bit 9, which is byte 1 with the
// mask 0x80 >> 1 = 0x40. Duplicates set the same bit again and do no harm.
void CQDWebCfgTranslateContacts::EncodeMemberBitmap(const std::vector<double>& members, CQDByteArray& bitmap) const
{
    bitmap.Free();
    // Rounds up to whole bytes: 100 entries need (100 + 7) / 8 = 13. The bitmap has this full
    // length even for a group without members, and is empty when the limit is 0 or less.
    const int bytes = m_nMaxEntries > 0 ? (m_nMaxEntries + 7) / 8 : 0;
    if (bytes == 0)
        return;
    std::vector<unsigned char> bits(static_cast<size_t>(bytes), 0);
    std::vector<double> sorted(members);
    std::sort(sorted.begin(), sorted.end());
    for (const double member : sorted)
    {
        // Checked on the double, before the cast, so that a huge number is skipped instead of
        // being converted out of range. The upper bound is the number of bits in the bitmap.
        if (!(member >= 1) || member > static_cast<double>(bytes) * 8)
            continue;
        const int bit = static_cast<int>(member) - 1;
        bits[static_cast<size_t>(bit / 8)] |= static_cast<unsigned char>(0x80 >> (bit % 8));
    }
    bitmap.Append(bits.data(), bytes);
}

void CQDWebCfgTranslateContacts::DecodeMemberBitmap(const CQDByteArray& bitmap, std::vector<double>& members) const
{
    members.clear();
    // A bitmap shorter than the limit calls for reads as having no members beyond its end, and
    // extra bytes of a longer one are ignored.
    const int bytes = std::min(bitmap.GetSize(), m_nMaxEntries > 0 ? (m_nMaxEntries + 7) / 8 : 0);
    const unsigned char* data = bitmap.GetData();
    for (int i = 0; i < bytes; ++i)
    {
        for (int bit = 0; bit < 8; ++bit)
        {
            const int slot = i * 8 + bit + 1;
            // The last byte may have bits past the limit: with 100 entries the 13 bytes hold 104
            // bits, and slots 101 to 104 are dropped here. The members come out in ascending
            // order.
            if ((data[i] & (0x80 >> bit)) != 0 && slot <= m_nMaxEntries)
                members.push_back(slot);
        }
    }
}

// Swaps the nibbles, then the bit pairs, then neighbouring bits: 0xB0 becomes 0x0B, then 0x0E,
// then 0x0D. Doing it twice restores the byte, which is why HexBitmap and HexText can share it.
void CQDWebCfgTranslateContacts::ReverseBitOrder(CQDByteArray& bitmap)
{
    unsigned char* data = bitmap.GetData();
    for (int i = 0; i < bitmap.GetSize(); ++i)
    {
        unsigned char b = data[i];
        b = static_cast<unsigned char>(((b & 0xF0) >> 4) | ((b & 0x0F) << 4));
        b = static_cast<unsigned char>(((b & 0xCC) >> 2) | ((b & 0x33) << 2));
        b = static_cast<unsigned char>(((b & 0xAA) >> 1) | ((b & 0x55) << 1));
        data[i] = b;
    }
}

// The pieces are cut at character borders, so one may be shorter than kFolderPieceBytes. The
// second starts where the first really ended, and the third takes whatever is left. ExportSlot
// joins them again without a separator.
void CQDWebCfgTranslateContacts::SplitFolderPath(const CQDString& path, QDWEBCFG_FOLDER_ITEM& item)
{
    const char* bytes = path.GetBuffer();
    const int length = path.GetLength();
    const int first = PieceLength(bytes, length, 0, kFolderPieceBytes);
    const int second = PieceLength(bytes, length, first, kFolderPieceBytes);
    item.strAddress1.SetData(bytes, first, QD_CHARSET_UTF8);
    item.strAddress2.SetData(bytes + first, second, QD_CHARSET_UTF8);
    item.strAddress3.SetData(bytes + first + second, length - first - second, QD_CHARSET_UTF8);
}

// Turns one JSON element into a record for each table and writes those the device supports. All
// kinds are checked before the first table is written, so a false return leaves the slot's table
// rows as they were.
bool CQDWebCfgTranslateContacts::TranslateElement(int slot, const picojson::value& element)
{
    if (!element.is<picojson::object>())
        return false;
    BuildHasFieldMap(element);
    SElementValues values;
    if (!ReadElementValues(element.get<picojson::object>(), values))
        return false;
    const auto& number = values.anNumber;
    const auto& text = values.astrText;
    QDWEBCFG_FAX_ITEM fax;
    QDWEBCFG_MAIL_ITEM mail;
    QDWEBCFG_FOLDER_ITEM folder;
    const int type = number[QDWEBCFG_KEY_TYPE];
    const auto regularUse = static_cast<uint32_t>(number[QDWEBCFG_KEY_REGULAR_USE]);
    // At most one record is filled; the others stay as constructed. A type of 0 or one not listed
    // fills none, so the slot's required rows are then overwritten with the initial values.
    switch (type)
    {
    case kTypeFax:
    case kTypeFaxGroup:
        fax.strName = text[QDWEBCFG_KEY_NAME];
        fax.strNameinKana = text[QDWEBCFG_KEY_INDEX_WORD];
        fax.nEntryType = type == kTypeFaxGroup ? 1 : 0;
        fax.ulRegularAddress = regularUse;
        // A group takes its members from one of two places: above kHexGroupMaxEntries from the
        // number array, otherwise from the hexadecimal text, in which case the array is not used.
        // A group's communication mode keeps its initial value.
        if (type == kTypeFax)
        {
            fax.strNumber = text[QDWEBCFG_KEY_ADDR_AND_GROUP];
            fax.strSUBAddress = text[QDWEBCFG_KEY_SUB_ADDRESS];
            fax.strPassword = text[QDWEBCFG_KEY_FAX_PASSWORD];
            fax.nCommunicationMode = ModeOfPortAndSpeed(number[QDWEBCFG_KEY_PORT_AND_SPEED]);
        }
        else if (m_nMaxEntries > kHexGroupMaxEntries)
            EncodeMemberBitmap(values.members, fax.byaNumberIndex);
        else
            fax.byaNumberIndex = HexBitmap(text[QDWEBCFG_KEY_ADDR_AND_GROUP]);
        break;
    case kTypeMail:
    case kTypeMailGroup:
        mail.strName = text[QDWEBCFG_KEY_NAME];
        mail.strNameinKana = text[QDWEBCFG_KEY_INDEX_WORD];
        mail.nEntryType = type == kTypeMailGroup ? 1 : 0;
        mail.ulRegularAddress = regularUse;
        if (type == kTypeMail)
            mail.strAddress = text[QDWEBCFG_KEY_ADDR_AND_GROUP];
        else if (m_nMaxEntries > kHexGroupMaxEntries)
            EncodeMemberBitmap(values.members, mail.byaAddressIndex);
        else
            mail.byaAddressIndex = HexBitmap(text[QDWEBCFG_KEY_ADDR_AND_GROUP]);
        break;
    case kTypeFolder:
    case kTypeFolderProtocol1:
        folder.strName = text[QDWEBCFG_KEY_NAME];
        folder.strNameinKana = text[QDWEBCFG_KEY_INDEX_WORD];
        folder.nAccessProtocol = type == kTypeFolderProtocol1 ? 1 : 0;
        folder.ulRegularAddress = regularUse;
        folder.strAuthName = text[QDWEBCFG_KEY_USER_NAME];
        folder.strAuthPasswd = text[QDWEBCFG_KEY_PASSWORD];
        folder.nPassiveModeEnable = number[QDWEBCFG_KEY_CONNECTION_MODE];
        SplitFolderPath(text[QDWEBCFG_KEY_SAVE_TO], folder);
        // Only this type takes its port from the element; the other folder type leaves nFtpPort at
        // its initial value.
        if (type == kTypeFolderProtocol1)
            folder.nFtpPort = number[QDWEBCFG_KEY_PORT_AND_SPEED];
        break;
    default:
        break;
    }
    // A table whose object cannot be made keeps what it wrote; the other tables still get theirs.
    if (m_bFaxSupport)
        FaxToMIB(slot, fax);
    if (m_bMailSupport)
        MailToMIB(slot, mail);
    if (m_bFolderSupport)
        FolderToMIB(slot, folder);
    return true;
}

// Imports "Contacts"/"ContactInfo" by position, the first element going to slot 1. An empty array
// succeeds, while a missing document or array gives false. An element that fails stops the run,
// and the slots before it stay written.
bool CQDWebCfgTranslateContacts::TranslateJSONtoMIB(picojson::value* document)
{
    TraceLine(__LINE__, "CQDWebCfgTranslateContacts::TranslateJSONtoMIB() : Start");
    bool result = false;
    try
    {
        const picojson::value* pArray = nullptr;
        if (document != nullptr && document->is<picojson::object>())
        {
            const picojson::value& contacts = static_cast<const picojson::value*>(document)->get(kContacts);
            // The kind is tested before each get because picojson's get needs an object; for an
            // absent key it yields a null value, which then fails the next test.
            if (contacts.is<picojson::object>() && contacts.get(kContactInfo).is<picojson::array>())
                pArray = &contacts.get(kContactInfo);
        }
        if (pArray != nullptr)
        {
            result = true;
            const picojson::array& elements = pArray->get<picojson::array>();
            // A device holds no slot beyond its limit.
            const size_t count = std::min(elements.size(), static_cast<size_t>(std::max(m_nMaxEntries, 0)));
            // Slots count from 1. An index below 1 would make FindIndexedProperty use the path
            // format itself, with "%d" still in it.
            for (size_t i = 0; i < count && result; ++i)
                result = TranslateElement(static_cast<int>(i) + 1, elements[i]);
        }
    }
    catch (...)
    {
        // No exception leaves the method; it becomes a false result, and tables already written
        // are not rolled back.
        QDDropException();
        result = false;
    }
    TraceLine(__LINE__, result ? "CQDWebCfgTranslateContacts::TranslateJSONtoMIB() : Finished = TRUE"
                               : "CQDWebCfgTranslateContacts::TranslateJSONtoMIB() : Finished = FALSE");
    return result;
}

// Picks the one table that speaks for the slot and builds the element from it, using the marks
// that the MIBto methods left. If no table has an entry, the marked members go out with type 0,
// regular use 65535, zeros, empty texts and no members.
void CQDWebCfgTranslateContacts::ExportSlot(const QDWEBCFG_FAX_ITEM& fax, const QDWEBCFG_MAIL_ITEM& mail,
                                            const QDWEBCFG_FOLDER_ITEM& folder, picojson::value& element) const
{
    // An edited row stands for its slot; a table the device lacks is never considered.
    bool bFax = m_bFaxSupport;
    bool bMail = m_bMailSupport;
    bool bFolder = m_bFolderSupport;
    // When several rows are edited, fax wins over mail and mail over folder. The other tables are
    // ruled out even if the edited row is now empty, so clearing a fax number exports an empty
    // slot although the mail row may still hold an address.
    if (bFax && fax.bModified)
        bMail = bFolder = false;
    else if (bMail && mail.bModified)
        bFax = bFolder = false;
    else if (bFolder && folder.bModified)
        bFax = bMail = false;

    int type = kTypeEmpty;
    int connectionMode = 0;
    int portAndSpeed = 0;
    double regularUse = kEmptyRegularUse;
    std::array<CQDString, QDWEBCFG_CONTACT_KEY_COUNT> texts;
    std::vector<double> members;
    // The number list is always decoded; the hexadecimal text is added only for small devices, the
    // same condition under which TranslateElement reads it back. On larger ones the text member
    // stays empty for a group.
    auto group = [&](const CQDByteArray& bitmap) {
        DecodeMemberBitmap(bitmap, members);
        if (m_nMaxEntries <= kHexGroupMaxEntries)
            texts[QDWEBCFG_KEY_ADDR_AND_GROUP] = HexText(bitmap);
    };
    // The size of the bitmap counts, not its bits, so a group with an all-zero bitmap is still
    // exported as a group, with an empty member list.
    if (bFax && (fax.strNumber.GetLength() > 0 || fax.byaNumberIndex.GetSize() > 0))
    {
        type = fax.nEntryType == 0 ? kTypeFax : kTypeFaxGroup;
        if (type == kTypeFax)
        {
            texts[QDWEBCFG_KEY_ADDR_AND_GROUP] = fax.strNumber;
            texts[QDWEBCFG_KEY_SUB_ADDRESS] = fax.strSUBAddress;
            texts[QDWEBCFG_KEY_FAX_PASSWORD] = fax.strPassword;
        }
        else
            group(fax.byaNumberIndex);
        portAndSpeed = PortAndSpeedOfMode(fax.nCommunicationMode);
        regularUse = fax.ulRegularAddress;
        texts[QDWEBCFG_KEY_NAME] = fax.strName;
        texts[QDWEBCFG_KEY_INDEX_WORD] = fax.strNameinKana;
    }
    else if (bMail && (mail.strAddress.GetLength() > 0 || mail.byaAddressIndex.GetSize() > 0))
    {
        type = mail.nEntryType == 0 ? kTypeMail : kTypeMailGroup;
        if (type == kTypeMail)
            texts[QDWEBCFG_KEY_ADDR_AND_GROUP] = mail.strAddress;
        else
            group(mail.byaAddressIndex);
        regularUse = mail.ulRegularAddress;
        texts[QDWEBCFG_KEY_NAME] = mail.strName;
        texts[QDWEBCFG_KEY_INDEX_WORD] = mail.strNameinKana;
    }
    else if (bFolder && folder.strAddress1.GetLength() > 0)
    {
        type = folder.nAccessProtocol == 0 ? kTypeFolder : kTypeFolderProtocol1;
        CQDString path(folder.strAddress1);
        path += folder.strAddress2;
        path += folder.strAddress3;
        texts[QDWEBCFG_KEY_SAVE_TO] = path;
        texts[QDWEBCFG_KEY_USER_NAME] = folder.strAuthName;
        texts[QDWEBCFG_KEY_PASSWORD] = folder.strAuthPasswd;
        connectionMode = folder.nPassiveModeEnable;
        portAndSpeed = type == kTypeFolderProtocol1 ? folder.nFtpPort : 0;
        regularUse = folder.ulRegularAddress;
        texts[QDWEBCFG_KEY_NAME] = folder.strName;
        texts[QDWEBCFG_KEY_INDEX_WORD] = folder.strNameinKana;
    }

    picojson::object object;
    // Marks come from the objects found in the tree, so a member the device has no object for is
    // left out instead of being sent as an empty value.
    for (int key = 0; key < QDWEBCFG_CONTACT_KEY_COUNT; ++key)
    {
        if (!m_abHasField[key])
            continue;
        picojson::value value;
        switch (key)
        {
        case QDWEBCFG_KEY_TYPE:
            value = picojson::value(static_cast<double>(type));
            break;
        case QDWEBCFG_KEY_CONNECTION_MODE:
            value = picojson::value(static_cast<double>(connectionMode));
            break;
        case QDWEBCFG_KEY_PORT_AND_SPEED:
            value = picojson::value(static_cast<double>(portAndSpeed));
            break;
        case QDWEBCFG_KEY_REGULAR_USE:
            value = picojson::value(regularUse);
            break;
        case QDWEBCFG_KEY_GROUP_MEMBER:
        {
            picojson::array array;
            array.reserve(members.size());
            for (const double member : members)
                array.emplace_back(member);
            value = picojson::value(std::move(array));
            break;
        }
        // Handles the text members. A new number or array key needs a case of its own, or it would
        // go out as an empty string.
        default:
            value = TextValue(texts[key]);
            break;
        }
        object.emplace(g_strContactKeys[key], std::move(value));
    }
    element = picojson::value(std::move(object));
}

// Exports slots from 1 up to the limit: the marks are cleared, the supported tables read, and the
// element built from them. Reading and building share m_abHasField, so slots cannot be
// interleaved.
bool CQDWebCfgTranslateContacts::TranslateMIBtoJSON(picojson::value* document)
{
    TraceLine(__LINE__, "CQDWebCfgTranslateContacts::TranslateMIBtoJSON() : Start");
    bool result = true;
    try
    {
        // Has to be set before the loop, because the fax and mail readers use it to decide whether
        // a bitmap also marks the group member key.
        m_bHasGroupMember = FindIndexedProperty(kHasGroupMemberPath, false, 0) != nullptr;
        picojson::array elements;
        // Without a table there is no address book, only slots that stand for nothing.
        const int slots = m_bFaxSupport || m_bMailSupport || m_bFolderSupport ? m_nMaxEntries : 0;
        for (int slot = 1; slot <= slots; ++slot)
        {
            QDWEBCFG_FAX_ITEM fax;
            QDWEBCFG_MAIL_ITEM mail;
            QDWEBCFG_FOLDER_ITEM folder;
            // No member is marked until a row stands for it.
            m_abHasField.fill(false);
            // Unsupported tables are skipped by the flag test, so their missing objects do not end
            // the export.
            if ((m_bFaxSupport && !MIBtoFax(slot, fax)) || (m_bMailSupport && !MIBtoMail(slot, mail)) ||
                (m_bFolderSupport && !MIBtoFolder(slot, folder)))
            {
                TraceLog(kModule, kFile, __LINE__, 0, "CQDWebCfgTranslateContacts::TranslateMIBtoJSON() : Abort (Index = %d)",
                         slot);
                // A missing required object ends the export but not in failure: stopping at slot 5
                // still delivers the four elements before it, and the result stays true.
                break;
            }
            elements.emplace_back();
            ExportSlot(fax, mail, folder, elements.back());
        }
        // With no element read, the caller's document is left as it was and the method still
        // returns true. Otherwise its whole content is replaced, not merged.
        if (!elements.empty() && document != nullptr)
        {
            picojson::object contacts;
            contacts.emplace(kContactInfo, picojson::value(std::move(elements)));
            picojson::object root;
            root.emplace(kContacts, picojson::value(std::move(contacts)));
            *document = picojson::value(std::move(root));
        }
    }
    catch (...)
    {
        // The document is assigned as the last step of the try block, so an exception while
        // reading or building the slots leaves it unchanged.
        QDDropException();
        result = false;
    }
    TraceLine(__LINE__, result ? "CQDWebCfgTranslateContacts::TranslateMIBtoJSON() : Finished = TRUE"
                               : "CQDWebCfgTranslateContacts::TranslateMIBtoJSON() : Finished = FALSE");
    return result;
}
