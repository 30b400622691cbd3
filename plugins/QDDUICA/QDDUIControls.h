// QDDUICA - controls bundle
// QDDUIControls: the bundle's principal class.
#pragma once

#import <Foundation/Foundation.h>

#import "QDDUIControlProtocols.h"

// QDDUIControls: the list of the bundle's control classes, in the order in which the application's
// control factory asks each of them whether it builds a type: buttons, check boxes, dates and
// times, drop-downs, drop-down lists, edits, no-display edits, images, IPv4 addresses, list boxes,
// list views, passwords, progress bars, radio buttons, labels.
@interface QDDUIControls : NSObject <QDDUIControlClassesProtocol>
{
    NSMutableArray* m_objClassContents;
}
@end
