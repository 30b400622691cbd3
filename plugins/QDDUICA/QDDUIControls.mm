// QDDUICA - controls bundle
// QDDUIControls: the bundle's principal class.
#import "QDDUIControls.h"

#import "QDDUIButton.h"
#import "QDDUICheckBox.h"
#import "QDDUIDateTime.h"
#import "QDDUIDropDown.h"
#import "QDDUIDropDownList.h"
#import "QDDUIEdit.h"
#import "QDDUIIPv4Address.h"
#import "QDDUIImage.h"
#import "QDDUIListBox.h"
#import "QDDUIListView.h"
#import "QDDUINoDisplayEdit.h"
#import "QDDUIPassword.h"
#import "QDDUIProgress.h"
#import "QDDUIRadioButton.h"
#import "QDDUIStatic.h"

@implementation QDDUIControls

- (id)init
{
    self = [super init];
    if (self == nil)
        return nil;
    m_objClassContents = [[NSMutableArray alloc] init];
    [m_objClassContents addObject:[QDDUIButton class]];
    [m_objClassContents addObject:[QDDUICheckBox class]];
    [m_objClassContents addObject:[QDDUIDateTime class]];
    [m_objClassContents addObject:[QDDUIDropDown class]];
    [m_objClassContents addObject:[QDDUIDropDownList class]];
    [m_objClassContents addObject:[QDDUIEdit class]];
    [m_objClassContents addObject:[QDDUINoDisplayEdit class]];
    [m_objClassContents addObject:[QDDUIImage class]];
    [m_objClassContents addObject:[QDDUIIPv4Address class]];
    [m_objClassContents addObject:[QDDUIListBox class]];
    [m_objClassContents addObject:[QDDUIListView class]];
    [m_objClassContents addObject:[QDDUIPassword class]];
    [m_objClassContents addObject:[QDDUIProgress class]];
    [m_objClassContents addObject:[QDDUIRadioButton class]];
    [m_objClassContents addObject:[QDDUIStatic class]];
    return self;
}

- (void)dealloc
{
    [m_objClassContents release];
    m_objClassContents = nil;
    [super dealloc];
}

- (NSArray*)GetControlContents
{
    return m_objClassContents;
}

@end
