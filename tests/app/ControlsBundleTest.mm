// Controls bundle: loading it by path, its classes and the type names they accept, and the model of
// the platform control that every control inherits.
#import <AppKit/AppKit.h>

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <thread>
#include <vector>

#import "support/ControlsBundle.h"

namespace
{

NSString* Ns(const char* text)
{
    return [NSString stringWithUTF8String:text];
}

TEST(ControlsBundleTest, LoadsByPathAndListsItsClassesInOrder)
{
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    NSBundle* bundle = ControlsBundle();
    EXPECT_EQ(Text([[bundle infoDictionary] objectForKey:@"NSExecutable"]), "QDDUICA");
    EXPECT_EQ(Text(NSStringFromClass([bundle principalClass])), "QDDUIControls");
    id controls = [[[[bundle principalClass] alloc] init] autorelease];
    EXPECT_TRUE([controls conformsToProtocol:@protocol(QDDUIControlClassesProtocol)]);

    NSArray* classes = ControlClasses();
    EXPECT_EQ(ClassNames(classes), (std::vector<std::string>{"QDDUIButton", "QDDUICheckBox", "QDDUIDateTime", "QDDUIDropDown",
                                                             "QDDUIDropDownList", "QDDUIEdit", "QDDUINoDisplayEdit", "QDDUIImage",
                                                             "QDDUIIPv4Address", "QDDUIListBox", "QDDUIListView", "QDDUIPassword",
                                                             "QDDUIProgress", "QDDUIRadioButton", "QDDUIStatic"}));
    // The application's protocol objects are the bundle's.
    NSEnumerator* each = [classes objectEnumerator];
    for (Class candidate = [each nextObject]; candidate != Nil; candidate = [each nextObject])
        EXPECT_TRUE([candidate conformsToProtocol:@protocol(QDDUIPlatformControlIFProtocol)]) << Text(NSStringFromClass(candidate));
    [pool release];
}

struct SAcceptedType
{
    const char* szType;
    const char* szClass;
};

const SAcceptedType kAcceptedTypes[] = {
    {"DefaultButton", "QDDUIButton"},
    {"CancelButton", "QDDUIButton"},
    {"Button", "QDDUIButton"},
    {"CheckBox", "QDDUICheckBox"},
    {"Date", "QDDUIDateTime"},
    {"Time", "QDDUIDateTime"},
    {"TimeWithoutSec", "QDDUIDateTime"},
    {"DateTime", "QDDUIDateTime"},
    {"DropDown", "QDDUIDropDown"},
    {"DropDownList", "QDDUIDropDownList"},
    {"Edit", "QDDUIEdit"},
    {"ReadOnlyEdit", "QDDUIEdit"},
    {"EditNoTextDisable", "QDDUINoDisplayEdit"},
    {"ReadOnlyEditNoTextDisable", "QDDUINoDisplayEdit"},
    {"Image", "QDDUIImage"},
    {"IPv4Address", "QDDUIIPv4Address"},
    {"IPv4AddressNoTextDisable", "QDDUIIPv4Address"},
    {"ListBox", "QDDUIListBox"},
    {"MultiSelectListBox", "QDDUIListBox"},
    {"ListView", "QDDUIListView"},
    {"MultiSelectListView", "QDDUIListView"},
    {"SortableListView", "QDDUIListView"},
    {"MultiSelectSortableListView", "QDDUIListView"},
    {"Password", "QDDUIPassword"},
    {"Progress", "QDDUIProgress"},
    {"RadioButtonSet", "QDDUIRadioButton"},
    {"First_RadioButton", "QDDUIRadioButton"},
    {"RadioButton", "QDDUIRadioButton"},
    {"Static", "QDDUIStatic"},
    {"Static_Prefix", "QDDUIStatic"},
    {"Static_Suffix", "QDDUIStatic"},
    {"Static_Caption", "QDDUIStatic"},
    {"MultiLineStatic", "QDDUIStatic"},
};

// Names that differ from an accepted one in case or spaces, and the application's container types.
const char* const kRefusedTypes[] = {"button",       "BUTTON",       " Button",       "Button ",         "Default Button",
                                     "checkbox",     "Check_Box",    "edit",          "Edit\n",          "readonlyedit",
                                     "password",     "static",       "Static_caption", "MultilineStatic", "Radiobuttonset",
                                     "first_RadioButton", "",        "Panel_Pane",    "Panel_CtrlGroup", "GroupBox",
                                     "date",         "Datetime",     "Time ",         "TimeWithoutSecond", "image",
                                     "IPv4address",  "IPV4Address",  "IPv4AddressNoText", "progress",
                                     "Dropdown",     "DropDownlist", "listbox",       "List View",       "SortableListview",
                                     "MultiSelectSortableListBox"};

TEST(ControlsBundleTest, EachTypeNameIsAcceptedByItsClassAlone)
{
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    NSMutableArray* classes = [NSMutableArray arrayWithArray:ControlClasses()];
    // The bases accept nothing themselves.
    for (NSString* baseName : {@"QDDUIPlatformControl", @"QDDUIListControl", @"QDDUITableControl"})
    {
        Class base = [ControlsBundle() classNamed:baseName];
        ASSERT_NE(base, Nil) << Text(baseName);
        [classes addObject:base];
    }
    NSEnumerator* each = [classes objectEnumerator];
    for (Class candidate = [each nextObject]; candidate != Nil; candidate = [each nextObject])
    {
        const std::string name = Text(NSStringFromClass(candidate));
        for (const SAcceptedType& accepted : kAcceptedTypes)
        {
            EXPECT_EQ([candidate IsSupportedType:Ns(accepted.szType)] != NO, name == accepted.szClass)
                << name << " for " << accepted.szType;
        }
        for (const char* refused : kRefusedTypes)
            EXPECT_FALSE([candidate IsSupportedType:Ns(refused)]) << name << " for '" << refused << "'";
        EXPECT_FALSE([candidate IsSupportedType:nil]) << name;
    }
    for (const SAcceptedType& accepted : kAcceptedTypes)
        EXPECT_EQ(Text(NSStringFromClass(ControlClassForType(Ns(accepted.szType)))), accepted.szClass) << accepted.szType;
    [pool release];
}

using ControlModelTest = ControlTest;

// One type of each class of the bundle whose controls keep no date.
NSString* const kOneTypeOfEachClass[] = {@"Button",   @"CheckBox",       @"DropDown", @"DropDownList", @"Edit",
                                        @"EditNoTextDisable", @"Image", @"IPv4Address", @"ListBox",  @"ListView",
                                        @"Password", @"Progress", @"RadioButtonSet", @"Static"};

TEST_F(ControlModelTest, ANewControlHasTheModelItWasMadeWith)
{
    NSObject* parent = [[[NSObject alloc] init] autorelease];
    for (NSString* type : kOneTypeOfEachClass)
    {
        SCOPED_TRACE(Text(type));
        QDControl control = MakeControl(type, NSMakeRect(10, 20, 120, 24), parent, m_objEvents, 2);
        ASSERT_NE(control, nil);
        EXPECT_EQ(Text([control GetControlType]), Text(type));
        EXPECT_EQ([control GetPlatformControlHandle], control);
        EXPECT_EQ([control GetParentHandle], parent);
        EXPECT_EQ([control GetControlEventIF], m_objEvents);
        EXPECT_EQ([control GetAlignment], 2u);
        EXPECT_TRUE(NSEqualRects([control GetFrame], NSMakeRect(10, 20, 120, 24)));
        EXPECT_TRUE(NSEqualSizes([control GetSizeWithRow:0 column:0], NSMakeSize(120, 24)));
        EXPECT_EQ(Text([control GetValueStringWithRow:0 column:0]), "");
        EXPECT_EQ([control GetValueLongWithRow:0 column:0], 0);
        EXPECT_EQ([control GetStateWithRow:0 column:0], 0);
        EXPECT_EQ([control GetTag], 0);
        EXPECT_TRUE([control IsEnabledWithRow:0 column:0]);
        EXPECT_TRUE([control IsVisibleWithRow:0 column:0]);
        EXPECT_FALSE([control HasView]);
        EXPECT_EQ([control GetSelectedIndex:0], -1);
        int32_t year = 7;
        [control GetYear:&year month:nullptr day:nullptr hour:nullptr minute:nullptr second:nullptr row:0 column:0];
        EXPECT_EQ(year, 7) << "a control without a date leaves the outputs alone";
    }
    EXPECT_TRUE(Events().empty());
}

TEST_F(ControlModelTest, ValuesReadAsNumbersTakeTheLeadingInteger)
{
    QDControl control = MakeControl(@"Edit", NSMakeRect(0, 0, 100, 22));
    [control SetValueLong:-5 row:0 column:0];
    EXPECT_EQ(Text([control GetValueStringWithRow:0 column:0]), "-5");
    struct SCase
    {
        const char* szText;
        int32_t nValue;
    };
    const SCase cases[] = {{"-5", -5},    {"42", 42},      {" 17 apples", 17},        {"+8", 8},
                           {"3.9", 3},    {"abc", 0},      {"", 0},                   {"- 4", 0},
                           {"2147483647", INT32_MAX},      {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN}};
    for (const SCase& row : cases)
    {
        [control SetValueString:Ns(row.szText) row:0 column:0];
        EXPECT_EQ([control GetValueLongWithRow:0 column:0], row.nValue) << "'" << row.szText << "'";
    }
}

TEST_F(ControlModelTest, ChangedComesOncePerChangeAndOnlyOnceTheViewIsBuilt)
{
    QDControl edit = MakeControl(@"Edit", NSMakeRect(0, 0, 100, 22), nil, m_objEvents);
    [edit SetValueString:@"a" row:0 column:0];
    EXPECT_TRUE(Events().empty()) << "no view yet";
    EXPECT_EQ(Text([edit GetValueStringWithRow:0 column:0]), "a");

    [edit BuildView];
    ASSERT_TRUE([edit HasView]);
    [edit SetValueString:@"a" row:0 column:0];
    EXPECT_TRUE(Events().empty()) << "the same text";
    [edit SetValueString:@"b" row:0 column:0];
    [edit SetValueString:@"b" row:0 column:0];
    EXPECT_EQ(Events(), SControlEvents{Event("Changed", edit)});

    [m_objEvents Clear];
    [edit SetValueLong:-5 row:0 column:0];
    [edit SetValueLong:-5 row:0 column:0];
    EXPECT_EQ(Events(), SControlEvents{Event("Changed", edit)}) << "a number changes the text";

    // nil stores the empty text and counts as a change every time.
    [m_objEvents Clear];
    [edit SetValueString:nil row:0 column:0];
    EXPECT_EQ(Text([edit GetValueStringWithRow:0 column:0]), "");
    [edit SetValueString:nil row:0 column:0];
    EXPECT_EQ(Events(), (SControlEvents{Event("Changed", edit), Event("Changed", edit)}));

    // Captions, prefixes and suffixes are stored as they are, without a report.
    [m_objEvents Clear];
    [edit SetCaption:@"caption" row:0 column:0];
    EXPECT_EQ(Text([edit GetValueStringWithRow:0 column:0]), "caption");
    [edit SetPrefix:nil row:0 column:0];
    EXPECT_EQ(Text([edit GetValueStringWithRow:0 column:0]), "");
    [edit SetSuffix:@"suffix" row:0 column:0];
    EXPECT_EQ(Text([edit GetValueStringWithRow:0 column:0]), "suffix");
    EXPECT_TRUE(Events().empty());
}

TEST_F(ControlModelTest, ClickComesOncePerStateChangeOfAnActionableControl)
{
    QDControl checkBox = MakeControl(@"CheckBox", NSMakeRect(0, 0, 100, 22), nil, m_objEvents);
    [checkBox SetState:1 row:0 column:0];
    EXPECT_TRUE(Events().empty()) << "no view yet";
    [checkBox BuildView];
    [checkBox SetState:1 row:0 column:0];
    EXPECT_TRUE(Events().empty()) << "the same state";
    [checkBox SetState:-1 row:0 column:0];
    [checkBox SetState:0 row:0 column:0];
    EXPECT_EQ(Events(), (SControlEvents{Event("Click", checkBox), Event("Click", checkBox)}));
    EXPECT_EQ([checkBox GetStateWithRow:0 column:0], 0);
}

TEST_F(ControlModelTest, ControlsThatDoNotReportStoreTheirValuesSilently)
{
    QDControl set = MakeBuiltControl(@"RadioButtonSet", NSMakeRect(0, 0, 200, 22), nil, m_objEvents);
    for (NSString* type : {@"ReadOnlyEdit", @"ReadOnlyEditNoTextDisable", @"Static", @"MultiLineStatic", @"RadioButtonSet"})
    {
        SCOPED_TRACE(Text(type));
        QDControl control = MakeBuiltControl(type, NSMakeRect(0, 0, 100, 22), nil, m_objEvents);
        ASSERT_TRUE([control HasView]);
        [control SetValueString:@"text" row:0 column:0];
        [control SetState:1 row:0 column:0];
        EXPECT_EQ(Text([control GetValueStringWithRow:0 column:0]), "text");
        EXPECT_EQ([control GetStateWithRow:0 column:0], 1);
    }
    // Without an event object a change goes nowhere.
    QDControl silent = MakeBuiltControl(@"Edit", NSMakeRect(0, 0, 100, 22), set);
    [silent SetValueString:@"text" row:0 column:0];
    EXPECT_TRUE(Events().empty());
}

TEST_F(ControlModelTest, EventsGoOutOnTheThreadOfTheChange)
{
    QDControl edit = MakeBuiltControl(@"Edit", NSMakeRect(0, 0, 100, 22), nil, m_objEvents);
    std::thread worker([edit] {
        NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
        [edit SetValueString:@"from a worker" row:0 column:0];
        [pool release];
    });
    worker.join();
    [edit SetValueString:@"from the main thread" row:0 column:0];
    const SControlEvents events = Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_FALSE(events[0].bOnMainThread);
    EXPECT_TRUE(events[1].bOnMainThread);
}

TEST_F(ControlModelTest, MovingAControlChangesItsModelFrameAndTheViewAtItsNextBuild)
{
    QDControl edit = MakeBuiltControl(@"Edit", NSMakeRect(10, 10, 100, 22));
    [edit MoveControlX:30 y:40 width:150 height:24];
    EXPECT_TRUE(NSEqualRects([edit GetFrame], NSMakeRect(30, 40, 150, 24)));
    EXPECT_TRUE(NSEqualSizes([edit GetSizeWithRow:0 column:0], NSMakeSize(150, 24)));
    EXPECT_TRUE(NSEqualRects([[edit GetView] frame], NSMakeRect(10, 10, 100, 22)));
    [edit BuildView];
    EXPECT_TRUE(NSEqualRects([[edit GetView] frame], NSMakeRect(30, 40, 150, 24)));
}

TEST_F(ControlModelTest, OnlyAParentThatIsAControlIsThePlatformParent)
{
    NSObject* other = [[[NSObject alloc] init] autorelease];
    QDControl set = MakeControl(@"RadioButtonSet", NSMakeRect(0, 0, 200, 22));
    QDControl underObject = MakeControl(@"Edit", NSMakeRect(0, 0, 100, 22), other);
    QDControl underControl = MakeControl(@"First_RadioButton", NSMakeRect(0, 0, 100, 22), set);
    QDControl orphan = MakeControl(@"Edit", NSMakeRect(0, 0, 100, 22));
    EXPECT_EQ([underObject GetParentHandle], other);
    EXPECT_EQ([underObject GetParentPlatformControlHandle], nil);
    EXPECT_EQ([underControl GetParentHandle], set);
    EXPECT_EQ([underControl GetParentPlatformControlHandle], set);
    EXPECT_EQ([orphan GetParentHandle], nil);
    EXPECT_EQ([orphan GetParentPlatformControlHandle], nil);
}

TEST_F(ControlModelTest, ViewsAreReplacedAndLetGoAsTheProtocolSays)
{
    NSView* superview = [[[NSView alloc] initWithFrame:NSMakeRect(0, 0, 300, 100)] autorelease];
    QDControl edit = MakeBuiltControl(@"Edit", NSMakeRect(0, 0, 100, 22));
    NSView* built = [edit GetView];
    ASSERT_TRUE([built isKindOfClass:[NSTextField class]]);
    [superview addSubview:built];

    // A new view: the one held so far leaves its superview.
    NSView* replacement = [[[NSView alloc] initWithFrame:NSMakeRect(0, 0, 10, 10)] autorelease];
    [superview addSubview:replacement];
    [edit SetView:replacement];
    EXPECT_EQ([built superview], nil);
    EXPECT_EQ([edit GetView], replacement);

    // Letting go keeps the view where it is.
    [edit CleanView];
    EXPECT_FALSE([edit HasView]);
    EXPECT_EQ([edit GetView], nil);
    EXPECT_EQ([replacement superview], superview);

    // A rebuild drops the view reference first.
    [edit SetView:replacement];
    [edit BuildView];
    EXPECT_NE([edit GetView], replacement);
    EXPECT_EQ([replacement superview], superview);
}

TEST_F(ControlModelTest, AClassMadeForATypeItDoesNotBuildHasNoView)
{
    struct SCase
    {
        NSString* objClassOf;
        NSString* objType;
    };
    // Each class given a type that another class builds.
    const SCase cases[] = {{@"Button", @"CheckBox"}, {@"CheckBox", @"Button"},       {@"Edit", @"Password"},
                           {@"EditNoTextDisable", @"Edit"}, {@"Password", @"Edit"}, {@"RadioButtonSet", @"Static"},
                           {@"Static", @"Edit"}, {@"DropDown", @"DropDownList"}, {@"DropDownList", @"DropDown"},
                           {@"ListBox", @"ListView"}, {@"ListView", @"MultiSelectListBox"}};
    for (const SCase& row : cases)
    {
        Class controlClass = ControlClassForType(row.objClassOf);
        QDControl control = [[[controlClass alloc] InitWithControlType:row.objType parent:nil align:4 x:0 y:0 width:100
                                                                height:22 eventIF:m_objEvents] autorelease];
        [control Setup];
        [control BuildView];
        EXPECT_FALSE([control HasView]) << Text(NSStringFromClass(controlClass)) << " as " << Text(row.objType);
    }
    // Radio buttons need a set with a matrix.
    QDControl edit = MakeBuiltControl(@"Edit", NSMakeRect(0, 0, 100, 22));
    QDControl unbuiltSet = MakeControl(@"RadioButtonSet", NSMakeRect(0, 0, 100, 22));
    for (id parent : {(id)nil, (id)edit, (id)unbuiltSet})
    {
        EXPECT_FALSE([MakeBuiltControl(@"First_RadioButton", NSMakeRect(0, 0, 100, 22), parent) HasView]);
        EXPECT_FALSE([MakeBuiltControl(@"RadioButton", NSMakeRect(0, 0, 100, 22), parent) HasView]);
    }
}

TEST_F(ControlModelTest, ActionsFromOtherSendersAreIgnored)
{
    struct SCase
    {
        NSString* objType;
        SEL action;
    };
    const SCase cases[] = {{@"DefaultButton", @selector(ActButton:)},  {@"Button", @selector(ActButton:)},
                           {@"CheckBox", @selector(ActCheckBox:)},      {@"RadioButtonSet", @selector(ActRadioButton:)},
                           {@"Edit", @selector(ActTextField:)},         {@"EditNoTextDisable", @selector(ActTextField:)},
                           {@"Password", @selector(ActTextField:)},     {@"DropDown", @selector(ActComboBox:)},
                           {@"DropDownList", @selector(ActPopUpButton:)}};
    NSButton* foreignButton = [[[NSButton alloc] initWithFrame:NSMakeRect(0, 0, 10, 10)] autorelease];
    [foreignButton setState:1];
    NSTextField* foreignField = [[[NSTextField alloc] initWithFrame:NSMakeRect(0, 0, 10, 10)] autorelease];
    [foreignField setStringValue:@"foreign"];
    for (const SCase& row : cases)
    {
        QDControl control = MakeBuiltControl(row.objType, NSMakeRect(0, 0, 100, 22), nil, m_objEvents);
        for (id sender : {(id)nil, (id)foreignButton, (id)foreignField})
            [(NSObject*)control performSelector:row.action withObject:sender];
        EXPECT_EQ(Text([control GetValueStringWithRow:0 column:0]), "") << Text(row.objType);
        EXPECT_EQ([control GetStateWithRow:0 column:0], 0) << Text(row.objType);
    }
    EXPECT_TRUE(Events().empty());
}

} // namespace
