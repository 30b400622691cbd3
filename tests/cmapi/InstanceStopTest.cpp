// cmapi tests
// InstanceStopTest: stopping a module instance whose driver thread polls IsStop and writes the
// target's tree under the target lock, while another thread reads that tree, ends without a
// deadlock, whichever road stops it. A watchdog ends the program if a road hangs. Also run
// under ThreadSanitizer by test.sh.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <thread>

#include "QDModuleInstance.h"
#include "QDProperty.h"
#include "QDTarget.h"
#include "QDTargetLock.h"
#include "support/EngineFixture.h"

namespace
{
const char* const kMapping = R"(<ModuleMapping>
  <Instance name="Worker" module="QDMDSNMP"><Instance name="UDP" module="QDMDSock"/></Instance>
</ModuleMapping>)";

IQDFunctionListener* AnyListener()
{
    static int marker = 0;
    return reinterpret_cast<IQDFunctionListener*>(&marker);
}

// Runs the call; a call that has not returned after the limit ends the program (a deadlock).
void WithWatchdog(const std::function<void()>& call)
{
    auto done = std::async(std::launch::async, call);
    if (done.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
    {
        ADD_FAILURE() << "deadlock";
        std::abort();
    }
    done.get();
}
}  // namespace

TEST(InstanceStop, NoDeadlockWhileTheDriverThreadWritesUnderTheTargetLock)
{
    CEngineFixture engine({"QDMDSNMP", "QDMDSock"}, {{"ModuleMapping", kMapping}});
    STestAnswer answer;
    answer.m_bStartWorker = true;
    CTestModule::SetAnswer("QDMDSNMP", "Worker", "*", answer);
    const struct
    {
        const char* name;
        std::function<void(CQDTarget*, CQDModuleInstance*)> stop;
    } roads[] = {
        {"target stop, then release",
         [](CQDTarget* target, CQDModuleInstance* instance) {
             target->Stop();
             instance->Release();
         }},
        {"instance release", [](CQDTarget*, CQDModuleInstance* instance) { instance->Release(); }},
        {"instance stop from another thread, then release",
         [](CQDTarget*, CQDModuleInstance* instance) {
             std::thread stopper([instance] { instance->Stop(); });
             stopper.join();
             instance->Release();
         }},
    };
    for (const auto& road : roads)
    {
        SCOPED_TRACE(road.name);
        CQDTarget* target = engine.Api().NewTarget();
        CQDModuleInstance* instance = target->Request("Worker", nullptr, AnyListener(), nullptr, nullptr, nullptr, 0, nullptr);
        ASSERT_NE(instance, nullptr);
        std::atomic<bool> reading{true};
        std::thread reader([&] {
            while (reading)
            {
                CQDTargetLock lock(target);
                target->GetRootProperty()->FindProperty("Test.Counter", false);
            }
        });
        // Let the worker write a few times.
        for (int i = 0; i < 1000; ++i)
        {
            {
                CQDTargetLock lock(target);
                CQDProperty* counter = target->GetRootProperty()->FindProperty("Test.Counter", false);
                if (counter != nullptr && counter->ToInt(0) > 3)
                    break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        WithWatchdog([&] { road.stop(target, instance); });
        reading = false;
        reader.join();
        EXPECT_EQ(CTestModInstance::LiveCount(), 0);
        target->Destroy(false);
    }
}

// A target stops its instances one after the other; an instance whose command ends while an
// earlier one stops is released by its own thread, and is deleted only after the target has
// stopped it.
TEST(InstanceStop, AnInstanceReleasedWhileItsTargetStopsAnotherIsDeletedAfterItsStop)
{
    CEngineFixture engine({"QDMDSNMP", "QDMDSock"}, {{"ModuleMapping", kMapping}});
    CQDTarget* target = engine.Api().NewTarget();
    CQDModuleInstance* second = nullptr;
    std::thread releaser;
    std::atomic<bool> bReleaseStarted{false};
    std::atomic<bool> released{false};
    STestAnswer answer;
    // The first stop starts the release of the second instance (whose own stop comes here too).
    answer.m_OnStop = [&](CQDModuleInstance*) {
        if (second == nullptr || bReleaseStarted.exchange(true))
            return;
        releaser = std::thread([&] {
            second->Release();
            released = true;
        });
        // Give the release time to get as far as it can before the target reaches the second.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    };
    CTestModule::SetAnswer("QDMDSNMP", "Worker", "*", answer);
    CQDModuleInstance* first = target->Request("Worker", nullptr, AnyListener(), nullptr, nullptr, nullptr, 0, nullptr);
    second = target->Request("Worker", nullptr, AnyListener(), nullptr, nullptr, nullptr, 0, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    WithWatchdog([&] { target->Stop(); });
    WithWatchdog([&] { releaser.join(); });
    EXPECT_TRUE(released);
    first->Release();
    EXPECT_EQ(CTestModInstance::LiveCount(), 0);
    target->Destroy(false);
}
