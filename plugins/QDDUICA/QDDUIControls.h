// QDDUICA - controls bundle
// QDDUIControls: the bundle's principal class.
#pragma once

#import <Foundation/Foundation.h>

#import "QDDUIControlProtocols.h"

// QDDUIControls: the list of the bundle's control classes, in the order in which the application's
// control factory asks each of them whether it builds a type: buttons, check boxes, drop-downs,
// drop-down lists, edits, no-display edits, list boxes, list views, passwords, radio buttons, labels.
@interface QDDUIControls : NSObject <QDDUIControlClassesProtocol>
{
    NSMutableArray* m_objClassContents;
}
@end
