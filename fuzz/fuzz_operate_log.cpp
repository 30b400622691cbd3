// fuzz - fuzz targets
// fuzz_operate_log: bytes as an existing operation log, then Open and three Writes. The file must end
// with a valid header and the three records; a file that is not a log is kept byte for byte as ".bak".
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "FuzzFiles.h"
#include "QDException.h"
#include "QDOperateLog.h"

namespace
{
const std::string& Folder()
{
    static const std::string folder = FuzzScratchFolder("qd_fuzz_operate_log");
    return folder;
}

bool IsHex8(const std::string& text, size_t at)
{
    for (size_t i = at; i < at + 8; ++i)
        if (std::isxdigit(static_cast<unsigned char>(text[i])) == 0)
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = Folder() + "/Operate.log";
    const std::string backup = path + ".bak";
    std::remove(backup.c_str());
    const std::string input(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << input;
    }
    CQDOperateLog log;
    log.SetFilePath(path.c_str());
    log.SetMaxFileSize(0);
    log.SetEnable(true);
    const CQDString detail("\tMIB.sysName,a,b");
    try
    {
        log.Open(false);
        log.Write("SET", "Start", 0, "00:1B:00:00:00:01", "Model", "192.0.2.1", 0, nullptr);
        log.Write("SET", "Done", 0, "00:1B:00:00:00:01", "Model", "192.0.2.1", 0, &detail);
        log.Write("RECOVERYPOINT", "Done", 1, "", "", "", 0, nullptr);
        log.Close();
    }
    catch (EQDException* pEx)
    {
        pEx->Delete();
        __builtin_trap();
    }
    const std::string file = FuzzReadFile(path);
    if (file.size() < 17 || !IsHex8(file, 0) || !IsHex8(file, 8) || file[16] != '\n')
        __builtin_trap();
    const size_t end = std::stoul(file.substr(0, 8), nullptr, 16);
    if (end > file.size())
        __builtin_trap();
    // The newest three records end at the write position, the last one with its fields.
    const std::string tail = file.substr(0, end);
    const std::string last = ",RECOVERYPOINT,Done,1,,,,0\n";
    if (tail.size() < last.size() || tail.compare(tail.size() - last.size(), last.size(), last) != 0)
        __builtin_trap();
    if (tail.find(",SET,Done,0,00:1B:00:00:00:01,Model,192.0.2.1,1\n\tMIB.sysName,a,b\n\n") == std::string::npos)
        __builtin_trap();
    const bool setAside = access(backup.c_str(), F_OK) == 0;
    if (setAside && FuzzReadFile(backup) != input)
        __builtin_trap();
    if (setAside && input.empty())
        __builtin_trap();
    return 0;
}
