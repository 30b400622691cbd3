// addressbook - address-book exchange
// QDInstallAddressBook: gives the dialog manager its address-book sheets.
#pragma once

// Has every CDUIManager make its named spreadsheets ("SpreadSheets.<name>" of the dialog scripts)
// as CDUISpreadSheet objects. Called once at start-up, before the first dialog; calling it again
// does no harm.
void QDInstallAddressBook();
