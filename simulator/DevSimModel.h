// simulator - loopback device simulator
// CDevSimModel: the model file of the generic NIF (resources/model/GenericNIF.xml): factory values
// by property path, table rows, the device-side role of each QDPC function and the operations.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One factory value. Table cells are values too, under "<table path>.<row>.<cell name>".
struct SDevSimValue
{
    std::string m_strType;   // "string", "byte", "ushort", "integer", "ipv4", "mac", "oid", "timeticks"
    std::string m_strValue;  // the value as text
    std::string m_strGroup;  // "tcpip" for the values a reset of everything but TCP/IP keeps
    bool m_bSecret = false;  // never logged
};

// What a QDPC function is on the device side: "Probe", "Get", "GetSet", "Exclusive", "PowerState",
// "PowerCommand" or "Reset".
struct SDevSimRole
{
    std::string m_strRole;
    std::string m_strGroup;
};

// An SNMP operation the device carries out when its setting column is written.
struct SDevSimOperation
{
    std::string m_strName;
    int m_nType = 0;
    int m_nRow = 0;
    std::string m_strAcceptedEvent;
    std::string m_strResultPath;
    int m_nResult = 0;
};

class CDevSimModel
{
public:
    // Reads the model text; EDevSimFileException (an EQDInvalidParamException) naming
    // strFilePath, the line and the fault for a text that is no model or no XML.
    void Load(const std::string& strText, const std::string& strFilePath = std::string());
    // The same for a file; EQDOpenException or EQDIOException with the path when it cannot be read.
    void LoadFile(const std::string& strPath);

    const std::map<std::string, SDevSimValue>& Values() const { return m_mapValues; }
    // The rows of a table; 0 for an unknown table.
    int TableRows(const std::string& strPath) const;
    // The role of a function (device type, function code); null when the model has none.
    const SDevSimRole* FindRole(uint8_t nDeviceType, uint16_t nFunction) const;
    const std::vector<SDevSimOperation>& Operations() const { return m_vecOperations; }

private:
    std::map<std::string, SDevSimValue> m_mapValues;
    std::map<std::string, int> m_mapTableRows;
    std::map<uint32_t, SDevSimRole> m_mapRoles;
    std::vector<SDevSimOperation> m_vecOperations;
};
