// QDDevices - device records
// QDCMNIFInfoPending: the QDPC commands whose exchanges are not written yet. Each fails with
// EQDUnsupportedException through its command's failure completion, so no caller waits for an
// end that never comes.
// TODO: reboot polling and the device operations replace these one by one.
#include "QDCMNIFInfo.h"

void CQDCMNIFInfo::execGetStatusListInfoQDPC() { PostUnsupported("execGetStatusListInfoQDPC"); }
void CQDCMNIFInfo::execExecCommandQDPC() { PostUnsupported("execExecCommandQDPC"); }
void CQDCMNIFInfo::execRebootPollingQDPC()
{
    m_bRebooting = false;
    m_bRebootingError = true;
    PostUnsupported("execRebootPollingQDPC");
}
void CQDCMNIFInfo::execExecOperationSNMP() { PostUnsupported("execExecOperationSNMP"); }
bool CQDCMNIFInfo::execGetCurrentPowerStateQDPC()
{
    PostUnsupported("execGetCurrentPowerStateQDPC");
    return false;
}
bool CQDCMNIFInfo::execRecoveryFromPowerSavingQDPC()
{
    PostUnsupported("execRecoveryFromPowerSavingQDPC");
    return false;
}
void CQDCMNIFInfo::execBatchSettingGetDetailQDPC() { PostUnsupported("execBatchSettingGetDetailQDPC"); }
void CQDCMNIFInfo::execBatchSettingSetDetailQDPC() { PostUnsupported("execBatchSettingSetDetailQDPC"); }
