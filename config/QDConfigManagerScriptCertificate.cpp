// QDConfig - configuration
// QDConfigManagerScriptCertificate: the certificate import of the device dialogs: a certificate
// file written as "cert.bin" through the USB configuration port of the device being set.
#include <string>

#include "QDConfigManager.h"
#include "QDFileStream.h"
#include "QDStream.h"
#include "VLSDK/BSTFTPOperator.h"

namespace
{
// The largest file that is imported, and the longest password.
constexpr int kMaxCertificateBytes = 65534;
constexpr int kMaxPasswordBytes = 254;
// The operator's exchange: one retry, 15 s per block.
constexpr uint32_t kRetryCount = 1;
constexpr uint32_t kTimeoutMs = 15000;
const char* const kDeviceFileName = "cert.bin";
// The device's error classes as the operator reports them, and what the file not sent counts as.
constexpr uint32_t kDeviceErrorFirst = 0x80002001;
constexpr uint32_t kDeviceErrorLast = 0x80002007;
constexpr uint32_t kNotSent = 0x80002006;
// Results of the import.
constexpr int kImported = 0;
constexpr int kFailed = 99;

// A path through an application bundle or an installer package is not read.
bool IsInsidePackage(const std::string& path)
{
    size_t start = 0;
    while (start <= path.size())
    {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(start, end - start);
        for (const char* suffix : {".app", ".pkg"})
        {
            const size_t length = std::char_traits<char>::length(suffix);
            if (part.size() >= length && part.compare(part.size() - length, length, suffix) == 0)
                return true;
        }
        start = end + 1;
    }
    return false;
}

// The device's error class of a failed write: 1 to 5, or 99 for any other failure.
int DeviceErrorClass(uint32_t nResult)
{
    if (nResult < kDeviceErrorFirst || nResult > kDeviceErrorLast)
        return kFailed;
    static const int classes[] = {1, 2, 3, 4, 4, 5, 5};
    return classes[nResult - kDeviceErrorFirst];
}

// The whole file when it is at most the limit; false (nothing kept) when it is larger or was not
// read completely. A file that cannot be opened or read raises the stream's exception.
bool ReadCertificate(const CQDString& strPath, std::string& bytes)
{
    CQDFileStream stream;
    stream.SetName(strPath.GetBuffer());
    stream.Open(QD_STREAM_MODE_READ);
    const int size = stream.GetSize();
    bool bComplete = false;
    if (size >= 0 && size <= kMaxCertificateBytes)
    {
        bytes.assign(static_cast<size_t>(size), '\0');
        int done = 0;
        while (done < size)
        {
            const int count = stream.Read(&bytes[static_cast<size_t>(done)], size - done);
            if (count <= 0)
                break;
            done += count;
        }
        bComplete = done == size;
    }
    stream.Close();
    if (!bComplete)
        bytes.clear();
    return bComplete;
}
} // namespace

int CQDConfigManager::ImportCertificate(const CQDString& strPath, int nKind, const CQDString& strPassword,
                                        const CQDString& strDevice)
{
    // A longer password would not reach the device whole: nothing is read or sent.
    if (strPassword.GetLength() > kMaxPasswordBytes)
        return kFailed;
    const std::string path(strPath.GetBuffer(), static_cast<size_t>(strPath.GetLength()));
    std::string bytes;
    const bool bRead = !IsInsidePackage(path) && ReadCertificate(strPath, bytes);
    const std::string password(strPassword.GetBuffer(), static_cast<size_t>(strPassword.GetLength()));
    const std::string device(strDevice.GetBuffer(), static_cast<size_t>(strDevice.GetLength()));

    void* pHandle = nullptr;
    const uint32_t openResult = CreateTFTPOperator(device.c_str(), &pHandle, kRetryCount, kTimeoutMs);
    uint32_t writeResult = 0;
    if (openResult == 0)
    {
        writeResult = bRead ? TFTPWriteFile(pHandle, kDeviceFileName, static_cast<uint32_t>(nKind),
                                            reinterpret_cast<const uint8_t*>(bytes.data()),
                                            static_cast<uint32_t>(bytes.size()), password.c_str(), nullptr)
                            : kNotSent;
    }
    const uint32_t closeResult = DeleteTFTPOperator(pHandle);
    if (openResult == 0 && writeResult != 0)
        return DeviceErrorClass(writeResult);
    return openResult == 0 && closeResult == 0 ? kImported : kFailed;
}
