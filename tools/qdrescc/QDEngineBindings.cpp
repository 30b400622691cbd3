// qdrescc - resource checker
#include "QDEngineBindings.h"

#include <map>

#include "QDXmlElement.h"
#include "QDXmlNodeList.h"
#include "QDXmlWalk.h"

namespace
{

// Gathers the property paths found in two kinds of definition tree into one set of readable and
// one of writable paths, then tests single paths against them. Collect must run before the
// queries, because until then both sets are empty and no path matches. Plain paths are compared
// whole, while table columns are kept as pairs of table path and column name, since their row
// number is only known from the path being asked about.
std::string Text(const CQDString& text) { return text.GetBuffer(); }

} // namespace

void CQDEngineBindings::Collect(CQDXmlElement* qdpcRoot, CQDXmlElement* snmpRoot)
{
    if (qdpcRoot != nullptr)
        CollectQDPC(qdpcRoot);
    if (snmpRoot != nullptr)
        CollectSNMP(snmpRoot);
}

void CQDEngineBindings::CollectQDPC(CQDXmlElement* root)
{
    // The walk passes a null parent for the root, so the root itself never counts as a field.
    QDForEachElement(root, [&](CQDXmlElement* element, CQDXmlElement* parent) {
        if (parent == nullptr || element->GetNodeName() != "Field")
            return;
        const std::string path = Text(element->GetAttribute("propertyPath"));
        if (path.empty())
            return;
        if (parent->GetNodeName() == "SendDataFormat")
        {
            // A field in a send format of another packet type is dropped, so it becomes neither
            // writable nor readable through this entry.
            if (parent->GetAttribute("packetType") == "S")
                m_Writable.insert(path);
        }
        else
        {
            m_Readable.insert(path);
        }
    });
}

void CQDEngineBindings::CollectSNMP(CQDXmlElement* root)
{
    // The objects by name, then the names that a SetRequest carries.
    std::map<std::string, CQDXmlElement*> objects;
    // Only direct children of the root define objects. When two share a name, the later one
    // replaces the earlier in the map.
    CQDXmlNodeList* children = root->GetChildNodes();
    const int count = children != nullptr ? children->GetLength() : 0;
    for (int i = 0; i < count; ++i)
    {
        IQDXmlNode* child = children->Item(i);
        if (child->GetNodeType() == QD_XML_ELEMENT_NODE && child->GetNodeName() == "OID")
        {
            auto* oid = static_cast<CQDXmlElement*>(child);
            objects[Text(oid->GetAttribute("name"))] = oid;
        }
    }
    auto add = [&](CQDXmlElement* oid, std::set<std::string>& paths, TColumns& columns) {
        const std::string path = Text(oid->GetAttribute("propertyPath"));
        if (path.empty())
            return;
        // A column is stored with its table's path as a pair, because its full path has a row
        // number between the two.
        if (oid->GetAttribute("table") == "true")
            columns.emplace(Text(oid->GetAttribute("parentPropertyPath")), path);
        else
            paths.insert(path);
    };
    for (const auto& entry : objects)
        add(entry.second, m_Readable, m_ReadableColumns);
    QDForEachElement(root, [&](CQDXmlElement* element, CQDXmlElement* parent) {
        if (parent == nullptr || element->GetNodeName() != "OID" || parent->GetNodeName() != "PDU" ||
            parent->GetAttribute("type") != "SetRequest")
            return;
        // The entry in the request only gives a name, and the path and table flag come from the
        // object defined under it. A name with no definition adds nothing.
        auto found = objects.find(Text(element->GetAttribute("name")));
        if (found != objects.end())
            add(found->second, m_Writable, m_WritableColumns);
    });
}

bool CQDEngineBindings::Matches(const std::set<std::string>& paths, const TColumns& columns, const std::string& path)
{
    if (paths.count(path) != 0)
        return true;
    // "<table>.<row>.<column>": the row is a number from 1.
    for (const auto& column : columns)
    {
        const std::string& table = column.first;
        const std::string& name = column.second;
        // The length test comes first, as it leaves at least one character for the row and keeps
        // the index arithmetic below from wrapping.
        if (path.size() <= table.size() + name.size() + 2 || path.compare(0, table.size(), table) != 0 ||
            path[table.size()] != '.' || path.compare(path.size() - name.size(), name.size(), name) != 0 ||
            path[path.size() - name.size() - 1] != '.')
            continue;
        // With table "A.B" and column "C", the path "A.B.12.C" has 8 characters, so the row is the
        // 8 - 3 - 1 - 2 = 2 characters from index 4, "12". Rows such as "0", "01" or "1.2" are
        // refused.
        const std::string row = path.substr(table.size() + 1, path.size() - table.size() - name.size() - 2);
        if (!row.empty() && row[0] != '0' && row.find_first_not_of("0123456789") == std::string::npos)
            return true;
    }
    return false;
}
