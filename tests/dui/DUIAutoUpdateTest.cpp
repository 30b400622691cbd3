// dui tests: the dialog manager's auto-update thread, fed passes of chosen length through its
// clock seam: whole seconds tick with the rest carried, suspension, stop, failing items, and a
// ticking date-time shown on its platform control. Also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <string>

#include "DUIIOData.h"
#include "DUIManager.h"
#include "DUIReferenceMap.h"
#include "QDDateTime.h"
#include "QDVariant.h"
#include "support/ControlFixture.h"
#include "support/DUISetBuilder.h"
#include "support/TestValueProvider.h"

namespace
{
// A manager whose passes last what the test feeds; with nothing fed it waits as usual and
// counts no time.
class CPassManager : public CDUIManager
{
public:
    ~CPassManager() override { Terminate(); }

    void Feed(std::initializer_list<int> passes)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Passes.insert(m_Passes.end(), passes.begin(), passes.end());
    }
    // Waits until the thread asked for a pass with nothing fed: every fed pass has ticked.
    bool WaitConsumed()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        const int nIdle = m_nIdle;
        return m_Changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_Passes.empty() && m_nIdle > nIdle; });
    }

protected:
    int WaitAutoUpdatePass(CQDStopWatch& clock) override
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (!m_Passes.empty())
            {
                const int nPass = m_Passes.front();
                m_Passes.pop_front();
                return nPass;
            }
            ++m_nIdle;
            m_Changed.notify_all();
        }
        CDUIManager::WaitAutoUpdatePass(clock);
        return 0;
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::deque<int> m_Passes;
    int m_nIdle = 0;
};

// Counts the change events of an item; may fail on them.
class CTickListener : public IDUIReferenceEventIF
{
public:
    bool m_bFail = false;
    void OnReferenceEvent(int, int) override
    {
        ++m_nEvents;
        if (m_bFail)
            throw std::runtime_error("listener failed");
    }
    int Events() const { return m_nEvents; }

private:
    std::atomic<int> m_nEvents{0};
};

const char* const kClockTypes = "<DataTypeList><DataType name='Clock' base='DateTime'><AutoUpdate value='true'/>"
                                "</DataType><DataType name='Plain' base='String'/></DataTypeList>";

CQDVariant Midnight()
{
    CQDDateTime dateTime;
    dateTime.Set(2020, 1, 1, 0, 0, 0, 0);
    CQDVariant value;
    value.SetDateTime(dateTime);
    return value;
}

// Seconds of the item's value after midnight, read under the item's lock.
int SecondsOf(CDUIIOData* pItem)
{
    CQDVariant value;
    pItem->GetValue(value);
    int y, mo, d, h, mi, s;
    value.ToDateTime().Get(&y, &mo, &d, &h, &mi, &s);
    return (h * 60 + mi) * 60 + s;
}

class AutoUpdateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DUIAddSetDocument(m_Set, "DataTypes", kClockTypes);
        DUIAddSetDocument(m_Set, "SettingItems",
                          "<SettingItemList><IOData name='First' dataType='Clock'/>"
                          "<IOData name='Second' dataType='Clock'/><IOData name='Name' dataType='Plain'/>"
                          "</SettingItemList>");
        m_Provider.Put("First", Midnight());
        m_Provider.Put("Second", Midnight());
        m_Manager.Analyzes(&m_Set, &m_Provider);
        m_pFirst = m_Manager.GetIOData("First", &m_FirstListener);
        m_pSecond = m_Manager.GetIOData("Second", &m_SecondListener);
        ASSERT_NE(m_pFirst, nullptr);
        ASSERT_TRUE(m_Manager.WaitConsumed());
    }
    void TearDown() override { m_Manager.Terminate(); }
    // Feeds the passes and waits until they have ticked.
    void Run(std::initializer_list<int> passes)
    {
        m_Manager.Feed(passes);
        ASSERT_TRUE(m_Manager.WaitConsumed());
    }

    CDUIInfoSet m_Set;
    CTestValueProvider m_Provider;
    CPassManager m_Manager;
    CTickListener m_FirstListener;
    CTickListener m_SecondListener;
    CDUIIOData* m_pFirst = nullptr;
    CDUIIOData* m_pSecond = nullptr;
};
} // namespace

TEST_F(AutoUpdateTest, WholeSecondsTickAndTheRestIsCarried)
{
    EXPECT_TRUE(m_Manager.IsRunning());
    Run({500, 500, 500});
    EXPECT_EQ(SecondsOf(m_pFirst), 1);
    EXPECT_EQ(m_FirstListener.Events(), 1);
    Run({500}); // 500 carried + 500
    EXPECT_EQ(SecondsOf(m_pFirst), 2);

    Run({700});
    EXPECT_EQ(SecondsOf(m_pFirst), 2);
    Run({700}); // 1400: one second, 400 carried
    EXPECT_EQ(SecondsOf(m_pFirst), 3);
    Run({700}); // 1100: one second, 100 carried
    EXPECT_EQ(SecondsOf(m_pFirst), 4);
    Run({800}); // 900
    EXPECT_EQ(SecondsOf(m_pFirst), 4);
    Run({100});
    EXPECT_EQ(SecondsOf(m_pFirst), 5);

    Run({3500}); // a busy machine: three seconds at once, 500 carried
    EXPECT_EQ(SecondsOf(m_pFirst), 8);
    EXPECT_EQ(SecondsOf(m_pSecond), 8);
    Run({500});
    EXPECT_EQ(SecondsOf(m_pFirst), 9);
    EXPECT_EQ(m_FirstListener.Events(), 7);
    EXPECT_FALSE(m_pFirst->IsModify()); // ticking is no change by the user
}

TEST_F(AutoUpdateTest, SuspendedSecondsAreNotMadeUp)
{
    m_Manager.SetAutoUpdateEventStop(true);
    Run({1000, 2500});
    EXPECT_EQ(SecondsOf(m_pFirst), 0);
    m_Manager.SetAutoUpdateEventStop(false);
    Run({500}); // the 500 carried from the suspended ticks counts
    EXPECT_EQ(SecondsOf(m_pFirst), 1);
}

TEST_F(AutoUpdateTest, AFailingItemIsSkippedAndTheTickGoesOn)
{
    m_FirstListener.m_bFail = true;
    Run({1000});
    EXPECT_EQ(SecondsOf(m_pSecond), 1);
    Run({1000});
    EXPECT_EQ(SecondsOf(m_pSecond), 2);
    EXPECT_EQ(m_FirstListener.Events(), 2);
}

TEST_F(AutoUpdateTest, TerminateDuringAWaitEndsAtOnce)
{
    const auto start = std::chrono::steady_clock::now();
    m_Manager.Terminate();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_LT(elapsed, std::chrono::milliseconds(400)); // the wait lasts 500 ms
    EXPECT_FALSE(m_Manager.IsRunning());
}

TEST_F(AutoUpdateTest, NoThreadRunsWithoutAutoUpdatingItems)
{
    CDUIInfoSet plain;
    DUIAddSetDocument(plain, "DataTypes", kClockTypes);
    DUIAddSetDocument(plain, "SettingItems", "<SettingItemList><IOData name='Name' dataType='Plain'/></SettingItemList>");
    m_Manager.Analyzes(&plain, &m_Provider);
    EXPECT_FALSE(m_Manager.IsRunning());

    m_Manager.SetDisregardAutoUpdateInfo(true);
    m_Manager.Analyzes(&m_Set, &m_Provider);
    EXPECT_FALSE(m_Manager.IsRunning());
    m_Manager.SetDisregardAutoUpdateInfo(false);
    m_Manager.Analyzes(&m_Set, &m_Provider);
    EXPECT_TRUE(m_Manager.IsRunning());
}

TEST(AutoUpdateControlTest, ATickingDateTimeReachesItsPlatformControl)
{
    SScriptSetTexts texts;
    texts.strDataTypes = kClockTypes;
    texts.strSettingItems = "<SettingItemList><IOData name='Now' dataType='Clock'/></SettingItemList>";
    texts.strLayout = "<UILayout><Pane name='Main'><UICtrl name='Clock' type='DateTime' iodata='Now'/></Pane></UILayout>";
    CPassManager manager;
    CControlFixture fixture(texts, &manager);
    CTestValueProvider provider;
    provider.Put("Now", Midnight());
    fixture.Analyze(&provider);
    fixture.Generate("Main");
    ASSERT_TRUE(manager.WaitConsumed());
    manager.Feed({1000, 1000});
    ASSERT_TRUE(manager.WaitConsumed());
    const auto shown = fixture.Shown("Main", "Clock");
    ASSERT_TRUE(shown.bHasDateTime);
    int y, mo, d, h, mi, s;
    shown.dateTime.Get(&y, &mo, &d, &h, &mi, &s);
    EXPECT_EQ(s, 2);
    EXPECT_GE(fixture.m_Platform.CountOf("SetDateTime"), 3); // shown at creation, then once per tick
    manager.Terminate();
}
