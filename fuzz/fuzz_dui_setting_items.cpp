// Fuzz target: a "DataTypes" and a "SettingItems" definition document (separated by the first NUL
// byte) loaded into data types, IO data items with their arrays and tables, then every item
// checked, ticked and written, every table's rows added, removed and copied, and the dump made.
// Malformed definitions must load without an exception; nothing may crash or leak.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "DUIDataTypeCollection.h"
#include "DUIIODataCollection.h"
#include "DUIIODataIF.h"
#include "DUIManager.h"
#include "DUITableCollection.h"
#include "QDStringStream.h"
#include "QDXmlDocument.h"

namespace
{
// The manager's lookups over the collections, texts as they are, actions that accept.
class CFuzzManager : public CDUIManager
{
public:
    CQDString GetText(const char* szText, CQDString*, CDUIDataType*) override { return CQDString(szText); }
    CQDString ExecuteIODataAction(CDUIIOData*, const char*) override { return CQDString(); }
    bool ExecuteActionWithValue(CDUIDataType*, const char*, CQDVariant*) override { return true; }
    CDUIDataType* GetDataType(const char* szName, IDUIReferenceEventIF* pListener) override
    {
        CDUIDataType* pType = m_Types.Find(szName);
        if (pType != nullptr)
            pType->AddReference(pListener);
        return pType;
    }
    CDUIIOData* GetIOData(const char* szName, IDUIReferenceEventIF* pListener) override
    {
        CDUIIOData* pItem = m_IODatas.Find(szName);
        if (pItem != nullptr)
            pItem->AddReference(pListener);
        return pItem;
    }
    CDUIIOData* AddArrayIOData(CDUIIOData* pTemplate, int nIndex, IDUIReferenceEventIF* pListener) override
    {
        if (pTemplate == nullptr)
            return nullptr;
        CDUIIOData clone;
        pTemplate->CloneTo(&clone, nIndex);
        CDUIIOData* pItem = m_IODatas.AddNew(clone.GetName().GetBuffer());
        *pItem = clone;
        pItem->AddReference(pListener);
        return pItem;
    }
    CDUIIODataCollection* GetIODatas() override { return &m_IODatas; }
    CDUITableCollection* GetTables() override { return &m_Tables; }

    CDUIDataTypeCollection m_Types;
    CDUIIODataCollection m_IODatas;
    CDUITableCollection m_Tables;
};

// Answers every key with a number from its length and a status that cycles through 0, 1 and 2.
class CFuzzProvider : public IDUIIODataIF
{
public:
    void GetData(const char* szName, CQDVariant& value, int* pStatus) override
    {
        const size_t n = std::strlen(szName);
        value.SetLong(static_cast<int32_t>(n * 7));
        *pStatus = static_cast<int>(n % 3);
    }
    void SetData(const char*, const CQDVariant&, int, bool) override {}
    bool IsInDataSet(const char*, const char*) override { return true; }
};

bool Parse(CQDXmlDocument& document, const uint8_t* data, size_t size)
{
    CQDStringStream stream;
    stream.GetString() = CQDString(data, static_cast<int>(size));
    try
    {
        document.Parse(&stream);
    }
    catch (EQDException* pEx)
    {
        pEx->Delete();
        return false;
    }
    return true;
}

// Spare-array index errors are the operations' documented answers.
template <class TFn>
void Allowing(TFn fn)
{
    try
    {
        fn();
    }
    catch (EQDException* pEx)
    {
        pEx->Delete();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t* pSplit = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t nTypes = pSplit == nullptr ? size : static_cast<size_t>(pSplit - data);
    CQDXmlDocument types, items;
    const bool bTypes = Parse(types, data, nTypes);
    const bool bItems = pSplit != nullptr && Parse(items, pSplit + 1, size - nTypes - 1);

    CFuzzManager manager;
    CFuzzProvider provider;
    if (bTypes)
        manager.m_Types.Load(&manager, &types, false);
    if (bItems)
    {
        manager.m_IODatas.Load(&items, &manager, &provider, nullptr, false);
        manager.m_IODatas.LoadArrays(&items, &manager, &provider, nullptr, false);
        manager.m_Tables.Load(&manager, &items);
    }
    for (CDUIIODataIterator it = manager.m_IODatas.Begin(); !it.IsEnd(); it.Next())
    {
        CDUIIOData* pItem = it.Get();
        CQDString strMessage;
        pItem->Check(strMessage);
        pItem->Tick(1);
        pItem->WriteToDevice();
        CQDVariant value;
        value.SetString(CQDString("12"));
        Allowing([&] {
            pItem->SpareAdd(value);
            pItem->SpareInsert(0, value);
            pItem->SpareGet(1, value);
        });
    }
    for (CDUITableIterator it = manager.m_Tables.Begin(); !it.IsEnd(); it.Next())
    {
        CDUITable* pTable = it.Get();
        CQDVariant value;
        value.SetString(CQDString("row"));
        pTable->AddRow(value);
        pTable->InsertRow(0, value);
        pTable->RemoveRow(1);
        pTable->AddRow(value);
        pTable->GetValue(value);
        CQDString strError;
        pTable->CheckValue(strError);
        pTable->SetModify(true);
        pTable->IsEmpty();
        pTable->OutputData();
        CDUITable copy;
        copy.CopyFrom(*pTable);
    }
    for (CDUIDataTypeIterator it = manager.m_Types.Begin(); !it.IsEnd(); it.Next())
        it.Get()->OnReferenceEvent(2, 0);
    manager.m_IODatas.Dump();
    // The tables and items listen to each other; both go before the data types.
    manager.m_Tables.RemoveAll();
    manager.m_IODatas.RemoveAll();
    return 0;
}
