// QDStdShare - base library
// QDLogProcessCommunicator: the log channel named after a log target (and a sender id for kind 2).
#pragma once

#include "QDProcessCommunicator.h"

class CQDLogProcessCommunicator : public CQDProcessCommunicator
{
public:
    // Sender kinds.
    enum : int
    {
        KIND_APP = 1,
        KIND_PROC = 2,
        KIND_DEBUG = 3,
    };

    // A log channel is opened by kind and target only.
    bool Open(const char* name, bool reader) override;
    virtual bool Open(int kind, const char* target, const char* id, bool reader);

    // The channel name: target, or target + "_" + id for kind 2.
    static CQDString GetChannelName(int kind, const char* target, const char* id);
};
