// QDDUI tests
// DUITestSupport: temporary folders, files, caught exceptions, container bytes and script runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QDException.h"
#include "QDString.h"

class CQDScriptCollection;
class CQDXmlDocument;

using TBytes = std::vector<unsigned char>;

class CQDVariant;

// A document released at the end of its holder's scope.
struct DUIDocumentReleaser
{
    void operator()(CQDXmlDocument* document) const;
};
using TDocument = std::unique_ptr<CQDXmlDocument, DUIDocumentReleaser>;

// A variant of kind long.
CQDVariant LongValue(int32_t value);

// A fresh folder under /tmp, removed with everything in it at the end of the scope.
class CDUITempFolder
{
public:
    CDUITempFolder();
    ~CDUITempFolder();
    CDUITempFolder(const CDUITempFolder&) = delete;
    CDUITempFolder& operator=(const CDUITempFolder&) = delete;

    const std::string& Path() const { return m_strPath; }
    std::string Join(const std::string& name) const { return m_strPath + "/" + name; }

private:
    std::string m_strPath;
};

void WriteFile(const std::string& path, const std::string& text);
void WriteFile(const std::string& path, const TBytes& bytes);
TBytes ReadFile(const std::string& path);
// A fixture packed at build time (under the build folder's tests/dui/data).
std::string PackedFixture(const std::string& name);
// A fixture source (under tests/dui/data).
std::string SourceFixture(const std::string& name);

// Runs fn; the family exception it raised (null when none), released at the end of the scope.
template <class F>
TQDExceptionHolder Caught(F fn)
{
    try
    {
        fn();
    }
    catch (EQDException* e)
    {
        return TQDExceptionHolder(e);
    }
    return TQDExceptionHolder();
}

// "Class module file" of a caught exception ("none" without one), for one comparison per row.
std::string Describe(const TQDExceptionHolder& e);

// Container bytes built by hand.
class CContainerBytes
{
public:
    // The 64-byte header (63 for version 0), version and flag as given.
    explicit CContainerBytes(uint8_t version = 1, uint8_t flag = 0);
    CContainerBytes& Record(uint8_t kind, const TBytes& body);
    CContainerBytes& Raw(const TBytes& bytes);
    const TBytes& Bytes() const { return m_Bytes; }

private:
    TBytes m_Bytes;
};

// An XML record body: a string table of the texts given, then the tokens.
TBytes XmlBody(const std::vector<std::string>& strings, const TBytes& tokens);
// Text bytes, for token lists.
TBytes Text(const std::string& text);
TBytes Join(std::initializer_list<TBytes> parts);

// Compiles source into the collection under the source name "test".
void CompileInto(const std::string& source, CQDScriptCollection& collection);
// Runs the named function of the collection with integer arguments; its result as a long.
int32_t RunLong(CQDScriptCollection& collection, const char* name, std::initializer_list<int32_t> args);

// The document as one-line XML text.
std::string XmlText(CQDXmlDocument* document);
// Parses XML text into a new document (released by the caller's holder).
CQDXmlDocument* ParseXml(const std::string& text);
