// QDConfig - configuration
// QDCfgNIFInfoValueText: the texts that the device list shows in the columns of a record.
#include "QDCfgNIFInfoValueText.h"

#include <cstring>
#include <vector>

#include "QDException.h"
#include "QDVariant.h"

namespace
{
// Placeholder and route texts of the device list, by string id.
const char* const kNoneText = "NIFLIST_ITEM_NONE";
const char* const kNoVersionText = "NIFLIST_ITEM_UNGET_VERSION";
const char* const kNetworkDeviceText = "NIFLIST_ITEM_NETWORK_DEVICE";
const char* const kRQPrinterText = "NIFLIST_ITEM_RQ_PRINTER";
const char* const kCOMText = "NIFLIST_ITEM_COM";
const char* const kUSBText = "NIFLIST_ITEM_USB";
const char* const kWiredText = "NIFLIST_ITEM_WIREDLAN";
const char* const kWirelessText = "NIFLIST_ITEM_WIRELESSLAN";
const char* const kNetworkText = "NIFLIST_ITEM_NETWORK";

// The last discovery-protocol version whose devices name themselves for Bonjour in the MIB.
constexpr unsigned char kLastBonjourMIBVersion = 51;
// "NICSupportIP": the interface announces its Bonjour name over the discovery protocol.
constexpr uint32_t kSupportBonjourQDPC = 0x40;
// "QDPC.00_0008.CurrentTopology" bits.
constexpr unsigned char kTopologyWired = 0x01;
constexpr unsigned char kTopologyWireless = 0x04;
// "NICPhysicalType" values.
constexpr uint32_t kPhysicalWired = 0;
constexpr uint32_t kPhysicalWireless = 2;

// Reads the values of one row for the rules below.
class CRow
{
public:
    // Holds the source by reference, so the row must not outlive it.
    explicit CRow(IQDCfgColumnTextSource& source) : m_Source(source) {}

    bool Has(const char* name)
    {
        CQDVariant value;
        return m_Source.GetValue(name, value);
    }
    // The value's text form; empty when missing.
    CQDString Text(const char* name)
    {
        CQDVariant value;
        if (!m_Source.GetValue(name, value))
            return CQDString();
        return value.ToString("");
    }
    // False when missing or not a boolean or number.
    bool Flag(const char* name)
    {
        CQDVariant value;
        return m_Source.GetValue(name, value) && value.IsNumeric() && value.ToBool(false);
    }
    // A number of the value; false when missing or not a number.
    bool Number(const char* name, uint32_t& out)
    {
        CQDVariant value;
        // The output is written only on success, so a caller's start value survives a missing or
        // non-numeric value.
        if (!m_Source.GetValue(name, value) || !value.IsNumeric())
            return false;
        out = value.ToULong(0);
        return true;
    }
    CQDString String(const char* id) { return m_Source.GetString(id); }
    IQDCfgColumnTextSource& Source() { return m_Source; }

private:
    IQDCfgColumnTextSource& m_Source;
};

// The text converted to UTF-16 and then to the charset comes back unchanged: the charset can hold
// the text.
bool Survives(const CQDString& text, int charset)
{
    // Both sides are compared in UTF-16, so the text's own charset does not matter to the
    // comparison. A failed conversion at any of the three steps counts as not surviving.
    const CQDString wide = text.Convert(QD_CHARSET_UTF16);
    if (wide.GetCharset() == QD_CHARSET_NONE)
        return false;
    const CQDString narrow = wide.Convert(charset);
    if (narrow.GetCharset() == QD_CHARSET_NONE)
        return false;
    const CQDString back = narrow.Convert(QD_CHARSET_UTF16);
    return back.GetCharset() != QD_CHARSET_NONE && back.Compare(wide) == 0;
}

// A text that cannot be converted becomes empty rather than a text in no charset.
CQDString ToUTF8(const CQDString& text)
{
    if (text.GetCharset() == QD_CHARSET_UTF8)
        return text;
    CQDString converted = text.Convert(QD_CHARSET_UTF8);
    return converted.GetCharset() == QD_CHARSET_NONE ? CQDString() : converted;
}

// A hidden address gives the placeholder, but one that may be shown and is missing under both
// names gives the empty text. bForce skips the visibility test.
CQDString AddressText(CRow& row, bool bForce)
{
    if (!bForce && !row.Source().IsAddressShown())
        return row.String(kNoneText);
    CQDString address = row.Text("IPAddress");
    if (address.GetLength() == 0)
        address = row.Text("IPAddress00_0010");
    return address;
}

CQDString MainBodyVersionText(CRow& row, bool /*bForce*/)
{
    CQDString text;
    // An entry with an empty number still counts as found and shows as empty, not as the
    // placeholder.
    if (row.Source().GetMainBodyVersion(text))
        return text;
    return row.String(kNoVersionText);
}

CQDString NetworkVersionText(CRow& row, bool /*bForce*/)
{
    uint32_t value = 0;
    if (!row.Number("NetworkVersion", value))
        return CQDString();
    // Only the low 16 bits are shown: 0x10123 becomes 0x0123 and so "1.23".
    return QDCfgNetworkVersionText(static_cast<unsigned short>(value));
}

// Two sources may supply the name, and the second overwrites the first when both apply. With
// neither, the text is empty.
CQDString BonjourNameText(CRow& row, bool /*bForce*/)
{
    CQDString name;
    uint32_t version = 0;
    // A missing version counts as 0, which lies within the MIB range, so such a device may still
    // use its MIB name.
    if (!row.Number("QDPCVersion", version))
        version = 0;
    // Just the low byte of the version is compared: 51 (0x33) passes, 52 does not, and 0x0133
    // passes as 0x33.
    if (static_cast<unsigned char>(version) <= kLastBonjourMIBVersion && row.Flag("EnableBonjourMIB") &&
        row.Has("BonjourNameMIB"))
        name = row.Text("BonjourNameMIB");
    uint32_t support = 0;
    if (row.Number("NICSupportIP", support) && (support & kSupportBonjourQDPC) != 0 && row.Flag("EnableBonjourQDPC") &&
        row.Has("BonjourNameQDPC"))
        name = row.Text("BonjourNameQDPC");
    // A name with a dot is dropped whole, not cut at the dot.
    if (name.Find('.') >= 0)
        return CQDString();
    return name;
}

CQDString MSPrintServerText(CRow& row, bool /*bForce*/)
{
    return row.Flag("EnableMSNetwork") ? row.Text("MSPrintServer") : CQDString();
}

// Takes the first non-empty of three model values, then the RQ printer text if BSFlag is set.
// Replacing a generic name such as "Printer" happens before the emptiness test, so a non-empty
// replacement text also ends the search.
CQDString ModelNameText(CRow& row, bool /*bForce*/)
{
    CQDString model = row.Text("ModelName_02");
    if (model.CompareNoCase("Printer") == 0 || model.CompareNoCase("Scanner") == 0)
        model = row.String(kNetworkDeviceText);
    if (model.GetLength() == 0)
        model = row.Text("ModelName_03");
    if (model.GetLength() == 0)
    {
        model = row.Text("ModelName_04");
        if (model.CompareNoCase("Scanner") == 0)
            model = row.String(kNetworkDeviceText);
    }
    if (model.GetLength() == 0 && row.Flag("BSFlag"))
        model = row.String(kRQPrinterText);
    return model;
}

// Prefers a location that the tested charset can hold without loss: SysLocation is tested against
// the system charset, SysLocationUTF8 against UTF-8. An empty or lossy text falls through to the
// next source, and NICLocation is taken as the last one without a test.
CQDString SysLocationText(CRow& row, bool /*bForce*/)
{
    if (row.Has("SysLocation"))
    {
        const CQDString location = row.Text("SysLocation");
        if (location.GetLength() > 0 && Survives(location, CQDString::GetSystemCharset()))
            return ToUTF8(location);
    }
    if (row.Has("SysLocationUTF8"))
    {
        const CQDString location = row.Text("SysLocationUTF8");
        if (location.GetLength() > 0 && Survives(location, QD_CHARSET_UTF8))
            return ToUTF8(location);
    }
    if (row.Has("NICLocation"))
        return ToUTF8(row.Text("NICLocation"));
    return CQDString();
}

CQDString PrinterIDText(CRow& row, bool /*bForce*/)
{
    uint32_t value = 0;
    if (!row.Number("PrinterID", value))
        return CQDString();
    CQDString text;
    // Reduced to one byte, so the text is a number from 0 to 255: 0x0107 shows as 7.
    text.SetLong(static_cast<unsigned char>(value));
    return text;
}

// Collects string ids in the fixed order COM, USB, LAN and joins their texts with ", ". With COM
// unset, USB set and a LAN topology of 0x05, the row shows the USB, wired and wireless texts. No
// route at all gives the empty text.
CQDString ProbedRouteText(CRow& row, bool /*bForce*/)
{
    std::vector<const char*> routes;
    if (row.Flag("ProbedCOM"))
        routes.push_back(kCOMText);
    if (row.Flag("ProbedUSB"))
        routes.push_back(kUSBText);
    if (row.Flag("ProbedLAN"))
    {
        uint32_t value = 0;
        // The presence of the topology value alone decides the branch: if it is there but not
        // numeric it counts as 0 and gives the general network text, and NICPhysicalType is not
        // consulted.
        if (row.Has("QDPC.00_0008.CurrentTopology"))
        {
            const unsigned char topology = row.Number("QDPC.00_0008.CurrentTopology", value)
                                               ? static_cast<unsigned char>(value)
                                               : 0;
            if ((topology & kTopologyWired) != 0)
                routes.push_back(kWiredText);
            if ((topology & kTopologyWireless) != 0)
                routes.push_back(kWirelessText);
            if ((topology & (kTopologyWired | kTopologyWireless)) == 0)
                routes.push_back(kNetworkText);
        }
        else if (row.Number("NICPhysicalType", value))
            routes.push_back(value == kPhysicalWired ? kWiredText : value == kPhysicalWireless ? kWirelessText : kNetworkText);
        else
            routes.push_back(kNetworkText);
    }
    CQDString text;
    for (size_t i = 0; i < routes.size(); ++i)
    {
        if (i > 0)
            text += ", ";
        text += row.String(routes[i]);
    }
    return text;
}

// bForce: the caller wants the value even where the list would show a placeholder.
using TColumnRule = CQDString (*)(CRow&, bool);

struct SColumnRule
{
    const char* szName;
    TColumnRule fnText;
};

const SColumnRule kColumnRules[] = {
    {"IPAddress", AddressText},
    {"MainBodyVersion", MainBodyVersionText}, {"NetworkVersion", NetworkVersionText},
    {"BonjourName", BonjourNameText},         {"MSPrintServer", MSPrintServerText},
    {"ModelName", ModelNameText},             {"SysLocation", SysLocationText},
    {"PrinterID", PrinterIDText},             {"ProbedRoute", ProbedRouteText},
};
} // namespace

CQDString QDCfgNetworkVersionText(unsigned short value)
{
    static const char kDigits[] = "0123456789ABCDEF";
    CQDString text;
    // Walks the four nibbles from the highest. For 0x2B07 it adds "2", "B" and the dot, "0", "7",
    // giving "2B.07"; only the top nibble may be left out, so 0 gives "0.00".
    for (int shift = 12; shift >= 0; shift -= 4)
    {
        const int nibble = (value >> shift) & 0xF;
        if (shift == 12 && nibble == 0)
            continue;
        text += kDigits[nibble];
        if (shift == 8)
            text += '.';
    }
    return text;
}

// Names without a rule fall back to the plain value text, and that includes a rule name in another
// letter case. bForce is passed to every rule, but only AddressText makes use of it.
CQDString QDCfgColumnText(IQDCfgColumnTextSource& source, const char* name, bool bForce)
{
    CRow row(source);
    if (name == nullptr)
        return CQDString();
    for (const SColumnRule& rule : kColumnRules)
    {
        if (std::strcmp(name, rule.szName) == 0)
            return rule.fnText(row, bForce);
    }
    return row.Text(name);
}
