// Window tests
// RecordingCtrlEvents: what the platform reports to the dialog framework, and its change posts.
#import "RecordingCtrlEvents.h"

#include <ostream>

#import "QDNotificationNames.h"

void PrintTo(const SFrameworkEvent& event, std::ostream* stream)
{
    *stream << event.strName << "(" << reinterpret_cast<void*>(event.hHandle);
    if (event.nEventId != 0 || event.pParam != nullptr)
        *stream << ", " << event.nEventId << ", " << event.pParam;
    *stream << ")";
}

bool CRecordingCtrlEvents::OnPlatformEvent(DUI_PLATFORM_CONTROL hControl, const char* szEventName)
{
    Keep(szEventName, hControl);
    return true;
}

void CRecordingCtrlEvents::OnIODataChanged(DUI_PLATFORM_CONTROL hControl, int nEventId, void* pParam)
{
    Keep("IODataChanged", hControl, nEventId, pParam);
}

void CRecordingCtrlEvents::OnCreated(DUI_PLATFORM_CONTROL hDialog)
{
    Keep("Created", hDialog);
}

void CRecordingCtrlEvents::OnFirstActive(DUI_PLATFORM_CONTROL hDialog)
{
    Keep("FirstActive", hDialog);
}

SFrameworkEvents CRecordingCtrlEvents::Events()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Events;
}

void CRecordingCtrlEvents::Clear()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Events.clear();
}

void CRecordingCtrlEvents::Keep(const char* szName, DUI_PLATFORM_CONTROL hHandle, int nEventId, void* pParam)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Events.push_back(SFrameworkEvent{szName != nullptr ? szName : "(null)", hHandle, nEventId, pParam,
                                       std::this_thread::get_id()});
}

@implementation QDChangeRecorder

- (id)init
{
    self = [super init];
    if (self == nil)
        return nil;
    m_objLock = [[NSLock alloc] init];
    m_pHandles = new std::vector<DUI_PLATFORM_CONTROL>();
    [[NSNotificationCenter defaultCenter] addObserver:self selector:@selector(ControlChanged:)
                                                 name:QDDUIChangeNotification object:nil];
    return self;
}

- (void)dealloc
{
    delete m_pHandles;
    [m_objLock release];
    [super dealloc];
}

- (void)Stop
{
    [[NSNotificationCenter defaultCenter] removeObserver:self];
}

- (void)ControlChanged:(NSNotification*)notification
{
    NSValue* key = [[notification userInfo] objectForKey:DUIControlKey];
    DUI_PLATFORM_CONTROL hControl = 0;
    if ([notification object] == nil && [[notification userInfo] count] == 1 && [key isKindOfClass:[NSValue class]])
        hControl = reinterpret_cast<DUI_PLATFORM_CONTROL>([key pointerValue]);
    [m_objLock lock];
    m_pHandles->push_back(hControl);
    [m_objLock unlock];
}

- (std::vector<DUI_PLATFORM_CONTROL>)Handles
{
    [m_objLock lock];
    std::vector<DUI_PLATFORM_CONTROL> handles = *m_pHandles;
    [m_objLock unlock];
    return handles;
}

- (void)Clear
{
    [m_objLock lock];
    m_pHandles->clear();
    [m_objLock unlock];
}

@end
