// simulator tests
// Device commands of the shipped definitions through the module engine against simulated
// devices: every writable QDPC value round-trips through the lock, commit and reboot; reboot
// polling finds the device by MAC after its silence, also under a new address; a wrong
// password, an expired lock, both factory resets, waking a sleeping device, Mode0 data, another
// device's answer refused, an SNMP set shown by QDPC, and faults the control API injects.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "QDTarget.h"
#include "QDTargetLock.h"
#include "support/DevSimTestSupport.h"

namespace
{

// Runs named device commands against simulated devices and checks both ends: the values the target
// record holds and the state the device object reports. A typical test builds an engine from
// OneDevice, gets a record for device 0, takes the lock with Exclusive mode 240, writes values
// with a SetDetail and ends the lock with another mode. Command gives back an empty text on
// success and the error's text otherwise, so tests compare with "" or look for a code in the text.
// The order matters: a SetDetail without a lock is refused, and staged values wait for the commit.
const char* const kUnicast = "IOData_QDPC_Unicast";

std::string Address(int nHost) { return DevSimBlockPrefix() + std::to_string(nHost); }

// strExtra is pasted in as further attributes of the same element, so it must not repeat address,
// mac, name or rebootDelayMs: XML allows an attribute once per element. The fixed MAC is what
// searches report as 020000381001.
std::string OneDevice(const std::string& strExtra = "")
{
    return "<Device address=\"" + Address(1) + "\" mac=\"02:00:00:38:10:01\" name=\"one.quindara.invalid\" rebootDelayMs=\"600\" " +
           strExtra + "/>";
}

// Takes (240) or ends the lock with the target's password.
std::string Exclusive(CDevSimEngine& engine, CQDTarget* pTarget, int nMode, int nTimeout = 60)
{
    // The command takes its arguments from the record, so both fields must be set before it runs.
    // Besides 240, the tests here use 0 to release, 1 to commit and restart, and 254 or 253 for
    // the factory resets.
    engine.SetValue(pTarget, "QDPC.LockMode", std::to_string(nMode));
    engine.SetValue(pTarget, "QDPC.LockTimeout", std::to_string(nTimeout));
    return engine.Command(pTarget, kUnicast, "Exclusive_Unicast");
}

// Polls up to 300 times with 20 ms between, about six seconds against the 600 ms reboot delay of
// OneDevice. It returns without an error when that time runs out, so a device that stays down
// shows up as a failure of the caller's next command.
void WaitReboot(CDevSimDevice& device)
{
    for (int i = 0; i < 300 && device.IsRebooting(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// The QDPC values a SetDetail writes, with new values of their types.
const std::map<std::string, std::string> kWritable = {
    {"QDPC.01_0010.IPMode", "1"},
    {"QDPC.01_0010.SubnetMask", "255.255.0.0"},
    {"QDPC.01_0010.DefaultGateway", "127.0.0.254"},
    {"QDPC.01_0020.DeviceName", "renamed.quindara.invalid"},
    {"QDPC.01_0020.SysLocation", "Room 7"},
    {"QDPC.01_0020.SysContact", "ops@quindara.invalid"},
    {"QDPC.01_0030.BonjourName", "Renamed NIF"},
    {"QDPC.01_0030.MSPrintServer", "RENAMED"},
    {"QDPC.01_0030.PrinterID", "PRN9"},
    {"QDPC.00_0019.EnableSNMPv1v2", "1"},
    {"QDPC.00_0019.ReadCommunity", "lupin"},
    {"QDPC.00_0019.WriteCommunity", "lupin"},
    {"QDPC.03_0140.PublicCommunityEnable", "0"},
    {"QDPC.01_0040.HTTP", "0"},
    {"QDPC.01_0040.LPD", "0"},
    {"QDPC.01_0040.Raw9100", "1"},
    {"QDPC.01_0040.SLP", "0"},
    {"QDPC.01_0040.Bonjour", "0"},
};

// The SNMP values a SetDetail writes: the trap destination rows.
const std::map<std::string, std::string> kWritableSNMP = {
    {"MIB.kvsTrapDest.1.Address", "127.0.0.9"},
    {"MIB.kvsTrapDest.1.Community", "trap-one"},
    {"MIB.kvsTrapDest.1.Enable", "1"},
    {"MIB.kvsTrapDest.4.Address", "127.0.0.10"},
    {"MIB.kvsTrapDest.4.Enable", "1"},
};

// Follows one set of values through the whole cycle: lock, write, commit, silence, polling and a
// fresh read. The device object is checked before the commit and a new record after the reboot, so
// a value lost at either stage is noticed.
TEST(DevSimScenarioTest, EveryWritableValueRoundTripsThroughCommitAndReboot)
{
    CDevSimEngine engine(OneDevice(), {"RebootPolling.QDPC_for_UDP_Unicast"});
    CQDTarget* pTarget = engine.TargetOf(0);
    ASSERT_EQ("", engine.Command(pTarget, kUnicast, "GetDetail_Unicast"));
    EXPECT_EQ("one.quindara.invalid", engine.Value(pTarget, "QDPC.01_0020.DeviceName"));
    ASSERT_EQ("", Exclusive(engine, pTarget, 240));
    for (const auto& value : kWritable)
        engine.SetValue(pTarget, value.first.c_str(), value.second);
    for (const auto& value : kWritableSNMP)
        engine.SetValue(pTarget, value.first.c_str(), value.second);
    ASSERT_EQ("", engine.Command(pTarget, kUnicast, "SetDetail_Unicast"));
    // The trap rows are compared with the device's live values while the lock is still held, so
    // they must have taken effect without the commit.
    for (const auto& value : kWritableSNMP)
        EXPECT_EQ(value.second, engine.Device(0).GetValue(value.first)) << value.first;
    // The device keeps staged and live values apart: here the staged name is already the new one
    // while the live name is still the default.
    EXPECT_EQ("Renamed NIF", engine.Device(0).GetStagedValue("QDPC.01_0030.BonjourName"));
    EXPECT_EQ("Generic NIF", engine.Device(0).GetValue("QDPC.01_0030.BonjourName")) << "staged until the commit";
    EXPECT_EQ("Room 7", engine.Device(0).GetValue("QDPC.01_0020.SysLocation")) << "an SNMP set is at once";
    ASSERT_EQ("", Exclusive(engine, pTarget, 1));
    EXPECT_TRUE(engine.Device(0).IsRebooting());

    CQDTarget* pPolled = engine.TargetOf(0);
    // The search gets 8000 ms because the device stays silent for its 600 ms reboot delay first;
    // the poll has to go on past that silence and then report the MAC once.
    EXPECT_EQ(std::vector<std::string>{"020000381001"}, engine.Search("RebootPolling", 8000, pPolled));
    EXPECT_GE(engine.Device(0).RequestCount("QDPC 00/0000 P"), 1);
    WaitReboot(engine.Device(0));
    // A new record is used because pTarget still holds the values the test wrote itself; reading
    // those back would prove nothing about the device.
    CQDTarget* pFresh = engine.TargetOf(0);
    ASSERT_EQ("", engine.Command(pFresh, kUnicast, "GetDetail_Unicast"));
    for (const auto& value : kWritable)
        EXPECT_EQ(value.second, engine.Value(pFresh, value.first.c_str())) << value.first;
    for (const auto& value : kWritableSNMP)
        EXPECT_EQ(value.second, engine.Value(pFresh, value.first.c_str())) << value.first;
    // Exactly one reboot means that the commit restarted the device and the SetDetail did not.
    EXPECT_EQ(1, engine.Device(0).RebootCount());
}

TEST(DevSimScenarioTest, RebootPollingFindsTheDeviceUnderItsNewAddress)
{
    // The subnet route is needed here: a unicast poll would go to the old address, which the
    // device gives up with the reboot.
    CDevSimEngine engine(OneDevice(), {"RebootPolling.QDPC_for_UDP_Subnet"});
    CQDTarget* pTarget = engine.TargetOf(0);
    ASSERT_EQ("", engine.Command(pTarget, kUnicast, "GetDetail_Unicast"));
    ASSERT_EQ("", Exclusive(engine, pTarget, 240));
    // The new address is the device's setting; the exchange stays with the old one.
    EXPECT_EQ(Address(1), engine.Value(pTarget, "QDPC.01_0010.IPAddress"));
    engine.SetValue(pTarget, "QDPC.01_0010.IPAddress", Address(77));
    ASSERT_EQ("", engine.Command(pTarget, kUnicast, "SetDetail_Unicast"));
    // Two values must not be mixed up: QDPC.01_0010.IPAddress is the setting being written, now
    // staged as host 77, while IPAddress is where the record's requests go. That one has to stay
    // at host 1, or the commit below would be sent to an address nobody answers yet.
    EXPECT_EQ(Address(77), engine.Device(0).GetStagedValue("QDPC.01_0010.IPAddress"));
    EXPECT_EQ(Address(1), engine.Value(pTarget, "IPAddress"));
    ASSERT_EQ("", Exclusive(engine, pTarget, 1));
    // Polling starts from the address the record knew.
    CQDTarget* pPolled = engine.TargetOf(0);
    engine.SetValue(pPolled, "IPAddress", Address(1));
    EXPECT_EQ(std::vector<std::string>{"020000381001"}, engine.Search("RebootPolling", 8000, pPolled));
    // The search has changed the record it was given, from host 1 to host 77, so later commands on
    // it reach the device.
    EXPECT_EQ(Address(77), engine.Value(pPolled, "IPAddress"));
    EXPECT_EQ(Address(77), engine.Device(0).Address());
}

TEST(DevSimScenarioTest, AnAddressOutsideTheBlockIsRefused)
{
    CDevSimEngine engine(OneDevice(), {});
    CQDTarget* pTarget = engine.TargetOf(0);
    ASSERT_EQ("", engine.Command(pTarget, kUnicast, "GetDetail_Unicast"));
    // With the lock held, the refusal can't be the one for a missing lock, which has the code
    // 61441 in PasswordLockAndExpiry.
    ASSERT_EQ("", Exclusive(engine, pTarget, 240));
    engine.SetValue(pTarget, "QDPC.01_0010.IPAddress", "127.250.250.250");
    const std::string strSet = engine.Command(pTarget, kUnicast, "SetDetail_Unicast");
    EXPECT_NE(std::string::npos, strSet.find("61442")) << strSet;
}

TEST(DevSimScenarioTest, PasswordLockAndExpiry)
{
    struct SCase
    {
        const char* m_szName;
        const char* m_szPassword;
        std::string m_strLock;  // the text of the lock's exception, "" for none
    };
    const SCase cases[] = {{"right password", "s3cret", ""}, {"wrong password", "guess", "4096"}, {"no password", "", "4096"}};
    for (const SCase& c : cases)
    {
        // A new engine for each case keeps the lock or the failed login of one case from affecting
        // the next.
        CDevSimEngine engine(OneDevice("adminPassword=\"s3cret\""), {});
        CQDTarget* pTarget = engine.TargetOf(0);
        // The lock request carries the record's password, so it is set before Exclusive.
        pTarget->SetPassword(c.m_szPassword);
        const std::string strLock = Exclusive(engine, pTarget, 240);
        if (c.m_strLock.empty())
            EXPECT_EQ("", strLock) << c.m_szName;
        else
            EXPECT_NE(std::string::npos, strLock.find(c.m_strLock)) << c.m_szName << ": " << strLock;
        // The device's own state is compared too: it must be locked exactly when no error was
        // expected, so a refused login may not leave a lock behind.
        EXPECT_EQ(c.m_strLock.empty(), engine.Device(0).IsLocked()) << c.m_szName;
    }
    // An expired lock drops what was staged; a set then finds no lock.
    CDevSimEngine engine(OneDevice(), {});
    CQDTarget* pTarget = engine.TargetOf(0);
    ASSERT_EQ("", engine.Command(pTarget, kUnicast, "GetDetail_Unicast"));
    // The timeout of 1 leaves just enough time for the SetDetail below; the sleep of 1300 ms then
    // outlasts it by 300 ms.
    ASSERT_EQ("", Exclusive(engine, pTarget, 240, 1));
    engine.SetValue(pTarget, "QDPC.01_0020.SysLocation", "Staged");
    ASSERT_EQ("", engine.Command(pTarget, kUnicast, "SetDetail_Unicast"));
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));
    EXPECT_FALSE(engine.Device(0).IsLocked());
    EXPECT_EQ("", engine.Device(0).GetStagedValue("QDPC.01_0020.SysLocation"));
    EXPECT_NE(std::string::npos, engine.Command(pTarget, kUnicast, "SetDetail_Unicast").find("61441"));
}

// The record has no password set and the device asks for none, so both failures come from
// refuseLogins. The code is the same as for a wrong password, and the third try shows that the
// refusals are used up after two.
TEST(DevSimScenarioTest, RefusedLoginsThenTheLock)
{
    CDevSimEngine engine(OneDevice("refuseLogins=\"2\""), {});
    CQDTarget* pTarget = engine.TargetOf(0);
    EXPECT_NE(std::string::npos, Exclusive(engine, pTarget, 240).find("4096"));
    EXPECT_NE(std::string::npos, Exclusive(engine, pTarget, 240).find("4096"));
    EXPECT_EQ("", Exclusive(engine, pTarget, 240));
    EXPECT_TRUE(engine.Device(0).IsLocked());
}

TEST(DevSimScenarioTest, ReleaseAndCommitStoreTheCarriedPassword)
{
    // A release keeps the device running; a commit (a send that changed the password) restarts it.
    for (int nMode : {0, 1})
    {
        CDevSimEngine engine(OneDevice("adminPassword=\"old\""), {});
        CQDTarget* pTarget = engine.TargetOf(0);
        pTarget->SetPassword("old");
        ASSERT_EQ("", Exclusive(engine, pTarget, 240)) << nMode;
        // The lock was taken with the old password; the request that ends it carries the new one,
        // and the device stores that.
        pTarget->SetPassword("new-one");
        ASSERT_EQ("", Exclusive(engine, pTarget, nMode)) << nMode;
        EXPECT_EQ("new-one", engine.Device(0).GetPassword()) << nMode;
        EXPECT_EQ(nMode == 1, engine.Device(0).IsRebooting()) << nMode;
        if (nMode == 0)
        {
            EXPECT_FALSE(engine.Device(0).IsLocked());
        }
    }
}

TEST(DevSimScenarioTest, FactoryResetsWithAndWithoutTCPIP)
{
    for (int nMode : {254, 253})
    {
        CDevSimEngine engine(OneDevice(), {});
        CDevSimDevice& device = engine.Device(0);
        // Written straight into the device, past the lock, so that both values differ from the
        // defaults and a reset can be told from no change at all.
        device.SetValue("QDPC.01_0020.SysLocation", "Moved");
        device.SetValue("QDPC.01_0010.SubnetMask", "255.255.255.128");
        CQDTarget* pTarget = engine.TargetOf(0);
        ASSERT_EQ("", Exclusive(engine, pTarget, 240));
        ASSERT_EQ("", Exclusive(engine, pTarget, nMode));
        EXPECT_TRUE(device.IsRebooting()) << nMode;
        EXPECT_EQ("Lab", device.GetValue("QDPC.01_0020.SysLocation")) << nMode;
        EXPECT_EQ(nMode == 254 ? "255.255.255.0" : "255.255.255.128", device.GetValue("QDPC.01_0010.SubnetMask")) << nMode;
        EXPECT_EQ(Address(1), device.Address()) << nMode;
    }
}

TEST(DevSimScenarioTest, ASleepingDeviceIsListedButTakesNoLockUntilItWakes)
{
    CDevSimEngine engine(OneDevice("asleep=\"true\" wakeDelayMs=\"300\""), {"Probe.QDPC_for_UDP_Subnet"});
    CQDTarget* pTarget = engine.TargetOf(0);
    EXPECT_EQ(std::vector<std::string>{"020000381001"}, engine.Search("Probe", 2000));
    EXPECT_EQ("", engine.Command(pTarget, kUnicast, "GetListInfo_Unicast"));
    EXPECT_EQ("one.quindara.invalid", engine.Value(pTarget, "QDPC.01_0020.DeviceName"));
    // Asleep, the device still answered the search and the list read above, but the lock must
    // fail. The same call succeeds once the device is awake.
    EXPECT_NE("", Exclusive(engine, pTarget, 240));
    ASSERT_EQ("", engine.Command(pTarget, kUnicast, "GetPowerMgmtState_Unicast"));
    EXPECT_EQ("1", engine.Value(pTarget, "QDPC.00_0110.CurrentPowerState"));
    engine.SetValue(pTarget, "QDPC.00_0111.PowerMgmtCommand", "1");
    ASSERT_EQ("", engine.Command(pTarget, kUnicast, "ExecutePowerMgmtCommand_Unicast"));
    EXPECT_EQ("0", engine.Value(pTarget, "QDPC.00_0111.PowerMgmtCommandReply"));
    // The wake command is answered before the device is up, as waking takes 300 ms here. The loop
    // gives it about ten seconds at most, and the check after it catches a device that never woke.
    for (int i = 0; i < 500 && engine.Device(0).IsAsleep(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(engine.Device(0).IsAsleep());
    EXPECT_EQ("", Exclusive(engine, pTarget, 240));
    EXPECT_EQ("", Exclusive(engine, pTarget, 0));
}

TEST(DevSimScenarioTest, Mode0DataReadsBackPlain)
{
    CDevSimEngine engine(OneDevice("encryption=\"mode0\""), {});
    CQDTarget* pTarget = engine.TargetOf(0);
    // The record must know the cipher before the first read; without it the replies could not be
    // deciphered.
    ASSERT_EQ("1", engine.Value(pTarget, "EncryptionType"));
    ASSERT_EQ("", engine.Command(pTarget, kUnicast, "GetDetail_Unicast"));
    EXPECT_EQ("Generic NIF", engine.Value(pTarget, "QDPC.02_0000_01.ModelName"));
    EXPECT_EQ("one.quindara.invalid", engine.Value(pTarget, "QDPC.01_0020.DeviceName"));
    ASSERT_EQ("", Exclusive(engine, pTarget, 240));
    engine.SetValue(pTarget, "QDPC.01_0020.SysLocation", "Odd");
    ASSERT_EQ("", engine.Command(pTarget, kUnicast, "SetDetail_Unicast"));
    // Reading the value from the device rather than the record checks the other direction: the
    // device deciphered what the engine sent.
    EXPECT_EQ("Odd", engine.Device(0).GetStagedValue("QDPC.01_0020.SysLocation"));
}

// A read's answer from another device (as a broadcast read gets from every device) is not taken
// for the record's own: its MAC address differs, and for a Mode0 record it deciphers to noise.
TEST(DevSimScenarioTest, AReadTakesOnlyTheAnswerOfItsOwnDevice)
{
    for (const char* szEncryption : {"", "encryption=\"mode0\""})
    {
        SCOPED_TRACE(szEncryption);
        CDevSimEngine engine(OneDevice(szEncryption) + "<Device address=\"" + Address(2) +
                                 "\" mac=\"02:00:00:38:10:02\" name=\"two.quindara.invalid\" rebootDelayMs=\"600\"/>",
                             {});
        CQDTarget* pTarget = engine.TargetOf(0);
        // The last argument sends this request to device 2 while the record still belongs to
        // device 1. The answer has to be refused and must leave the record's name unset.
        EXPECT_NE("", engine.Command(pTarget, kUnicast, "GetListInfo_Unicast", 15000, Address(2)));
        EXPECT_EQ("", engine.Value(pTarget, "QDPC.01_0020.DeviceName"));
        // The same record then reads its own device, so the refused answer did no lasting harm.
        EXPECT_EQ("", engine.Command(pTarget, kUnicast, "GetListInfo_Unicast"));
        EXPECT_EQ("one.quindara.invalid", engine.Value(pTarget, "QDPC.01_0020.DeviceName"));
    }
}

// A record that learns its device's cipher while its first try waits (a search's later answer)
// reads the device in it at the next try.
TEST(DevSimScenarioTest, ARepeatedTryTakesTheCipherTheRecordLearnedMeanwhile)
{
    CDevSimEngine engine(OneDevice("encryption=\"mode0\""), {});
    engine.Api().SetUserConst("retry", "2", nullptr, "IOData_QDPC_Unicast.QDPC");
    CQDTarget* pTarget = engine.TargetOf(0);
    // Makes the record wrong on purpose: the device uses Mode0, but the record says no cipher, so
    // the first try can't read the answer.
    engine.SetValue(pTarget, "EncryptionMode", "0");
    engine.SetValue(pTarget, "EncryptionType", "0");
    std::thread learn([&] {
        // Waits until the device has counted the first request, so the record changes after that
        // try was sent and before the second. The limit is about 15 seconds, after which the
        // values are set anyway and the thread ends.
        for (int i = 0; i < 1500 && engine.Device(0).RequestCount("QDPC 00/0100 Q") < 1; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The command is running on this record in the main thread, so the record is locked while
        // both cipher fields change together.
        CQDTargetLock lock(pTarget);
        engine.SetValue(pTarget, "EncryptionMode", "1");
        engine.SetValue(pTarget, "EncryptionType", "1");
    });
    const std::string strRead = engine.Command(pTarget, kUnicast, "Peculiar");
    // Joined before the checks: the thread uses engine and pTarget, and destroying a std::thread
    // that is still joinable ends the program.
    learn.join();
    EXPECT_EQ("", strRead);
    // Exactly two requests: one in the wrong cipher and one after the record was corrected. A
    // single request would mean that the repeat was never put to the test.
    EXPECT_EQ(2, engine.Device(0).RequestCount("QDPC 00/0100 Q"));
    EXPECT_EQ("Generic NIF", engine.Value(pTarget, "QDPC.02_0000_01.ModelName"));
}

TEST(DevSimScenarioTest, FaultsOfTheControlAPI)
{
    CDevSimEngine engine(OneDevice(), {});
    CDevSimDevice& device = engine.Device(0);
    CQDTarget* pTarget = engine.TargetOf(0);
    device.SetSilent(true);
    EXPECT_NE("", engine.Command(pTarget, kUnicast, "GetLockStatus_Unicast"));
    EXPECT_GE(device.RequestCount("QDPC 00/0201 Q"), 1) << "a silent device still counts";
    device.SetSilent(false);
    // An answer from another address of the block is not the device's.
    device.SetAnswerAddress(Address(200));
    EXPECT_NE("", engine.Command(pTarget, kUnicast, "GetLockStatus_Unicast"));
    device.SetAnswerAddress("");
    // With both faults taken back the same command succeeds on the same record, so the two
    // failures came from the injected faults and not from the command.
    EXPECT_EQ("", engine.Command(pTarget, kUnicast, "GetLockStatus_Unicast"));
    EXPECT_EQ("0", engine.Value(pTarget, "QDPC.00_0201.LockStatus"));
}

}  // namespace
