// fuzz - fuzz targets
// JSON files: any bytes parsed as text and loaded as a file, every node read through its typed
// getters, the tree written out (whole and changed parts) and the written text parsed back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "QDJSONFile.h"
#include "QDJSONProperty.h"
#include "QDString.h"

namespace
{

void ReadEveryNode(const CQDJSONProperty* pNode, int nDepth)
{
    if (pNode == nullptr || nDepth > 64)
        return;
    (void)pNode->GetString();
    (void)pNode->GetInt();
    (void)pNode->GetDouble();
    (void)pNode->GetBool();
    for (const CQDJSONProperty* pChild : pNode->GetChildren())
        ReadEveryNode(pChild, nDepth + 1);
}

// A file of this process that Load reads the bytes from.
const std::string& FilePath()
{
    static const std::string s_strPath = [] {
        char szTemplate[] = "/tmp/fuzz_json_XXXXXX";
        const int nFile = mkstemp(szTemplate);
        if (nFile < 0)
            std::abort();
        close(nFile);
        return std::string(szTemplate);
    }();
    return s_strPath;
}

void Exercise(CQDJSONFile& file)
{
    ReadEveryNode(file.GetRoot(), 0);
    CQDString strWhole;
    if (!file.ToText(strWhole, false, true))
        return;
    // What the writer gives must read back.
    CQDJSONFile again;
    if (!again.Parse(strWhole))
        std::abort();
    if (CQDJSONProperty* pFirst = file.GetProperty("JSON.0", false))
        pFirst->SetValue(1.5);
    else if (CQDJSONProperty* pMade = file.GetProperty("JSON.fuzz.made", true))
        pMade->SetValue("value");
    CQDString strChanged;
    file.ToText(strChanged, true, false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    {
        CQDJSONFile file;
        CQDString strError;
        if (file.Parse(CQDString(pData, static_cast<int>(nSize), QD_CHARSET_UTF8), strError))
            Exercise(file);
    }
    // Load reads the same bytes from a file, as the address book's exchange files are read.
    if (FILE* pFile = std::fopen(FilePath().c_str(), "wb"))
    {
        std::fwrite(pData, 1, nSize, pFile);
        std::fclose(pFile);
        CQDJSONFile file;
        if (file.Load(CQDString(FilePath().c_str())))
            ReadEveryNode(file.GetRoot(), 0);
    }
    return 0;
}
