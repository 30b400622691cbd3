// QDDevices - device records
// QDCMNIFInfoSOAP: the SOAP variants of the record's commands. This system speaks no SOAP to a
// device, so none of them may report a success the device never gave: each fails with
// EQDUnsupportedException through its command's failure completion.
#include "QDCMNIFInfo.h"

void CQDCMNIFInfo::execGetListInfoSOAP() { PostUnsupported("execGetListInfoSOAP"); }
void CQDCMNIFInfo::execGetDetailSOAP() { PostUnsupported("execGetDetailSOAP"); }
void CQDCMNIFInfo::execGetStatusListInfoSOAP() { PostUnsupported("execGetStatusListInfoSOAP"); }
void CQDCMNIFInfo::execRefreshDataSOAP() { PostUnsupported("execRefreshDataSOAP"); }
void CQDCMNIFInfo::execSetDetailSOAP() { PostUnsupported("execSetDetailSOAP"); }
void CQDCMNIFInfo::execFactResetSOAP(int /*mode*/) { PostUnsupported("execFactResetSOAP"); }
void CQDCMNIFInfo::execLoginSOAP() { PostUnsupported("execLoginSOAP"); }
void CQDCMNIFInfo::execChangePasswordSOAP() { PostUnsupported("execChangePasswordSOAP"); }
void CQDCMNIFInfo::execBatchSettingGetDetailSOAP() { PostUnsupported("execBatchSettingGetDetailSOAP"); }
void CQDCMNIFInfo::execBatchSettingSetDetailSOAP() { PostUnsupported("execBatchSettingSetDetailSOAP"); }

void CQDCMNIFInfo::execRebootPollingSOAP()
{
    m_bRebooting = false;
    m_bRebootingError = true;
    PostUnsupported("execRebootPollingSOAP");
}

bool CQDCMNIFInfo::execGetCurrentPowerStateSOAP()
{
    PostUnsupported("execGetCurrentPowerStateSOAP");
    return false;
}

bool CQDCMNIFInfo::execRecoveryFromPowerSavingSOAP()
{
    PostUnsupported("execRecoveryFromPowerSavingSOAP");
    return false;
}
