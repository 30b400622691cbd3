// QDApp - window side
// QDDUIControlEventIF: what happens in a platform control or dialog, carried to the dialog framework.
#import "QDDUIControlEventIF.h"

#include <cstdint>

#include "DUICtrlEventIF.h"
#include "QDException.h"
#include "QDTrace.h"

namespace
{

const char* const kModule = "QDConfig";
const char* const kFile = "QDDUIControlEventIF";

// The handle of a control or dialog: its address.
DUI_PLATFORM_CONTROL HandleOf(id object)
{
    return static_cast<DUI_PLATFORM_CONTROL>(reinterpret_cast<uintptr_t>(object));
}

// Runs a call into the framework; what it throws ends here (an EQDException is traced and released).
template <class TCall>
void CallFramework(IDUICtrlEventIF* pEventIF, TCall call)
{
    if (pEventIF == nullptr)
        return;
    try
    {
        call(*pEventIF);
    }
    catch (EQDException* pException)
    {
        TraceObject(kModule, kFile, __LINE__, pException);
        pException->Delete();
    }
    catch (...)
    {
        TraceWarning(kModule, kFile, __LINE__, "an event handler of the dialog framework failed");
    }
}

void ReportPlatformEvent(IDUICtrlEventIF* pEventIF, id control, const char* szEventName)
{
    CallFramework(pEventIF, [&](IDUICtrlEventIF& events) { events.OnPlatformEvent(HandleOf(control), szEventName); });
}

} // namespace

@implementation QDDUIControlEventIF

- (id)InitWithEventIF:(IDUICtrlEventIF*)pEventIF
{
    self = [super init];
    if (self == nil)
        return nil;
    m_pEventIF = pEventIF;
    return self;
}

- (void)OnInitDialog:(id)dialog
{
    CallFramework(m_pEventIF, [&](IDUICtrlEventIF& events) { events.OnCreated(HandleOf(dialog)); });
}

- (void)OnFirstActive:(id)dialog
{
    CallFramework(m_pEventIF, [&](IDUICtrlEventIF& events) { events.OnFirstActive(HandleOf(dialog)); });
}

- (void)OnDUIChangedEvent:(id)control
{
    ReportPlatformEvent(m_pEventIF, control, "Changed");
}

- (void)OnDUISelectChangedEvent:(id)control
{
    ReportPlatformEvent(m_pEventIF, control, "SelectChanged");
}

- (void)OnDUIClickedEvent:(id)control
{
    ReportPlatformEvent(m_pEventIF, control, "Click");
}

- (void)OnDUIDoubleClickedEvent:(id)control
{
    ReportPlatformEvent(m_pEventIF, control, "DoubleClick");
}

- (void)OnDUILostFocusEvent:(id)control
{
    ReportPlatformEvent(m_pEventIF, control, "LostFocus");
}

- (void)OnDUISortedEvent:(id)control
{
    ReportPlatformEvent(m_pEventIF, control, "Sorted");
}

- (void)OnDUIControlEvent:(id)control eventID:(int32_t)eventID param:(void*)param
{
    CallFramework(m_pEventIF,
                  [&](IDUICtrlEventIF& events) { events.OnIODataChanged(HandleOf(control), eventID, param); });
}

@end
