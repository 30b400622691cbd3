// QDApp - window side
// QDStartUpPanel: the start-up panel's window and its controller.
#import "QDStartUpPanel.h"

#include <chrono>
#include <thread>

#import "QDNibBuilders.h"

namespace
{
// The bar's climb: a step of 5 every 0.1 s, up to 80; full is 100, seen for 0.5 s before the panel
// goes.
constexpr double kProgressStep = 5;
constexpr NSTimeInterval kProgressInterval = 0.1;
constexpr double kProgressClimbEnd = 80;
constexpr double kProgressFull = 100;
constexpr auto kFullBarPause = std::chrono::milliseconds(500);

QDStartUpPanelController* g_SharedStartUpPanelController = nil;
} // namespace

@implementation QDStartUpPanel

- (BOOL)canBecomeKeyWindow
{
    return YES;
}

@end

@implementation QDStartUpPanelController

+ (QDStartUpPanelController*)SharedStartUpPanelController
{
    if (g_SharedStartUpPanelController == nil)
    {
        g_SharedStartUpPanelController = [[QDStartUpPanelController alloc] initWithWindowNibName:@"StartUpPanel"];
        [[g_SharedStartUpPanelController window] setReleasedWhenClosed:NO];
    }
    return g_SharedStartUpPanelController;
}

- (void)loadWindow
{
    [QDNibBuilders LoadNibNamed:[self windowNibName] owner:self];
}

- (void)dealloc
{
    [m_objRefreshProgressTimer invalidate];
    [m_ibImageView release];
    [m_ibMessage1TF release];
    [m_ibWaitProgressIndicator release];
    [super dealloc];
}

- (void)awakeFromNib
{
    [[self window] center];
    [m_ibWaitProgressIndicator setIndeterminate:NO];
    [m_ibWaitProgressIndicator setUsesThreadedAnimation:YES];
    [m_ibWaitProgressIndicator setMinValue:0];
    [m_ibWaitProgressIndicator setMaxValue:kProgressFull];
    [m_ibWaitProgressIndicator setDoubleValue:0];
    m_objRefreshProgressTimer = nil;
}

- (void)SetupStartUpPanelWithLabel:(NSString*)label image:(NSImage*)image
{
    const CGFloat oldRight = NSMaxX([m_ibMessage1TF frame]);
    [m_ibMessage1TF setStringValue:(label != nil ? label : @"")];
    [m_ibMessage1TF sizeToFit];
    const CGFloat shift = NSMaxX([m_ibMessage1TF frame]) - oldRight;
    NSRect bar = [m_ibWaitProgressIndicator frame];
    bar.origin.x += shift;
    bar.size.width -= shift;
    [m_ibWaitProgressIndicator setFrame:bar];
    [m_ibImageView setImage:image];
    [[[self window] contentView] setNeedsDisplay:YES];
}

- (void)ScheduleStep
{
    m_objRefreshProgressTimer = [NSTimer scheduledTimerWithTimeInterval:kProgressInterval target:self
                                                               selector:@selector(RefreshProgressForTimer:)
                                                               userInfo:[NSNumber numberWithDouble:kProgressStep]
                                                                repeats:NO];
}

- (void)ShowStartUpPanel
{
    NSWindow* window = [self window];
    [window center];
    [m_ibWaitProgressIndicator startAnimation:self];
    [self showWindow:self];
    [window orderFrontRegardless];
    [self ScheduleStep];
}

- (void)RefreshProgressForTimer:(NSTimer*)timer
{
    [m_ibWaitProgressIndicator incrementBy:[[timer userInfo] doubleValue]];
    if (m_objRefreshProgressTimer != nil && [m_objRefreshProgressTimer isValid])
        [m_objRefreshProgressTimer invalidate];
    m_objRefreshProgressTimer = nil;
    if ([m_ibWaitProgressIndicator doubleValue] < kProgressClimbEnd)
        [self ScheduleStep];
}

- (void)StopAction:(id)sender
{
    (void)sender;
    NSMutableArray* filled = [NSMutableArray array];
    [self performSelectorOnMainThread:@selector(FillProgress:) withObject:filled waitUntilDone:YES];
    if ([filled count] > 0)
        std::this_thread::sleep_for(kFullBarPause);
    [self performSelectorOnMainThread:@selector(HidePanel) withObject:nil waitUntilDone:YES];
}

// Main thread: the climb ended and the bar full; an object added to the array when it was not.
- (void)FillProgress:(NSMutableArray*)filled
{
    [m_objRefreshProgressTimer invalidate];
    m_objRefreshProgressTimer = nil;
    if ([m_ibWaitProgressIndicator doubleValue] != kProgressFull)
    {
        [m_ibWaitProgressIndicator setDoubleValue:kProgressFull];
        [m_ibWaitProgressIndicator display];
        [filled addObject:self];
    }
}

// Main thread: the bar stopped and the panel ordered out.
- (void)HidePanel
{
    [m_ibWaitProgressIndicator stopAnimation:self];
    [[self window] orderOut:self];
}

- (NSProgressIndicator*)GetProgressIndicator
{
    return m_ibWaitProgressIndicator;
}

- (NSTextField*)GetMessageField
{
    return m_ibMessage1TF;
}

- (NSImageView*)GetImageView
{
    return m_ibImageView;
}

@end
