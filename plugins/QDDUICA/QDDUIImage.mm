// QDDUICA - controls bundle
// QDDUIImage: images.
#import "QDDUIImage.h"

#include "QDDUIModelLock.h"

@interface QDDUIImage (QDDUIImageData)
// The image of the bytes kept; nil without bytes or for bytes that are no image.
- (NSImage*)ImageOfData;
@end

@implementation QDDUIImage

+ (NSArray*)SupportedTypeNames
{
    return [NSArray arrayWithObject:@"Image"];
}

- (void)dealloc
{
    [m_objImageData release];
    m_objImageData = nil;
    [super dealloc];
}

- (void)BuildView
{
    [super BuildView];
    if (![self BuildsOwnType])
        return;
    NSImageView* imageView = [[[NSImageView alloc] initWithFrame:[self GetFrame]] autorelease];
    if (imageView == nil)
        return;
    [imageView setImageFrameStyle:NSImageFrameNone];
    [imageView setEditable:NO];
    [imageView setImageScaling:NSImageScaleProportionallyDown];
    NSImage* image = [self ImageOfData];
    if (image != nil)
        [imageView setImage:image];
    [self KeepBuiltView:imageView];
}

- (void)UpdateUISettings
{
    [super UpdateUISettings];
    NSView* view = [self GetView];
    if ([view isKindOfClass:[NSImageView class]])
        [(NSImageView*)view setImage:[self ImageOfData]];
}

- (void)SetImage:(NSData*)image row:(int32_t)row column:(int32_t)column
{
    // A copy: the caller's bytes may change after the call.
    NSData* data = [image copy];
    NSData* previous = nil;
    {
        CQDDUIModelLock guard(m_objModelLock);
        previous = m_objImageData;
        m_objImageData = data;
    }
    [previous release];
}

@end

@implementation QDDUIImage (QDDUIImageData)

- (NSImage*)ImageOfData
{
    NSData* data = nil;
    {
        CQDDUIModelLock guard(m_objModelLock);
        data = [[m_objImageData retain] autorelease];
    }
    if (data == nil)
        return nil;
    return [[[NSImage alloc] initWithData:data] autorelease];
}

@end
