// QDDUICA - controls bundle
// QDIPTextFieldMatrix: the matrix of the IPv4 address control's four octet fields.
#pragma once

#import <AppKit/AppKit.h>

// QDIPTextFieldMatrix: an NSMatrix that treats its field editor as Cocoa's does: whether a change
// may be made is asked of the cell being edited, a key command (an arrow, Tab) goes to the matrix's
// delegate as control:textView:doCommandBySelector:, and every end of an edit sends the action when
// the cell asks for it. GNUstep's matrix answers neither question, so its cells would take any text
// and its delegate would never see the arrows, and it sends the action only when Return or Tab
// ended the edit, not when the focus went elsewhere.
@interface QDIPTextFieldMatrix : NSMatrix
{
    BOOL m_bSentAction;
}
@end
