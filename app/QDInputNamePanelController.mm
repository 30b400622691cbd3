// QDApp - window side
// QDInputNamePanelController: the sheet that asks for a name (of a new My Devices group).
#import "QDInputNamePanelController.h"

#import "QDAlertWindow.h"
#import "QDNibBuilders.h"
#import "QDNotificationNames.h"
#import "QDSheetLayer.h"

namespace
{
// The wait before a refused name's alert is shown, so that the check's own post has ended.
constexpr NSTimeInterval kErrorMessageDelay = 0.05;
// The sheet's return codes.
constexpr NSInteger kReturnOK = 1;
constexpr NSInteger kReturnCancel = 0;

QDInputNamePanelController* g_SharedInputNamePanelController = nil;
} // namespace

@implementation QDInputNamePanelController

+ (QDInputNamePanelController*)SharedInputNamePanelController
{
    if (g_SharedInputNamePanelController == nil)
        g_SharedInputNamePanelController = [[QDInputNamePanelController alloc] init];
    return g_SharedInputNamePanelController;
}

- (id)init
{
    self = [super initWithWindowNibName:@"InputNamePanel"];
    if (self != nil)
        [self window];
    return self;
}

- (void)loadWindow
{
    [QDNibBuilders LoadNibNamed:[self windowNibName] owner:self];
}

- (void)dealloc
{
    [[NSNotificationCenter defaultCenter] removeObserver:self];
    [m_ibMessageTF release];
    [m_ibNameTF release];
    [m_ibOKBtn release];
    [m_ibCancelBtn release];
    [super dealloc];
}

- (void)awakeFromNib
{
    [[NSNotificationCenter defaultCenter] addObserver:self selector:@selector(CheckNameCompleted:)
                                                 name:QDCheckNameCompletedNotification object:nil];
}

- (void)ShowInputNamePanel:(NSWindow*)parentWindow
                   message:(NSString*)message
                    okName:(NSString*)okName
                cancelName:(NSString*)cancelName
{
    [m_ibMessageTF setStringValue:(message != nil ? message : @"")];
    [m_ibNameTF setStringValue:@""];
    [m_ibOKBtn setTitle:(okName != nil ? okName : @"")];
    [m_ibCancelBtn setTitle:(cancelName != nil ? cancelName : @"")];
    [QDSheetLayer BeginSheet:[self window] modalForWindow:parentWindow modalDelegate:self
              didEndSelector:@selector(InputNameEnded:returnCode:contextInfo:) contextInfo:NULL];
    [[self window] makeFirstResponder:m_ibNameTF];
}

- (void)ActOKBtn:(id)sender
{
    (void)sender;
    NSString* name = [m_ibNameTF stringValue];
    [[NSNotificationCenter defaultCenter]
        postNotificationName:QDCheckNameRequestNotification object:self
                    userInfo:[NSDictionary dictionaryWithObject:(name != nil ? name : @"") forKey:StringValue]];
}

- (void)ActCancelBtn:(id)sender
{
    (void)sender;
    [QDSheetLayer EndSheet:[self window] returnCode:kReturnCancel];
}

- (void)CheckNameCompleted:(NSNotification*)notification
{
    if (![[self window] isVisible])
        return;
    NSDictionary* info = [notification userInfo];
    NSNumber* result = [info objectForKey:Result];
    if (result != nil && ![result boolValue])
    {
        [NSTimer scheduledTimerWithTimeInterval:kErrorMessageDelay target:self
                                       selector:@selector(ShowErrorMessageForTimer:) userInfo:info repeats:NO];
        return;
    }
    [QDSheetLayer EndSheet:[self window] returnCode:kReturnOK];
}

- (void)InputNameEnded:(NSWindow*)sheet returnCode:(NSInteger)returnCode contextInfo:(void*)contextInfo
{
    (void)contextInfo;
    [sheet orderOut:self];
    NSMutableDictionary* info = [NSMutableDictionary dictionaryWithObject:[NSNumber numberWithInteger:returnCode]
                                                                   forKey:Result];
    if (returnCode == kReturnOK)
    {
        NSString* name = [m_ibNameTF stringValue];
        [info setObject:(name != nil ? name : @"") forKey:StringValue];
    }
    [[NSNotificationCenter defaultCenter] postNotificationName:QDInputNameCompletedNotification object:self
                                                      userInfo:info];
}

- (NSTextField*)GetMessageField
{
    return m_ibMessageTF;
}

- (NSTextField*)GetNameField
{
    return m_ibNameTF;
}

- (NSButton*)GetOKButton
{
    return m_ibOKBtn;
}

- (NSButton*)GetCancelButton
{
    return m_ibCancelBtn;
}

@end

@implementation QDInputNamePanelController (QDInputNamePanelControllerPrivate)

- (void)ShowErrorMessageForTimer:(NSTimer*)timer
{
    NSString* message = [[timer userInfo] objectForKey:StringValue];
    QDAlertWindow* alert = [[QDAlertWindow alloc] InitWithMessage:(message != nil ? message : @"") critical:YES
                                                        okCaption:[m_ibOKBtn title] cancelCaption:nil];
    if (alert == nil)
        return;
    // Released when it ends.
    [QDSheetLayer BeginSheet:alert modalForWindow:[self window] modalDelegate:self
              didEndSelector:@selector(ErrorMessageEnded:returnCode:contextInfo:) contextInfo:NULL];
}

- (void)ErrorMessageEnded:(NSWindow*)sheet returnCode:(NSInteger)returnCode contextInfo:(void*)contextInfo
{
    (void)returnCode;
    (void)contextInfo;
    [sheet orderOut:self];
    [sheet autorelease];
    [[self window] makeFirstResponder:m_ibNameTF];
}

@end
