// fuzz - fuzz targets
// fuzz_addressbook_file: bytes as a file for the address-book sheet's IsEncryptSpread, Load and
// DecryptLoad (a fixed password), and as the plain text of an enciphered file made around them,
// so that the deciphered text reaches the readers. A failed load raises only the not-supported
// exception and leaves an empty sheet; a text that loads deciphered gives the grid that loading
// the same bytes plainly gives.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "DUISpreadSheet.h"
#include "FuzzFiles.h"
#include "QDByteArray.h"
#include "SheetFuzzing.h"

namespace
{
const CQDString& Password()
{
    static const CQDString s_password("fuzz");
    return s_password;
}

const std::string& Folder()
{
    static const std::string folder = FuzzScratchFolder("qd_fuzz_addressbook_file");
    return folder;
}

void WriteFile(const std::string& path, const void* data, size_t size)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Runs the load; false when it raised the not-supported exception, which must leave the sheet
// empty. Any other exception traps.
template <class TLoad>
bool Loads(CDUISpreadSheet& sheet, TLoad load)
{
    try
    {
        load();
        return true;
    }
    catch (EQDException* pEx)
    {
        TQDExceptionHolder holder(pEx);
        if (pEx->GetName().Compare("EQDFileFormatNotSupportException") != 0 || sheet.GetLineCount() != 0 ||
            sheet.GetColumnCount() != 0 || sheet.GetFormatExt().GetLength() != 0)
            __builtin_trap();
        return false;
    }
}

// The enciphered file of the plain text under the password, built from the sheet's cipher steps.
std::string Encipher(CDUISpreadSheet& sheet, const uint8_t* data, size_t size)
{
    const DUI_SHEET_CIPHER_SETTINGS settings = CDUISpreadSheet::GetCipherSettings();
    unsigned char key[32] = {};
    sheet.DigestText(Password(), key);
    std::memcpy(key + 16, settings.strKeyTable.data() + 16 * (key[0] & 0x0F), 16);
    unsigned char check[16] = {};
    sheet.DigestBytes(key, check, sizeof(key));
    CQDByteArray body;
    body.Allocate(static_cast<int>(22 + size));
    body.Append("QDCID;", 6);
    body.Append(check, sizeof(check));
    if (size > 0)
        body.Append(data, static_cast<int>(size));
    CQDByteArray enciphered;
    sheet.CryptBody(key, body, enciphered, false);
    return std::string("ID\r\nKavro-Encrypt:1.0", 21) + '\0' +
           std::string(reinterpret_cast<const char*>(enciphered.GetData()), static_cast<size_t>(enciphered.GetSize()));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string raw = Folder() + "/raw";
    const std::string enciphered = Folder() + "/enciphered";
    WriteFile(raw, data, size);

    CDUISpreadSheet probe;
    const bool bEnciphered = probe.IsEncryptSpread(raw.c_str());
    if (bEnciphered && (size < 22 || std::memcmp(data, "ID", 2) != 0))
        __builtin_trap();

    CDUISpreadSheet plain;
    const bool bPlain = Loads(plain, [&] { plain.Load(raw.c_str()); });
    CDUISpreadSheet deciphered;
    Loads(deciphered, [&] {
        if (deciphered.DecryptLoad(raw.c_str(), Password()) == -2 && deciphered.GetLineCount() != 0)
            __builtin_trap();
    });

    const std::string file = Encipher(probe, data, size);
    WriteFile(enciphered, file.data(), file.size());
    if (!probe.IsEncryptSpread(enciphered.c_str()))
        __builtin_trap();
    CDUISpreadSheet inner;
    int nResult = 0;
    const bool bInner = Loads(inner, [&] { nResult = inner.DecryptLoad(enciphered.c_str(), Password()); });
    if (bInner && nResult != 1)
        __builtin_trap();
    // Without a zero byte the deciphered text is the whole input, read as the plain file is.
    if (std::memchr(data, '\0', size) == nullptr &&
        (bInner != bPlain || (bInner && (FuzzGridOf(inner) != FuzzGridOf(plain) ||
                                         inner.GetFormatExt().Compare(plain.GetFormatExt()) != 0))))
        __builtin_trap();
    return 0;
}
