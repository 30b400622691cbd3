// QDApp - window side
// QDReceiveProgressController: the sheet shown while data is read from a device.
#import "QDReceiveProgressController.h"

#import "QDNibBuilders.h"
#import "QDSheetLayer.h"

@implementation QDReceiveProgressController

+ (QDReceiveProgressController*)SharedReceiveProgressController
{
    static QDReceiveProgressController* s_objShared = nil;
    if (s_objShared == nil)
    {
        s_objShared = [[QDReceiveProgressController alloc] initWithWindowNibName:@"ReceiveProgress"];
        [s_objShared window];
    }
    return s_objShared;
}

- (void)loadWindow
{
    [QDNibBuilders LoadNibNamed:[self windowNibName] owner:self];
}

- (void)awakeFromNib
{
    // A bar that runs as long as the data comes in, on its own thread while the main thread works.
    [m_ibProgressIndicator setIndeterminate:YES];
    [m_ibProgressIndicator setUsesThreadedAnimation:YES];
}

- (void)dealloc
{
    // The outlets, retained as a nib's are.
    [m_ibMessageTF release];
    [m_ibProgressIndicator release];
    [super dealloc];
}

- (void)SetMessage:(NSString*)message
{
    [m_ibMessageTF setStringValue:message != nil ? message : @""];
}

- (NSString*)GetMessage
{
    return [m_ibMessageTF stringValue];
}

- (void)ShowReceiveProgress:(NSWindow*)parentWindow
{
    [m_ibProgressIndicator startAnimation:nil];
    [QDSheetLayer BeginSheet:[self window] modalForWindow:parentWindow modalDelegate:nil didEndSelector:NULL contextInfo:NULL];
}

- (void)HideReceiveProgress
{
    [m_ibProgressIndicator stopAnimation:nil];
    NSWindow* window = [self window];
    [QDSheetLayer EndSheet:window returnCode:0];
    [window orderOut:nil];
}

@end
