// config - configuration manager
// QDCfgNIFInfo: CQDCfgNIFInfo, the application's record of one device interface.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#include "DUIManager.h"
#include "QDCMNIFInfo.h"
#include "QDNIFInfoIF.h"

class CDUIIOData;
class CQDCfgManagerBase;

// One value of the snapshot of what was read from the device: the item's "enable" and modified
// flags then, its value as text in UTF-8 and the charset that text had before (UTF-8 when it
// needed no conversion).
struct QDCFG_GET_DETAIL_NIF_INFO
{
    bool bEnable = false;
    bool bModify = false;
    CQDString strValue;
    int eCharset = QD_CHARSET_UTF8;
};

// CQDCfgNIFInfo: every record that the module engine makes during a search is one of these (the
// manager's target function creates it). Besides the core record it owns the dialog manager of
// the device's settings dialog, whose scripts get the record as their user pointer; it is a row of
// the device list (IQDNIFInfoIF), keeps a snapshot of the values read from the device for the
// operation log, writes the operation-log records of its commands, and tells its listeners when
// it is deleted.
// Threads: the log hooks run on the record's command thread; RebuildDetail and ResetDUIManager on
// the operation that read the details; GetValueString wherever the list needs a text. The snapshot
// has no lock of its own; the listener list has one (listeners come and go from several threads).
class CQDCfgNIFInfo : public CQDCMNIFInfo, public IQDNIFInfoIF
{
public:
    // Told when a record is deleted.
    class IDeleteListener
    {
    public:
        virtual void OnDeleteNIFInfo(CQDCfgNIFInfo* pNIFInfo) = 0;
        virtual ~IDeleteListener() = default;
    };

    // nifInfoType: 0 an interface record, 1 a batch-setting record.
    explicit CQDCfgNIFInfo(int nifInfoType = 0);
    CQDCfgNIFInfo(const CQDCfgNIFInfo&) = delete;
    CQDCfgNIFInfo& operator=(const CQDCfgNIFInfo&) = delete;
    // Tells every registered listener first, once per registration, in registration order.
    ~CQDCfgNIFInfo() override;

    // ---- the operation-log records of the commands (nothing while the log is off; the log's
    // exceptions pass)
    // "Start" of a settings transfer: a line per changed item with its old and new values.
    void OperateLogStart(const char* kind, unsigned int logID) override;
    // The transfer's result (0 "Done", 1 "Failed"), without device fields.
    void OperateLogEnd(const char* kind, unsigned int logID, bool bFailed, const char* resultText,
                       const char* detail) override;
    // "Start" of a command; the factory reset lists the values it discards.
    void OperateLogItemStart(const char* item, const char* kind, unsigned int logID, int reserved) override;
    // The command's result, with the detail (such as "ResultCode=") after the command.
    void OperateLogItemEnd(const char* item, const char* kind, unsigned int logID, bool bFailed,
                           const char* resultText, int reserved, const char* detail) override;
    // Empties the snapshot, then the record's detail information.
    bool RefreshDetailInfoSet() override;

    // Stores the manager; appends the shared control factory to the dialog manager (again on every
    // call); with a manager, the dialog manager takes its template localiser, its script functions
    // and its caption as dialog title.
    virtual void SetConfigManager(CQDCfgManagerBase* pConfigManager);
    virtual CQDCfgManagerBase* GetConfigManager();
    virtual CDUIManager* GetDUIManager();
    // The dialog manager analyses the record's detail definitions (values from the set itself).
    virtual void ResetDUIManager();
    // The snapshot again from the dialog manager's items that have a property path.
    virtual void RebuildDetail();
    // The snapshot entry of a property path, or null.
    virtual QDCFG_GET_DETAIL_NIF_INFO* FindGetDetailInfo(const char* path);

    // ---- the device-list row
    // The list value of the name; false when the record has none.
    bool GetValue(const char* name, CQDVariant& value) override;
    // The column text of the name (QDCfgNIFInfoValueText.h); bForce shows the address even where
    // the list would not.
    CQDString GetValueString(const char* name, bool bForce) override;
    // The module engine destroys the record.
    void Release() override;
    // The manager's state of the record (0 without a manager).
    int GetState() override;
    virtual bool IsDoubling();
    virtual void SetDoubling(bool bDoubling);

    // Appends the listener (a listener may be registered more than once); removes every occurrence.
    void AddListener(IDeleteListener* pListener);
    void RemoveListener(IDeleteListener* pListener);
    // The item's values are never written: "logging" false, a secret data type (passwords, cipher
    // and WEP keys) or a property marked secret.
    bool IsSecretItem(CDUIIOData* pIOData);

protected:
    // The value as text in UTF-8; *pCharset the charset the text had (UTF-8 for the other kinds).
    static CQDString ValueTextUTF8(const CQDVariant& value, int* pCharset);
    // The detail lines of the changed items of a settings transfer.
    CQDString BuildChangedItemLines();
    // TAB, the command, ",#NULL#,1" (for a command); the reset's lines; TAB and the extra text.
    CQDString BuildCommandDetail(const char* command, const char* extra, bool bResetLines);
    // One record; the device fields are the "MACAddress", "ModelName" and "IPAddress" texts.
    void WriteOperateLogRecord(const char* operation, const char* state, long result, bool bWithDevice,
                               unsigned int logID, const CQDString& detail);
    void NotifyDeleteListeners();

    std::atomic<bool> m_bDoubling;
    CQDCfgManagerBase* m_pConfigManager;
    CDUIManager m_DUIManager;
    std::map<CQDString, QDCFG_GET_DETAIL_NIF_INFO> m_GetDetailNIFInfoMap;
    std::vector<IDeleteListener*> m_pListeners;
    std::mutex m_ListenerSync;
};
