// QDApp - window side
// QDAppStaticInit: the process-wide objects of the core, made in their start-up order.
#include "QDAppStaticInit.h"

#include "DUIBasicFactory.h"
#include "DUIKanaTable.h"
#include "QDDefaultCharsetConverter.h"
#include "QDOperateLog.h"
#include "QDSpreadSheetFactory.h"
#include "VLSDK/StaticRegistration.h"

void QDAppStaticInit()
{
    // The port types, behaviours and ciphers of the core library. The extended-error table beside
    // them is a constant table of the send operation.
    vlq::RegisterBuiltInComponents();
    CQDOperateLog::GetInstance();
    CDUIBasicFactory::GetInstance();
    // The address-book cells' kana map: its first look-up builds it.
    DUIHalfWidthKana({});
    CQDDefaultCharsetConverter::GetInstance();
    CQDSpreadSheetFactory::GetDefault();
    // The address book's other process-wide objects stay where their owners make them on first
    // use, because no caller can reach them and nothing needs them earlier:
    // - the format names of the CSV and SYLK readers and writers are constants inside their
    //   GetFormatName, the easy-encryption stream's key table with its lock is private to the
    //   stream's own file, and the HTTP library wrapper's lock is private to the wrapper;
    // - the contact field names are a constant array of literals, which needs no code to exist;
    // - C++ makes a function-local static exactly once, on its first use, with any other thread
    //   that uses it meanwhile waiting, so no first use races;
    // - each is made after the objects above and is destroyed before them when the program ends,
    //   and no destructor of theirs uses another object.
}
