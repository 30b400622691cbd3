// dui tests - support
// MapValueProvider: CMapProvider, a value provider over a map that records every read and write.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "DUIIODataIF.h"
#include "QDVariant.h"

// A provider over a map: key to value and status; records every write.
class CMapProvider : public IDUIIODataIF
{
public:
    struct Write
    {
        std::string strKey;
        std::string strValue;
        int nKind;
        bool bModify;
    };
    void GetData(const char* szName, CQDVariant& value, int* pStatus) override
    {
        m_Reads.push_back(szName);
        auto it = m_Values.find(szName);
        if (it == m_Values.end())
        {
            *pStatus = 2;
            return;
        }
        value = it->second.first;
        *pStatus = it->second.second;
    }
    void SetData(const char* szName, const CQDVariant& value, int nKind, bool bModify) override
    {
        m_Writes.push_back({szName, value.ToString("").GetBuffer(), nKind, bModify});
    }
    // "Member" belongs to the data set "Set".
    bool IsInDataSet(const char* szDataSetName, const char* szName) override
    {
        return std::string(szDataSetName) == "Set" && std::string(szName) == "Member";
    }
    void Set(const std::string& strKey, const CQDVariant& value, int nStatus = 0)
    {
        m_Values[strKey] = {value, nStatus};
    }

    std::map<std::string, std::pair<CQDVariant, int>> m_Values;
    std::vector<std::string> m_Reads;
    std::vector<Write> m_Writes;
};

