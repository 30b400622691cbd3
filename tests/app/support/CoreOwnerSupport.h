// Window tests
// CoreOwnerSupport: the core owner started over the built resources, records of the tests' own for
// the device table model, and a counter of the notifications the window side posts.
#pragma once

#import <AppKit/AppKit.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "QDNIFInfoIF.h"

@class QDConfigHandle;

// A record with the texts the test gives and a state.
class CFakeNIFInfo : public IQDNIFInfoIF
{
public:
    CFakeNIFInfo(const std::string& strMAC, const std::string& strName, int nState = 0);
    bool GetValue(const char* szName, CQDVariant& value) override;
    CQDString GetValueString(const char* szName, bool bFlag) override;
    void Release() override {}
    int GetState() override { return m_nState; }
    void Set(const std::string& strName, const std::string& strValue);
    void SetState(int nState) { m_nState = nState; }

private:
    std::mutex m_Mutex;
    std::map<std::string, std::string> m_Values;
    int m_nState;
};

// The core owner over the built resources; nil when its set-up fails.
QDConfigHandle* NewTestConfigHandle();

// Counts the posts of the notifications it was given, in order, with the thread of each.
@interface QDNotificationCounter : NSObject
{
    NSCondition* m_objCondition;
    NSMutableArray* m_objNames;
    NSMutableArray* m_objThreads;
    NSMutableArray* m_objInfos;
}
- (id)initWithNames:(NSArray*)names;
- (void)Stop;
- (void)Clear;
- (int)CountOf:(NSString*)name;
// The names posted so far, in order.
- (std::vector<std::string>)Names;
// The user info of the last post of the name, or nil.
- (NSDictionary*)LastInfoOf:(NSString*)name;
// The distinct threads the name was posted on.
- (int)ThreadCountOf:(NSString*)name;
// Waits until the name was posted nCount times; NO after the time-out.
- (BOOL)WaitFor:(NSString*)name count:(int)nCount seconds:(double)seconds;
@end
