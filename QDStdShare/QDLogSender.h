// QDStdShare - base library
// QDLogSender: starts the log receiver program when it is not running and sends log records to it.
#pragma once

#include "QDLogPacket.h"
#include "QDLogProcessCommunicator.h"

class CQDLogSender
{
public:
    // The receiver program, looked for in the application's own folder only.
    static constexpr const char* RECEIVER_PROGRAM = "QDLogRecv";

    CQDLogSender();
    CQDLogSender(const CQDLogSender&) = delete;
    CQDLogSender& operator=(const CQDLogSender&) = delete;
    virtual ~CQDLogSender();

    // Starts the receiver for the target unless it is alive already; true once its alive mark is up.
    bool Start(int kind, const char* target, const char* outputPath, const char* id);
    // Sends the record as one frame, opening the channel as the writer when needed.
    bool Send(const CQDLogPacket& packet);

    // The alive marks: "LogReciver_" + target (+ "_" + id for kind 2), and "LogTarget_" + target.
    static CQDString GetReceiverMarkName(int kind, const char* target, const char* id);
    static CQDString GetTargetMarkName(const char* target);
    static bool IsReceiverAlive(int kind, const char* target, const char* id);
    static bool CreateReceiverMark(int kind, const char* target, const char* id);
    static void RemoveReceiverMark(int kind, const char* target, const char* id);
    static bool IsTargetAlive(const char* target);
    static bool CreateTargetMark(const char* target);
    static void RemoveTargetMark(const char* target);
    // The process-wide sender, made at start-up; nothing starts it unless asked.
    static CQDLogSender& GetGlobal();
    // The user-kind name passed to the receiver ("App", "Proc", "Debug"), or empty.
    static const char* GetKindName(int kind);

    // How often and how long Start waits for the receiver's alive mark.
    static constexpr int START_POLLS = 1201;
    static constexpr int START_POLL_INTERVAL_MS = 50;

private:
    CQDLogProcessCommunicator m_objChannel;
    int m_nKind;
    CQDString m_strTarget;
    CQDString m_strId;
};
