// Window side: the dialog framework's message boxes and file panels through the platform: which
// window controller shows them, what it is given (the file types of the list, the folder) and what
// the framework gets back.
#import <AppKit/AppKit.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DUIBasicPlatformMac.h"
#import "QDDUIControlMap.h"
#import "QDDUIDialogController.h"
#import "QDDUIDialogMap.h"
#import "QDDUIPlatformDialog.h"
#import "support/ControlsBundle.h"

// A dialog window controller that keeps what it is asked to show and answers as told, without a
// window.
@interface QDRecordingDialogController : QDDUIDialogController
{
@public
    std::vector<std::string>* m_pRequests;
    BOOL m_bAnswer;
    NSString* m_objAnswerPath;
    NSString* m_objDirectory;
    NSString* m_objCaption;
    NSArray* m_objTypes;
}
@end

@implementation QDRecordingDialogController

- (id)InitWithWindowNibName:(NSString*)nibName
{
    self = [super InitWithWindowNibName:nibName];
    if (self == nil)
        return nil;
    m_pRequests = new std::vector<std::string>();
    return self;
}

- (void)dealloc
{
    delete m_pRequests;
    [m_objAnswerPath release];
    [m_objDirectory release];
    [m_objCaption release];
    [m_objTypes release];
    [super dealloc];
}

- (void)Keep:(const char*)szKind text:(NSString*)text
{
    m_pRequests->push_back(std::string(szKind) + ":" + Text(text));
}

- (NSString*)KeepPanel:(const char*)szKind directory:(NSString*)directory caption:(NSString*)caption types:(NSArray*)types
{
    [self Keep:szKind text:directory];
    [m_objDirectory release];
    m_objDirectory = [directory copy];
    [m_objCaption release];
    m_objCaption = [caption copy];
    [m_objTypes release];
    m_objTypes = [types copy];
    return m_objAnswerPath;
}

- (NSString*)ShowSavePanelForDirectory:(NSString*)directory caption:(NSString*)caption types:(NSArray*)types
{
    return [self KeepPanel:"Save" directory:directory caption:caption types:types];
}

- (NSString*)ShowOpenPanelForDirectory:(NSString*)directory caption:(NSString*)caption types:(NSArray*)types
{
    return [self KeepPanel:"Open" directory:directory caption:caption types:types];
}

- (NSString*)ShowChooseFolderPanelForDirectory:(NSString*)directory
{
    return [self KeepPanel:"Folder" directory:directory caption:nil types:nil];
}

- (BOOL)ShowConfirmWarningMessage:(NSString*)message titile:(NSString*)title
{
    [self Keep:"ConfirmWarning" text:message];
    return m_bAnswer;
}

- (BOOL)ShowConfirmInformationMessage:(NSString*)message titile:(NSString*)title
{
    [self Keep:"ConfirmInformation" text:message];
    return m_bAnswer;
}

- (void)ShowWarningMessage:(NSString*)message titile:(NSString*)title
{
    [self Keep:"Warning" text:message];
}

- (void)ShowInformationMessage:(NSString*)message titile:(NSString*)title
{
    [self Keep:"Information" text:message];
}

- (void)ShowErrorMessage:(NSString*)message titile:(NSString*)title
{
    [self Keep:"Error" text:message];
}

@end

// A platform dialog shown by a window controller of the test's choice.
@interface QDControllerDialog : QDDUIPlatformDialog
{
@public
    QDDUIDialogController* m_objController;
}
@end

@implementation QDControllerDialog
- (QDDUIDialogController*)GetDUIDialogController
{
    return m_objController;
}
@end

namespace
{

typedef std::vector<std::string> Requests;

DUI_PLATFORM_CONTROL HandleOf(id object)
{
    return static_cast<DUI_PLATFORM_CONTROL>(reinterpret_cast<uintptr_t>(object));
}

std::string Utf8(const CQDString& text)
{
    return std::string(text.GetBuffer(), static_cast<size_t>(text.GetLength()));
}

std::vector<std::string> Texts(NSArray* texts)
{
    if (texts == nil)
        return {"(nil)"};
    std::vector<std::string> out;
    for (NSUInteger i = 0; i < [texts count]; ++i)
        out.push_back(Text([texts objectAtIndex:i]));
    return out;
}

class PlatformBoxesTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        m_objMain = [[QDRecordingDialogController alloc] InitWithWindowNibName:@"DUIDialog"];
        m_objOwn = [[QDRecordingDialogController alloc] InitWithWindowNibName:@"DUIDialog"];
        m_objDialog = [[QDControllerDialog alloc] InitWithParent:nil eventIF:nil];
        m_objDialog->m_objController = m_objOwn;
        // As the platform keeps a dialog while it is shown.
        [m_Platform.GetDialogMap() SetDialog:m_objDialog forKey:[QDDUIControlMap KeyForHandle:m_objDialog]];
        m_hDialog = HandleOf(m_objDialog);
    }
    void TearDown() override
    {
        CDUIBasicPlatformMac::SetMainWindowDialogController(nil);
        [m_objDialog release];
        [m_objOwn release];
        [m_objMain release];
        ControlTest::TearDown();
    }
    Requests MainRequests() const { return *m_objMain->m_pRequests; }
    Requests OwnRequests() const { return *m_objOwn->m_pRequests; }

    CDUIBasicPlatformMac m_Platform;
    QDRecordingDialogController* m_objMain = nil;
    QDRecordingDialogController* m_objOwn = nil;
    QDControllerDialog* m_objDialog = nil;
    DUI_PLATFORM_CONTROL m_hDialog = 0;
};

TEST_F(PlatformBoxesTest, ABoxGoesToItsDialogsWindowElseToTheMainWindowDialogElseNowhere)
{
    m_objMain->m_bAnswer = YES;
    m_objOwn->m_bAnswer = YES;
    // No main window dialog yet: shown nowhere, the questions answered false.
    m_Platform.ShowErrorMessageBox(0, "lost", "t", false);
    EXPECT_FALSE(m_Platform.ShowConfirmMessageBox(0, "lost", "t"));
    EXPECT_EQ(Utf8(m_Platform.ShowOpenFolderDialog(0, "t", "/tmp")), "");

    CDUIBasicPlatformMac::SetMainWindowDialogController(m_objMain);
    for (DUI_PLATFORM_CONTROL hParent : {DUI_PLATFORM_CONTROL(0), DUI_PLATFORM_CONTROL(0x5151)})
    {
        m_Platform.ShowErrorMessageBox(hParent, "error", "t", true);
        m_Platform.ShowWarningMessageBox(hParent, "warning", "t", false);
        m_Platform.ShowInformationMessageBox(hParent, "information", "t");
        EXPECT_TRUE(m_Platform.ShowConfirmMessageBox(hParent, "confirm", "t"));
        EXPECT_TRUE(m_Platform.ShowWarningConfirmMessageBox(hParent, "warning confirm", "t"));
        // Never over the main window dialog.
        EXPECT_FALSE(m_Platform.ShowInformationConfirmMessageBox(hParent, "information confirm", "t"));
        EXPECT_EQ(m_Platform.Show3StateConfirmMessageBox(hParent, "three", "t"), -1);
        EXPECT_FALSE(m_Platform.ShowWarningYesNoMessageBox(hParent, "yes no", "t"));
    }
    const Requests onMain = {"Error:error", "Warning:warning", "Information:information",
                             "ConfirmInformation:confirm", "ConfirmWarning:warning confirm"};
    Requests twice = onMain;
    twice.insert(twice.end(), onMain.begin(), onMain.end());
    EXPECT_EQ(MainRequests(), twice);

    // Over a dialog being shown, its own window shows them, the information question too.
    m_Platform.ShowErrorMessageBox(m_hDialog, "error", "t", false);
    EXPECT_TRUE(m_Platform.ShowInformationConfirmMessageBox(m_hDialog, "information confirm", "t"));
    m_objOwn->m_bAnswer = NO;
    EXPECT_FALSE(m_Platform.ShowConfirmMessageBox(m_hDialog, "refused", "t"));
    EXPECT_EQ(OwnRequests(), (Requests{"Error:error", "ConfirmInformation:information confirm",
                                       "ConfirmInformation:refused"}));
    EXPECT_EQ(MainRequests(), twice);
}

TEST_F(PlatformBoxesTest, AFilePanelOffersEachExtensionOnceInTheListsOrder)
{
    CDUIBasicPlatformMac::SetMainWindowDialogController(m_objMain);
    m_objOwn->m_objAnswerPath = [@"/home/ada/book.csv" retain];
    struct SPanelCase
    {
        const char* szName;
        DUI_FILE_TYPE_LIST types;
        const char* szDefPath;
        bool bOpen;
        std::vector<std::string> extensions;
        const char* szCaption;
        const char* szRequest;
    };
    const SPanelCase cases[] = {
        {"two csv pairs", {{"CSV (comma)", "*.csv"}, {"CSV", "*.csv"}}, "/home/ada", true, {"csv"}, "CSV (comma)",
         "Open:/home/ada"},
        {"the list's order, letter case kept",
         {{"Address book", "*.slk"}, {"Text", "book/*.TXT"}, {"CSV", "*.csv"}, {"SYLK", "*.slk"}},
         "/home/ada/book.slk", false, {"slk", "TXT", "csv"}, "Address book", "Save:/home/ada/book.slk"},
        {"patterns without an extension", {{"All files", "*"}, {"Any", "*.*"}, {"CSV", "*.csv"}}, nullptr, true,
         {"csv"}, "All files", "Open:(nil)"},
        {"no types", {}, "", false, {"(nil)"}, "(nil)", "Save:(nil)"},
    };
    for (const SPanelCase& panel : cases)
    {
        SCOPED_TRACE(panel.szName);
        m_objOwn->m_pRequests->clear();
        const CQDString chosen = m_Platform.ShowSaveOpenFileDialog(m_hDialog, "title", panel.szDefPath, panel.types,
                                                                   panel.bOpen);
        EXPECT_EQ(Utf8(chosen), "/home/ada/book.csv");
        EXPECT_EQ(OwnRequests(), Requests{panel.szRequest});
        EXPECT_EQ(Texts(m_objOwn->m_objTypes), panel.extensions);
        EXPECT_EQ(Text(m_objOwn->m_objCaption), panel.szCaption);
    }
    // Cancelled: the empty path; the folder chooser opens in the folder given.
    [m_objOwn->m_objAnswerPath release];
    m_objOwn->m_objAnswerPath = nil;
    EXPECT_EQ(Utf8(m_Platform.ShowSaveOpenFileDialog(m_hDialog, "t", "/tmp", {}, true)), "");
    m_objOwn->m_pRequests->clear();
    EXPECT_EQ(Utf8(m_Platform.ShowOpenFolderDialog(m_hDialog, "t", "/srv/books")), "");
    EXPECT_EQ(OwnRequests(), Requests{"Folder:/srv/books"});
    EXPECT_TRUE(MainRequests().empty());
}

} // namespace
