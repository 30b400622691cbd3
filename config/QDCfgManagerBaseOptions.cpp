// config - configuration manager
// QDCfgManagerBaseOptions: CQDCfgManagerBase, the options applied to the core, the recovery points
// of the operation log and the device-list columns.
#include "QDCfgManagerBase.h"
#include "QDTrace.h"

namespace
{
const char* const kModule = "QDConfig";
const char* const kFile = "QDCfgManagerBaseOptions";
} // namespace

// TODO: the options are not yet applied to the core (time-outs, retries, search, log) and the
// columns not yet loaded; these operations keep the built-in behaviour meanwhile.

void CQDCfgManagerBase::ApplyOptions()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgManagerBase::ApplyOptions()");
}

void CQDCfgManagerBase::LoadTimeoutOptions()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgManagerBase::LoadTimeoutOptions()");
}

void CQDCfgManagerBase::ApplyLogOptions(bool bStartup)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgManagerBase::ApplyLogOptions(bool bStartup)");
    (void)bStartup;
}

void CQDCfgManagerBase::SetTimeoutOption(const char* szName, int nIndex)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgManagerBase::SetTimeoutOption(const char* szName, int nIndex)");
    (void)szName;
    (void)nIndex;
}

void CQDCfgManagerBase::RecordRecoveryPoint()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgManagerBase::RecordRecoveryPoint()");
}

void CQDCfgManagerBase::EndRecoveryPoint()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgManagerBase::EndRecoveryPoint()");
}

void CQDCfgManagerBase::LoadNIFListColumns()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgManagerBase::LoadNIFListColumns()");
}
