// addressbook - address-book exchange
// QDInstallAddressBook: gives the dialog manager its address-book sheets.
#include "QDInstallAddressBook.h"

#include "DUIManager.h"
#include "DUISpreadSheet.h"

void QDInstallAddressBook()
{
    CDUIManager::SetSpreadSheetCreator([] { return static_cast<IDUISpreadSheetIF*>(new CDUISpreadSheet()); });
}
