// CoreModule - core communication library
// CUSBPluginBinding: the USB I/O plug-in loaded from the plug-ins folder and its five functions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vlq
{

// The binding is process-wide and either complete (plug-in loaded and all five functions found) or
// empty. It changes only in the port type's Initialize and Terminate; a call through an empty
// binding fails without calling anything.
class CUSBPluginBinding
{
public:
    CUSBPluginBinding() = delete;

    // The folder Bind looks in; empty (the default) means the executable's folder's ../plugins.
    static void SetPluginFolder(const std::string& strFolder);
    static std::string GetPluginFolder();

    // Loads the plug-in unless bound already; true when bound. A plug-in lacking one of the five
    // functions is unloaded again.
    static bool Bind();
    // Forgets the functions and unloads the plug-in; nothing when unbound.
    static void Unbind();
    static bool IsBound();

    // 0 when unbound or when the plug-in refuses.
    static uint32_t Open(const std::string& strName);
    static bool Close(uint32_t nHandle);
    static bool Write(uint32_t nHandle, const unsigned char* pBytes, uint32_t nLength, uint32_t& nWritten,
                      uint32_t nTimeoutMs);
    static bool Read(uint32_t nHandle, unsigned char* pBuffer, uint32_t nCapacity, uint32_t& nRead,
                     uint32_t nTimeoutMs);
    // Appends the plug-in's device names, each cut to at most nMaxNameBytes bytes (at a character
    // boundary); false when unbound or the plug-in gives no list.
    static bool ListDevices(std::vector<std::string>& vecNames, size_t nMaxNameBytes);
};

} // namespace vlq
