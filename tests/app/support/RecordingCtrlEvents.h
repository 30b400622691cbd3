// Window tests
// RecordingCtrlEvents: CRecordingCtrlEvents, a dialog framework event interface that keeps what the
// platform reports, and QDChangeRecorder, which keeps the controls of the change notifications.
#pragma once

#import <Foundation/Foundation.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DUICtrlEventIF.h"

// One call the platform made into the framework.
struct SFrameworkEvent
{
    // The event name of OnPlatformEvent, or "IODataChanged", "Created", "FirstActive".
    std::string strName;
    DUI_PLATFORM_CONTROL hHandle;
    // OnIODataChanged's event id and parameter; 0 and null for the others.
    int nEventId;
    void* pParam;
    std::thread::id thread;

    bool operator==(const SFrameworkEvent& other) const
    {
        return strName == other.strName && hHandle == other.hHandle && nEventId == other.nEventId &&
               pParam == other.pParam;
    }
};
typedef std::vector<SFrameworkEvent> SFrameworkEvents;

// What a GoogleTest failure prints of an event.
void PrintTo(const SFrameworkEvent& event, std::ostream* stream);

// CRecordingCtrlEvents: keeps every call, in order, from any thread; OnPlatformEvent takes the event.
class CRecordingCtrlEvents : public IDUICtrlEventIF
{
public:
    bool OnPlatformEvent(DUI_PLATFORM_CONTROL hControl, const char* szEventName) override;
    void OnIODataChanged(DUI_PLATFORM_CONTROL hControl, int nEventId, void* pParam) override;
    void OnCreated(DUI_PLATFORM_CONTROL hDialog) override;
    void OnFirstActive(DUI_PLATFORM_CONTROL hDialog) override;

    SFrameworkEvents Events();
    void Clear();

private:
    void Keep(const char* szName, DUI_PLATFORM_CONTROL hHandle, int nEventId = 0, void* pParam = nullptr);

    std::mutex m_Lock;
    SFrameworkEvents m_Events;
};

// QDChangeRecorder: observes QDDUIChangeNotification on the default centre while it lives and
// keeps the handle of each (its DUIControlKey value); a post that is not made as the platform
// posts it (an object, or no key) counts as handle 0.
@interface QDChangeRecorder : NSObject
{
@public
    NSLock* m_objLock;
    std::vector<DUI_PLATFORM_CONTROL>* m_pHandles;
}
// Starts observing.
- (id)init;
// Stops observing; call before the last release.
- (void)Stop;
- (std::vector<DUI_PLATFORM_CONTROL>)Handles;
- (void)Clear;
@end
