// QDDUI tests
// TestValueProvider: CTestValueProvider, an in-memory IDUIIODataIF that records its calls.
#include "TestValueProvider.h"

namespace
{
// Holds values by name in a map and data-set membership as a set of name pairs. The three
// interface calls append their line to one log before they look anything up, so a call for an
// unknown name is logged too. Put, AddToDataSet and Find leave the log alone. A null name counts
// as the empty string.
std::string Name(const char* text) { return text == nullptr ? "" : text; }
} // namespace

void CTestValueProvider::Put(const std::string& name, const CQDVariant& value, int status)
{
    // An entry that already exists keeps its modified flag; only SetData writes it.
    SEntry& entry = m_Values[name];
    entry.value = value;
    entry.status = status;
}

void CTestValueProvider::AddToDataSet(const std::string& dataSet, const std::string& name)
{
    m_DataSets.emplace(dataSet, name);
}

void CTestValueProvider::GetData(const char* szName, CQDVariant& value, int* pStatus)
{
    m_Calls.push_back("Get " + Name(szName));
    auto entry = m_Values.find(Name(szName));
    if (entry == m_Values.end())
    {
        value.Clear();
        if (pStatus != nullptr && !m_bLeaveStatus)
            *pStatus = DUI_IODATA_STATUS_NOT_AVAILABLE;
        return;
    }
    value = entry->second.value;
    if (pStatus != nullptr)
        *pStatus = entry->second.status;
}

void CTestValueProvider::SetData(const char* szName, const CQDVariant& value, int nKind, bool bModify)
{
    m_Calls.push_back("Set " + Name(szName) + " " + std::to_string(nKind) + " " +
                      value.ToString(nullptr).GetBuffer() + (bModify ? " modify" : ""));
    // The entry is made if absent. A kind other than DUI_IODATA_SET_VALUE stores no value but
    // stays as the status that a later GetData reports.
    SEntry& entry = m_Values[Name(szName)];
    entry.status = nKind;
    entry.modified = bModify;
    if (nKind == DUI_IODATA_SET_VALUE)
        entry.value = value;
    else
        entry.value.Clear();
}

bool CTestValueProvider::IsInDataSet(const char* szDataSetName, const char* szName)
{
    m_Calls.push_back("In " + Name(szDataSetName) + " " + Name(szName));
    return m_DataSets.count({Name(szDataSetName), Name(szName)}) != 0;
}

const CTestValueProvider::SEntry* CTestValueProvider::Find(const std::string& name) const
{
    auto entry = m_Values.find(name);
    return entry == m_Values.end() ? nullptr : &entry->second;
}
