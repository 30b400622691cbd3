// Tests of the device-list column texts: one table row per rule and its edge cases, over a row of
// values held in a map.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "QDCfgNIFInfoValueText.h"
#include "QDVariant.h"
#include "QDXmlDocument.h"

namespace
{
// Checks how QDCfgColumnText turns a device record's values into the text of one list column, with
// no device or manager involved. Small helpers wrap plain values in variants of a chosen kind,
// because the kind can matter as much as the content. CMapRow serves those variants through
// IQDCfgColumnTextSource, and one loop runs a table of cases through it. Ids come back in angle
// brackets, so an expected text shows which string was requested without loading real
// translations. The last test looks at the charset of the result, which the table's byte
// comparison does not cover.
CQDVariant Str(const char* text, int charset = QD_CHARSET_UTF8)
{
    CQDVariant v;
    v.SetString(text, charset);
    return v;
}
CQDVariant U16(unsigned short n)
{
    CQDVariant v;
    v.SetUShort(n);
    return v;
}
CQDVariant Byte(unsigned char n)
{
    CQDVariant v;
    v.SetByte(n);
    return v;
}
CQDVariant Long(int32_t n)
{
    CQDVariant v;
    v.SetLong(n);
    return v;
}
CQDVariant Bool(bool b)
{
    CQDVariant v;
    v.SetBool(b);
    return v;
}
// A variant that holds a document and no number; the NetworkVersion case built on it expects an
// empty text and no exception.
CQDVariant Xml()
{
    CQDVariant v;
    v.SetXmlDocument(CQDXmlDocument());
    return v;
}

using TValues = std::vector<std::pair<std::string, CQDVariant>>;

// A row of the list: the values by name, ids resolved to "<id>", the address shown or not.
class CMapRow : public IQDCfgColumnTextSource
{
public:
    // The values are copied into the row, but version is kept as a bare pointer and must outlive
    // it. A null version stands for a device without one.
    CMapRow(const TValues& values, bool bAddressShown, const char* version)
        : m_bAddressShown(bAddressShown), m_pVersion(version)
    {
        // Assignment lets a later entry replace an earlier one of the same name, so values
        // appended by With would override the base list.
        for (const auto& entry : values)
            m_Values[entry.first] = entry.second;
    }
    bool GetValue(const char* name, CQDVariant& value) override
    {
        auto it = m_Values.find(name);
        if (it == m_Values.end())
        {
            // Clearing on a miss keeps a variant that is reused for a second lookup from carrying
            // over the earlier value.
            value.Clear();
            return false;
        }
        value = it->second;
        return true;
    }
    CQDString GetString(const char* id) override { return CQDString((std::string("<") + id + ">").c_str()); }
    bool IsAddressShown() override { return m_bAddressShown; }
    bool GetMainBodyVersion(CQDString& text) override
    {
        // Without a version the output stays untouched and false alone tells the caller, which
        // then shows the NIFLIST_ITEM_UNGET_VERSION string.
        if (m_pVersion == nullptr)
            return false;
        text = m_pVersion;
        return true;
    }

private:
    std::map<std::string, CQDVariant> m_Values;
    bool m_bAddressShown;
    const char* m_pVersion;
};

// One table row, filled by position, so the members' order is the order inside the braces. The
// last two have defaults and may be left out; a row that sets szVersion must spell out
// bAddressShown before it.
struct SCase
{
    const char* szCase;
    const char* szColumn;
    TValues values;
    bool bForce;
    std::string strExpected;
    bool bAddressShown = true;
    const char* szVersion = nullptr;
};

// Base of the LAN route cases: topology and physical type name a kind of network once ProbedLAN is
// true. The no-route case has a physical type but no ProbedLAN, and expects an empty text.
const TValues kLAN = {{"ProbedLAN", Bool(true)}};

TValues With(TValues values, const TValues& more)
{
    values.insert(values.end(), more.begin(), more.end());
    return values;
}

// A version splits into its high byte without padding and its low byte as two hex digits, so
// 0x1A05 gives 1A.05 and 0x0010 gives 0.10. The MIB's Bonjour name is used at QDPCVersion 51 but
// not at 52. The protocol's own name needs bit 0x40 of NICSupportIP, which 0x41 has and 0x01
// lacks, and it replaces the MIB's when both apply.
TEST(NIFInfoValueTextTest, EveryColumnRule)
{
    // The route cases read the topology as bits: 5 is 1 plus 4 and lists wired and wireless, 4
    // alone is wireless, and 2 has neither bit and falls to the general network text. Physical
    // type 0 is wired and 2 wireless, but the topology wins when both are present. Routes are
    // joined in the order COM, USB, LAN.
    const std::vector<SCase> cases = {
        // IPAddress
        {"address shown", "IPAddress", {{"IPAddress", Str("192.0.2.5")}}, false, "192.0.2.5"},
        {"address falls back to the protocol's", "IPAddress",
         {{"IPAddress", Str("")}, {"IPAddress00_0010", Str("192.0.2.6")}}, false, "192.0.2.6"},
        {"address not reachable", "IPAddress", {{"IPAddress", Str("192.0.2.5")}}, false, "<NIFLIST_ITEM_NONE>",
         false},
        {"address not reachable but forced", "IPAddress", {{"IPAddress", Str("192.0.2.5")}}, true, "192.0.2.5",
         false},
        {"address missing", "IPAddress", {}, false, ""},
        // MainBodyVersion
        {"main body version", "MainBodyVersion", {}, false, "1.05", true, "1.05"},
        {"no main body version", "MainBodyVersion", {}, false, "<NIFLIST_ITEM_UNGET_VERSION>"},
        // NetworkVersion
        {"version 0x0123", "NetworkVersion", {{"NetworkVersion", U16(0x0123)}}, false, "1.23"},
        {"version 0x1A05", "NetworkVersion", {{"NetworkVersion", U16(0x1A05)}}, false, "1A.05"},
        {"version 0x0010", "NetworkVersion", {{"NetworkVersion", U16(0x0010)}}, false, "0.10"},
        {"version 0x0000", "NetworkVersion", {{"NetworkVersion", U16(0x0000)}}, false, "0.00"},
        {"version 0x0100", "NetworkVersion", {{"NetworkVersion", U16(0x0100)}}, false, "1.00"},
        {"version 0xFFFF", "NetworkVersion", {{"NetworkVersion", U16(0xFFFF)}}, false, "FF.FF"},
        {"version held in a long", "NetworkVersion", {{"NetworkVersion", Long(0x0230)}}, false, "2.30"},
        {"version missing", "NetworkVersion", {}, false, ""},
        {"version of an XML kind", "NetworkVersion", {{"NetworkVersion", Xml()}}, false, ""},
        {"version as a word", "NetworkVersion", {{"NetworkVersion", Str("new")}}, false, ""},
        // BonjourName
        {"bonjour from the MIB", "BonjourName",
         {{"QDPCVersion", Byte(51)}, {"EnableBonjourMIB", Bool(true)}, {"BonjourNameMIB", Str("Office printer")}},
         false, "Office printer"},
        {"bonjour MIB name of a newer protocol", "BonjourName",
         {{"QDPCVersion", Byte(52)}, {"EnableBonjourMIB", Bool(true)}, {"BonjourNameMIB", Str("Office printer")}},
         false, ""},
        {"bonjour MIB switched off", "BonjourName",
         {{"QDPCVersion", Byte(40)}, {"EnableBonjourMIB", Bool(false)}, {"BonjourNameMIB", Str("Office")}}, false,
         ""},
        {"bonjour from the protocol replaces the MIB's", "BonjourName",
         {{"QDPCVersion", Byte(40)},
          {"EnableBonjourMIB", Bool(true)},
          {"BonjourNameMIB", Str("MIB name")},
          {"NICSupportIP", Long(0x41)},
          {"EnableBonjourQDPC", Bool(true)},
          {"BonjourNameQDPC", Str("QDPC name")}},
         false, "QDPC name"},
        {"bonjour protocol name without the support bit", "BonjourName",
         {{"NICSupportIP", Long(0x01)}, {"EnableBonjourQDPC", Bool(true)}, {"BonjourNameQDPC", Str("QDPC name")}},
         false, ""},
        {"bonjour name with a dot", "BonjourName",
         {{"NICSupportIP", Long(0x40)}, {"EnableBonjourQDPC", Bool(true)}, {"BonjourNameQDPC", Str("room.local")}},
         false, ""},
        // MSPrintServer
        {"print server", "MSPrintServer", {{"EnableMSNetwork", Bool(true)}, {"MSPrintServer", Str("PS01")}}, false,
         "PS01"},
        {"print server switched off", "MSPrintServer",
         {{"EnableMSNetwork", Bool(false)}, {"MSPrintServer", Str("PS01")}}, false, ""},
        {"print server switch missing", "MSPrintServer", {{"MSPrintServer", Str("PS01")}}, false, ""},
        // ModelName
        {"model", "ModelName", {{"ModelName_02", Str("KX-200")}, {"ModelName_03", Str("other")}}, false, "KX-200"},
        {"model PRINTER in any case", "ModelName", {{"ModelName_02", Str("PRINTER")}}, false,
         "<NIFLIST_ITEM_NETWORK_DEVICE>"},
        {"model scanner", "ModelName", {{"ModelName_02", Str("scanner")}}, false, "<NIFLIST_ITEM_NETWORK_DEVICE>"},
        {"model from the third name", "ModelName", {{"ModelName_02", Str("")}, {"ModelName_03", Str("KX-3")}}, false,
         "KX-3"},
        {"model from the fourth name", "ModelName", {{"ModelName_04", Str("KX-4")}}, false, "KX-4"},
        {"fourth name Printer shown unchanged", "ModelName", {{"ModelName_04", Str("Printer")}}, false, "Printer"},
        {"fourth name Scanner", "ModelName", {{"ModelName_04", Str("SCANNER")}}, false,
         "<NIFLIST_ITEM_NETWORK_DEVICE>"},
        {"model of a bulk-serial printer", "ModelName", {{"BSFlag", Bool(true)}}, false, "<NIFLIST_ITEM_RQ_PRINTER>"},
        {"no model", "ModelName", {{"BSFlag", Bool(false)}}, false, ""},
        // SysLocation
        {"location in the system charset first", "SysLocation",
         {{"SysLocation", Str("Room 1")}, {"SysLocationUTF8", Str("Raum 2")}, {"NICLocation", Str("Hall 3")}}, false,
         "Room 1"},
        {"location that does not convert falls to the UTF-8 one", "SysLocation",
         {{"SysLocation", Str("\xff\xfe\xfd")}, {"SysLocationUTF8", Str("Raum 2")}, {"NICLocation", Str("Hall 3")}},
         false, "Raum 2"},
        {"broken UTF-8 location falls to the interface's", "SysLocation",
         {{"SysLocationUTF8", Str("\xc3")}, {"NICLocation", Str("Hall 3")}}, false, "Hall 3"},
        {"interface location in another charset comes as UTF-8", "SysLocation",
         {{"NICLocation", Str("Caf\xe9", CQDIconvWrapper::GetCharsetFromName("ISO-8859-1"))}}, false, "Caf\xc3\xa9"},
        {"no location", "SysLocation", {}, false, ""},
        // PrinterID
        {"printer id", "PrinterID", {{"PrinterID", Byte(7)}}, false, "7"},
        {"printer id taken as a byte", "PrinterID", {{"PrinterID", Long(0x1FF)}}, false, "255"},
        {"printer id missing", "PrinterID", {}, false, ""},
        // ProbedRoute
        {"routes COM, USB and LAN with both topology bits", "ProbedRoute",
         With(kLAN, {{"ProbedCOM", Bool(true)}, {"ProbedUSB", Bool(true)}, {"QDPC.00_0008.CurrentTopology", Byte(5)}}),
         false, "<NIFLIST_ITEM_COM>, <NIFLIST_ITEM_USB>, <NIFLIST_ITEM_WIREDLAN>, <NIFLIST_ITEM_WIRELESSLAN>"},
        {"topology without either bit", "ProbedRoute", With(kLAN, {{"QDPC.00_0008.CurrentTopology", Byte(2)}}), false,
         "<NIFLIST_ITEM_NETWORK>"},
        {"topology wins over the physical type", "ProbedRoute",
         With(kLAN, {{"QDPC.00_0008.CurrentTopology", Byte(4)}, {"NICPhysicalType", Long(0)}}), false,
         "<NIFLIST_ITEM_WIRELESSLAN>"},
        {"physical type wired", "ProbedRoute", With(kLAN, {{"NICPhysicalType", Long(0)}}), false,
         "<NIFLIST_ITEM_WIREDLAN>"},
        {"physical type wireless", "ProbedRoute", With(kLAN, {{"NICPhysicalType", Long(2)}}), false,
         "<NIFLIST_ITEM_WIRELESSLAN>"},
        {"physical type other", "ProbedRoute", With(kLAN, {{"NICPhysicalType", Long(1)}}), false,
         "<NIFLIST_ITEM_NETWORK>"},
        {"LAN without kind", "ProbedRoute", kLAN, false, "<NIFLIST_ITEM_NETWORK>"},
        {"USB only", "ProbedRoute", {{"ProbedUSB", Bool(true)}, {"ProbedLAN", Bool(false)}}, false,
         "<NIFLIST_ITEM_USB>"},
        {"no route", "ProbedRoute", {{"NICPhysicalType", Long(0)}}, false, ""},
        // any other
        {"other column", "General_DeviceName", {{"General_DeviceName", Str("Front desk")}}, false, "Front desk"},
        {"other column of a number", "Info_Count", {{"Info_Count", Long(-3)}}, false, "-3"},
        {"other column missing", "General_DeviceName", {}, false, ""},
        {"names are exact", "ipaddress", {{"ipaddress", Str("x")}, {"IPAddress", Str("y")}}, false, "x", false},
    };
    for (const SCase& c : cases)
    {
        // Each case gets a fresh row, so no value leaks into the next one. The version pointer
        // refers to a literal in the table and outlives the row.
        CMapRow row(c.values, c.bAddressShown, c.szVersion);
        CQDString text;
        // An exception ends the whole test here, while a wrong text below only marks its own case
        // and lets the loop go on.
        ASSERT_NO_THROW(text = QDCfgColumnText(row, c.szColumn, c.bForce)) << c.szCase;
        EXPECT_EQ(std::string(text.GetBuffer(), text.GetLength()), c.strExpected) << c.szCase;
    }
}

TEST(NIFInfoValueTextTest, LocationTextsComeBackInUTF8)
{
    // The escape \xbc ends before the r because r is no hex digit; a letter from a to f there
    // would be swallowed into it.
    CMapRow row({{"SysLocationUTF8", Str("B\xc3\xbcro")}}, true, nullptr);
    const CQDString text = QDCfgColumnText(row, "SysLocation", false);
    EXPECT_EQ(text.GetCharset(), QD_CHARSET_UTF8);
    EXPECT_STREQ(text.GetBuffer(), "B\xc3\xbcro");
}
} // namespace
