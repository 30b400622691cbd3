// simulator - loopback device simulator
// CDevSimDevice: one simulated generic NIF: its values and staged values, the administrator lock,
// the power state, the reboot timer, and the test control API (values, password, power, factory
// values, request counters, fault injection). Every operation takes the device's lock, so tests
// may call it while the simulator's thread answers requests.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "DevSimConfig.h"
#include "DevSimModel.h"
#include "DevSimSNMPAgent.h"

class CDevSimQDPCCoder;
class CDevSimSLPResponder;

class CDevSimDevice
{
public:
    using TClock = std::chrono::steady_clock;

    // QDPC results the device answers.
    static constexpr uint16_t kResultOK = 0x0000;
    static constexpr uint16_t kResultWrongPassword = 0x1000;
    static constexpr uint16_t kResultNotLocked = 0xF001;
    static constexpr uint16_t kResultOutsideBlock = 0xF002;
    static constexpr uint16_t kResultBadMode = 0xF003;
    static constexpr uint16_t kResultUnknownFunction = 0xFF00;
    // LockMode values of the exclusive function.
    static constexpr int kLockTake = 240;
    static constexpr int kLockCommit = 1;
    static constexpr int kLockCommitAlso = 129;
    static constexpr int kLockRelease = 0;
    static constexpr int kLockReleaseAlso = 128;
    static constexpr int kResetAll = 254;
    static constexpr int kResetKeepTCPIP = 253;
    // PowerMgmtCommand values and replies.
    static constexpr int kPowerWake = 1;
    static constexpr int kPowerSleep = 2;
    static constexpr int kPowerAccepted = 0;
    static constexpr int kPowerRefused = 1;

    CDevSimDevice(const CDevSimModel& model, const SDevSimDeviceConfig& config, uint32_t nBlock, uint32_t nMask);
    CDevSimDevice(const CDevSimDevice&) = delete;
    CDevSimDevice& operator=(const CDevSimDevice&) = delete;

    // The protocols: one datagram from a host (dotted address); the reply, empty for none.
    std::string HandleQDPC(const std::string& strDatagram, const std::string& strFrom, const CDevSimQDPCCoder& coder);
    std::string HandleSNMP(const std::string& strDatagram, const CDevSimSNMPAgent& agent);
    std::string HandleSLP(const std::string& strDatagram, const CDevSimSLPResponder& responder);
    // Ends a lock whose time is up, a reboot or a wake-up that is due.
    void Tick();

    // ---- test control ------------------------------------------------------------------------
    const SDevSimDeviceConfig& Config() const { return m_Config; }
    std::string Address();
    std::string MAC();
    std::string GetValue(const std::string& strPath);
    void SetValue(const std::string& strPath, const std::string& strValue);
    // The staged value of a set not yet committed; empty when none.
    std::string GetStagedValue(const std::string& strPath);
    std::string GetPassword();
    void SetPassword(const std::string& strPassword);
    bool IsAsleep();
    void SetAsleep(bool bAsleep);
    std::string GetFactoryValue(const std::string& strPath);
    void SetFactoryValue(const std::string& strPath, const std::string& strValue);
    bool IsLocked();
    bool IsRebooting();
    int RebootCount();
    // The result the operation leaves in its result path.
    void SetOperationResult(int nResult);
    // Operations carried out and the events they answered, in order ("ResetScanFolder",
    // "EVENT_OPERATION_ACCEPTED").
    std::vector<std::string> Events();

    // Requests by key ("QDPC 01/0020 S" by device type, function and letter; "SNMP"; "SNMP
    // Login" and "SNMP Logout" of the secure session; "SLP"):
    // count and the time of the latest; every request key in arrival order.
    int RequestCount(const std::string& strKey);
    TClock::time_point LastRequest(const std::string& strKey);
    std::vector<std::string> RequestLog();
    // The LockMode of every exclusive request, in arrival order (emptied with the requests).
    std::vector<int> LockModes();
    void ClearRequests();
    // Datagrams dropped as truncated, oversized or unknown.
    int DroppedCount();

    // Faults: no answer at all; silent for good from the next reboot on; answers from another
    // address of the block (empty: its own); SNMP sets refused with that status and index.
    void SetSilent(bool bSilent);
    // QDPC replies that end inside their header.
    void SetMalformedReplies(bool bMalformed);
    void SetNeverReturns(bool bNeverReturns);
    void SetAnswerAddress(const std::string& strAddress);
    std::string AnswerAddress();
    void RefuseSets(int nStatus, int nIndex);
    // Secure SNMPv1 replies made wrong on purpose (another engine, a status, a wrong code).
    void SetSecureReplyOptions(const SDevSimSecureReplyOptions& options);

private:
    class CStore;
    friend class CStore;

    std::string AnswerQDPC(const std::string& strDatagram, const std::string& strFrom, const CDevSimQDPCCoder& coder);
    bool Quiet(TClock::time_point now) const;
    void Count(const std::string& strKey, TClock::time_point now);
    std::string Read(const std::string& strPath) const;
    bool IsInBlock(const std::string& strAddress) const;
    void ExpireLock(TClock::time_point now);
    void Reboot(TClock::time_point now);
    void ResetToFactory(bool bKeepTCPIP);
    void RunOperations(const std::string& strPath, const std::string& strValue);
    const uint16_t* Mode0Mask(uint8_t nDeviceType, uint16_t nFunction, uint16_t& nMask) const;
    // The password the lock's end carries becomes the device's when its cipher type lets it be read.
    void TakeCarriedPassword(const std::string& strPassword, bool bHasPassword, uint16_t nCipherType);
    uint16_t Exclusive(const std::map<std::string, std::string>& mapFields, const std::string& strPassword,
                       bool bHasPassword, const std::string& strFrom, TClock::time_point now, bool& bReboot);

    const CDevSimModel& m_Model;
    const SDevSimDeviceConfig m_Config;
    const uint32_t m_nBlock;
    const uint32_t m_nMask;
    std::mutex m_Sync;
    std::map<std::string, SDevSimValue> m_mapFactory;
    std::map<std::string, SDevSimValue> m_mapValues;
    std::map<std::string, std::string> m_mapStaged;
    std::string m_strFactoryPassword;
    std::string m_strPassword;
    int m_nRefuseLogins = 0;

    bool m_bLocked = false;
    std::string m_strHolder;
    bool m_bLockExpires = false;
    long m_nLockTimeoutS = 0;
    TClock::time_point m_tLockEnd;

    bool m_bAsleep = false;
    bool m_bWaking = false;
    TClock::time_point m_tAwake;

    bool m_bRebooting = false;
    bool m_bGone = false;
    bool m_bNeverReturns = false;
    TClock::time_point m_tRebootEnd;
    TClock::time_point m_tBoot;
    int m_nReboots = 0;

    bool m_bSilent = false;
    bool m_bMalformedReplies = false;
    std::string m_strAnswerAddress;
    int m_nRefuseStatus = 0;
    int m_nRefuseIndex = 0;
    SDevSimSecureReplyOptions m_SecureReplyOptions;
    int m_nOperationResult = 0;
    bool m_bOperationResultSet = false;
    std::vector<std::string> m_vecEvents;

    std::map<std::string, std::pair<int, TClock::time_point>> m_mapRequests;
    std::vector<std::string> m_vecRequestLog;
    std::vector<int> m_vecLockModes;
    int m_nDropped = 0;
};
