// Window side: the save, open and choose-folder panels a worker asks for: where they open, what they
// preset and require, what they can return, and the answers of a person using them.
#import <AppKit/AppKit.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#import "QDDUIModalModel.h"
#import "QDDUIPlatformPanel.h"
#import "support/ControlsBundle.h"
#import "support/DialogWindowSupport.h"
#import "support/ListChoice.h"
#import "support/WindowTestSupport.h"

namespace
{

// What the panel showed when the person looked at it.
struct SPanelSeen
{
    std::string strClass;
    std::string strDirectory;
    std::string strName;
    std::string strRequiredType;
    bool bChoosesFiles = false;
    bool bChoosesFolders = false;
};

// The panel's button of the title.
NSButton* ButtonTitled(NSWindow* window, NSString* title)
{
    NSMutableArray* views = [NSMutableArray arrayWithObject:[window contentView]];
    while ([views count] > 0)
    {
        NSView* view = [views lastObject];
        [views removeLastObject];
        if ([view isKindOfClass:[NSButton class]] && [[(NSButton*)view title] isEqualToString:title])
            return (NSButton*)view;
        [views addObjectsFromArray:[view subviews]];
    }
    return nil;
}

// The view of the class in the window; nil when there is none.
NSView* ViewOfClass(NSWindow* window, Class viewClass)
{
    NSMutableArray* views = [NSMutableArray arrayWithObject:[window contentView]];
    while ([views count] > 0)
    {
        NSView* view = [views lastObject];
        [views removeLastObject];
        if ([view isKindOfClass:viewClass])
            return view;
        [views addObjectsFromArray:[view subviews]];
    }
    return nil;
}

// A press and release of the left button posted at the centre of the rectangle of the view.
void PostClickOn(NSView* view, NSRect rect)
{
    NSWindow* window = [view window];
    PostClick(window, [[window contentView] convertPoint:NSMakePoint(NSMidX(rect), NSMidY(rect)) fromView:view]);
}

// What a person does with a panel, one step at a time: "type:<name>" types the name into the panel's
// name field and presses Return, "pick:<name>" clicks the item of the name in the panel's list,
// "button:<title>" clicks the panel's button of the title.
typedef std::vector<std::string> SAnswer;

class PlatformPanelTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/panels.XXXXXX";
        ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
        m_strFolder = pattern;
        for (const char* name : {"a.csv", "b.txt"})
        {
            FILE* file = std::fopen((m_strFolder + "/" + name).c_str(), "w");
            ASSERT_NE(file, nullptr);
            std::fputs("x\n", file);
            std::fclose(file);
        }
        ASSERT_EQ(mkdir((m_strFolder + "/sub").c_str(), 0700), 0);
        m_objPanel = [[QDDUIPlatformPanel alloc] init];
    }

    void TearDown() override
    {
        [m_objPanel release];
        std::system(("rm -rf '" + m_strFolder + "'").c_str());
        ControlTest::TearDown();
    }

    std::string File(const char* name) const { return m_strFolder + "/" + name; }
    NSString* Path(const char* name) const { return [NSString stringWithUTF8String:File(name).c_str()]; }

    // Runs the request on a worker thread while a person looks at the panel that comes up and answers
    // it; what the worker got (a copy; "(nil)" for none) and what the panel showed.
    std::string Ask(const std::function<NSString*()>& request, const SAnswer& answer, SPanelSeen* seen)
    {
        size_t nTyped = 0;
        QDModalPerson* person = StartModalPerson([&](NSWindow* window) {
            NSSavePanel* panel = (NSSavePanel*)window;
            if (![panel isKindOfClass:[NSSavePanel class]])
                return false;
            if (seen->strClass.empty())
            {
                seen->strClass = Text(NSStringFromClass([panel class]));
                seen->strDirectory = Text([panel directory]);
                seen->strName = Text([panel nameFieldStringValue]);
                seen->strRequiredType = Text([panel requiredFileType]);
                if ([panel isKindOfClass:[NSOpenPanel class]])
                {
                    seen->bChoosesFiles = [(NSOpenPanel*)panel canChooseFiles] != NO;
                    seen->bChoosesFolders = [(NSOpenPanel*)panel canChooseDirectories] != NO;
                }
            }
            while (nTyped < answer.size() && answer[nTyped].empty())
                ++nTyped;
            if (nTyped >= answer.size())
                return true;
            const std::string step = answer[nTyped++];
            const size_t colon = step.find(':');
            const std::string what = step.substr(0, colon);
            NSString* name = [NSString stringWithUTF8String:step.substr(colon + 1).c_str()];
            if (what == "type")
            {
                PostKey(panel, name);
                PostKey(panel, @"\r");
            }
            else if (what == "button")
            {
                NSButton* button = ButtonTitled(panel, name);
                PostClickOn(button, [button bounds]);
            }
            else if (what == "shot")
            {
                [panel display];
                CXvfbSession::Shared().Screenshot([name UTF8String]);
            }
            else if (what == "call")
            {
                m_OnStep();
            }
            else if (what == "pick")
            {
                NSBrowser* browser = (NSBrowser*)ViewOfClass(panel, [NSBrowser class]);
                NSMatrix* matrix = [browser matrixInColumn:[browser lastColumn]];
                NSInteger found = -1;
                for (NSInteger row = 0; row < [matrix numberOfRows]; ++row)
                {
                    if ([[[matrix cellAtRow:row column:0] stringValue] isEqualToString:name])
                        found = row;
                }
                if (found >= 0)
                    PostClickOn(matrix, [matrix cellFrameAtRow:found column:0]);
            }
            return nTyped >= answer.size();
        });
        std::atomic<bool> bDone{false};
        std::string strResult;
        std::thread worker([&] {
            NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
            strResult = Text(request());
            [pool release];
            bDone = true;
        });
        const bool bAnswered = DispatchEventsUntil([&] { return bDone.load(); });
        if (!bAnswered)
            [NSApp abortModal];
        worker.join();
        [person Stop];
        EXPECT_TRUE(bAnswered);
        return strResult;
    }

    std::string m_strFolder;
    QDDUIPlatformPanel* m_objPanel = nil;
    // What the step "call:" does.
    std::function<void()> m_OnStep;
};

TEST_F(PlatformPanelTest, TheSavePanelOpensWhereTheDirectoryPathPointsAndRequiresItsType)
{
    struct SSaveCase
    {
        const char* szName;
        std::string strDirectory;
        NSArray* objTypes;
        // What the panel shows.
        std::string strSeenDirectory;
        std::string strSeenName;
        std::string strSeenType;
        // What is typed, and the path that comes back.
        const char* szTyped;
        std::string strResult;
    };
    const SSaveCase cases[] = {
        {"a file: its folder, its name, its extension", File("a.csv"), nil, m_strFolder, "a", "csv", "type:new", File("new.csv")},
        {"a type list: its first type wins", File("a.csv"), [NSArray arrayWithObjects:@"txt", @"csv", nil], m_strFolder, "a",
         "txt", "type:notes", File("notes.txt")},
        {"a folder: opens in it", m_strFolder, nil, m_strFolder, "", "", "type:report", File("report")},
        {"a folder with a type list", m_strFolder + "/sub", [NSArray arrayWithObject:@"csv"], File("sub"), "", "csv",
         "type:book", File("sub/book.csv")},
    };
    for (const SSaveCase& save : cases)
    {
        SCOPED_TRACE(save.szName);
        SPanelSeen seen;
        NSString* directory = [NSString stringWithUTF8String:save.strDirectory.c_str()];
        const std::string result = Ask(
            [&] { return [m_objPanel ShowSavePanelForDirectory:directory caption:@"Save" types:save.objTypes windowController:nil]; },
            SAnswer{save.szName == cases[0].szName ? "shot:save-panel-at-a-file" : "", save.szTyped}, &seen);
        EXPECT_EQ(seen.strClass, "NSSavePanel");
        EXPECT_EQ(seen.strDirectory, save.strSeenDirectory);
        EXPECT_EQ(seen.strName, save.strSeenName);
        EXPECT_EQ(seen.strRequiredType, save.strSeenType);
        EXPECT_EQ(result, save.strResult);
    }

    // A path that does not exist presets neither a folder nor a name; Cancel answers nil.
    SPanelSeen seen;
    const std::string result = Ask(
        [&] {
            return [m_objPanel ShowSavePanelForDirectory:Path("missing/x.csv") caption:nil types:nil windowController:nil];
        },
        SAnswer{"button:Cancel"}, &seen);
    EXPECT_EQ(result, "(nil)");
    EXPECT_EQ(seen.strDirectory.find("missing"), std::string::npos);
    EXPECT_EQ(seen.strName, "");
    EXPECT_EQ(seen.strRequiredType, "");
}

TEST_F(PlatformPanelTest, TheOpenPanelReturnsOneFileAndNeverAFolder)
{
    SPanelSeen seen;
    // A folder picked is opened, not returned.
    std::string result = Ask([&] { return [m_objPanel ShowOpenPanelForDirectory:Path("") caption:@"Open" types:nil windowController:nil]; },
                             SAnswer{"pick:sub", "button:OK", "shot:open-panel-in-the-folder", "button:Cancel"}, &seen);
    EXPECT_EQ(result, "(nil)");
    EXPECT_EQ(seen.strClass, "NSOpenPanel");
    EXPECT_EQ(seen.strDirectory, m_strFolder);
    EXPECT_TRUE(seen.bChoosesFiles);
    EXPECT_FALSE(seen.bChoosesFolders);

    seen = SPanelSeen();
    result = Ask([&] { return [m_objPanel ShowOpenPanelForDirectory:Path("a.csv") caption:nil types:nil windowController:nil]; },
                 SAnswer{"pick:b.txt", "button:OK"}, &seen);
    EXPECT_EQ(result, File("b.txt"));
    EXPECT_EQ(seen.strDirectory, m_strFolder);

    // Only the types of the list can be picked.
    seen = SPanelSeen();
    result = Ask([&] {
        return [m_objPanel ShowOpenPanelForDirectory:Path("") caption:nil types:[NSArray arrayWithObject:@"csv"] windowController:nil];
    }, SAnswer{"pick:b.txt", "pick:a.csv", "button:OK"}, &seen);
    EXPECT_EQ(result, File("a.csv"));
}

TEST_F(PlatformPanelTest, TheChooseFolderPanelReturnsAFolderAndNeverAFile)
{
    SPanelSeen seen;
    std::string result = Ask([&] { return [m_objPanel ShowChooseFolderPanelForDirectory:Path("") windowController:nil]; },
                             SAnswer{"pick:b.txt", "pick:sub", "button:OK"}, &seen);
    EXPECT_EQ(result, File("sub"));
    EXPECT_FALSE(seen.bChoosesFiles);
    EXPECT_TRUE(seen.bChoosesFolders);
    // With no folder picked it is the folder it shows.
    result = Ask([&] { return [m_objPanel ShowChooseFolderPanelForDirectory:Path("") windowController:nil]; },
                 SAnswer{"pick:b.txt", "button:OK"}, &seen);
    BOOL bFolder = NO;
    EXPECT_TRUE([[NSFileManager defaultManager] fileExistsAtPath:[NSString stringWithUTF8String:result.c_str()]
                                                      isDirectory:&bFolder]);
    EXPECT_TRUE(bFolder) << result;
}

TEST_F(PlatformPanelTest, ASecondRequestWhileAPanelShowsAnswersAtOnceWithThePathItHolds)
{
    SPanelSeen seen;
    ASSERT_EQ(Ask([&] { return [m_objPanel ShowOpenPanelForDirectory:Path("") caption:nil types:nil windowController:nil]; },
                  SAnswer{"pick:b.txt", "button:OK"}, &seen),
              File("b.txt"));
    // The next request lets go of that path first; a request while it shows gets what it holds then.
    std::string strSecond = "unset";
    std::thread second;
    m_OnStep = [&] {
        second = std::thread([&] {
            NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
            strSecond = Text([m_objPanel ShowSavePanelForDirectory:nil caption:nil types:nil windowController:nil]);
            [pool release];
        });
        second.join();
    };
    EXPECT_EQ(Ask([&] { return [m_objPanel ShowOpenPanelForDirectory:Path("") caption:nil types:nil windowController:nil]; },
                  SAnswer{"call:", "button:Cancel"}, &seen),
              "(nil)");
    EXPECT_EQ(strSecond, "(nil)");
    EXPECT_FALSE([[m_objPanel valueForKey:@"m_objDUIModalModel"] IsModal]);
}

} // namespace
