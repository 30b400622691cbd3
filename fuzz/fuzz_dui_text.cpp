// fuzz - fuzz targets
// fuzz_dui_text: text references and "$(...)" placeholders. The input's first part (up to the first
// NUL byte) is the text; the parts after further NUL bytes are the parameters, the first byte of the
// input choosing the first parameter index. GetText (with and without a data type) and FormatText
// must end, stay inside their texts and raise nothing. The text and the first parameter are also
// compared as common names, as UTF-8 and as UTF-16LE bytes: the ordering must be antisymmetric.
#include <cstddef>
#include <cstdint>
#include <string>

#include "DUICommonNameString.h"
#include "DUIDataTypeCollection.h"
#include "DUIInfoSet.h"
#include "DUIManager.h"
#include "QDScriptParams.h"
#include "QDStringStream.h"
#include "QDXmlDocument.h"

namespace
{
void AddDocument(CDUIInfoSet& set, const char* szType, const char* szXml)
{
    CQDStringStream stream;
    stream.GetString() = CQDString(szXml);
    set.Add(szType, szType)->Parse(&stream);
}

// One manager for every input: a string table, a data type with limits and two items.
CDUIManager& Manager()
{
    static CDUIInfoSet* s_pSet = nullptr;
    static CDUIManager* s_pManager = nullptr;
    if (s_pManager == nullptr)
    {
        s_pSet = new CDUIInfoSet();
        AddDocument(*s_pSet, "StringInfo",
                    "<StringInfo><s id='A'>a\\nb $(MINVALUE)</s><s id='$(1)'>$(2)$(Item)</s><s id='x'>$(</s>"
                    "</StringInfo>");
        AddDocument(*s_pSet, "DataTypes",
                    "<DataTypeList><DataType name='T' base='SInt32'><MinValue value='-5'/>"
                    "<MaxValue value='99'/><MaxLength value='3'/></DataType></DataTypeList>");
        AddDocument(*s_pSet, "SettingItems",
                    "<SettingItemList><IOData name='Item' default='v'/><IOData name='1' default='one'/>"
                    "</SettingItemList>");
        s_pSet->RebuildTables();
        s_pManager = new CDUIManager();
        s_pManager->Analyzes(s_pSet, nullptr);
    }
    return *s_pManager;
}
int Sign(int n) { return (n > 0) - (n < 0); }

void CheckCommonNames(const std::string& strA, const std::string& strB, int nCharset)
{
    const CDUICommonNameString a(strA.data(), static_cast<int>(strA.size()), nCharset);
    const CDUICommonNameString b(strB.data(), static_cast<int>(strB.size()), nCharset);
    if (Sign(a.CompareCommonName(b)) != -Sign(b.CompareCommonName(a)))
        __builtin_trap();
    if (a.CompareCommonName(a) != 0)
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CDUIManager& manager = Manager();
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t nTextEnd = input.find('\0');
    const std::string strText = input.substr(0, nTextEnd);
    CQDScriptParams params;
    for (size_t nStart = nTextEnd; nStart != std::string::npos && nStart < input.size();)
    {
        const size_t nEnd = input.find('\0', nStart + 1);
        params.AddNew()->SetString(CQDString(input.substr(nStart + 1, nEnd - nStart - 1).c_str()));
        nStart = nEnd;
    }
    const int nFirst = size > 0 ? static_cast<int>(data[0] % 8) - 2 : 0;
    CQDString strShortcut;
    manager.GetText(strText.c_str(), &strShortcut, nullptr);
    manager.GetText(strText.c_str(), nullptr, manager.GetDataTypes()->Find("T"));
    manager.FormatText(strText.c_str(), &params, nFirst);
    manager.FormatText(strText.c_str(), nullptr, nFirst);
    manager.GetTitle(strText.c_str());
    CQDString strReference(strText.c_str());
    manager.ParseTextReference(strReference);
    const size_t nParamStart = nTextEnd == std::string::npos ? input.size() : nTextEnd + 1;
    const std::string strOther = input.substr(nParamStart, input.find('\0', nParamStart) - nParamStart);
    CheckCommonNames(strText, strOther, QD_CHARSET_UTF8);
    CheckCommonNames(strText.substr(0, strText.size() & ~size_t{1}), strOther.substr(0, strOther.size() & ~size_t{1}),
                     QD_CHARSET_UTF16LE);
    return 0;
}
