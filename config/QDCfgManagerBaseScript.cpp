// config - configuration manager
// QDCfgManagerBaseScript: CQDCfgManagerBase, the script functions that dialog scripts reach by name.
#include "QDCfgManagerBase.h"
#include "QDTrace.h"

namespace
{
const char* const kModule = "QDConfig";
const char* const kFile = "QDCfgManagerBaseScript";

// TODO: the functions work on the calling record and its completions, which the device records
// provide; until then a call is refused as unsupported.
[[noreturn]] void Refuse(const char* szName)
{
    QD_THROW_ARGS(EQDUnsupportedException, kModule, kFile, szName);
}
} // namespace

#define QD_CFG_REFUSED_SCRIPT_FUNCTION(Name)                                                                        \
    void CQDCfgManagerBase::Name(IQDScriptExtendIF*, const CQDString&, CQDScriptParams&, void*) { Refuse(#Name); }

QD_CFG_REFUSED_SCRIPT_FUNCTION(ExtendRefreshData)
QD_CFG_REFUSED_SCRIPT_FUNCTION(ExtendGetConfigValue)
QD_CFG_REFUSED_SCRIPT_FUNCTION(ExtendIsProxyEnable)
QD_CFG_REFUSED_SCRIPT_FUNCTION(ExtendGetProxyAddress)
QD_CFG_REFUSED_SCRIPT_FUNCTION(ExtendGetProxyPort)
QD_CFG_REFUSED_SCRIPT_FUNCTION(ExtendGetVerInfoValue)
QD_CFG_REFUSED_SCRIPT_FUNCTION(ExtendGetVerInfoCount)
QD_CFG_REFUSED_SCRIPT_FUNCTION(ExtendExecOperation)
QD_CFG_REFUSED_SCRIPT_FUNCTION(ExtendOutputData)
QD_CFG_REFUSED_SCRIPT_FUNCTION(ExtendExecCommand)
QD_CFG_REFUSED_SCRIPT_FUNCTION(ExtendGetAppName)
