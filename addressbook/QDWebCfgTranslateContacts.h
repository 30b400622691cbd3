// QDAddressBook - address-book exchange
// QDWebCfgTranslateContacts: CQDWebCfgTranslateContacts, the translation of a device's address book
// between the web configuration's JSON contacts and the MIB tables of its property tree.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "QDByteArray.h"
#include "QDString.h"
#include "QDWebCfgTranslateBase.h"

// The members of a JSON contact, in the order of g_strContactKeys.
enum QDWEBCFG_CONTACT_KEY : int
{
    QDWEBCFG_KEY_NAME = 0,
    QDWEBCFG_KEY_INDEX_WORD,
    QDWEBCFG_KEY_ADDR_AND_GROUP,
    QDWEBCFG_KEY_SAVE_TO,
    QDWEBCFG_KEY_TYPE,
    QDWEBCFG_KEY_USER_NAME,
    QDWEBCFG_KEY_PASSWORD,
    QDWEBCFG_KEY_CONNECTION_MODE,
    QDWEBCFG_KEY_PORT_AND_SPEED,
    QDWEBCFG_KEY_GROUP_MEMBER,
    QDWEBCFG_KEY_REGULAR_USE,
    QDWEBCFG_KEY_SUB_ADDRESS,
    QDWEBCFG_KEY_FAX_PASSWORD,
    QDWEBCFG_CONTACT_KEY_COUNT
};

// The member names of a JSON contact (UTF-8), indexed by QDWEBCFG_CONTACT_KEY; constant data, so
// nothing builds them at start-up.
constexpr const char* const g_strContactKeys[QDWEBCFG_CONTACT_KEY_COUNT] = {
    "Name", "IndexWord", "AddrAndGroup", "SaveTo", "Type", "UserName", "Password",
    "ConnectionMode", "PortAndSpeed", "GroupMember", "RegularUse", "SubAddress", "FaxPassword"};

// One slot's row of the fax table ("MIB.kvFaxSpeedAndGroupDial.<slot>.").
struct QDWEBCFG_FAX_ITEM
{
    CQDString strName;
    CQDString strNameinKana;
    CQDString strNumber;
    // The member bitmap of a group.
    CQDByteArray byaNumberIndex;
    // 0 a destination, any other value a group.
    int nEntryType = 0;
    int nCommunicationMode = 0;
    uint32_t ulRegularAddress = 0;
    CQDString strSUBAddress;
    CQDString strPassword;
    // Some value of the row carries the modified mark.
    bool bModified = false;
};

// One slot's row of the mail table ("MIB.kvHrMailAddrAndGroup.<slot>.").
struct QDWEBCFG_MAIL_ITEM
{
    CQDString strName;
    CQDString strNameinKana;
    CQDString strAddress;
    CQDByteArray byaAddressIndex;
    int nEntryType = 0;
    uint32_t ulRegularAddress = 0;
    bool bModified = false;
};

// One slot's row of the scan-to-folder table ("MIB.kvHrFolder.<slot>.").
struct QDWEBCFG_FOLDER_ITEM
{
    CQDString strName;
    CQDString strNameinKana;
    // The folder path, in up to three pieces: 255 bytes, 255 bytes and the rest.
    CQDString strAddress1;
    CQDString strAddress2;
    CQDString strAddress3;
    CQDString strAuthName;
    CQDString strAuthPasswd;
    // 0 for Type 5, any other value Type 6.
    int nAccessProtocol = 0;
    int nPassiveModeEnable = 0;
    int nFtpPort = 21;
    uint32_t ulRegularAddress = 0;
    bool bModified = false;
};

// CQDWebCfgTranslateContacts: slot i of the address book is element i (from 1) of the JSON array
// "Contacts"."ContactInfo" and row i of every MIB table the device supports (fax, mail, folder, by
// the bits of "MIB.kvHrAddrBookMngIntegrateSupport"); the row of the slot's kind holds the
// destination, the other tables' rows hold their reset values. JSON to MIB writes every element up
// to the device's entry limit, each required row of every supported table whether the element has
// its member or not, so the book reads back whole; MIB to JSON reads slots until a required row is
// missing or the limit is reached, and writes exactly the members the device's rows stand for.
// Values written from JSON stand as read from the device (no modified mark); a slot whose row has
// modified values is exported from that row.
class CQDWebCfgTranslateContacts : public CQDWebCfgTranslateBase
{
public:
    // The most slots a device can have; the limits of its tables can only lower it.
    static constexpr int kMaxEntries = 2000;
    // Devices with at most this many entries carry a group's members as hexadecimal text.
    static constexpr int kHexGroupMaxEntries = 200;
    // The byte length of the first two pieces of a folder path.
    static constexpr int kFolderPieceBytes = 255;

    explicit CQDWebCfgTranslateContacts(CQDProperty* pRootProperty);
    ~CQDWebCfgTranslateContacts() override;

    // The supported tables and the entry limit from the tree.
    void Initialize() override;
    // False for a document without "Contacts"."ContactInfo" as an array, an element that is not an
    // object or a member of the wrong JSON kind; the slots before it stay written.
    bool TranslateJSONtoMIB(picojson::value* document) override;
    // False only when the tree cannot be read; without any slot the document is left as it was.
    bool TranslateMIBtoJSON(picojson::value* document) override;

    int GetMaxEntries() const { return m_nMaxEntries; }
    bool IsFaxSupported() const { return m_bFaxSupport; }
    bool IsMailSupported() const { return m_bMailSupport; }
    bool IsFolderSupported() const { return m_bFolderSupport; }

    // The bitmap of (limit + 7) / 8 bytes in which slot k sets bit 0x80 >> ((k - 1) % 8) of byte
    // (k - 1) / 8; members below 1 or beyond the bitmap are dropped.
    void EncodeMemberBitmap(const std::vector<double>& members, CQDByteArray& bitmap) const;
    // The slots whose bits are set, ascending, up to the entry limit.
    void DecodeMemberBitmap(const CQDByteArray& bitmap, std::vector<double>& members) const;
    // Reverses the order of the eight bits of every byte.
    static void ReverseBitOrder(CQDByteArray& bitmap);
    // Cuts a folder path into Address1, Address2 and Address3: 255 bytes, 255 bytes and the rest,
    // each cut moved back to the start of a UTF-8 sequence it would split.
    static void SplitFolderPath(const CQDString& path, QDWEBCFG_FOLDER_ITEM& item);

private:
    // Marks the keys the object has; a "GroupMember" creates "JSON.hasGroupMember".
    void BuildHasFieldMap(const picojson::value& element);
    bool FaxToMIB(int slot, const QDWEBCFG_FAX_ITEM& item);
    bool MailToMIB(int slot, const QDWEBCFG_MAIL_ITEM& item);
    bool FolderToMIB(int slot, const QDWEBCFG_FOLDER_ITEM& item);
    bool MIBtoFax(int slot, QDWEBCFG_FAX_ITEM& item);
    bool MIBtoMail(int slot, QDWEBCFG_MAIL_ITEM& item);
    bool MIBtoFolder(int slot, QDWEBCFG_FOLDER_ITEM& item);
    bool TranslateElement(int slot, const picojson::value& element);
    void ExportSlot(const QDWEBCFG_FAX_ITEM& fax, const QDWEBCFG_MAIL_ITEM& mail, const QDWEBCFG_FOLDER_ITEM& folder,
                    picojson::value& element) const;

    int m_nMaxEntries;
    bool m_bFaxSupport;
    bool m_bMailSupport;
    bool m_bFolderSupport;
    // Which members the element in hand has (JSON to MIB) or the device's rows stand for (MIB to
    // JSON), indexed by QDWEBCFG_CONTACT_KEY.
    std::array<bool, QDWEBCFG_CONTACT_KEY_COUNT> m_abHasField;
    // "JSON.hasGroupMember" exists (read once per MIB to JSON).
    bool m_bHasGroupMember;
};
