// simulator - the program qddevsim
// Runs the devices of a device file on loopback until SIGTERM or SIGINT:
//   qddevsim --config F [--definitions F] [--model F] [--ready-file F] [--broadcast]
// The definitions default to the build's qdres200.dat beside the program (../Resources/...), the
// model to the source tree's resources/model/GenericNIF.xml. Once every socket is bound, the
// ready file (written atomically) lists the ports and the devices. No password or community is
// ever printed. A failure is one line on stderr and status 1: the file and line of a device file
// or model that is not valid, the path of a file that cannot be read, the port that is in use.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "DevSimConfig.h"
#include "DevSimDefinitions.h"
#include "DevSimFileException.h"
#include "DevSimModel.h"
#include "DevSimReadyFile.h"
#include "DevSimulator.h"
#include "QDException.h"

namespace
{
// A stop that takes longer than this is a hang: the process ends without waiting for it.
constexpr unsigned kStopWatchdogSeconds = 10;

int Usage()
{
    std::fprintf(stderr, "usage: qddevsim --config FILE [--definitions FILE] [--model FILE] [--ready-file FILE] [--broadcast]\n");
    return 2;
}

std::string ProgramFolder()
{
    char aPath[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", aPath, sizeof aPath - 1);
    std::string strPath(aPath, n > 0 ? static_cast<size_t>(n) : 0);
    const size_t nSlash = strPath.rfind('/');
    return nSlash == std::string::npos ? std::string(".") : strPath.substr(0, nSlash);
}

// Reads one input file: a failure that names no file of its own is told as the file's, in the
// words of what (what the file should be).
template <class TRead>
auto ReadInput(const std::string& strPath, const char* szWhat, TRead read) -> decltype(read())
{
    try
    {
        return read();
    }
    catch (EDevSimFileException*)
    {
        throw;
    }
    catch (EQDPathErrorException*)
    {
        throw;
    }
    catch (EQDException* pEx)
    {
        TQDExceptionHolder holder(pEx);
        const std::string strReason = std::string("not ") + szWhat + " (" + pEx->GetMessage().GetBuffer() + ")";
        QD_THROW_ARGS(EDevSimFileException, "QDDevSim", "qddevsim", strPath.c_str(), 0, strReason.c_str());
    }
}

// The failure in words, naming the file and line, the file that cannot be read or the port that
// cannot be bound.
std::string Describe(EQDException* pEx)
{
    if (auto* pFile = dynamic_cast<EDevSimFileException*>(pEx))
        return pFile->GetPlacedReason().GetBuffer();
    if (auto* pPath = dynamic_cast<EQDPathErrorException*>(pEx))
    {
        std::string strText = std::string("cannot read ") + pPath->GetFilePath().GetBuffer();
        if (pPath->GetSystemErrorCode() != 0)
            strText += std::string(": ") + std::strerror(pPath->GetSystemErrorCode());
        return strText;
    }
    if (auto* pSocket = dynamic_cast<EQDCommunicationException*>(pEx))
    {
        // The address is "address:port".
        const std::string strWhere = pSocket->GetAddress().GetBuffer();
        const size_t nColon = strWhere.rfind(':');
        const std::string strError = std::strerror(pSocket->GetSystemErrorCode());
        if (pSocket->GetSystemErrorCode() == EADDRINUSE && nColon != std::string::npos)
            return "port " + strWhere.substr(nColon + 1) + " in use on " + strWhere.substr(0, nColon) + ": " + strError;
        return "cannot bind " + strWhere + ": " + strError;
    }
    return pEx->GetMessage().GetBuffer();
}

int Run(int argc, char** argv)
{
    std::string strConfig;
    std::string strDefinitions = ProgramFolder() + "/../Resources/Settings/Resources/Default/qdres200.dat";
    std::string strModel = QD_DEVSIM_MODEL;
    std::string strReady;
    bool bBroadcast = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string strArg = argv[i];
        const bool bHasValue = i + 1 < argc;
        if (strArg == "--config" && bHasValue)
            strConfig = argv[++i];
        else if (strArg == "--definitions" && bHasValue)
            strDefinitions = argv[++i];
        else if (strArg == "--model" && bHasValue)
            strModel = argv[++i];
        else if (strArg == "--ready-file" && bHasValue)
            strReady = argv[++i];
        else if (strArg == "--broadcast")
            bBroadcast = true;
        else
            return Usage();
    }
    if (strConfig.empty())
        return Usage();

    // The signals are taken by sigwait below; every thread started afterwards inherits the mask.
    sigset_t setStop;
    sigemptyset(&setStop);
    sigaddset(&setStop, SIGTERM);
    sigaddset(&setStop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &setStop, nullptr);

    const SDevSimConfig config = ReadInput(strConfig, "a device file", [&] { return CDevSimConfig::ParseFile(strConfig); });
    CDevSimModel model;
    ReadInput(strModel, "a model", [&] { model.LoadFile(strModel); });
    auto spDefinitions = ReadInput(strDefinitions, "a definition archive",
                                   [&] { return std::make_unique<CDevSimArchiveDefinitions>(strDefinitions); });
    CDevSimulator simulator(model, config);
    simulator.Bind(bBroadcast);
    simulator.Start(*spDefinitions);
    if (bBroadcast && !simulator.IsBroadcasting())
        std::fprintf(stderr, "qddevsim: more interfaces than lo: no broadcast or multicast listener\n");
    const std::string strText = simulator.ReadyText();
    std::fputs(strText.c_str(), stdout);
    std::fflush(stdout);
    if (!strReady.empty())
        DevSimWriteFileAtomically(strReady, strText);

    int nSignal = 0;
    sigwait(&setStop, &nSignal);
    alarm(kStopWatchdogSeconds);
    simulator.Stop();
    if (!strReady.empty())
        std::remove(strReady.c_str());
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    try
    {
        return Run(argc, argv);
    }
    catch (EQDException* pEx)
    {
        TQDExceptionHolder holder(pEx);
        std::fprintf(stderr, "qddevsim: %s\n", Describe(pEx).c_str());
        return 1;
    }
}
