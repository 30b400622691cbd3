// QDApp - window side
// QDApplicationVersionPanelController: the version panel, with the buttons of the legal texts.
#import "QDApplicationVersionPanelController.h"

#import "QDLicenseTextPanelController.h"
#import "QDNibBuilders.h"

namespace
{
QDApplicationVersionPanelController* g_SharedVersionPanelController = nil;

// Replaces the retained text by a copy of the new one.
void Keep(NSString*& kept, NSString* text)
{
    NSString* old = kept;
    kept = [text copy];
    [old release];
}
} // namespace

@implementation QDSplashImageView

- (void)mouseDown:(NSEvent*)event
{
    (void)event;
    [[self window] close];
}

@end

@implementation QDApplicationVersionPanelController

+ (QDApplicationVersionPanelController*)SharedApplicationVersionPanelController
{
    if (g_SharedVersionPanelController == nil)
    {
        g_SharedVersionPanelController =
            [[QDApplicationVersionPanelController alloc] initWithWindowNibName:@"ApplicationVersionPanel"];
        [[g_SharedVersionPanelController window] setReleasedWhenClosed:NO];
    }
    return g_SharedVersionPanelController;
}

- (void)loadWindow
{
    [QDNibBuilders LoadNibNamed:[self windowNibName] owner:self];
}

- (void)dealloc
{
    [[NSNotificationCenter defaultCenter] removeObserver:self];
    if (m_ibImageView != nil)
        [[self window] setDelegate:nil];
    [m_objOKName release];
    [m_objTrademarkPath release];
    [m_objLicensePath release];
    [m_ibImageView release];
    [m_ibTrademarkBtn release];
    [m_ibLicenseBtn release];
    [m_ibVersionTF release];
    [super dealloc];
}

- (void)awakeFromNib
{
    m_objOKName = nil;
    m_objTrademarkPath = nil;
    m_objLicensePath = nil;
    NSWindow* window = [self window];
    [window setDelegate:self];
    [window center];
    [[NSNotificationCenter defaultCenter] addObserver:self selector:@selector(WindowDidEndSheet:)
                                                 name:NSWindowDidEndSheetNotification object:window];
}

- (void)SetupTrademarkName:(NSString*)trademarkName
               licenseName:(NSString*)licenseName
                    okName:(NSString*)okName
             trademarkPath:(NSString*)trademarkPath
               licensePath:(NSString*)licensePath
                     image:(NSImage*)image
{
    [self window];
    [m_ibTrademarkBtn setTitle:(trademarkName != nil ? trademarkName : @"")];
    [m_ibLicenseBtn setTitle:(licenseName != nil ? licenseName : @"")];
    Keep(m_objOKName, okName);
    Keep(m_objTrademarkPath, trademarkPath);
    Keep(m_objLicensePath, licensePath);
    [m_ibImageView setImage:image];
}

- (void)SetVersionText:(NSString*)text
{
    [self window];
    [m_ibVersionTF setStringValue:(text != nil ? text : @"")];
}

- (void)ShowApplicationVersionPanel
{
    [self showWindow:self];
}

- (void)ShowLegalText:(NSString*)path
{
    [m_ibTrademarkBtn setEnabled:NO];
    [m_ibLicenseBtn setEnabled:NO];
    [[QDLicenseTextPanelController SharedLicenseTextPanelController] ShowLicenseTextPanel:[self window] license:path
                                                                                    okName:m_objOKName];
}

- (void)ActTrademarkBtn:(id)sender
{
    (void)sender;
    [self ShowLegalText:m_objTrademarkPath];
}

- (void)ActLicenseBtn:(id)sender
{
    (void)sender;
    [self ShowLegalText:m_objLicensePath];
}

- (void)WindowDidEndSheet:(NSNotification*)notification
{
    (void)notification;
    [m_ibTrademarkBtn setEnabled:YES];
    [m_ibLicenseBtn setEnabled:YES];
}

- (NSButton*)GetTrademarkButton
{
    return m_ibTrademarkBtn;
}

- (NSButton*)GetLicenseButton
{
    return m_ibLicenseBtn;
}

- (NSTextField*)GetVersionField
{
    return m_ibVersionTF;
}

- (QDSplashImageView*)GetImageView
{
    return m_ibImageView;
}

@end
