// config tests - support
// DeviceManagerFixture: CDeviceManagerFixture, a device manager over a started configuration manager
// (real string table and options store) with the recording window, fed with real records of the
// engine's target function.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "CfgManagerFixture.h"
#include "QDCfgNIFInfo.h"
#include "QDDeviceManager.h"

// The manager base whose records have the states the test gives them (0 otherwise).
class CStateCfgManager : public CTestCfgManager
{
public:
    using CTestCfgManager::CTestCfgManager;
    void SetRecordState(CQDCMNIFInfo* pNIFInfo, int nState);
    int GetRecordState(CQDCMNIFInfo* pNIFInfo) override;

private:
    std::mutex m_StateMutex;
    std::map<CQDCMNIFInfo*, int> m_States;
};

// What a found record carries.
struct SDeviceRecord
{
    std::string strMAC;
    std::string strIP;
    bool bLAN = true;
    bool bUSB = false;
    bool bCOM = false;
    // Found by the unicast search module.
    bool bUnicastModule = false;
    // Further list texts of the record, as the device sent their bytes, by item name.
    std::vector<std::pair<std::string, std::string>> vecTexts = {};
};

class CDeviceManagerFixture : public CCfgManagerFixture
{
protected:
    CDeviceManagerFixture();
    void SetUp() override;
    void TearDown() override;

    // Initialize with the options' groups and the settings folder.
    void StartDevices();
    // A record of the engine's target function with the values (the list information done).
    CQDCfgNIFInfo* Record(const SDeviceRecord& device);
    // Record, then OnDoneGetListInfo.
    CQDCfgNIFInfo* Found(const SDeviceRecord& device);
    // The engine deletes the record.
    void Destroy(CQDCfgNIFInfo* pNIFInfo);
    // The window's calls since the last ClearCalls, those starting with one of the prefixes
    // (all when none is given).
    std::vector<std::string> Calls(const std::vector<std::string>& prefixes = {});
    CStateCfgManager& Manager() { return static_cast<CStateCfgManager&>(*m_pManager); }
    // The MACs of the listed rows in list order.
    std::vector<std::string> Listed();
    // The group's id by menu id; empty when none.
    std::string GroupID(int nMenuID);

    CQDDeviceManager m_Devices;
    std::vector<CQDCfgNIFInfo*> m_Records;
};
