// QDApp - window side
// QDLicenseTextPanelController: the sheet that shows a legal text.
#import "QDLicenseTextPanelController.h"

#import "QDNibBuilders.h"
#import "QDSheetLayer.h"

namespace
{
// The wait before the sheet is begun, so that the text view has laid the new text out.
constexpr NSTimeInterval kShowDelay = 0.1;

QDLicenseTextPanelController* g_SharedLicenseTextPanelController = nil;

NSString* ReadText(NSString* path)
{
    if (path == nil || [path length] == 0)
        return @"";
    NSData* bytes = [NSData dataWithContentsOfFile:path];
    if (bytes == nil)
        return @"";
    NSString* text = [[[NSString alloc] initWithData:bytes encoding:NSUTF8StringEncoding] autorelease];
    if (text == nil)
        text = [[[NSString alloc] initWithData:bytes encoding:NSISOLatin1StringEncoding] autorelease];
    return text != nil ? text : @"";
}
} // namespace

@implementation QDLicenseTextPanelController

+ (QDLicenseTextPanelController*)SharedLicenseTextPanelController
{
    if (g_SharedLicenseTextPanelController == nil)
    {
        g_SharedLicenseTextPanelController =
            [[QDLicenseTextPanelController alloc] initWithWindowNibName:@"LicenseTextPanel"];
        [g_SharedLicenseTextPanelController window];
    }
    return g_SharedLicenseTextPanelController;
}

- (void)loadWindow
{
    [QDNibBuilders LoadNibNamed:[self windowNibName] owner:self];
}

- (void)dealloc
{
    [m_ibTextView release];
    [m_ibOKBtn release];
    [super dealloc];
}

- (void)ShowLicenseTextPanel:(NSWindow*)parentWindow license:(NSString*)licensePath okName:(NSString*)okName
{
    [self window];
    [m_ibOKBtn setTitle:(okName != nil ? okName : @"")];
    [m_ibTextView setString:[@"\n" stringByAppendingString:ReadText(licensePath)]];
    [NSTimer scheduledTimerWithTimeInterval:kShowDelay target:self selector:@selector(ShowLicensePanelForTimer:)
                                   userInfo:parentWindow
                                    repeats:NO];
}

- (void)ActOKBtn:(id)sender
{
    (void)sender;
    [QDSheetLayer EndSheet:[self window] returnCode:1];
}

- (NSTextView*)GetTextView
{
    return m_ibTextView;
}

- (NSButton*)GetOKButton
{
    return m_ibOKBtn;
}

@end

@implementation QDLicenseTextPanelController (QDLicenseTextPanelControllerNotification)

- (void)ShowLicensePanelForTimer:(NSTimer*)timer
{
    NSWindow* parent = [timer userInfo];
    [m_ibTextView scrollRangeToVisible:NSMakeRange(0, 0)];
    [QDSheetLayer BeginSheet:[self window] modalForWindow:parent modalDelegate:self
              didEndSelector:@selector(ShowLicenseEnded:returnCode:contextInfo:)
                 contextInfo:NULL];
}

- (void)ShowLicenseEnded:(NSWindow*)sheet returnCode:(NSInteger)returnCode contextInfo:(void*)contextInfo
{
    (void)returnCode;
    (void)contextInfo;
    [sheet orderOut:self];
}

@end
