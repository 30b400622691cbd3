// QDStdShare - base library
// QDLogProcessCommunicator: channel names of the log transport.
#include "QDLogProcessCommunicator.h"

// Opens a log channel under a name made from sender kind, target and id; opening by a bare name is
// refused.
bool CQDLogProcessCommunicator::Open(const char*, bool) { return false; }

bool CQDLogProcessCommunicator::Open(int kind, const char* target, const char* id, bool reader)
{
    const CQDString name = GetChannelName(kind, target, id);
    // The qualified call reaches the base class directly; an unqualified one would end in the
    // override above that returns false.
    return CQDProcessCommunicator::Open(name.GetBuffer(), reader);
}

CQDString CQDLogProcessCommunicator::GetChannelName(int kind, const char* target, const char* id)
{
    CQDString name(target);
    if (kind == KIND_PROC)
    {
        name += "_";
        name += id;
    }
    return name;
}
