// xml - XML documents
// PXP_Records: the fixed-size records of the PXP parser (open elements, attributes, namespaces, entities).
#pragma once

#include "PXP_Object.h"

constexpr int PXP_MAX_LOCAL_NAME = 32;
constexpr int PXP_MAX_PREFIX = 16;
constexpr int PXP_MAX_URI = 128;

// One namespace declaration in scope; pPrefix is NULL for a default-namespace declaration.
class PXP_NamespaceInfo : public PXP_Object
{
public:
    char szPrefix[PXP_MAX_PREFIX + 1] = {};
    char szURI[PXP_MAX_URI + 1] = {};
    const char* pPrefix = nullptr;
    const char* pURI = nullptr;
};

// One open element: its local name, the declarations made on its start tag and its namespace.
class PXP_ElementInfo : public PXP_Object
{
public:
    char szLocalName[PXP_MAX_LOCAL_NAME + 1] = {};
    int nLocalLength = 0;
    int nNamespaceDecls = 0;
    PXP_NamespaceInfo* pNamespace = nullptr;
};

// One attribute of the current start tag; name and value point into the parser's buffers.
class PXP_AttributeInfo : public PXP_Object
{
public:
    const char* pName = nullptr;
    const char* pValue = nullptr;
    const char* pPrefix = nullptr;
    int nNameLength = 0;   // bytes of pName
    int nValueLength = 0;  // bytes of pValue
    bool bPrefixed = false;
    PXP_NamespaceInfo* pNamespace = nullptr;
};

// A declared general entity; the parser reads no declarations, so the table stays empty.
class PXP_EntityInfo : public PXP_Object
{
public:
    const char* pName = nullptr;
    const char* pValue = nullptr;
};
