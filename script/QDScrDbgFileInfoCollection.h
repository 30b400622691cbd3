// QDScript - script engine
// QDScrDbgFileInfoCollection: CQDScrDbgFileInfoCollection, the debug file infos by source name.
#pragma once

#include "QDScrDbgFileInfo.h"
#include "TQDStringKeyCollection.h"

class CQDScrDbgFileInfoIterator : public TQDObjectListIterator<CQDScrDbgFileInfo>
{
public:
    using TQDObjectListIterator::TQDObjectListIterator;
};

class CQDScrDbgFileInfoConstIterator : public TQDObjectListConstIterator<CQDScrDbgFileInfo>
{
public:
    using TQDObjectListConstIterator::TQDObjectListConstIterator;
};

// CQDScrDbgFileInfoCollection: owns its file infos; one process-wide instance (QDScriptDebug).
class CQDScrDbgFileInfoCollection
    : public TQDStringKeyCollection<CQDScrDbgFileInfo, CQDScrDbgFileInfoIterator, CQDScrDbgFileInfoConstIterator,
                                    CQDString, const char*>
{
public:
    CQDScrDbgFileInfoCollection() = default;
    CQDScrDbgFileInfoCollection(const CQDScrDbgFileInfoCollection&) = delete;
    ~CQDScrDbgFileInfoCollection() override;

    void DeleteObject(CQDScrDbgFileInfo* info) override;
    // A new file info carrying the name; null when memory is exhausted.
    CQDScrDbgFileInfo* CreateObject(const char* name) override;
};
