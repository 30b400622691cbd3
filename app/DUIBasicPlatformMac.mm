// QDApp - window side
// DUIBasicPlatformMac: CDUIBasicPlatformMac, the dialog framework's platform on GNUstep: the
// operations on controls.
#import "DUIBasicPlatformMac.h"

#import <AppKit/NSText.h>

#include <algorithm>
#include <climits>
#include <mutex>
#include <unordered_map>

#include "DUIBasicPlatformMacFrame.h"
#include "QDByteArray.h"
#include "QDDateTime.h"
#import "QDDUIControlEventIF.h"
#import "QDDUIControlMap.h"
#import "QDDUIDialogMap.h"
#import "QDDUIPlatformControlFactory.h"
#import "QDNotificationNames.h"
#import "QDStringBridge.h"

using namespace QDPlatformFrame;

namespace
{

constexpr int kClientSize = 600;

typedef id<QDDUIPlatformControlIFProtocol> QDControl;

// The Cocoa text alignment of a dialog alignment code: left, centre and right; any other code the
// natural alignment.
uint32_t CocoaAlignment(int eAlign)
{
    switch (eAlign)
    {
    case DUI_ALIGN_LEFT:
        return NSLeftTextAlignment;
    case DUI_ALIGN_CENTER:
        return NSCenterTextAlignment;
    case DUI_ALIGN_RIGHT:
        return NSRightTextAlignment;
    default:
        return NSNaturalTextAlignment;
    }
}

// The cell state of a check state (off, on, else mixed), and back.
constexpr int32_t kCellMixed = -1;
int32_t CellState(int nState)
{
    return nState == DUI_CHECK_OFF || nState == DUI_CHECK_ON ? nState : kCellMixed;
}
int CheckState(int32_t nCellState)
{
    return nCellState == DUI_CHECK_OFF || nCellState == DUI_CHECK_ON ? nCellState : DUI_CHECK_MIXED;
}

// A long as the controls' 32-bit integer, out-of-range values held at the nearest end.
int32_t ToInt32(long lValue)
{
    return static_cast<int32_t>(std::clamp<long>(lValue, INT32_MIN, INT32_MAX));
}

// fn(control) for the control of the handle; nothing for an unknown handle. True when there was one.
template <class TFn>
bool UseControl(QDDUIControlMap* objMap, DUI_PLATFORM_CONTROL hControl, TFn fn)
{
    QDControl control = [objMap ControlForHandle:Pointer(hControl)];
    if (control == nil)
        return false;
    fn(control);
    return true;
}

} // namespace

// The controls' change notifications (retained) by their handles.
struct CDUIBasicPlatformMac::SChangeNotifications
{
    std::mutex lock;
    std::unordered_map<DUI_PLATFORM_CONTROL, NSNotification*> notifications;
};

CDUIBasicPlatformMac::CDUIBasicPlatformMac() : m_pChanges(std::make_unique<SChangeNotifications>())
{
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    m_objControlMap = [[QDDUIControlMap alloc] init];
    m_objDialogMap = [[QDDUIDialogMap alloc] init];
    [pool release];
}

CDUIBasicPlatformMac::~CDUIBasicPlatformMac()
{
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    for (const auto& entry : m_pChanges->notifications)
        [entry.second release];
    [m_objControlMap release];
    m_objControlMap = nil;
    [m_objDialogMap release];
    m_objDialogMap = nil;
    [pool release];
}

DUI_PLATFORM_CONTROL CDUIBasicPlatformMac::CreatePlatformControl(const char* szControlType,
                                                                 DUI_PLATFORM_CONTROL hParent, int eAlign, int nX,
                                                                 int nY, int nWidth, int nHeight,
                                                                 IDUICtrlEventIF* pEventIF)
{
    return RunOperation("CDUIBasicPlatformMac::CreatePlatformControl()", DUI_PLATFORM_CONTROL(0),
                        [&](DUI_PLATFORM_CONTROL& hResult) {
        QD_PLATFORM_TRACE("CreatePlatformControl szControlType=%s hParent=%p eAlign=%d nX=%d nY=%d nWidth=%d "
                          "nHeight=%d pEventIF=%p",
                          Name(szControlType), Pointer(hParent), eAlign, nX, nY, nWidth, nHeight,
                          static_cast<void*>(pEventIF));
        QDDUIPlatformControlFactory* factory = [QDDUIPlatformControlFactory SharedPlatformControlFactory];
        NSString* type = szControlType != nullptr ? [NSString stringWithUTF8String:szControlType] : nil;
        if (type == nil)
            return;
        QDDUIControlEventIF* events = [[[QDDUIControlEventIF alloc] InitWithEventIF:pEventIF] autorelease];
        QDControl control = [factory MakeControlWithControlType:type parent:ObjectOf(hParent)
                                                          align:CocoaAlignment(eAlign) x:nX y:nY width:nWidth
                                                         height:nHeight eventIF:events];
        if (control == nil)
            return;
        [m_objControlMap SetControl:control forKey:[QDDUIControlMap KeyForHandle:control]];
        hResult = HandleOf(control);
    });
}

void CDUIBasicPlatformMac::DestroyPlatformControl(const char* szControlType, DUI_PLATFORM_CONTROL hControl)
{
    RunOperation("CDUIBasicPlatformMac::DestroyPlatformControl()", [&] {
        QD_PLATFORM_TRACE("DestroyPlatformControl szControlType=%s hControl=%p", Name(szControlType),
                          Pointer(hControl));
        QDControl control = [m_objControlMap ControlForHandle:Pointer(hControl)];
        if (control == nil)
            return;
        if ([control HasView])
            [control CleanView];
        [m_objControlMap RemoveControlForKey:[QDDUIControlMap KeyForHandle:Pointer(hControl)]];
        ForgetChange(hControl);
    });
}

void CDUIBasicPlatformMac::MoveControl(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nX, int nY,
                                       int nWidth, int nHeight)
{
    RunOperation("CDUIBasicPlatformMac::MoveControl()", [&] {
        QD_PLATFORM_TRACE("MoveControl szControlType=%s hControl=%p nX=%d nY=%d nWidth=%d nHeight=%d",
                          Name(szControlType), Pointer(hControl), nX, nY, nWidth, nHeight);
        UseControl(m_objControlMap, hControl,
                   [&](QDControl control) { [control MoveControlX:nX y:nY width:nWidth height:nHeight]; });
    });
}

void CDUIBasicPlatformMac::SetCaption(const char* szControlType, DUI_PLATFORM_CONTROL hControl,
                                      const char* szCaption, const char* szShortcut, int nRow, int nColumn)
{
    RunOperation("CDUIBasicPlatformMac::SetCaption()", [&] {
        QD_PLATFORM_TRACE("SetCaption szControlType=%s hControl=%p szCaption=<%zu bytes> szShortcut=<%zu bytes> "
                          "nRow=%d nColumn=%d",
                          Name(szControlType), Pointer(hControl), Length(szCaption), Length(szShortcut), nRow,
                          nColumn);
        if (UseControl(m_objControlMap, hControl,
                       [&](QDControl control) { [control SetCaption:TextOf(szCaption) row:nRow column:nColumn]; }))
            PostChange(hControl);
    });
}

void CDUIBasicPlatformMac::SetPrefix(const char* szControlType, DUI_PLATFORM_CONTROL hControl, const char* szPrefix,
                                     int nRow, int nColumn)
{
    RunOperation("CDUIBasicPlatformMac::SetPrefix()", [&] {
        QD_PLATFORM_TRACE("SetPrefix szControlType=%s hControl=%p szPrefix=<%zu bytes> nRow=%d nColumn=%d",
                          Name(szControlType), Pointer(hControl), Length(szPrefix), nRow, nColumn);
        if (UseControl(m_objControlMap, hControl,
                       [&](QDControl control) { [control SetPrefix:TextOf(szPrefix) row:nRow column:nColumn]; }))
            PostChange(hControl);
    });
}

void CDUIBasicPlatformMac::SetSuffix(const char* szControlType, DUI_PLATFORM_CONTROL hControl, const char* szSuffix,
                                     int nRow, int nColumn)
{
    RunOperation("CDUIBasicPlatformMac::SetSuffix()", [&] {
        QD_PLATFORM_TRACE("SetSuffix szControlType=%s hControl=%p szSuffix=<%zu bytes> nRow=%d nColumn=%d",
                          Name(szControlType), Pointer(hControl), Length(szSuffix), nRow, nColumn);
        if (UseControl(m_objControlMap, hControl,
                       [&](QDControl control) { [control SetSuffix:TextOf(szSuffix) row:nRow column:nColumn]; }))
            PostChange(hControl);
    });
}

void CDUIBasicPlatformMac::SetImage(const char* szControlType, DUI_PLATFORM_CONTROL hControl, IQDStream* pImageData,
                                    int nRow, int nColumn)
{
    RunOperation("CDUIBasicPlatformMac::SetImage()", [&] {
        QD_PLATFORM_TRACE("SetImage szControlType=%s hControl=%p pImageData=%p nRow=%d nColumn=%d",
                          Name(szControlType), Pointer(hControl), static_cast<void*>(pImageData), nRow, nColumn);
        QDControl control = [m_objControlMap ControlForHandle:Pointer(hControl)];
        if (control == nil)
            return;
        // A null stream raises here.
        CQDByteArray bytes;
        bytes.ReadFromStream(pImageData);
        if (bytes.GetSize() <= 0)
            return;
        [control SetImage:[NSData dataWithBytes:bytes.GetData() length:static_cast<NSUInteger>(bytes.GetSize())]
                      row:nRow
                   column:nColumn];
        PostChange(hControl);
    });
}

void CDUIBasicPlatformMac::SetSystemImage(const char* szControlType, DUI_PLATFORM_CONTROL hControl,
                                          int eSystemImageType)
{
    RunOperation("CDUIBasicPlatformMac::SetSystemImage()", [&] {
        QD_PLATFORM_TRACE("SetSystemImage szControlType=%s hControl=%p eSystemImageType=%d", Name(szControlType),
                          Pointer(hControl), eSystemImageType);
    });
}

void CDUIBasicPlatformMac::SetAnimation(const char* szControlType, DUI_PLATFORM_CONTROL hControl,
                                        IQDStream* pImageData, int nRow, int nColumn)
{
    RunOperation("CDUIBasicPlatformMac::SetAnimation()", [&] {
        QD_PLATFORM_TRACE("SetAnimation szControlType=%s hControl=%p pImageData=%p nRow=%d nColumn=%d",
                          Name(szControlType), Pointer(hControl), static_cast<void*>(pImageData), nRow, nColumn);
    });
}

void CDUIBasicPlatformMac::SetValueString(const char* szControlType, DUI_PLATFORM_CONTROL hControl,
                                          const char* szValue, int nRow, int nColumn)
{
    RunOperation("CDUIBasicPlatformMac::SetValueString()", [&] {
        QD_PLATFORM_TRACE("SetValueString szControlType=%s hControl=%p szValue=<%zu bytes> nRow=%d nColumn=%d",
                          Name(szControlType), Pointer(hControl), Length(szValue), nRow, nColumn);
        if (UseControl(m_objControlMap, hControl,
                       [&](QDControl control) { [control SetValueString:TextOf(szValue) row:nRow column:nColumn]; }))
            PostChange(hControl);
    });
}

void CDUIBasicPlatformMac::GetValueString(const char* szControlType, DUI_PLATFORM_CONTROL hControl,
                                          CQDString* pValue, int nRow, int nColumn)
{
    RunOperation("CDUIBasicPlatformMac::GetValueString()", [&] {
        QD_PLATFORM_TRACE("GetValueString szControlType=%s hControl=%p pValue=%p nRow=%d nColumn=%d",
                          Name(szControlType), Pointer(hControl), static_cast<void*>(pValue), nRow, nColumn);
        if (pValue == nullptr)
            return;
        UseControl(m_objControlMap, hControl, [&](QDControl control) {
            NSString* text = [control GetValueStringWithRow:nRow column:nColumn];
            if (text != nil)
                *pValue = FromNSString(text);
        });
    });
}

void CDUIBasicPlatformMac::SetValueLong(const char* szControlType, DUI_PLATFORM_CONTROL hControl, long lValue,
                                        int nRow, int nColumn)
{
    RunOperation("CDUIBasicPlatformMac::SetValueLong()", [&] {
        QD_PLATFORM_TRACE("SetValueLong szControlType=%s hControl=%p lValue=%ld nRow=%d nColumn=%d",
                          Name(szControlType), Pointer(hControl), lValue, nRow, nColumn);
        if (UseControl(m_objControlMap, hControl,
                       [&](QDControl control) { [control SetValueLong:ToInt32(lValue) row:nRow column:nColumn]; }))
            PostChange(hControl);
    });
}

long CDUIBasicPlatformMac::GetValueLong(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nRow,
                                        int nColumn)
{
    return RunOperation("CDUIBasicPlatformMac::GetValueLong()", -1L, [&](long& lResult) {
        QD_PLATFORM_TRACE("GetValueLong szControlType=%s hControl=%p nRow=%d nColumn=%d", Name(szControlType),
                          Pointer(hControl), nRow, nColumn);
        UseControl(m_objControlMap, hControl,
                   [&](QDControl control) { lResult = [control GetValueLongWithRow:nRow column:nColumn]; });
    });
}

void CDUIBasicPlatformMac::SetDateTime(const char* szControlType, DUI_PLATFORM_CONTROL hControl,
                                       CQDDateTime* pValue, int nRow, int nColumn)
{
    RunOperation("CDUIBasicPlatformMac::SetDateTime()", [&] {
        QD_PLATFORM_TRACE("SetDateTime szControlType=%s hControl=%p pValue=%p nRow=%d nColumn=%d",
                          Name(szControlType), Pointer(hControl), static_cast<void*>(pValue), nRow, nColumn);
        if (pValue == nullptr)
            return;
        if (UseControl(m_objControlMap, hControl, [&](QDControl control) {
            [control SetYear:pValue->GetYear() month:pValue->GetMonth() day:pValue->GetDay() hour:pValue->GetHour()
                      minute:pValue->GetMinute() second:pValue->GetSecond() row:nRow column:nColumn];
        }))
            PostChange(hControl);
    });
}

void CDUIBasicPlatformMac::GetDateTime(const char* szControlType, DUI_PLATFORM_CONTROL hControl,
                                       CQDDateTime* pValue, int nRow, int nColumn)
{
    RunOperation("CDUIBasicPlatformMac::GetDateTime()", [&] {
        QD_PLATFORM_TRACE("GetDateTime szControlType=%s hControl=%p pValue=%p nRow=%d nColumn=%d",
                          Name(szControlType), Pointer(hControl), static_cast<void*>(pValue), nRow, nColumn);
        if (pValue == nullptr)
            return;
        UseControl(m_objControlMap, hControl, [&](QDControl control) {
            // A control without a date leaves the fields as the output has them.
            int32_t nYear = pValue->GetYear(), nMonth = pValue->GetMonth(), nDay = pValue->GetDay();
            int32_t nHour = pValue->GetHour(), nMinute = pValue->GetMinute(), nSecond = pValue->GetSecond();
            [control GetYear:&nYear month:&nMonth day:&nDay hour:&nHour minute:&nMinute second:&nSecond row:nRow
                      column:nColumn];
            pValue->Set(nYear, nMonth, nDay, nHour, nMinute, nSecond, 0);
        });
    });
}

void CDUIBasicPlatformMac::SetState(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nState, int nRow,
                                    int nColumn)
{
    RunOperation("CDUIBasicPlatformMac::SetState()", [&] {
        QD_PLATFORM_TRACE("SetState szControlType=%s hControl=%p nState=%d nRow=%d nColumn=%d", Name(szControlType),
                          Pointer(hControl), nState, nRow, nColumn);
        if (UseControl(m_objControlMap, hControl,
                       [&](QDControl control) { [control SetState:CellState(nState) row:nRow column:nColumn]; }))
            PostChange(hControl);
    });
}

int CDUIBasicPlatformMac::GetState(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nRow, int nColumn)
{
    return RunOperation("CDUIBasicPlatformMac::GetState()", -1, [&](int& nResult) {
        QD_PLATFORM_TRACE("GetState szControlType=%s hControl=%p nRow=%d nColumn=%d", Name(szControlType),
                          Pointer(hControl), nRow, nColumn);
        UseControl(m_objControlMap, hControl,
                   [&](QDControl control) { nResult = CheckState([control GetStateWithRow:nRow column:nColumn]); });
    });
}

void CDUIBasicPlatformMac::SetEnabled(const char* szControlType, DUI_PLATFORM_CONTROL hControl, bool bValue,
                                      int nRow, int nColumn)
{
    RunOperation("CDUIBasicPlatformMac::SetEnabled()", [&] {
        QD_PLATFORM_TRACE("SetEnabled szControlType=%s hControl=%p bValue=%d nRow=%d nColumn=%d",
                          Name(szControlType), Pointer(hControl), bValue ? 1 : 0, nRow, nColumn);
        if (UseControl(m_objControlMap, hControl,
                       [&](QDControl control) { [control SetEnabled:bValue ? YES : NO row:nRow column:nColumn]; }))
            PostChange(hControl);
    });
}

bool CDUIBasicPlatformMac::IsEnabled(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nRow,
                                     int nColumn)
{
    return RunOperation("CDUIBasicPlatformMac::IsEnabled()", false, [&](bool& bResult) {
        QD_PLATFORM_TRACE("IsEnabled szControlType=%s hControl=%p nRow=%d nColumn=%d", Name(szControlType),
                          Pointer(hControl), nRow, nColumn);
        UseControl(m_objControlMap, hControl,
                   [&](QDControl control) { bResult = [control IsEnabledWithRow:nRow column:nColumn]; });
    });
}

void CDUIBasicPlatformMac::SetVisible(const char* szControlType, DUI_PLATFORM_CONTROL hControl, bool bValue,
                                      int nRow, int nColumn)
{
    RunOperation("CDUIBasicPlatformMac::SetVisible()", [&] {
        QD_PLATFORM_TRACE("SetVisible szControlType=%s hControl=%p bValue=%d nRow=%d nColumn=%d",
                          Name(szControlType), Pointer(hControl), bValue ? 1 : 0, nRow, nColumn);
        if (UseControl(m_objControlMap, hControl,
                       [&](QDControl control) { [control SetVisible:bValue ? YES : NO row:nRow column:nColumn]; }))
            PostChange(hControl);
    });
}

bool CDUIBasicPlatformMac::IsVisible(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nRow,
                                     int nColumn)
{
    return RunOperation("CDUIBasicPlatformMac::IsVisible()", false, [&](bool& bResult) {
        QD_PLATFORM_TRACE("IsVisible szControlType=%s hControl=%p nRow=%d nColumn=%d", Name(szControlType),
                          Pointer(hControl), nRow, nColumn);
        UseControl(m_objControlMap, hControl,
                   [&](QDControl control) { bResult = [control IsVisibleWithRow:nRow column:nColumn]; });
    });
}

bool CDUIBasicPlatformMac::SetFocus(const char* szControlType, DUI_PLATFORM_CONTROL hControl)
{
    return RunOperation("CDUIBasicPlatformMac::SetFocus()", false, [&](bool& bResult) {
        QD_PLATFORM_TRACE("SetFocus szControlType=%s hControl=%p", Name(szControlType), Pointer(hControl));
        UseControl(m_objControlMap, hControl, [&](QDControl control) { bResult = [control SetFocus]; });
    });
}

bool CDUIBasicPlatformMac::IsFocus(const char* szControlType, DUI_PLATFORM_CONTROL hControl)
{
    return RunOperation("CDUIBasicPlatformMac::IsFocus()", false, [&](bool& bResult) {
        QD_PLATFORM_TRACE("IsFocus szControlType=%s hControl=%p", Name(szControlType), Pointer(hControl));
        UseControl(m_objControlMap, hControl, [&](QDControl control) { bResult = [control IsFocus]; });
    });
}

void CDUIBasicPlatformMac::ClearEnumList(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nRow,
                                         int nColumn)
{
    RunOperation("CDUIBasicPlatformMac::ClearEnumList()", [&] {
        QD_PLATFORM_TRACE("ClearEnumList szControlType=%s hControl=%p nRow=%d nColumn=%d", Name(szControlType),
                          Pointer(hControl), nRow, nColumn);
        if (UseControl(m_objControlMap, hControl,
                       [&](QDControl control) { [control ClearEnumListWithRow:nRow column:nColumn]; }))
            PostChange(hControl);
    });
}

void CDUIBasicPlatformMac::SetRange(const char* szControlType, DUI_PLATFORM_CONTROL hControl, long lMin, long lMax,
                                    int nRow, int nColumn)
{
    RunOperation("CDUIBasicPlatformMac::SetRange()", [&] {
        QD_PLATFORM_TRACE("SetRange szControlType=%s hControl=%p lMin=%ld lMax=%ld nRow=%d nColumn=%d",
                          Name(szControlType), Pointer(hControl), lMin, lMax, nRow, nColumn);
        UseControl(m_objControlMap, hControl, [&](QDControl control) {
            [control SetRangeWithMin:ToInt32(lMin) max:ToInt32(lMax) row:nRow column:nColumn];
        });
    });
}

void CDUIBasicPlatformMac::SetDropDownHeight(const char* szControlType, DUI_PLATFORM_CONTROL hControl,
                                             int nItemCount, int nRow, int nColumn)
{
    RunOperation("CDUIBasicPlatformMac::SetDropDownHeight()", [&] {
        QD_PLATFORM_TRACE("SetDropDownHeight szControlType=%s hControl=%p nItemCount=%d nRow=%d nColumn=%d",
                          Name(szControlType), Pointer(hControl), nItemCount, nRow, nColumn);
    });
}

void CDUIBasicPlatformMac::GetClientSize(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int* pnWidth,
                                         int* pnHeight, int nRow, int nColumn)
{
    RunOperation("CDUIBasicPlatformMac::GetClientSize()", [&] {
        QD_PLATFORM_TRACE("GetClientSize szControlType=%s hControl=%p pnWidth=%p pnHeight=%p nRow=%d nColumn=%d",
                          Name(szControlType), Pointer(hControl), static_cast<void*>(pnWidth),
                          static_cast<void*>(pnHeight), nRow, nColumn);
        if (pnWidth != nullptr)
            *pnWidth = kClientSize;
        if (pnHeight != nullptr)
            *pnHeight = kClientSize;
    });
}

int CDUIBasicPlatformMac::CompareFilePath(const char* szFilePath1, const char* szFilePath2)
{
    return RunOperation("CDUIBasicPlatformMac::CompareFilePath()", 0, [&](int& nResult) {
        QD_PLATFORM_TRACE("CompareFilePath szFilePath1=<%zu bytes> szFilePath2=<%zu bytes>", Length(szFilePath1),
                          Length(szFilePath2));
        const int nOrder = std::strcmp(Name(szFilePath1), Name(szFilePath2));
        nResult = (nOrder > 0) - (nOrder < 0);
    });
}

void CDUIBasicPlatformMac::AddColumn(const char* szControlType, DUI_PLATFORM_CONTROL hControl, const char* szCaption,
                                     int nWidth)
{
    RunOperation("CDUIBasicPlatformMac::AddColumn()", [&] {
        QD_PLATFORM_TRACE("AddColumn szControlType=%s hControl=%p szCaption=<%zu bytes> nWidth=%d",
                          Name(szControlType), Pointer(hControl), Length(szCaption), nWidth);
        UseControl(m_objControlMap, hControl,
                   [&](QDControl control) { [control AddColumnWithCaption:TextOf(szCaption) width:nWidth]; });
    });
}

void CDUIBasicPlatformMac::Sort(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nColumn, int eOrder)
{
    RunOperation("CDUIBasicPlatformMac::Sort()", [&] {
        QD_PLATFORM_TRACE("Sort szControlType=%s hControl=%p nColumn=%d eOrder=%d", Name(szControlType),
                          Pointer(hControl), nColumn, eOrder);
        // Order 0 leaves the rows as they are, 1 sorts up, any other down.
        if (eOrder == 0)
            return;
        UseControl(m_objControlMap, hControl,
                   [&](QDControl control) { [control SortWithColumn:nColumn isAscend:eOrder == 1 ? YES : NO]; });
    });
}

void CDUIBasicPlatformMac::InsertString(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nIndex,
                                        const char* szValue)
{
    RunOperation("CDUIBasicPlatformMac::InsertString()", [&] {
        QD_PLATFORM_TRACE("InsertString szControlType=%s hControl=%p nIndex=%d szValue=<%zu bytes>",
                          Name(szControlType), Pointer(hControl), nIndex, Length(szValue));
        if (UseControl(m_objControlMap, hControl,
                       [&](QDControl control) { [control InsertString:TextOf(szValue) atIndex:nIndex]; }))
            PostChange(hControl);
    });
}

void CDUIBasicPlatformMac::RemoveAt(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nIndex)
{
    RunOperation("CDUIBasicPlatformMac::RemoveAt()", [&] {
        QD_PLATFORM_TRACE("RemoveAt szControlType=%s hControl=%p nIndex=%d", Name(szControlType), Pointer(hControl),
                          nIndex);
        if (nIndex < 0)
            return;
        if (UseControl(m_objControlMap, hControl, [&](QDControl control) { [control RemoveAt:nIndex]; }))
            PostChange(hControl);
    });
}

void CDUIBasicPlatformMac::AddItemString(const char* szControlType, DUI_PLATFORM_CONTROL hControl,
                                         const char* szValue)
{
    RunOperation("CDUIBasicPlatformMac::AddItemString()", [&] {
        QD_PLATFORM_TRACE("AddItemString szControlType=%s hControl=%p szValue=<%zu bytes>", Name(szControlType),
                          Pointer(hControl), Length(szValue));
        if (UseControl(m_objControlMap, hControl, [&](QDControl control) { [control AddItemString:TextOf(szValue)]; }))
            PostChange(hControl);
    });
}

void CDUIBasicPlatformMac::RemoveAll(const char* szControlType, DUI_PLATFORM_CONTROL hControl)
{
    RunOperation("CDUIBasicPlatformMac::RemoveAll()", [&] {
        QD_PLATFORM_TRACE("RemoveAll szControlType=%s hControl=%p", Name(szControlType), Pointer(hControl));
        if (UseControl(m_objControlMap, hControl, [&](QDControl control) { [control RemoveAll]; }))
            PostChange(hControl);
    });
}

int CDUIBasicPlatformMac::GetCount(const char* szControlType, DUI_PLATFORM_CONTROL hControl)
{
    return RunOperation("CDUIBasicPlatformMac::GetCount()", 0, [&](int& nResult) {
        QD_PLATFORM_TRACE("GetCount szControlType=%s hControl=%p", Name(szControlType), Pointer(hControl));
        UseControl(m_objControlMap, hControl, [&](QDControl control) { nResult = [control GetCount]; });
    });
}

void CDUIBasicPlatformMac::SelectItem(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nIndex)
{
    RunOperation("CDUIBasicPlatformMac::SelectItem()", [&] {
        QD_PLATFORM_TRACE("SelectItem szControlType=%s hControl=%p nIndex=%d", Name(szControlType),
                          Pointer(hControl), nIndex);
        if (UseControl(m_objControlMap, hControl, [&](QDControl control) { [control SelectItemAtIndex:nIndex]; }))
            PostChange(hControl);
    });
}

void CDUIBasicPlatformMac::UpSelected(const char* szControlType, DUI_PLATFORM_CONTROL hControl)
{
    RunOperation("CDUIBasicPlatformMac::UpSelected()", [&] {
        QD_PLATFORM_TRACE("UpSelected szControlType=%s hControl=%p", Name(szControlType), Pointer(hControl));
        if (UseControl(m_objControlMap, hControl, [&](QDControl control) { [control UpSelected]; }))
            PostChange(hControl);
    });
}

void CDUIBasicPlatformMac::DownSelected(const char* szControlType, DUI_PLATFORM_CONTROL hControl)
{
    RunOperation("CDUIBasicPlatformMac::DownSelected()", [&] {
        QD_PLATFORM_TRACE("DownSelected szControlType=%s hControl=%p", Name(szControlType), Pointer(hControl));
        if (UseControl(m_objControlMap, hControl, [&](QDControl control) { [control DownSelected]; }))
            PostChange(hControl);
    });
}

void CDUIBasicPlatformMac::ClearSelected(const char* szControlType, DUI_PLATFORM_CONTROL hControl)
{
    RunOperation("CDUIBasicPlatformMac::ClearSelected()", [&] {
        QD_PLATFORM_TRACE("ClearSelected szControlType=%s hControl=%p", Name(szControlType), Pointer(hControl));
        if (UseControl(m_objControlMap, hControl, [&](QDControl control) { [control ClearSelected]; }))
            PostChange(hControl);
    });
}

int CDUIBasicPlatformMac::GetSelectedIndex(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nIndex)
{
    return RunOperation("CDUIBasicPlatformMac::GetSelectedIndex()", -1, [&](int& nResult) {
        QD_PLATFORM_TRACE("GetSelectedIndex szControlType=%s hControl=%p nIndex=%d", Name(szControlType),
                          Pointer(hControl), nIndex);
        UseControl(m_objControlMap, hControl, [&](QDControl control) { nResult = [control GetSelectedIndex:nIndex]; });
    });
}

int CDUIBasicPlatformMac::GetSelectedCount(const char* szControlType, DUI_PLATFORM_CONTROL hControl)
{
    return RunOperation("CDUIBasicPlatformMac::GetSelectedCount()", -1, [&](int& nResult) {
        QD_PLATFORM_TRACE("GetSelectedCount szControlType=%s hControl=%p", Name(szControlType), Pointer(hControl));
        UseControl(m_objControlMap, hControl, [&](QDControl control) { nResult = [control GetSelectedCount]; });
    });
}

void CDUIBasicPlatformMac::PostControlEvent(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nEventId,
                                            void* pParam)
{
    RunOperation("CDUIBasicPlatformMac::PostControlEvent()", [&] {
        QD_PLATFORM_TRACE("PostControlEvent szControlType=%s hControl=%p nEventId=%d pParam=%p", Name(szControlType),
                          Pointer(hControl), nEventId, pParam);
        UseControl(m_objControlMap, hControl, [&](QDControl control) {
            [[control GetControlEventIF] OnDUIControlEvent:control eventID:nEventId param:pParam];
        });
    });
}

void CDUIBasicPlatformMac::DUIEventCallback(DUI_PLATFORM_CONTROL hControl, const char* szEventName, void* pParam)
{
    RunOperation("CDUIBasicPlatformMac::DUIEventCallback()", [&] {
        QD_PLATFORM_TRACE("DUIEventCallback hControl=%p szEventName=%s pParam=%p", Pointer(hControl),
                          Name(szEventName), pParam);
    });
}

QDDUIControlMap* CDUIBasicPlatformMac::GetControlMap()
{
    return m_objControlMap;
}

QDDUIDialogMap* CDUIBasicPlatformMac::GetDialogMap()
{
    return m_objDialogMap;
}

void CDUIBasicPlatformMac::AddPlatformControl(id<QDDUIPlatformControlIFProtocol> objControl)
{
    RunOperation("CDUIBasicPlatformMac::AddPlatformControl()", [&] {
        QD_PLATFORM_TRACE("AddPlatformControl objControl=%p", static_cast<void*>(objControl));
        [m_objControlMap SetControl:objControl forKey:[QDDUIControlMap KeyForHandle:objControl]];
    });
}

void CDUIBasicPlatformMac::RemovePlatformControl(id<QDDUIPlatformControlIFProtocol> objControl)
{
    RunOperation("CDUIBasicPlatformMac::RemovePlatformControl()", [&] {
        QD_PLATFORM_TRACE("RemovePlatformControl objControl=%p", static_cast<void*>(objControl));
        [m_objControlMap RemoveControlForKey:[QDDUIControlMap KeyForHandle:objControl]];
        ForgetChange(HandleOf(objControl));
    });
}

id CDUIBasicPlatformMac::ObjectOf(DUI_PLATFORM_CONTROL hHandle)
{
    if (hHandle == 0)
        return nil;
    id object = [m_objControlMap ControlForHandle:Pointer(hHandle)];
    return object != nil ? object : [m_objDialogMap DialogForKey:[QDDUIControlMap KeyForHandle:Pointer(hHandle)]];
}

NSNotification* CDUIBasicPlatformMac::ChangeNotificationOf(DUI_PLATFORM_CONTROL hControl)
{
    std::lock_guard<std::mutex> guard(m_pChanges->lock);
    NSNotification*& notification = m_pChanges->notifications[hControl];
    if (notification == nil)
    {
        NSDictionary* info = [NSDictionary dictionaryWithObject:[QDDUIControlMap KeyForHandle:Pointer(hControl)]
                                                         forKey:DUIControlKey];
        notification = [[NSNotification notificationWithName:QDDUIChangeNotification object:nil
                                                    userInfo:info] retain];
    }
    return [[notification retain] autorelease];
}

void CDUIBasicPlatformMac::ForgetChange(DUI_PLATFORM_CONTROL hControl)
{
    NSNotification* notification = nil;
    {
        std::lock_guard<std::mutex> guard(m_pChanges->lock);
        auto found = m_pChanges->notifications.find(hControl);
        if (found == m_pChanges->notifications.end())
            return;
        notification = found->second;
        m_pChanges->notifications.erase(found);
    }
    [notification release];
}

void CDUIBasicPlatformMac::PostChange(DUI_PLATFORM_CONTROL hControl)
{
    static NSNotificationCenter* const s_objCenter = [[NSNotificationCenter defaultCenter] retain];
    [s_objCenter postNotification:ChangeNotificationOf(hControl)];
}
