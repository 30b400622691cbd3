// QDApp - window side
// QDCatchObjCException: runs a function and catches the Objective-C exception it raises.
#import <Foundation/Foundation.h>

#import "QDCatchObjCException.h"

NSException* QDCatchObjCException(void (*function)(void*), void* context)
{
    @try
    {
        function(context);
    }
    @catch (NSException* exception)
    {
        return [[exception retain] autorelease];
    }
    return nil;
}
