// devices tests
// MyDevicesTest: the My Devices groups and the device caches over real files in a temporary folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <set>
#include <string>
#include <vector>

#include "../QDStdShare/support/FamilyExceptionCapture.h"
#include "../QDStdShare/support/FileTestSupport.h"
#include "support/DeviceTestSupport.h"
#include "KillTestSupport.h"
#include "support/MyDevicesTestSupport.h"
#include "QDMyDeviceCaches.h"
#include "QDMyDeviceManager.h"
#include "QDStringStream.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"

namespace
{
// MACs are compared in this bare form of twelve hex digits. A groups file below writes the same
// address as 00:11:22:33:44:55, and its member is still found under kMac1.
const char* const kMac1 = "001122334455";
const char* const kMac2 = "0011223344AA";

// Runs the manager against a fake owner and real files. Every test gets its own temporary folder,
// owner and manager, so no test sees the files or menu ids of another.
class MyDevicesTest : public ::testing::Test
{
protected:
    // A subfolder, not the temporary folder itself: either Initialize or WriteFiles has to create
    // it, which lets the first test check the mode the manager gives it.
    std::string Folder() const { return m_Temp.Join("settings"); }
    std::string GroupsPath() const { return Folder() + "/MyDevices.xml"; }
    std::string CachesPath() const { return Folder() + "/DeviceCaches.xml"; }
    // The owner's own list is handed in, so groups that CreateGroup makes later can be seen in
    // m_Owner.m_Groups.
    void Start() { m_Manager.Initialize(&m_Owner, Folder().c_str(), &m_Owner.m_Groups); }
    // A new manager over the same folder, as the next start of the program.
    void Restart()
    {
        m_Manager.Clear();
        // The members go but the owner's group list stays. Whatever a member knows after Start
        // therefore comes from the files, while the options survive as they would between two
        // runs.
        m_Owner.m_Members.clear();
        Start();
    }
    // An empty text means the file is not written at all, not that it is written empty. Call this
    // before Start, as Initialize is what reads the files.
    void WriteFiles(const std::string& groups, const std::string& caches)
    {
        mkdir(Folder().c_str(), 0700);
        if (!groups.empty())
            WriteFileText(GroupsPath(), groups);
        if (!caches.empty())
            WriteFileText(CachesPath(), caches);
    }
    // The tests take the ids as an ascending list, so back() stands for the highest one in use.
    std::vector<int> MenuIDs()
    {
        std::vector<int> ids;
        for (const auto& entry : m_Manager.GetGroupsByMenuID())
            ids.push_back(entry.first);
        return ids;
    }

    // Members are destroyed in reverse order: the manager goes first, then the owner it was given,
    // and the folder last, after everything that works on its files.
    CScopedTempFolder m_Temp;
    CFakeOwner m_Owner;
    CQDMyDeviceManager m_Manager;
};

// Ends without a line break. Saved files have CR LF after it, while the hand-written inputs below
// put the root element on the same line.
const std::string kHeader = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

// Initialize alone must write both files, before there is any group or device. The whole text is
// compared, so the namespaces, the self-closed root and the CR LF line ends are all fixed here.
TEST_F(MyDevicesTest, AFreshFolderGetsBothFilesWithTheirEmptyRoots)
{
    Start();
    EXPECT_EQ(ReadFileText(GroupsPath()),
              kHeader + "\r\n<GroupList xmlns=\"http://quindara.invalid/Quindara/Config/MyDevices/1-1\"/>\r\n");
    EXPECT_EQ(ReadFileText(CachesPath()),
              kHeader + "\r\n<MyDeviceCache xmlns=\"http://quindara.invalid/Quindara/Config/DeviceCache/1-1\"/>\r\n");
    // The mask drops the file type bits and leaves the permissions: access for the owner of the
    // folder and nobody else.
    EXPECT_EQ(ModeOf(Folder()) & 0777, 0700);
}

// Twenty groups fill the menu ids 3204 to 3223 in the order of their creation, the last being 3204
// + 19. A further group finds no free id.
TEST_F(MyDevicesTest, GroupsTakeMenuIDsUpToTwentyAndTheOptionsListThem)
{
    Start();
    std::vector<CQDMyDeviceGroup*> groups;
    for (int i = 0; i < 20; ++i)
        groups.push_back(m_Manager.CreateGroup(("G" + std::to_string(i)).c_str(), kMac1));
    for (int i = 0; i < 20; ++i)
    {
        ASSERT_NE(groups[i], nullptr);
        EXPECT_EQ(groups[i]->GetMenuID(), 3204 + i);
    }
    // The refused group must leave no trace: the list checked next still has twenty entries, with
    // G19 as the last.
    EXPECT_EQ(m_Manager.CreateGroup("G20", kMac1), nullptr);
    ASSERT_EQ(m_Owner.m_Groups.GetCount(), 20);
    EXPECT_STREQ(m_Owner.m_Groups.GetAt(19)->GetName().GetBuffer(), "G19");
    EXPECT_EQ(m_Owner.m_Groups.GetAt(0)->GetID(), groups[0]->GetID());
    // Group ids are braced lower-case GUID texts.
    const std::string id = groups[0]->GetID().GetBuffer();
    // A GUID text has 36 characters, 32 hex digits and 4 hyphens, and the two braces make 38.
    ASSERT_EQ(id.size(), 38u);
    EXPECT_EQ(id.front(), '{');
    EXPECT_EQ(id.find_first_of("ABCDEF"), std::string::npos);
    // CreateGroup also puts the given device into the new group, so the one member ends up in all
    // twenty.
    EXPECT_EQ(m_Owner.Member(kMac1)->m_Groups.size(), 20u);

    // Deleting groups through the list frees their ids.
    m_Owner.m_Groups.RemoveAt(0);
    // RemoveAt changes only the list; the manager takes the removal over here. The 19 groups left
    // are renumbered to 3204 to 3222, which is why the group created next gets 3223.
    m_Manager.ApplyGroupList(&m_Owner.m_Groups, nullptr);
    ASSERT_NE(m_Manager.CreateGroup("again", kMac2), nullptr);
    EXPECT_EQ(MenuIDs().back(), 3223);
}

TEST_F(MyDevicesTest, ApplyGroupListRenumbersAndTheSelectionFollowsItsGroup)
{
    m_Owner.SetGroups({{"{a}", "A"}, {"{b}", "B"}, {"{c}", "C"}});
    Start();
    EXPECT_EQ(MenuIDs(), (std::vector<int>{3204, 3205, 3206}));
    // Gives {c} a device, so that its flag can show further down whether membership survived the
    // move and the new name.
    m_Manager.AddDeviceToGroupByID("{c}", kMac1);

    // One change of the list does three things: {b} is dropped, {c} moves to the front, and {c} is
    // renamed to C2.
    m_Owner.SetGroups({{"{c}", "C2"}, {"{a}", "A"}});
    // 3206 is the menu id of {c} before the change. As {c} is then first in the list, the
    // selection has to become 3204 to stay on the same group.
    int current = 3206;
    m_Manager.ApplyGroupList(&m_Owner.m_Groups, &current);
    EXPECT_EQ(current, 3204);
    EXPECT_EQ(MenuIDs(), (std::vector<int>{3204, 3205}));
    EXPECT_STREQ(m_Manager.GetGroupsByMenuID()[3204]->GetName().GetBuffer(), "C2");
    // Membership hangs on the group id. Had it followed the menu id, the device would now be in no
    // group, as 3206 is gone.
    EXPECT_TRUE(m_Manager.GetGroupFlag("{c}"));
    EXPECT_FALSE(m_Manager.GetGroupFlag("{a}"));
    // A fixed filter stays as it was.
    int fixed = 3202;
    m_Manager.ApplyGroupList(&m_Owner.m_Groups, &fixed);
    EXPECT_EQ(fixed, 3202);
    // The removed group is gone from the file.
    const std::string text = ReadFileText(GroupsPath());
    EXPECT_EQ(text.find("{b}"), std::string::npos);
    // The open tag matters: a group without devices is written as a self-closed element, so this
    // text also shows that the device is still inside.
    EXPECT_NE(text.find("<Group id=\"{c}\">"), std::string::npos);

    // The saved filter is the group id.
    m_Manager.SaveFilter(3204);
    EXPECT_EQ(m_Owner.m_strFilter, "{c}");
    EXPECT_EQ(m_Manager.GetSavedFilter(), 3204);
    m_Manager.SaveFilter(3201);
    EXPECT_EQ(m_Owner.m_strFilter, "");
    EXPECT_EQ(m_Manager.GetSavedFilter(), 3200);
}

TEST_F(MyDevicesTest, TheFileKeepsGroupsTheOptionsLostAndDropsOnesTheyLeftOut)
{
    // The input mixes what a load has to cope with: a MAC with colons, a foreign namespace on the
    // root, and an element the manager does not know and has to carry through its own saves.
    const std::string groups = kHeader + "<GroupList xmlns=\"x\"><Group id=\"{a}\"><Device mac=\"00:11:22:33:44:55\"/>"
                                         "</Group><Group id=\"{b}\"><Device mac=\"" + kMac2 + "\"/></Group>"
                                         "<Other keep=\"1\"/></GroupList>";
    WriteFiles(groups, "");
    // Options without any group: nothing of the file is deleted.
    Start();
    EXPECT_TRUE(m_Manager.GetGroupFlag("{a}"));
    EXPECT_TRUE(m_Manager.GetGroupFlag("{b}"));
    // The groups of the file keep their devices, but menu entries are given only to groups that
    // the options list.
    EXPECT_TRUE(MenuIDs().empty());
    ASSERT_NE(m_Owner.Member(kMac1), nullptr);
    EXPECT_TRUE(m_Owner.Member(kMac1)->IsInGroup());

    // Now the options do name groups, so the list decides: {a} is missing from it and is deleted,
    // {b} stays, and {new} gets an empty element of its own.
    m_Owner.SetGroups({{"{b}", "B"}, {"{new}", "N"}});
    Restart();
    EXPECT_FALSE(m_Manager.GetGroupFlag("{a}"));
    EXPECT_TRUE(m_Manager.GetGroupFlag("{b}"));
    EXPECT_EQ(MenuIDs(), (std::vector<int>{3204, 3205}));
    const std::string text = ReadFileText(GroupsPath());
    EXPECT_EQ(text.find("{a}"), std::string::npos);
    EXPECT_NE(text.find("<Group id=\"{new}\"/>"), std::string::npos);
    EXPECT_NE(text.find("<Other keep=\"1\"/>"), std::string::npos);
    // The device of the dropped group lost its cache entry at the start.
    EXPECT_EQ(m_Owner.Member(kMac1), nullptr);
    EXPECT_EQ(ReadFileText(CachesPath()).find(kMac1), std::string::npos);
}

// With 22 groups, {g0} to {g19} take 3204 to 3223, and {g20} and {g21} get no menu id although
// both are written to the file.
TEST_F(MyDevicesTest, MoreThanTwentyListedGroupsStayInTheFileWithoutMenuEntries)
{
    std::vector<std::pair<std::string, std::string>> list;
    for (int i = 0; i < 22; ++i)
        list.emplace_back("{g" + std::to_string(i) + "}", "G");
    m_Owner.SetGroups(list);
    Start();
    EXPECT_EQ(MenuIDs().size(), 20u);
    EXPECT_EQ(MenuIDs().back(), 3223);
    EXPECT_NE(ReadFileText(GroupsPath()).find("{g21}"), std::string::npos);
    // A group without a menu id takes no devices, even when it is addressed by its id; the flag
    // stays false.
    m_Manager.AddDeviceToGroupByID("{g21}", kMac1);
    EXPECT_FALSE(m_Manager.GetGroupFlag("{g21}"));
}

TEST_F(MyDevicesTest, CacheEntriesFollowMembership)
{
    m_Owner.SetGroups({{"{a}", "A"}, {"{b}", "B"}});
    Start();
    CFakeRecord record;
    // The values test the writer as well: angle brackets and the ampersand must be escaped, the
    // control character 0x01 is dropped, and the byte 0xFF, which is not valid UTF-8, becomes
    // U+FFFD, the bytes EF BF BD.
    record.m_Values = {{"MACAddress", kMac1},        {"ModelName", "M<1>"},      {"IPAddress", "10.0.0.5"},
                       {"NetworkVersion", "1.0"},    {"MainBodyVersion", "2.0"}, {"BonjourName", "b\x01n\xff"},
                       {"SysLocation", "Room & 3"},  {"MSPrintServer", "ps"},    {"PrinterID", "7"},
                       {"ProbedRoute", "1"}};
    // The second argument makes the fake owner create the member. Its record has to be attached
    // before the device joins a group, since joining is what writes the cache entry from it.
    CFakeMember* pMember = static_cast<CFakeMember*>(m_Owner.FindDeviceInfo(kMac1, true));
    pMember->m_pRecord = &record;
    m_Manager.AddDeviceToGroup(3204, kMac1);
    // Two groups, so that leaving the first one below still leaves the device a member and its
    // entry must stay; only leaving the second removes it.
    m_Manager.AddDeviceToGroup(3205, kMac1);
    EXPECT_NE(ReadFileText(CachesPath()).find(
                  "<DeviceCache mac=\"001122334455\" mname=\"M&lt;1&gt;\" ip=\"10.0.0.5\" nversion=\"1.0\" "
                  "mversion=\"2.0\" bname=\"bn\xEF\xBF\xBD\" loc=\"Room &amp; 3\" pname=\"ps\" pid=\"7\" proute=\"1\"/>"),
              std::string::npos)
        << ReadFileText(CachesPath());
    EXPECT_EQ(Text(pMember->m_Cache["IPAddress"]), "10.0.0.5");

    // A changed address of a cached member reaches the file with its refresh.
    record.m_Values["IPAddress"] = "10.0.0.9";
    m_Manager.UpdateDeviceCache(pMember);
    EXPECT_NE(ReadFileText(CachesPath()).find("ip=\"10.0.0.9\""), std::string::npos);
    EXPECT_EQ(Text(pMember->m_Cache["IPAddress"]), "10.0.0.9");

    m_Manager.RemoveDeviceFromGroup(3204, kMac1);
    EXPECT_NE(ReadFileText(CachesPath()).find(kMac1), std::string::npos);
    m_Manager.RemoveDeviceFromGroup(3205, kMac1);
    EXPECT_EQ(ReadFileText(CachesPath()).find(kMac1), std::string::npos);
    EXPECT_EQ(ReadFileText(GroupsPath()).find(kMac1), std::string::npos);

    // Devices in no group are never cached.
    pMember->m_Cache.clear();
    m_Manager.UpdateDeviceCache(pMember);
    EXPECT_EQ(ReadFileText(CachesPath()).find(kMac1), std::string::npos);

    // Both groups again, this time left with one call, which must clear the groups, their flags
    // and the cache entry together.
    m_Manager.AddDeviceToGroup(3204, kMac1);
    m_Manager.AddDeviceToGroup(3205, kMac1);
    m_Manager.RemoveDeviceFromAllGroups(kMac1);
    EXPECT_TRUE(pMember->m_Groups.empty());
    EXPECT_FALSE(m_Manager.GetGroupFlag("{a}"));
    EXPECT_EQ(ReadFileText(CachesPath()).find(kMac1), std::string::npos);
}

TEST_F(MyDevicesTest, AMemberWithoutCacheGetsAnEmptyEntryAndDuplicatesGoTogether)
{
    m_Owner.SetGroups({{"{a}", "A"}});
    // kMac2 has two entries with different addresses, and the third MAC belongs to no group. kMac1
    // has no entry here, though the groups file below lists it.
    const std::string caches = kHeader + "<MyDeviceCache><DeviceCache mac=\"" + kMac2 + "\" ip=\"1.1.1.1\"/>"
                                         "<DeviceCache mac=\"" + kMac2 + "\" ip=\"2.2.2.2\"/>"
                                         "<DeviceCache mac=\"FFFFFFFFFFFF\" ip=\"3.3.3.3\"/></MyDeviceCache>";
    // The Device element directly under the root, outside any group and with an empty MAC, must
    // not disturb the load or produce an entry.
    WriteFiles(kHeader + "<GroupList><Group id=\"{a}\"><Device mac=\"" + kMac1 + "\"/><Device mac=\"" + kMac2 +
                   "\"/></Group><Device mac=\"\"/></GroupList>",
               caches);
    Start();
    const std::string text = ReadFileText(CachesPath());
    EXPECT_NE(text.find("<DeviceCache mac=\"001122334455\" mname=\"\" ip=\"\" nversion=\"\" mversion=\"\" bname=\"\" "
                        "loc=\"\" pname=\"\" pid=\"\" proute=\"\"/>"),
              std::string::npos)
        << text;
    // A cached MAC of no device is purged.
    EXPECT_EQ(text.find("FFFFFFFFFFFF"), std::string::npos);
    // The later of two entries holds.
    EXPECT_EQ(Text(m_Owner.Member(kMac2)->m_Cache["IPAddress"]), "2.2.2.2");
    // Ten values: the MAC and the nine attributes that follow it in the entry above. An empty
    // entry has all its keys, each with an empty text.
    EXPECT_EQ(m_Owner.Member(kMac1)->m_Cache.size(), 10u);
    // Both entries of kMac2 have to go. If only one were removed, the MAC would still be found in
    // the file and would come back at the next load.
    m_Manager.RemoveDeviceFromGroup(3204, kMac2);
    EXPECT_EQ(ReadFileText(CachesPath()).find(kMac2), std::string::npos);
    // AddEmptyCache empties an existing entry.
    m_Manager.GetCaches().AddEmptyCache(kMac1);
    EXPECT_EQ(Text(m_Manager.GetCaches().GetCache(kMac1)["ModelName"]), "");
}

// Close stops the saves only: entries made afterwards are in the document and the map, not in the
// file.
TEST_F(MyDevicesTest, AfterCloseNewEntriesStayInMemoryAndAreNotSaved)
{
    WriteFiles("", kHeader + "<MyDeviceCache><DeviceCache mac=\"" + kMac1 + "\" ip=\"1.1.1.1\"/></MyDeviceCache>");
    // The caches are used here without a manager, so nothing purges kMac1 although no group holds
    // it.
    CQDMyDeviceCaches caches;
    caches.Load(Folder().c_str());
    // Read after Load, so that anything Load itself writes is already part of the comparison.
    const std::string before = ReadFileText(CachesPath());
    caches.Close();

    caches.AddEmptyCache(kMac2);
    CFakeRecord record;
    // The MAC has colons here, yet the entry is found below under 0011223344BB: Update brings it
    // to the bare form before using it as the key.
    record.m_Values = {{"MACAddress", "00:11:22:33:44:BB"}, {"IPAddress", "10.0.0.7"}};
    caches.Update(&record);
    // A null record is ignored and adds no entry; the list of MACs below has three.
    caches.Update(nullptr);

    EXPECT_EQ(caches.GetCacheMacs(), (std::vector<CQDString>{kMac1, kMac2, "0011223344BB"}));
    EXPECT_EQ(caches.GetCache(kMac2).size(), 10u);
    EXPECT_EQ(Text(caches.GetCache("0011223344BB")["IPAddress"]), "10.0.0.7");
    EXPECT_EQ(Text(caches.GetCache(kMac1)["IPAddress"]), "1.1.1.1");
    // Even an explicit save has to leave the file alone once Close was called.
    caches.Save(false);
    EXPECT_EQ(ReadFileText(CachesPath()), before);
}

struct SBadFile
{
    const char* szName;
    std::string strBytes;
};

// A file that cannot be used is kept aside byte for byte, and the start goes on with an empty one.
TEST_F(MyDevicesTest, AnUnusableFileIsKeptAsideAndStartedEmpty)
{
    // Each row fails at a different stage. In the bad UTF-8 row, C3 opens a two-byte character and
    // 28 cannot continue it. The other root is well-formed XML with the wrong name, and the empty
    // file exists, so it is not treated like a missing one.
    const std::vector<SBadFile> bad = {
        {"not xml", "garbage <<<"},
        {"other root", kHeader + "<Other/>"},
        {"bad utf-8", kHeader + "<GroupList><Group id=\"\xC3\x28\"/></GroupList>"},
        {"truncated", kHeader + "<GroupList><Group id=\"{a}\">"},
        {"empty", ""},
    };
    for (bool bGroups : {true, false})
        for (const SBadFile& file : bad)
        {
            SCOPED_TRACE(std::string(file.szName) + (bGroups ? " as groups" : " as caches"));
            // A new folder for each case: copies left by an earlier case would shift the suffix
            // that is expected here.
            CScopedTempFolder temp;
            const std::string folder = temp.Join("s");
            mkdir(folder.c_str(), 0700);
            const std::string path = folder + (bGroups ? "/MyDevices.xml" : "/DeviceCaches.xml");
            const std::string root = bGroups ? "GroupList" : "MyDeviceCache";
            // Twice: the second copy takes the next free name.
            for (const char* suffix : {".broken", ".broken.1"})
            {
                WriteFileText(path, file.strBytes);
                // The other file is valid, so exactly one broken copy may be reported. When the
                // caches are the bad file, the groups file also lists a device that has no cache
                // entry.
                WriteFileText(folder + (bGroups ? "/DeviceCaches.xml" : "/MyDevices.xml"),
                              bGroups ? kHeader + "<MyDeviceCache/>"
                                      : kHeader + "<GroupList><Group id=\"{a}\"><Device mac=\"" + kMac1 +
                                            "\"/></Group></GroupList>");
                CFakeOwner owner;
                owner.SetGroups({{"{a}", "A"}});
                // A new manager for each pass acts as a new start of the program, and its list
                // names only the copy it made itself, not the one of the pass before.
                CQDMyDeviceManager manager;
                ASSERT_FALSE(CatchFamily([&] { manager.Initialize(&owner, folder.c_str(), &owner.m_Groups); }));
                EXPECT_EQ(manager.GetBrokenCopies(), std::vector<CQDString>{CQDString((path + suffix).c_str())});
                EXPECT_EQ(ReadFileText(path + suffix), file.strBytes);
                // The new file is in use: what changes is saved, and reads back.
                manager.AddDeviceToGroup(3204, kMac2);
                manager.GetCaches().Save(false);
                manager.Clear();
                CQDXmlDocument document;
                CQDStringStream text;
                text.GetString() = ReadFileText(path).c_str();
                EXPECT_FALSE(CatchFamily([&] { document.Parse(&text); }));
                ASSERT_NE(document.GetDocumentElement(), nullptr);
                EXPECT_EQ(Text(document.GetDocumentElement()->GetTagName()), root);
            }
        }
}

TEST_F(MyDevicesTest, MissingArgumentsRaise)
{
    // Each of the three arguments is null once on its own. The Start further down then shows that
    // the refused calls left the manager usable.
    EXPECT_EQ(ThrownName([&] { m_Manager.Initialize(nullptr, Folder().c_str(), &m_Owner.m_Groups); }),
              "EQDInvalidParamException");
    EXPECT_EQ(ThrownName([&] { m_Manager.Initialize(&m_Owner, nullptr, &m_Owner.m_Groups); }), "EQDInvalidParamException");
    EXPECT_EQ(ThrownName([&] { m_Manager.Initialize(&m_Owner, Folder().c_str(), nullptr); }), "EQDInvalidParamException");
    Start();
    // Only the list is required. Other tests pass null for the selection together with a valid
    // list.
    EXPECT_EQ(ThrownName([&] { m_Manager.ApplyGroupList(nullptr, nullptr); }), "EQDInvalidParamException");
    // Absent ids and MACs do nothing.
    m_Manager.AddDeviceToGroup(3299, kMac1);
    m_Manager.RemoveDeviceFromGroup(3204, kMac1);
    m_Manager.RemoveDeviceFromAllGroups(kMac1);
    // Adding to a group that does not exist must not make the owner create the member either.
    EXPECT_EQ(m_Owner.Member(kMac1), nullptr);
}

TEST_F(MyDevicesTest, AfterClearNothingIsWritten)
{
    m_Owner.SetGroups({{"{a}", "A"}});
    Start();
    m_Manager.Clear();
    // Taken after Clear, so a write by Clear itself would not count. From here on neither a group
    // action nor an explicit save may touch the file.
    const std::string before = ReadFileText(GroupsPath());
    m_Manager.AddDeviceToGroup(3204, kMac1);
    m_Manager.Save(false);
    m_Manager.GetCaches().Save(false);
    EXPECT_EQ(ReadFileText(GroupsPath()), before);
}

// A saver killed at each step of a save leaves each file whole: the state before that save until
// the rename, the new one from then on. Saves alternate: odd ones add the device, even ones remove it.
struct SKilledFile
{
    // Becomes part of the test's name, so it has to be unique and may hold only letters, digits
    // and underscores.
    const char* szName;
    const char* szFile;
    const char* szRoot;
    const char* szEntry;  // the element the device makes
};

// MyDevicesTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class MyDevicesKillTest : public MyDevicesTest, public ::testing::WithParamInterface<SKilledFile>
{
};

TEST_P(MyDevicesKillTest, AKilledSaverLeavesAWholeFile)
{
    const SKilledFile& file = GetParam();
    const bool bGroups = std::string(file.szFile) == "MyDevices.xml";
    m_Owner.SetGroups({{"{a}", "A"}});
    // Makes both files once, so that a whole file exists before the first kill. The rounds then
    // use their own owner and manager, with this one closed.
    Start();
    m_Manager.Clear();
    const std::string folder = Folder();
    CFakeOwner owner;
    owner.SetGroups({{"{a}", "A"}});
    CQDMyDeviceManager manager;
    // Each round starts with the device in no file, whatever the round before left.
    const auto setup = [&] {
        manager.Initialize(&owner, folder.c_str(), &owner.m_Groups);
        manager.RemoveDeviceFromGroup(3204, kMac1);
        manager.GetCaches().Remove(kMac1);
        // Remove changes only the entries in memory, so the save has to be asked for.
        // RemoveDeviceFromGroup above saves by itself.
        manager.GetCaches().Save(false);
    };
    // Each pass must save the watched file exactly once, because the check takes the number of the
    // save for the number of the pass. Hence Remove is followed by a save, while AddEmptyCache
    // needs none.
    const auto writer = [&](int saves) {
        for (int n = 1; n <= saves; ++n)
        {
            const bool bAdd = n % 2 == 1;
            if (bGroups && bAdd)
                manager.AddDeviceToGroup(3204, kMac1);
            else if (bGroups)
                manager.RemoveDeviceFromGroup(3204, kMac1);
            else if (bAdd)
                manager.GetCaches().AddEmptyCache(kMac1);
            else
            {
                manager.GetCaches().Remove(kMac1);
                manager.GetCaches().Save(false);
            }
        }
    };
    // Uses EXPECT, with null checks after it, because the ASSERT macros return without a value and
    // cannot stand in a lambda that returns bool.
    const auto check = [&](const SKillPoint& point) {
        SCOPED_TRACE("save " + std::to_string(point.nSave) + ", step " + std::to_string(point.nStep));
        CQDXmlDocument document;
        CQDStringStream text;
        text.GetString() = ReadFileText(folder + "/" + file.szFile).c_str();
        TQDExceptionHolder ex = CatchFamily([&] { document.Parse(&text); });
        EXPECT_FALSE(ex);
        CQDXmlElement* pRoot = document.GetDocumentElement();
        EXPECT_TRUE(pRoot != nullptr && pRoot->GetTagName() == file.szRoot);
        // The Device element sits inside its Group, while a DeviceCache entry is a direct child of
        // the root.
        CQDXmlElement* pParent = pRoot != nullptr && bGroups ? pRoot->GetChildElement("Group") : pRoot;
        EXPECT_NE(pParent, nullptr);
        // Killed in save 2 before the rename, the file still holds save 1, which is odd, so the
        // device is there. From the rename on it holds save 2 and the device is gone. Save 1
        // before its rename counts as 0, also without the device.
        const int saved = point.nStep >= QD_SAVE_STEP_RENAMED ? point.nSave : point.nSave - 1;
        const bool bExpected = saved % 2 == 1;
        CQDXmlElement* pEntry = pParent != nullptr ? pParent->GetChildElement(file.szEntry) : nullptr;
        const bool bPresent = pEntry != nullptr && pEntry->GetAttribute("mac") == kMac1;
        EXPECT_EQ(bPresent, bExpected);
        return !ex && pParent != nullptr && bPresent == bExpected;
    };
    // Two saves cover both directions, adding and removing, and each is killed once at every step.
    EXPECT_EQ(RunSaveKillRounds(folder + "/" + file.szFile, 2, setup, writer, check), 2 * QD_SAVE_STEP_COUNT);
}

INSTANTIATE_TEST_SUITE_P(Files, MyDevicesKillTest,
                         ::testing::Values(SKilledFile{"Groups", "MyDevices.xml", "GroupList", "Device"},
                                           SKilledFile{"Caches", "DeviceCaches.xml", "MyDeviceCache", "DeviceCache"}),
                         [](const ::testing::TestParamInfo<SKilledFile>& info) { return info.param.szName; });
} // namespace
