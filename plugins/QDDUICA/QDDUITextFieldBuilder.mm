// QDDUICA - controls bundle
// QDDUITextFieldBuilder: the text fields of the edit, no-display edit and password controls.
#import "QDDUITextFieldBuilder.h"

void QDDUIBuildTextFieldView(QDDUIPlatformControl* control, const SQDDUITextFieldKind& kind, SEL action)
{
    if (![control BuildsOwnType])
        return;
    NSTextField* field = [[[kind.objViewClass alloc] initWithFrame:[control GetFrame]] autorelease];
    if (field == nil)
        return;
    const BOOL bEnabled = [control IsEnabledWithRow:0 column:0];
    const BOOL bEditable = [control IsActionable];
    [field setBezelStyle:NSTextFieldSquareBezel];
    [field setEditable:bEditable];
    auto enableAndTarget = [&] {
        [field setEnabled:bEnabled];
        if (bEditable)
        {
            [field setTarget:control];
            [field setAction:action];
            [[field cell] setSendsActionOnEndEditing:YES];
        }
    };
    if (!kind.bEnableLast)
        enableAndTarget();
    if (kind.bWhiteWhenDisabled && !bEnabled)
        [field setTextColor:[NSColor whiteColor]];
    [[field cell] setScrollable:YES];
    [field setSelectable:YES];
    [field setAlignment:static_cast<NSTextAlignment>([control GetAlignment])];
    if (kind.bEnableLast)
        enableAndTarget();
    NSString* text = [control StoredValue];
    if (text != nil)
        [field setStringValue:text];
    [control KeepBuiltView:field];
}
