// QDApp - window side
// QDAppStaticInit: the process-wide objects of the core, made in their start-up order.
#pragma once

// Makes the core's process-wide objects that the application relies on from the start, in the
// order the core builds them: the core library's registrations, the operation log, the dialog
// factory, the address-book cells' kana map, the default charset converter and the spreadsheet
// factory. Each is a function-local static of its owner, made once; a later call finds them made
// and does nothing. The first call of main, before any thread.
void QDAppStaticInit();
