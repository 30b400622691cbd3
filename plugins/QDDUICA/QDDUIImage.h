// QDDUICA - controls bundle
// QDDUIImage: images.
#pragma once

#import "QDDUIPlatformControl.h"

// QDDUIImage: the type "Image", an image view showing the bytes of an image file (any format
// GNUstep's NSImage reads), scaled down in proportion to fit; bytes it cannot read, or none, show
// nothing. It reports nothing.
@interface QDDUIImage : QDDUIPlatformControl
{
    // Nil from the allocation.
    NSData* m_objImageData;
}
@end
