// QDDevices - device records
// QDCMWrapper: CQDCMWrapper, the device layer's owner of the module engine, with the per-operation
// time-out and retry table and the switches of the search routes.
#pragma once

#include <list>
#include <map>

#include "QDCMApi.h"
#include "QDString.h"
#include "QDWebCfgClientIF.h"

class CDUIXmlGenerator;
class CQDCallbackInfo;
class CQDScriptCollection;
class CQDXmlDocument;
class CQDLocalizeUtility;
class CQDModuleInstance;
class CQDTarget;
class EQDException;
class IQDCustomCallbackIF;
struct ifaddrs;

// Rows of the time-out and retry table. Each row's name completes its option keys
// "Options/Timeout/<name>" and "Options/Retry/<name>" (QDCMWrapperRowName).
enum QD_CMW_TIMEOUT_ROW : int
{
    QD_CMW_UNLOCK_BASE = 0,
    QD_CMW_UNLOCK_PACKET = 1,
    QD_CMW_GET_PECULIAR = 2,
    QD_CMW_GET_LIST_INFO = 3,
    QD_CMW_GET_DETAIL_PACKET = 4,
    QD_CMW_SET_DETAIL_PACKET = 5,
    QD_CMW_LOCK_PACKET = 6,
    QD_CMW_FACT_RESET_UNLOCK = 7,
    QD_CMW_FACT_RESET_PACKET = 8,
    QD_CMW_REBOOT_FIRST_WAIT = 9,
    QD_CMW_REBOOT_SECOND_WAIT = 10,
    QD_CMW_REBOOT_UNDER_15 = 11,
    QD_CMW_REBOOT_UNDER_30 = 12,
    QD_CMW_REBOOT_UNDER_60 = 13,
    QD_CMW_REBOOT_OVER_60 = 14,
    QD_CMW_REBOOT_MAX = 15,
    QD_CMW_OPERATION_PACKET = 16,
    QD_CMW_GET_POWER_MGMT_PACKET = 17,
    QD_CMW_RECOVERY_POWER_SAVING_INTERVAL = 18,
    QD_CMW_RECOVERY_POWER_SAVING_MAX = 19,
    QD_CMW_ROW_COUNT = 20
};

// The option name of a row ("UnlockBase" ... "RecoveryPowerSavingMax"); empty outside 0 to 19.
const char* QDCMWrapperRowName(int index);

// CQDCMWrapper: embeds the CM API, initialises and terminates it, keeps the time-out and retry
// table that every device command reads and offers the switches of the search and reboot-polling
// instances. Exactly one exists; records and the probe instance hold a pointer to it.
// Start-up order: the static InisializeAPI (path information), Inisialize (the engine with the
// definition archive), then the option setters. At shut-down the owner stops the search and the
// records, then calls Terminate and TerminateAPI; the destructor does not terminate.
// The table is plain integers without a lock: the configuration manager writes it at start-up
// and when the options change, record threads read single rows.
class CQDCMWrapper
{
public:
    CQDCMWrapper();
    CQDCMWrapper(const CQDCMWrapper&) = delete;
    CQDCMWrapper& operator=(const CQDCMWrapper&) = delete;
    virtual ~CQDCMWrapper();

    // Initialises the engine with the archive "qdres200.dat" found through the resource path
    // information of InisializeAPI and the file list "qdres201.dat", after entering the module
    // library's built-in drivers (QDRegisterBuiltInModules); a null target function keeps the
    // wrapper's default. EQDUnexpectedException when InisializeAPI set no resource path;
    // the engine's exception when it fails.
    virtual void Inisialize(QD_NEW_TARGET_FUNC pNewTargetFunc, QD_DELETE_TARGET_FUNC pDeleteTargetFunc,
                            IQDCustomCallbackIF* pCustomCallbackIF);
    virtual void Terminate();
    // One row of the table. The index must lie in 0 to 19; it is not checked.
    virtual void SetTimeout(int index, int ms);
    virtual int GetTimeout(int index);
    // 12000 for row 0, 27000 for row 8, 6000 otherwise (any index).
    virtual int GetDefaultTimeout(int index);
    // The index must lie in 0 to 19; it is not checked.
    virtual void SetRetry(int index, int count);
    // The common user constant "TTL_MULTI" as decimal text.
    virtual void SetMulticastTTL(int ttl);
    // Switches the protocol instances of one search route (1 to 10); the bulk-USB instances are
    // always created, the serial ones never.
    virtual void EnableProbeRoute(int route, bool enable);
    // The index must lie in 0 to 19; it is not checked.
    virtual int GetRetry(int index);
    // 0 for rows 9 and 11 to 15, 1 otherwise (any index, also above 19).
    virtual int GetDefaultRetry(int index);
    virtual void ProcessCallback(int waitMs);
    virtual void PostCommandCallback(CQDModuleInstance* pInstance, CQDTarget* pTarget, QD_CALLBACK_FUNC pFunction,
                                     int argument, void* pParam, EQDException* pException);
    virtual void RepostCallback(CQDCallbackInfo* pInfo);
    virtual CQDCMApi* GetApi();
    // The shared generator that holds the template set; callers bracket their use with
    // ReleaseXmlGenerator, which does nothing.
    virtual CDUIXmlGenerator* GetXmlGenerator();
    virtual void ReleaseXmlGenerator();
    // The cached template files (GetTemplateDefineDocument, GetTemplateActionScript).
    virtual CQDXmlDocument* GetDefineDocument(const char* fileName, const char* fileType);
    virtual CQDScriptCollection* GetActionScript(const char* fileName);
    // The common user constants "COMPortNo", "COMRate", "COMParity", "COMFlow" as decimal texts.
    virtual void SetCOMPort(int portNo, int rate, int parity, int flow);
    // Switches the directed-broadcast instances "<instanceName>.QDPC_for_UDP_Directed_1" to "_5"
    // (and their ".UDP" ports) on for the host's second to fifth network, with the broadcast
    // address in addressMap under the instance path and either in the record's "LDBCAddress_<n>"
    // (the record's target lock held) or, without a record, in the port's user constant
    // "toAddress". A single network gets none.
    // EQDUnexpectedException for an empty instance name, an unreadable interface list or a
    // property that cannot be created (the map is then empty).
    virtual bool SetupDirectedBroadcast(std::map<CQDString, CQDString>& addressMap, const char* instanceName,
                                        CQDTarget* pRecord);
    // The broadcast addresses of the host's IPv4 interfaces (not loopback, with a netmask), in
    // interface order, each text once. EQDUnexpectedException when the list cannot be read.
    virtual void GetBroadcastAddresses(std::list<CQDString>& addresses);
    // The factory of the web-configuration clients of the records' address-book exchanges; an
    // empty one leaves that exchange unsupported. Set at start-up, before records run commands.
    virtual void SetWebCfgClientFactory(const QD_WEBCFG_CLIENT_FACTORY& factory);
    // A new client from the factory (the caller deletes it); null without a factory.
    virtual IQDWebCfgClientIF* NewWebCfgClient();

    // Copies each path information that is not null into the process-wide one, then loads the
    // template set into the shared generator: "Peculiar.dat" as a container, else "Peculiar.xml"
    // as plain XML (whose stream or parser errors end the call).
    static void InisializeAPI(CQDLocalizeUtility* pResourcePathInfo, CQDLocalizeUtility* pTempSetPathInfo);
    // RemoveTemplateFileCache; the template set stays in the generator.
    static void TerminateAPI();
    // The document of a template file, cached by file name: a container's document, else the file
    // parsed as plain XML, else (nothing there) an empty document whose file path is still set.
    // An empty name gives a new empty document each time, not cached (the caller owns it then).
    // Cached documents stay owned by the cache until RemoveTemplateFileCache.
    static CQDXmlDocument* GetTemplateDefineDocument(const char* fileName, const char* fileType);
    // The scripts of a template file, cached by file name: a container's scripts, else the file
    // compiled as source (what compiled before a compile error is kept), else an empty
    // collection. Null for an empty name.
    static CQDScriptCollection* GetTemplateActionScript(const char* fileName);
    // Reads every cached file again into the same objects (pointers handed out stay valid).
    static void ReloadTemplateFileCache();
    // Deletes every cached document and collection.
    static void RemoveTemplateFileCache();
    // The default target functions: a plain record, deleted with delete.
    static CQDTarget* NewDefaultTarget(CQDCMApi* pApi);
    static void DeleteDefaultTarget(CQDCMApi* pApi, CQDTarget* pTarget);
    // The process-wide path informations (resource folder, template-set folder).
    static const CQDLocalizeUtility& GetResourcePathInfo();
    static const CQDLocalizeUtility& GetTemplateSetPathInfo();

    // The broadcast addresses of an interface-address list (the step of GetBroadcastAddresses
    // after the list is read).
    static void CollectBroadcastAddresses(const ifaddrs* pList, std::list<CQDString>& addresses);

protected:
    CQDCMApi m_Api;
    int m_nTimeout[QD_CMW_ROW_COUNT];
    int m_nRetry[QD_CMW_ROW_COUNT];
    QD_WEBCFG_CLIENT_FACTORY m_WebCfgClientFactory;
};
