// QDApp - window side
// QDNibControls: the plain controls that the application's panel builders place.
#import "QDNibControls.h"

#import "QDBackgroundView.h"
#import "QDWindow.h"

NSButton* QDNibPushButton(NSRect frame, NSString* title, unichar key, id target, SEL action)
{
    NSButton* button = [[[NSButton alloc] initWithFrame:frame] autorelease];
    [button setButtonType:NSMomentaryPushInButton];
    [button setBezelStyle:NSRoundedBezelStyle];
    [button setTitle:(title != nil ? title : @"")];
    if (key != 0)
        [button setKeyEquivalent:[NSString stringWithCharacters:&key length:1]];
    [button setTarget:target];
    [button setAction:action];
    return button;
}

NSTextField* QDNibLabel(NSRect frame, NSString* text)
{
    NSTextField* label = [[[NSTextField alloc] initWithFrame:frame] autorelease];
    [label setStringValue:(text != nil ? text : @"")];
    [label setEditable:NO];
    [label setSelectable:NO];
    [label setBezeled:NO];
    [label setBordered:NO];
    [label setDrawsBackground:NO];
    return label;
}

NSImageView* QDNibImageView(Class viewClass, NSRect frame)
{
    NSImageView* image = [[[viewClass alloc] initWithFrame:frame] autorelease];
    [image setImageFrameStyle:(NSImageFrameStyle)0];
    [image setImageScaling:(NSImageScaling)0];
    [image setEditable:NO];
    return image;
}

BOOL QDNibFinishWindow(id owner, NSWindow* window)
{
    [owner setWindow:window];
    [window release];
    // As a nib: only an owner that has the message receives it.
    if ([owner respondsToSelector:@selector(awakeFromNib)])
        [owner awakeFromNib];
    return YES;
}

void QDNibPlaceOutlets(id owner, NSView* parent, std::initializer_list<SQDNibOutlet> outlets)
{
    for (const SQDNibOutlet& entry : outlets)
    {
        [parent addSubview:entry.view];
        if (entry.outlet != nil)
            [owner setValue:entry.view forKey:entry.outlet];
    }
}

NSWindow* QDNibSheetWindow(NSSize contentSize)
{
    const NSRect frame = NSMakeRect(0, 0, contentSize.width, contentSize.height);
    QDWindow* window = [[QDWindow alloc] initWithContentRect:frame styleMask:NSTitledWindowMask
                                                     backing:NSBackingStoreBuffered defer:YES];
    QDBackgroundView* content = [[[QDBackgroundView alloc] initWithFrame:frame] autorelease];
    [content SetColor:[window backgroundColor]];
    [content SetLineColor:[NSColor darkGrayColor]];
    [content SetLineBorder:YES];
    [window setContentView:content];
    return window;
}
