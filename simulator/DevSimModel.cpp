// simulator - loopback device simulator
// CDevSimModel: reads the model file.
#include "DevSimModel.h"

#include <cstdlib>

#include "DevSimXml.h"
#include "QDXmlElement.h"

namespace
{
// Turns the model's XML text into lookup tables: values by path, row counts by table, roles by
// packed key, and operations in file order. Load fills them all and the lookups only read them.
// Device type and function share one key, the type above the 16 function bits, so type 01 and
// function 0020 give 0x010020; storing and finding a role must both build it here.
uint32_t RoleKey(uint8_t nDeviceType, uint16_t nFunction) { return (static_cast<uint32_t>(nDeviceType) << 16) | nFunction; }

// A hex text of at most nDigits digits; false for anything else.
bool ParseHex(const std::string& strText, unsigned nDigits, unsigned long& nValue)
{
    if (strText.empty() || strText.size() > nDigits)
        return false;
    char* pEnd = nullptr;
    nValue = std::strtoul(strText.c_str(), &pEnd, 16);
    return *pEnd == '\0';
}

// An element's own "group" wins even when it is empty, because its presence is tested and not its
// text; strGroup is only the fallback. Only the exact text "true" marks a secret.
SDevSimValue ReadValue(CQDXmlElement* pElement, const std::string& strGroup)
{
    SDevSimValue value;
    value.m_strType = DevSimAttribute(pElement, "type");
    value.m_strValue = DevSimAttribute(pElement, "value");
    value.m_strGroup = DevSimHasAttribute(pElement, "group") ? DevSimAttribute(pElement, "group") : strGroup;
    value.m_bSecret = DevSimAttribute(pElement, "secret") == "true";
    return value;
}
} // namespace

void CDevSimModel::Load(const std::string& strText, const std::string& strFilePath)
{
    const CDevSimXmlFile file(strText, strFilePath);
    CQDXmlElement* pRoot = file.Root();
    if (pRoot == nullptr || pRoot->GetTagName() != CQDString("GenericNIF"))
        file.Refuse(pRoot, nullptr, "the root element must be \"GenericNIF\"");
    // Clearing comes after the root check, so a text refused there leaves the model loaded earlier
    // in place.
    m_mapValues.clear();
    m_mapTableRows.clear();
    m_mapRoles.clear();
    m_vecOperations.clear();
    for (CQDXmlElement* pValue : DevSimChildren(pRoot, "Value"))
    {
        const std::string strPath = DevSimAttribute(pValue, "path");
        if (strPath.empty())
            file.Refuse(pValue, nullptr, "a value needs a \"path\"");
        // A repeated path replaces the earlier value.
        m_mapValues[strPath] = ReadValue(pValue, "");
    }
    for (CQDXmlElement* pTable : DevSimChildren(pRoot, "Table"))
    {
        const std::string strPath = DevSimAttribute(pTable, "path");
        int nRows = 0;
        for (CQDXmlElement* pRow : DevSimChildren(pTable, "Row"))
        {
            // atoi gives 0 for text that does not start with a number, so such an index is refused
            // below along with zero and negatives.
            const int nIndex = std::atoi(DevSimAttribute(pRow, "index").c_str());
            if (strPath.empty())
                file.Refuse(pTable, nullptr, "a table needs a \"path\"");
            if (nIndex <= 0)
                file.Refuse(pRow, "index", "a row's \"index\" must be a number from 1 on");
            // Keeps the highest index, not the number of rows: rows 1 and 3 give 3.
            nRows = nIndex > nRows ? nIndex : nRows;
            // Cells join the plain values in one map, so cell "Name" in row 2 of table "T" is read
            // as "T.2.Name".
            for (CQDXmlElement* pCell : DevSimChildren(pRow, "Cell"))
                m_mapValues[strPath + "." + std::to_string(nIndex) + "." + DevSimAttribute(pCell, "name")] =
                    ReadValue(pCell, "");
        }
        m_mapTableRows[strPath] = nRows;
    }
    for (CQDXmlElement* pRole : DevSimChildren(pRoot, "Role"))
    {
        unsigned long nDeviceType = 0;
        unsigned long nFunction = 0;
        if (!ParseHex(DevSimAttribute(pRole, "deviceType"), 2, nDeviceType) ||
            !ParseHex(DevSimAttribute(pRole, "function"), 4, nFunction))
            file.Refuse(pRole, nullptr, "a role needs a \"deviceType\" of 2 and a \"function\" of 4 hex digits");
        // Two hex digits reach at most FF and four FFFF, which fit the casts. A second role for
        // the same pair replaces the first.
        m_mapRoles[RoleKey(static_cast<uint8_t>(nDeviceType), static_cast<uint16_t>(nFunction))] =
            SDevSimRole{DevSimAttribute(pRole, "role"), DevSimAttribute(pRole, "group")};
    }
    for (CQDXmlElement* pOperation : DevSimChildren(pRoot, "Operation"))
    {
        SDevSimOperation operation;
        operation.m_strName = DevSimAttribute(pOperation, "name");
        operation.m_nType = std::atoi(DevSimAttribute(pOperation, "type").c_str());
        operation.m_nRow = std::atoi(DevSimAttribute(pOperation, "row").c_str());
        operation.m_strAcceptedEvent = DevSimAttribute(pOperation, "acceptedEvent");
        operation.m_strResultPath = DevSimAttribute(pOperation, "resultPath");
        operation.m_nResult = std::atoi(DevSimAttribute(pOperation, "result").c_str());
        m_vecOperations.push_back(operation);
    }
}

// The file is read before Load starts, so a failed read leaves the model as it was.
void CDevSimModel::LoadFile(const std::string& strPath) { Load(DevSimReadFile(strPath), strPath); }

int CDevSimModel::TableRows(const std::string& strPath) const
{
    auto it = m_mapTableRows.find(strPath);
    return it != m_mapTableRows.end() ? it->second : 0;
}

// The pointer leads into the role map, so the next Load that clears it makes the pointer invalid.
const SDevSimRole* CDevSimModel::FindRole(uint8_t nDeviceType, uint16_t nFunction) const
{
    auto it = m_mapRoles.find(RoleKey(nDeviceType, nFunction));
    return it != m_mapRoles.end() ? &it->second : nullptr;
}
