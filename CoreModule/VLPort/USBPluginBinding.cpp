// CoreModule - core communication library
// CUSBPluginBinding: the USB I/O plug-in loaded from the plug-ins folder and its five functions.
#include "VLPort/USBPluginBinding.h"

#include <cstdlib>
#include <memory>
#include <mutex>

#include <Poco/SharedLibrary.h>

#include "../../plugins/USB_Comm_RQ/RQInterface.h"
#include "QDDynamicLibrary.h"
#include "QDString.h"
#include "VLSDK/SharedLibrarySymbol.h"

namespace vlq
{

namespace
{

// Loads the USB plug-in at run time and forwards device calls to it through five function pointers
// kept in one process-wide record. Bind fills that record only after every look-up has succeeded,
// and Unbind empties it before unloading, so a set m_spLibrary means that all five pointers are
// set too. One mutex guards the folder and the changes to the record. The open, close, write, read
// and list calls do not take it, so Bind and Unbind must not overlap with them.
const char* const kDefaultFolderFromExecutable = "/../plugins";

struct SBinding
{
    // Poco's destructor leaves the library loaded, so dropping this pointer is not enough: Unbind
    // and the failure path of Bind call unload themselves.
    std::shared_ptr<Poco::SharedLibrary> m_spLibrary;
    RQOpenFn m_pfnOpen = nullptr;
    RQCloseFn m_pfnClose = nullptr;
    RQWriteFn m_pfnWrite = nullptr;
    RQReadFn m_pfnRead = nullptr;
    RQCreatePrinterListFn m_pfnList = nullptr;
};

SBinding& Binding()
{
    static SBinding s_binding;
    return s_binding;
}

std::mutex& BindingMutex()
{
    static std::mutex s_mutex;
    return s_mutex;
}

std::string& Folder()
{
    static std::string s_strFolder;
    return s_strFolder;
}

// The running program's folder, "." when it cannot be read.
std::string ExecutableFolder()
{
    const CQDString strFolder = GetExecutableFolder();
    return strFolder.GetLength() > 0 ? std::string(strFolder.GetBuffer()) : std::string(".");
}

// The length of the longest prefix of at most nMax bytes that does not cut a UTF-8 sequence.
size_t Utf8Prefix(const std::string& str, size_t nMax)
{
    if (str.size() <= nMax)
        return str.size();
    // str[n] is the first byte left out; while it is a continuation byte (10xxxxxx), the cut would
    // split a character. With two ASCII letters, a three-byte character and nMax 3, str[3] is a
    // continuation byte and str[2] a lead byte, so the result is 2.
    size_t n = nMax;
    while (n > 0 && (static_cast<unsigned char>(str[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

} // namespace

void CUSBPluginBinding::SetPluginFolder(const std::string& strFolder)
{
    std::lock_guard<std::mutex> lock(BindingMutex());
    Folder() = strFolder;
}

std::string CUSBPluginBinding::GetPluginFolder()
{
    std::lock_guard<std::mutex> lock(BindingMutex());
    // When the executable's folder cannot be read this gives "./../plugins", which is relative to
    // the current directory.
    return Folder().empty() ? ExecutableFolder() + kDefaultFolderFromExecutable : Folder();
}

bool CUSBPluginBinding::Bind()
{
    // The path is built before locking because GetPluginFolder takes the same non-recursive mutex;
    // calling it under the lock would deadlock.
    const std::string strPath = GetPluginFolder() + "/" + RQ_PLUGIN_FILE_NAME;
    std::lock_guard<std::mutex> lock(BindingMutex());
    SBinding& binding = Binding();
    if (binding.m_spLibrary)
        return true;
    auto spLibrary = std::make_shared<Poco::SharedLibrary>();
    try
    {
        spLibrary->load(strPath);
    }
    catch (const Poco::Exception&)
    {
        return false;
    }
    // The look-ups fill a local record, so a plug-in that lacks a function never leaves a partly
    // filled shared binding.
    SBinding bound;
    bound.m_spLibrary = spLibrary;
    Poco::SharedLibrary& library = *spLibrary;
    const bool bAll = LookUpSymbol(library, RQ_NAME_OPEN, bound.m_pfnOpen) && LookUpSymbol(library, RQ_NAME_CLOSE, bound.m_pfnClose) &&
                      LookUpSymbol(library, RQ_NAME_WRITE, bound.m_pfnWrite) && LookUpSymbol(library, RQ_NAME_READ, bound.m_pfnRead) &&
                      LookUpSymbol(library, RQ_NAME_CREATE_PRINTER_LIST, bound.m_pfnList);
    if (!bAll)
    {
        library.unload();
        return false;
    }
    binding = bound;
    return true;
}

void CUSBPluginBinding::Unbind()
{
    std::lock_guard<std::mutex> lock(BindingMutex());
    SBinding& binding = Binding();
    if (!binding.m_spLibrary)
        return;
    // This copy keeps the library object alive while the record is reset, so the pointers are
    // already null when the code they pointed to is unloaded.
    const std::shared_ptr<Poco::SharedLibrary> spLibrary = binding.m_spLibrary;
    binding = SBinding();
    spLibrary->unload();
}

bool CUSBPluginBinding::IsBound()
{
    std::lock_guard<std::mutex> lock(BindingMutex());
    return static_cast<bool>(Binding().m_spLibrary);
}

uint32_t CUSBPluginBinding::Open(const std::string& strName)
{
    const RQOpenFn pfn = Binding().m_pfnOpen;
    return pfn != nullptr ? pfn(strName.c_str()) : 0;
}

bool CUSBPluginBinding::Close(uint32_t nHandle)
{
    const RQCloseFn pfn = Binding().m_pfnClose;
    return pfn != nullptr && pfn(nHandle);
}

bool CUSBPluginBinding::Write(uint32_t nHandle, const unsigned char* pBytes, uint32_t nLength, uint32_t& nWritten,
                              uint32_t nTimeoutMs)
{
    // Zeroed first so that the caller reads 0 bytes, not an old count, when no plug-in is bound.
    nWritten = 0;
    const RQWriteFn pfn = Binding().m_pfnWrite;
    return pfn != nullptr && pfn(nHandle, pBytes, nLength, &nWritten, nTimeoutMs);
}

bool CUSBPluginBinding::Read(uint32_t nHandle, unsigned char* pBuffer, uint32_t nCapacity, uint32_t& nRead,
                             uint32_t nTimeoutMs)
{
    nRead = 0;
    const RQReadFn pfn = Binding().m_pfnRead;
    return pfn != nullptr && pfn(nHandle, pBuffer, nCapacity, &nRead, nTimeoutMs);
}

bool CUSBPluginBinding::ListDevices(std::vector<std::string>& vecNames, size_t nMaxNameBytes)
{
    const RQCreatePrinterListFn pfn = Binding().m_pfnList;
    char** ppList = pfn != nullptr ? pfn() : nullptr;
    if (ppList == nullptr)
        return false;
    for (char** pp = ppList; *pp != nullptr; ++pp)
    {
        const std::string strName(*pp);
        vecNames.push_back(strName.substr(0, Utf8Prefix(strName, nMaxNameBytes)));
        // The plug-in hands over ownership of each name and of the null-terminated array, so both
        // must come from an allocator that this module's free matches.
        free(*pp);
    }
    free(ppList);
    return true;
}

} // namespace vlq
