// QDDUI tests
// TestValueProvider: CTestValueProvider, an in-memory IDUIIODataIF that records its calls.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "DUIIODataIF.h"
#include "QDVariant.h"

// CTestValueProvider: values and statuses by name, data-set membership, and one line per call
// ("Get name", "Set name kind value modify", "In set name").
class CTestValueProvider : public IDUIIODataIF
{
public:
    struct SEntry
    {
        CQDVariant value;
        int status = DUI_IODATA_STATUS_VALUE;
        bool modified = false;
    };

    // Stores a value (status 0) under a name.
    void Put(const std::string& name, const CQDVariant& value, int status = DUI_IODATA_STATUS_VALUE);
    // Makes the name a member of the data set.
    void AddToDataSet(const std::string& dataSet, const std::string& name);
    // Names not held answer status 2 unless leaveStatus is set (then *pStatus is left as it was).
    void SetLeaveStatus(bool leaveStatus) { m_bLeaveStatus = leaveStatus; }

    void GetData(const char* szName, CQDVariant& value, int* pStatus) override;
    void SetData(const char* szName, const CQDVariant& value, int nKind, bool bModify) override;
    bool IsInDataSet(const char* szDataSetName, const char* szName) override;

    const std::vector<std::string>& Calls() const { return m_Calls; }
    const SEntry* Find(const std::string& name) const;

private:
    std::map<std::string, SEntry> m_Values;
    std::set<std::pair<std::string, std::string>> m_DataSets;
    std::vector<std::string> m_Calls;
    bool m_bLeaveStatus = false;
};
