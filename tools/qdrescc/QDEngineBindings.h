// qdrescc - resource checker
// QDEngineBindings: CQDEngineBindings, the property paths that the module-engine definitions read
// and write, to judge the sources of device-information items.
#pragma once

#include <set>
#include <string>
#include <utility>

class CQDXmlElement;

// CQDEngineBindings: from the "QDPC" document every field's property path (read when it is in a
// reply format, written when it is in a setting format "S"), from the "SNMP" document every
// object's path (read; written when a SetRequest names it). A table column stands for the paths
// "<table>.<row>.<column>" with a row number from 1.
class CQDEngineBindings
{
public:
    // Either root may be null (its protocol binds nothing).
    void Collect(CQDXmlElement* qdpcRoot, CQDXmlElement* snmpRoot);
    bool IsReadable(const std::string& path) const { return Matches(m_Readable, m_ReadableColumns, path); }
    bool IsWritable(const std::string& path) const { return Matches(m_Writable, m_WritableColumns, path); }

private:
    using TColumns = std::set<std::pair<std::string, std::string>>;
    static bool Matches(const std::set<std::string>& paths, const TColumns& columns, const std::string& path);
    void CollectQDPC(CQDXmlElement* root);
    void CollectSNMP(CQDXmlElement* root);

    std::set<std::string> m_Readable;
    std::set<std::string> m_Writable;
    TColumns m_ReadableColumns;
    TColumns m_WritableColumns;
};
