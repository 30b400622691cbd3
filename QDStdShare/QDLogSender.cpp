// QDStdShare - base library
// QDLogSender: starting the log receiver without a shell and sending records.
#include "QDLogSender.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "QDDynamicLibrary.h"
#include "QDProcessUtility.h"

// Launches a separate receiver program and passes log records to it over a channel. Start stores
// kind, target and id, returns at once when the receiver's alive mark is up, and otherwise spawns
// the program and polls for that mark. Send opens the channel from the stored values when it is
// not open, so Start has to come first. The marks are pid files whose names are built here from
// kind, target and id.
extern char** environ;

namespace
{
const char kReceiverMarkPrefix[] = "LogReciver_";
const char kTargetMarkPrefix[] = "LogTarget_";

// The receiver must be a regular file of root or this user that nobody else may change.
bool IsTrustedProgram(const CQDString& path)
{
    struct stat st {};
    if (stat(path.GetBuffer(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // stat follows symbolic links, so owner and mode are those of the file that would really run.
    if (st.st_uid != 0 && st.st_uid != getuid())
        return false;
    // Mode 0755 passes because 0755 & 0022 is 0; 0775 leaves 0020 and is refused.
    return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 && access(path.GetBuffer(), X_OK) == 0;
}
}  // namespace

namespace
{
// Built during static initialisation, whose order across source files is not fixed, so other
// static initialisers must not rely on GetGlobal.
CQDLogSender g_objLogSender;
}

CQDLogSender& CQDLogSender::GetGlobal() { return g_objLogSender; }

CQDLogSender::CQDLogSender() : m_nKind(CQDLogProcessCommunicator::KIND_APP) {}

CQDLogSender::~CQDLogSender()
{
    if (m_objChannel.IsOpen())
        m_objChannel.Close();
}

const char* CQDLogSender::GetKindName(int kind)
{
    switch (kind)
    {
    case CQDLogProcessCommunicator::KIND_APP:
        return "App";
    case CQDLogProcessCommunicator::KIND_PROC:
        return "Proc";
    case CQDLogProcessCommunicator::KIND_DEBUG:
        return "Debug";
    default:
        // An empty text rather than null, because Start reads the first character without a null
        // check.
        return "";
    }
}

CQDString CQDLogSender::GetReceiverMarkName(int kind, const char* target, const char* id)
{
    CQDString name(kReceiverMarkPrefix);
    name += CQDLogProcessCommunicator::GetChannelName(kind, target, id);
    return name;
}

CQDString CQDLogSender::GetTargetMarkName(const char* target)
{
    CQDString name(kTargetMarkPrefix);
    name += target;
    return name;
}

bool CQDLogSender::IsReceiverAlive(int kind, const char* target, const char* id)
{
    return IsPidFileAlive(GetReceiverMarkName(kind, target, id).GetBuffer());
}

bool CQDLogSender::CreateReceiverMark(int kind, const char* target, const char* id)
{
    return CreatePidFile(GetReceiverMarkName(kind, target, id).GetBuffer(), true);
}

void CQDLogSender::RemoveReceiverMark(int kind, const char* target, const char* id)
{
    RemovePidFile(GetReceiverMarkName(kind, target, id).GetBuffer());
}

bool CQDLogSender::IsTargetAlive(const char* target) { return IsPidFileAlive(GetTargetMarkName(target).GetBuffer()); }

bool CQDLogSender::CreateTargetMark(const char* target)
{
    return CreatePidFile(GetTargetMarkName(target).GetBuffer(), true);
}

void CQDLogSender::RemoveTargetMark(const char* target) { RemovePidFile(GetTargetMarkName(target).GetBuffer()); }

bool CQDLogSender::Start(int kind, const char* target, const char* outputPath, const char* id)
{
    // Stored before any check, so Send can open the channel even when Start returns early because
    // the receiver already runs.
    m_nKind = kind;
    m_strTarget = target;
    m_strId = id;
    if (IsReceiverAlive(kind, target, id))
        return true;

    CQDString program = GetExecutableFolder();
    if (program.GetLength() == 0)
        return false;
    program += "/";
    program += RECEIVER_PROGRAM;
    if (!IsTrustedProgram(program))
        return false;

    CQDString output;
    if (outputPath != nullptr && outputPath[0] != 0)
    {
        // No shell strips the quotes; they reach the receiver as part of the argument, as in
        // /o:"/tmp/a b".
        output = "/o:\"";
        output += outputPath;
        output += "\"";
    }
    CQDString user;
    if (GetKindName(kind)[0] != 0)
    {
        user = "/u:";
        user += GetKindName(kind);
    }
    // argv holds bare pointers, so these copies must live until posix_spawn returns. Unused
    // options stay in the list as empty strings, which keeps each argument at a fixed position.
    const CQDString targetText(target);
    const CQDString idText(id);
    char* argv[] = {const_cast<char*>(RECEIVER_PROGRAM), const_cast<char*>(targetText.GetBuffer()),
                    const_cast<char*>(idText.GetBuffer()), const_cast<char*>(output.GetBuffer()),
                    const_cast<char*>(user.GetBuffer()), nullptr};
    pid_t child = -1;
    // posix_spawn returns an error number instead of setting errno, so any nonzero result is a
    // failure.
    if (posix_spawn(&child, program.GetBuffer(), nullptr, nullptr, argv, environ) != 0)
        return false;

    // Each round ends with a 50 ms sleep, so 1201 rounds wait about 60 seconds before giving up.
    for (int i = 0; i < START_POLLS; ++i)
    {
        if (IsReceiverAlive(kind, target, id))
            return true;
        int status = 0;
        // WNOHANG keeps the poll from blocking. It also reaps a child that has ended, and no
        // further waiting for it makes sense then.
        if (waitpid(child, &status, WNOHANG) == child)
            return IsReceiverAlive(kind, target, id);  // the receiver ended without marking itself
        std::this_thread::sleep_for(std::chrono::milliseconds(START_POLL_INTERVAL_MS));
    }
    return false;
}

bool CQDLogSender::Send(const CQDLogPacket& packet)
{
    if (packet.GetBuffer() == nullptr)
        return false;
    if (!m_objChannel.IsOpen() &&
        !m_objChannel.Open(m_nKind, m_strTarget.GetBuffer(), m_strId.GetBuffer(), false))
        return false;
    return m_objChannel.Write(packet.GetBuffer(), packet.GetTotalLength()) == CQDProcessCommunicator::RESULT_DONE;
}
