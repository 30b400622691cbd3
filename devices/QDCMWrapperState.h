// QDDevices - device records
// QDCMWrapperState: the process-wide state of the CM wrapper: the path informations that
// InisializeAPI hands over, the shared generator with the template set, and the template-file
// caches under their lock. Built on first use, destroyed at exit.
#pragma once

#include <map>
#include <memory>

#include "DUIXmlGenerator.h"
#include "QDLocalizeUtility.h"
#include "QDScriptCollection.h"
#include "QDString.h"
#include "QDThreadSync.h"
#include "QDXmlDocument.h"

struct SPathState
{
    CQDLocalizeUtility resourcePathInfo;
    CQDLocalizeUtility templateSetPathInfo;
    bool bResourcePathSet = false;
    CDUIXmlGenerator generator;
    // The cache lock guards both caches for the whole of each cache operation.
    CQDThreadSync cacheSync;
    struct SDocumentDeleter
    {
        void operator()(CQDXmlDocument* pDocument) const { pDocument->Release(); }
    };
    std::map<CQDString, std::unique_ptr<CQDXmlDocument, SDocumentDeleter>> documents;
    struct SScripts
    {
        std::unique_ptr<CQDScriptCollection> collection;
        CQDString strFilePath;
    };
    std::map<CQDString, SScripts> scripts;
};

SPathState& PathState();
// Step of InisializeAPI: the template set into the generator.
void LoadTemplateSet();
