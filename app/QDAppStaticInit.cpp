// QDApp - window side
// QDAppStaticInit: the process-wide objects of the core, made in their start-up order.
#include "QDAppStaticInit.h"

#include "DUIBasicFactory.h"
#include "QDDefaultCharsetConverter.h"
#include "QDOperateLog.h"
#include "VLSDK/StaticRegistration.h"

void QDAppStaticInit()
{
    // The port types, behaviours and ciphers of the core library. The extended-error table beside
    // them is a constant table of the send operation.
    vlq::RegisterBuiltInComponents();
    CQDOperateLog::GetInstance();
    CDUIBasicFactory::GetInstance();
    // TODO: the address book's objects join here once it is built: the lock and map of the dialog
    // spreadsheet cells and the names of the CSV reader and writer.
    CQDDefaultCharsetConverter::GetInstance();
    // TODO: and here: the easy-encryption stream's lock, the spreadsheet factory's list, the names
    // of the SYLK readers and writer, the HTTP wrapper's lock and the contact field names.
}
