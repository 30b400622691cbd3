// cmapi - module engine
// QDDefineLoaderBuiltIn: CQDDefineLoader::AppendBuiltInDefinitions, the packet definitions that the
// core library is started with whatever the archive holds.
#include "QDBuiltInDefinitionSettings.h"
#include "QDDefineLoader.h"
#include "QDXMLUtility.h"
#include "VLSDK/VLFunction.h"

namespace
{

// Where a block carries the SNMP community setting.
constexpr const char* kCommunityMark = "@COMMUNITY@";

// One protocol's block, by the behaviour name it is registered under; every element on a line of
// its own.
struct SBuiltInBlock
{
    // Handed to isRegistered as the key, so it must match the registered name exactly; in this
    // table the block's root element has the same name.
    const char* szProtocol;
    // One complete element ending in a newline, so that blocks can be joined without adding a
    // separator.
    const char* szText;
};

// Blocks are written in this order. Only the SNMPv1 and KSNMPv1s texts carry the community mark,
// twice each; the others go out unchanged. A new protocol needs just an entry here, as the loop in
// AppendBuiltInDefinitions takes the whole table.
const SBuiltInBlock kBlocks[] = {
    {"QDPC",
     "<QDPC>\n"
     "<Function deviceType=\"00\" function=\"0000\">\n"
     "<Command name=\"00-0000P\" packetType=\"P\"/>\n"
     "</Function>\n"
     "<Function deviceType=\"00\" function=\"0100\">\n"
     "<Command name=\"00-0100I\" packetType=\"I\"/>\n"
     "</Function>\n"
     "</QDPC>\n"},
    {"SNMPv1",
     "<SNMPv1>\n"
     "<RequestPDU name=\"Default\" type=\"0\" community=\"@COMMUNITY@\"/>\n"
     "<RequestPDU name=\"Login\" type=\"0\" community=\"@COMMUNITY@\">\n"
     "<Object oid=\"1.3.6.1.4.1.7319.1.1.3.1.30.1.1.0\" type=\"INTEGER\"/>\n"
     "<Object oid=\"1.3.6.1.4.1.7319.1.1.3.1.30.1.3.0\" type=\"INTEGER\"/>\n"
     "</RequestPDU>\n"
     "</SNMPv1>\n"},
    {"KSNMPv1s",
     "<KSNMPv1s>\n"
     "<RequestPDU name=\"Default\" type=\"0\" community=\"@COMMUNITY@\"/>\n"
     "<RequestPDU name=\"Login\" type=\"3\" community=\"@COMMUNITY@\">\n"
     "<Object oid=\"1.3.6.1.4.1.7319.1.1.3.1.30.2.2.0\" type=\"INTEGER\"/>\n"
     "<Object oid=\"1.3.6.1.4.1.7319.1.1.3.1.30.2.3.0\" type=\"INTEGER\"/>\n"
     "<Object oid=\"1.3.6.1.4.1.7319.1.1.3.1.30.2.4.0\" type=\"OCTET STRING\"/>\n"
     "</RequestPDU>\n"
     "</KSNMPv1s>\n"},
    {"KavroSLP",
     "<KavroSLP>\n"
     "<AttrRqst name=\"Probe\" flags=\"2000\" language=\"en\" url=\"service:p-nd.7319\">\n"
     "<Tag name=\"x-7319-p-nd:*\"/>\n"
     "<Tag name=\"x-7319-p-ver\"/>\n"
     "</AttrRqst>\n"
     "<AttrRply>\n"
     "<Attribute name=\"x-7319-p-ver\" type=\"String\"/>\n"
     "<Attribute name=\"x-7319-p-nd:srv\" type=\"String\"/>\n"
     "<Attribute name=\"x-7319-p-nd:mac\" type=\"String\"/>\n"
     "<Attribute name=\"x-7319-p-nd:ip\" type=\"String\"/>\n"
     "<Attribute name=\"x-7319-p-nd:ip:v4:addr\" type=\"String\"/>\n"
     "<Attribute name=\"x-7319-p-nd:ip:v6:addr\" type=\"String\"/>\n"
     "<Attribute name=\"x-7319-p-nd:ipreso\" type=\"String\"/>\n"
     "<Attribute name=\"x-7319-p-nd:hn\" type=\"String\"/>\n"
     "<Attribute name=\"x-7319-p-nd:ipn\" type=\"String\"/>\n"
     "<Attribute name=\"x-7319-p-nd:pn\" type=\"String\"/>\n"
     "<Attribute name=\"x-7319-p-nd:proto\" type=\"String\"/>\n"
     "<Attribute name=\"x-7319-p-nd:mng-proto\" type=\"String\"/>\n"
     "<Attribute name=\"x-7319-p-nd:ip:v4:mngproto\" type=\"String\"/>\n"
     "<Attribute name=\"x-7319-p-nd:ip:v6:mngproto\" type=\"String\"/>\n"
     "<Attribute name=\"x-7319-p-dev:no\" type=\"Integer\"/>\n"
     "<Attribute name=\"x-7319-p-dev:1:srv\" type=\"String\"/>\n"
     "<Attribute name=\"x-7319-p-dev:1:pn\" type=\"String\"/>\n"
     "<Attribute name=\"x-7319-p-dev:1:did\" type=\"String\"/>\n"
     "</AttrRply>\n"
     "</KavroSLP>\n"},
    {"TFTP", "<TFTP/>\n"},
};

} // namespace

// Does no work of its own: it binds the check to the behaviours registered in vlq, while the
// overload below accepts any other check.
std::string& CQDDefineLoader::AppendBuiltInDefinitions(std::string& text)
{
    return AppendBuiltInDefinitions(text, [](const std::string& name) { return vlq::IsBehaviorRegistered(name); });
}

// Appends to text, keeping what it already holds, and returns the same string. Protocols that
// isRegistered turns down leave no trace; if it turns down all of them, the result is still a
// well-formed, empty PacketFormat element.
std::string& CQDDefineLoader::AppendBuiltInDefinitions(std::string& text,
                                                       const std::function<bool(const std::string&)>& isRegistered)
{
    CQDString escaped;
    // The setting ends up inside a double-quoted attribute, where a raw quote or ampersand would
    // break the XML, so the converted text is inserted and not the setting itself. One conversion
    // serves all blocks.
    CQDXMLUtility::ConvertPredefinedEntities(CQDBuiltInDefinitionSettings::GetCommunity().c_str(), escaped);
    const std::string community(escaped.GetBuffer(), static_cast<size_t>(escaped.GetLength()));
    const std::string mark(kCommunityMark);

    text += "<PacketFormat>\n";
    for (const SBuiltInBlock& block : kBlocks)
    {
        // Asked before the text is copied, so a protocol without a registered behaviour costs only
        // this call.
        if (!isRegistered(block.szProtocol))
            continue;
        // A copy, because the table is constant and must keep its marks for the next call.
        std::string part(block.szText);
        // The search goes on behind the inserted text, not at its start: a community that itself
        // contained the mark would otherwise be replaced again without end. With "public" (6
        // characters) for the 11-character mark found at position p, the next search starts at p +
        // 6. An empty community leaves community="".
        for (size_t at = part.find(mark); at != std::string::npos; at = part.find(mark, at + community.size()))
            part.replace(at, mark.size(), community);
        text += part;
    }
    // No newline follows the closing tag, unlike the lines before it.
    text += "</PacketFormat>";
    return text;
}
