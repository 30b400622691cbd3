// Window side: the control factory over the controls bundle of the build, the control map under
// many threads, and the model of the group box control.
#import <AppKit/AppKit.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#import "QDDUIControlMap.h"
#import "QDDUIGroupBox.h"
#import "QDDUIPlatformControlFactory.h"
#import "support/ControlsBundle.h"

// A group box control that counts its deallocations.
@interface QDCountedGroupBox : QDDUIGroupBox
{
@public
    std::atomic<int>* m_pDeallocs;
}
@end

@implementation QDCountedGroupBox
- (void)dealloc
{
    ++*m_pDeallocs;
    [super dealloc];
}
@end

namespace
{

// A new counted control (retained by the caller).
QDCountedGroupBox* MakeCounted(std::atomic<int>& deallocs)
{
    QDCountedGroupBox* control = [[QDCountedGroupBox alloc] InitWithControlType:@"Panel_CtrlGroup" parent:nil align:0
                                                                              x:0 y:0 width:10 height:10 eventIF:nil];
    control->m_pDeallocs = &deallocs;
    return control;
}

QDControl Make(QDDUIPlatformControlFactory* factory, NSString* type, id parent = nil,
               id<QDDUIControlEventIFProtocol> eventIF = nil)
{
    return [factory MakeControlWithControlType:type parent:parent align:4 x:10 y:20 width:30 height:40 eventIF:eventIF];
}

class PoolTest : public ::testing::Test
{
protected:
    void SetUp() override { m_objPool = [[NSAutoreleasePool alloc] init]; }
    void TearDown() override { [m_objPool release]; }

    NSAutoreleasePool* m_objPool = nil;
};

using ControlFactoryTest = PoolTest;

// First in the program: nothing has asked for the shared factory before.
TEST_F(ControlFactoryTest, ThreadsAskingFirstTogetherGetOneFactoryAndTheBundleOnce)
{
    constexpr int kThreads = 8;
    std::atomic<int> waiting{kThreads};
    std::vector<QDDUIPlatformControlFactory*> factories(kThreads, nil);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
    {
        threads.emplace_back([&, i] {
            NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
            --waiting;
            while (waiting > 0)
                std::this_thread::yield();
            factories[i] = [QDDUIPlatformControlFactory SharedPlatformControlFactory];
            [pool release];
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_NE(factories[0], nil);
    for (QDDUIPlatformControlFactory* factory : factories)
        EXPECT_EQ(factory, factories[0]);

    // The bundle's classes once, in its order, then the group box.
    std::vector<std::string> expected = ClassNames(ControlClasses());
    expected.push_back("QDDUIGroupBox");
    EXPECT_EQ(ClassNames([factories[0] GetControlClasses]), expected);
}

struct STypeCase
{
    const char* szName;
    NSString* objType;
    // The class of the control made; nullptr: none.
    const char* szClass;
};

bool IsGroupBox(QDControl control)
{
    return [(id)control isKindOfClass:[QDDUIGroupBox class]];
}

NSString* TenKilobyteName()
{
    return [@"" stringByPaddingToLength:10240 withString:@"Panel_Pane" startingAtIndex:0];
}

TEST_F(ControlFactoryTest, TheFirstClassThatAcceptsTheTypeMakesTheControl)
{
    const STypeCase cases[] = {
        {"a bundle control", @"Edit", "QDDUIEdit"},
        {"a bundle button", @"DefaultButton", "QDDUIButton"},
        {"a pane", @"Panel_Pane", "QDDUIGroupBox"},
        {"a control group", @"Panel_CtrlGroup", "QDDUIGroupBox"},
        {"a group box", @"GroupBox", "QDDUIGroupBox"},
        {"the empty name", @"", nullptr},
        {"another case", @"panel_pane", nullptr},
        {"a longer name", @"GroupBox_with_Check", nullptr},
        {"a 10 kB name", TenKilobyteName(), nullptr},
        {"no name", nil, nullptr},
    };
    QDDUIPlatformControlFactory* factory = [QDDUIPlatformControlFactory SharedPlatformControlFactory];
    QDControl parent = Make(factory, @"Panel_Pane");
    QDRecordingControlEvents* events = [[[QDRecordingControlEvents alloc] init] autorelease];
    for (const STypeCase& typeCase : cases)
    {
        QDControl control = Make(factory, typeCase.objType, parent, events);
        if (typeCase.szClass == nullptr)
        {
            EXPECT_EQ(control, nil) << typeCase.szName;
            continue;
        }
        ASSERT_NE(control, nil) << typeCase.szName;
        EXPECT_EQ(Text(NSStringFromClass([(id)control class])), typeCase.szClass) << typeCase.szName;
        // Made with what was given.
        EXPECT_EQ(Text([control GetControlType]), Text(typeCase.objType)) << typeCase.szName;
        EXPECT_EQ([control GetParentHandle], parent) << typeCase.szName;
        EXPECT_TRUE(NSEqualRects([control GetFrame], NSMakeRect(10, 20, 30, 40))) << typeCase.szName;
        // A group box reports nothing and keeps no event object.
        EXPECT_EQ([control GetControlEventIF], IsGroupBox(control) ? nil : events) << typeCase.szName;
    }
}

TEST_F(ControlFactoryTest, WithoutTheBundleOnlyTheGroupBoxIsLeft)
{
    QDDUIPlatformControlFactory* factory = [[[QDDUIPlatformControlFactory alloc] init] autorelease];
    EXPECT_TRUE([factory SetupWithBundlePath:@"/nonexistent/plugins/QDDUICA.bundle"]);
    EXPECT_EQ(ClassNames([factory GetControlClasses]), std::vector<std::string>{"QDDUIGroupBox"});
    EXPECT_EQ(Make(factory, @"Edit"), nil);
    EXPECT_NE(Make(factory, @"Panel_CtrlGroup"), nil);
}

using ControlMapTest = PoolTest;

TEST_F(ControlMapTest, AFetchedControlOutlivesItsRemovalUntilThePoolIsDrained)
{
    QDDUIControlMap* map = [[[QDDUIControlMap alloc] init] autorelease];
    std::atomic<int> deallocs{0};
    QDCountedGroupBox* control = MakeCounted(deallocs);
    NSValue* key = [QDDUIControlMap KeyForHandle:control];
    EXPECT_EQ([map ControlForKey:key], nil) << "never stored";
    [map SetControl:control forKey:key];
    [control release];

    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    QDControl fetched = [map ControlForKey:key];
    EXPECT_EQ(fetched, control);
    [map RemoveControlForKey:key];
    EXPECT_EQ([map ControlForKey:key], nil);
    EXPECT_EQ(Text([fetched GetControlType]), "Panel_CtrlGroup");
    EXPECT_EQ(deallocs, 0);
    [pool release];
    EXPECT_EQ(deallocs, 1);
}

TEST_F(ControlMapTest, AControlStoredUnderTheSameKeyReplacesAndReleasesTheFirst)
{
    QDDUIControlMap* map = [[[QDDUIControlMap alloc] init] autorelease];
    std::atomic<int> firstDeallocs{0};
    std::atomic<int> secondDeallocs{0};
    QDCountedGroupBox* first = MakeCounted(firstDeallocs);
    QDCountedGroupBox* second = MakeCounted(secondDeallocs);
    NSValue* key = [QDDUIControlMap KeyForHandle:first];
    [map SetControl:first forKey:key];
    [first release];
    [map SetControl:second forKey:key];
    [second release];
    EXPECT_EQ(firstDeallocs, 1);
    EXPECT_EQ([map ControlForKey:key], second);
    // Nil keys and controls change nothing.
    [map SetControl:nil forKey:key];
    [map SetControl:second forKey:nil];
    [map RemoveControlForKey:nil];
    EXPECT_EQ([map ControlForKey:key], second);
    EXPECT_EQ([map ControlForKey:nil], nil);
    EXPECT_EQ(secondDeallocs, 0);
}

TEST_F(ControlMapTest, TheKeysHandedOutStayAsTheyWereWhenTheMapChanges)
{
    std::atomic<int> deallocs{0};
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    QDDUIControlMap* map = [[[QDDUIControlMap alloc] init] autorelease];
    QDCountedGroupBox* controls[] = {MakeCounted(deallocs), MakeCounted(deallocs), MakeCounted(deallocs)};
    for (QDCountedGroupBox* control : controls)
        [control autorelease];
    [map SetControl:controls[0] forKey:[QDDUIControlMap KeyForHandle:controls[0]]];
    [map SetControl:controls[1] forKey:[QDDUIControlMap KeyForHandle:controls[1]]];
    NSEnumerator* keys = [map GetKeyEnumerator];
    [map RemoveControlForKey:[QDDUIControlMap KeyForHandle:controls[1]]];
    [map SetControl:controls[2] forKey:[QDDUIControlMap KeyForHandle:controls[2]]];
    std::vector<id> found;
    int walked = 0;
    for (NSValue* key = [keys nextObject]; key != nil; key = [keys nextObject], ++walked)
    {
        if ([map ControlForKey:key] != nil)
            found.push_back([map ControlForKey:key]);
    }
    EXPECT_EQ(walked, 2);
    EXPECT_EQ(found, std::vector<id>{controls[0]});
    [pool release];
    EXPECT_EQ(deallocs, 3);
}

TEST_F(ControlMapTest, ThreadsAddAndRemoveControlsWhileTheMainThreadWalksTheKeys)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 2000;
    QDDUIControlMap* map = [[[QDDUIControlMap alloc] init] autorelease];
    QDDUIPlatformControlFactory* factory = [QDDUIPlatformControlFactory SharedPlatformControlFactory];
    std::atomic<int> running{kThreads};
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round)
            {
                NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
                QDControl control = Make(factory, (round + t) % 2 == 0 ? @"Edit" : @"Panel_CtrlGroup");
                NSValue* key = [QDDUIControlMap KeyForHandle:control];
                [map SetControl:control forKey:key];
                if ([map ControlForKey:key] != control)
                    ++mismatches;
                [map RemoveControlForKey:key];
                [pool release];
            }
            --running;
        });
    }
    int walks = 0;
    int seen = 0;
    while (running > 0 || walks == 0)
    {
        NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
        NSEnumerator* keys = [map GetKeyEnumerator];
        for (NSValue* key = [keys nextObject]; key != nil; key = [keys nextObject])
        {
            QDControl control = [map ControlForKey:key];
            if (control != nil && [[control GetControlType] length] > 0)
                ++seen;
        }
        ++walks;
        [pool release];
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ([[map GetKeyEnumerator] nextObject], nil);
    RecordProperty("walks", walks);
    RecordProperty("controls seen", seen);
}

using GroupBoxModelTest = PoolTest;

TEST_F(GroupBoxModelTest, TheModelKeepsTheFrameFlagsAndCaption)
{
    QDDUIPlatformControlFactory* factory = [QDDUIPlatformControlFactory SharedPlatformControlFactory];
    QDControl group = Make(factory, @"Panel_CtrlGroup");
    NSObject* notAControl = [[[NSObject alloc] init] autorelease];
    QDControl box = Make(factory, @"GroupBox", group);
    QDControl orphan = Make(factory, @"GroupBox", notAControl);

    EXPECT_EQ(Text([box GetValueStringWithRow:0 column:0]), "") << "no caption";
    [box SetCaption:@"Network" row:3 column:4];
    EXPECT_EQ(Text([box GetValueStringWithRow:0 column:0]), "Network");
    [box SetCaption:nil row:0 column:0];
    EXPECT_EQ(Text([box GetValueStringWithRow:0 column:0]), "");

    [box MoveControlX:1 y:2 width:300 height:400];
    EXPECT_TRUE(NSEqualRects([box GetFrame], NSMakeRect(1, 2, 300, 400)));
    EXPECT_TRUE(NSEqualSizes([box GetSizeWithRow:0 column:0], NSMakeSize(300, 400)));
    EXPECT_TRUE([box IsVisibleWithRow:0 column:0] && [box IsEnabledWithRow:0 column:0]);
    [box SetVisible:NO row:0 column:0];
    [box SetEnabled:NO row:0 column:0];
    EXPECT_FALSE([box IsVisibleWithRow:0 column:0] || [box IsEnabledWithRow:0 column:0]);

    EXPECT_EQ([box GetParentPlatformControlHandle], group);
    EXPECT_EQ([orphan GetParentPlatformControlHandle], nil);
    EXPECT_EQ([orphan GetParentHandle], notAControl);
    EXPECT_EQ([box GetPlatformControlHandle], box);
    EXPECT_EQ([box GetAlignment], 4u);
    EXPECT_EQ([box GetSelectedIndex:0], -1);
    EXPECT_FALSE([box SetFocus] || [box IsFocus]);
    // A group box keeps no value, state or tag.
    [box SetValueString:@"12" row:0 column:0];
    [box SetState:1 row:0 column:0];
    [box SetTag:5];
    EXPECT_EQ([box GetValueLongWithRow:0 column:0], 0);
    EXPECT_EQ([box GetStateWithRow:0 column:0], 0);
    EXPECT_EQ([box GetTag], 0);
    EXPECT_EQ(Text([box GetValueStringWithRow:0 column:0]), "");
}

TEST_F(GroupBoxModelTest, ThreadsSetTheModelWhileAnotherReadsIt)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    QDControl box = Make([QDDUIPlatformControlFactory SharedPlatformControlFactory], @"GroupBox");
    [box MoveControlX:0 y:0 width:0 height:0];
    std::atomic<int> running{kThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round)
            {
                NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
                [box SetCaption:[NSString stringWithFormat:@"Caption %d", round] row:0 column:0];
                [box SetVisible:(round + t) % 2 == 0 row:0 column:0];
                [box MoveControlX:round y:round width:round height:round];
                [pool release];
            }
            --running;
        });
    }
    int odd = 0;
    while (running > 0)
    {
        NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
        NSString* caption = [box GetValueStringWithRow:0 column:0];
        const NSRect frame = [box GetFrame];
        if (!([caption length] == 0 || [caption hasPrefix:@"Caption "]) || frame.size.width != frame.origin.x)
            ++odd;
        [pool release];
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(odd, 0);
}

} // namespace
