// QDDUI - dialog framework
// DUIDefineLoaderIF: IDUIDefineLoader, what callers need of a definition loader.
#pragma once

#include <cstddef>

class CQDLocalizeUtility;
class CQDXmlDocument;
class IQDStream;

// IDUIDefineLoader: turns definition files (QDDU containers, XML file lists) into documents and
// script collections kept under the path they came from, and writes containers back.
class IDUIDefineLoader
{
public:
    virtual ~IDUIDefineLoader() = default;

    // Reads the whole file and parses it as a container filed under that path.
    virtual void Load(const char* filePath) = 0;
    // Parses a container held in memory, filed under the current file path.
    virtual void Load(const unsigned char* data, size_t size) = 0;
    // Reads an XML file list naming plain XML files and script source files.
    virtual void LoadFiles(const CQDLocalizeUtility& pathInfo, const char* fileName) = 0;
    // The document filed under the key; with create a new empty one when there is none.
    virtual CQDXmlDocument* GetDocument(const char* name, bool create) = 0;
    virtual void Clear() = 0;
    // Writes a container of the documents and scripts that the name selects.
    virtual void SaveBinary(IQDStream* stream, const char* name) = 0;
};
