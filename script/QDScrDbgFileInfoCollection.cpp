// QDScript - script engine
// QDScrDbgFileInfoCollection: CQDScrDbgFileInfoCollection, the debug file infos by source name.
#include "QDScrDbgFileInfoCollection.h"

#include <new>

CQDScrDbgFileInfoCollection::~CQDScrDbgFileInfoCollection() { RemoveAll(); }

void CQDScrDbgFileInfoCollection::DeleteObject(CQDScrDbgFileInfo* info) { delete info; }

CQDScrDbgFileInfo* CQDScrDbgFileInfoCollection::CreateObject(const char* name)
{
    CQDScrDbgFileInfo* info = new (std::nothrow) CQDScrDbgFileInfo;
    if (info != nullptr)
        info->SetName(name);
    return info;
}
