// QDDUI tests
// DUITestSupport: temporary folders, files, caught exceptions, container bytes and script runs.
#include "DUITestSupport.h"

#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

#include "QDScriptCollection.h"
#include "QDScriptCompiler.h"
#include "QDScriptParams.h"
#include "QDStringStream.h"
#include "QDVariant.h"
#include "QDXmlDocument.h"

namespace
{
// Callback for nftw. Returning 0 keeps the walk going even when an entry can't be removed, as any
// other value would stop it.
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*)
{
    remove(path);
    return 0;
}
} // namespace

CDUITempFolder::CDUITempFolder()
{
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal. On failure the path stays empty, and the destructor then removes
    // nothing.
    char pattern[] = "/tmp/qddui-XXXXXX";
    const char* made = mkdtemp(pattern);
    m_strPath = made != nullptr ? made : "";
}

CDUITempFolder::~CDUITempFolder()
{
    // FTW_DEPTH visits a folder after its contents, which is needed because remove fails on a
    // folder that isn't empty. FTW_PHYS doesn't follow symbolic links, so their targets are left
    // alone.
    if (!m_strPath.empty())
        nftw(m_strPath.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

void WriteFile(const std::string& path, const TBytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TBytes ReadFile(const std::string& path)
{
    // A file that can't be opened gives an empty result, just like an empty file.
    std::ifstream in(path, std::ios::binary);
    return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string PackedFixture(const std::string& name) { return std::string(QD_TEST_BINARY_DIR) + "/tests/dui/data/" + name; }

std::string SourceFixture(const std::string& name) { return std::string(QD_TEST_SOURCE_DIR) + "/tests/dui/data/" + name; }

std::string Describe(const TQDExceptionHolder& e)
{
    if (!e)
        return "none";
    return std::string(e->GetName().GetBuffer()) + " " + e->GetModule().GetBuffer() + " " + e->GetFile().GetBuffer();
}

CContainerBytes::CContainerBytes(uint8_t version, uint8_t flag)
{
    // The array also holds a terminating zero, so only its first 4 bytes are copied.
    const char magic[] = "QDDU";
    m_Bytes.assign(magic, magic + 4);
    m_Bytes.push_back(version);
    // Version 0 stores no flag: 5 bytes are padded with zeros to 63. Other versions put the flag
    // at offset 5 and pad to 64.
    if (version == 0)
        m_Bytes.resize(63, 0);
    else
    {
        m_Bytes.push_back(flag);
        m_Bytes.resize(64, 0);
    }
}

CContainerBytes& CContainerBytes::Record(uint8_t kind, const TBytes& body)
{
    // A record starts with 16 bytes: the kind, the body length in 4 bytes with the highest first,
    // and 11 zeros. A body of 300 bytes has the length bytes 0, 0, 1, 44.
    m_Bytes.push_back(kind);
    const auto n = static_cast<uint32_t>(body.size());
    m_Bytes.push_back(static_cast<unsigned char>(n >> 24));
    m_Bytes.push_back(static_cast<unsigned char>(n >> 16));
    m_Bytes.push_back(static_cast<unsigned char>(n >> 8));
    m_Bytes.push_back(static_cast<unsigned char>(n));
    m_Bytes.insert(m_Bytes.end(), 11, 0);
    m_Bytes.insert(m_Bytes.end(), body.begin(), body.end());
    return *this;
}

CContainerBytes& CContainerBytes::Raw(const TBytes& bytes)
{
    m_Bytes.insert(m_Bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

TBytes XmlBody(const std::vector<std::string>& strings, const TBytes& tokens)
{
    TBytes body;
    for (const std::string& s : strings)
    {
        // The length takes one byte, so a string may have at most 255 bytes. It may not be empty
        // either, since a zero length is what ends the table below. The string "ab" with the token
        // 7 gives 2, 'a', 'b', 0, 7.
        body.push_back(static_cast<unsigned char>(s.size()));
        body.insert(body.end(), s.begin(), s.end());
    }
    body.push_back(0);
    body.insert(body.end(), tokens.begin(), tokens.end());
    return body;
}

TBytes Text(const std::string& text) { return TBytes(text.begin(), text.end()); }

TBytes Join(std::initializer_list<TBytes> parts)
{
    TBytes all;
    for (const TBytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

void CompileInto(const std::string& source, CQDScriptCollection& collection)
{
    CQDStringStream stream;
    stream.Open(1);
    stream.Write(source.data(), static_cast<int>(source.size()));
    // The source is written completely and the stream closed before the compiler reads from it.
    stream.Close();
    CQDScriptCompiler compiler;
    compiler.Compile("test", &stream, &collection);
}

int32_t RunLong(CQDScriptCollection& collection, const char* name, std::initializer_list<int32_t> args)
{
    CQDScriptParams params;
    for (int32_t arg : args)
        params.AddNew()->SetLong(arg);
    // The function must exist in the collection, because the result of Find is used without a
    // check. The script leaves its return value in the same params object that carried the
    // arguments.
    collection.Find(name)->Run(&params, &collection, nullptr, nullptr);
    return params.GetReturnValue().ToLong(-1);
}

std::string XmlText(CQDXmlDocument* document)
{
    CQDStringStream text;
    document->Save(&text);
    return text.GetString().GetBuffer();
}

CQDXmlDocument* ParseXml(const std::string& text)
{
    CQDStringStream stream;
    stream.Open(1);
    stream.Write(text.data(), static_cast<int>(text.size()));
    stream.Close();
    // The holder releases the document if Parse throws. After a successful parse, release() hands
    // it to the caller, who then has to release it, for example through TDocument.
    std::unique_ptr<CQDXmlDocument, void (*)(CQDXmlDocument*)> document(new CQDXmlDocument,
                                                                       [](CQDXmlDocument* d) { d->Release(); });
    document->Parse(&stream);
    return document.release();
}

void DUIDocumentReleaser::operator()(CQDXmlDocument* document) const
{
    // Documents are given up through Release and not deleted directly, as in ParseXml's own
    // holder.
    if (document != nullptr)
        document->Release();
}

CQDVariant LongValue(int32_t value)
{
    CQDVariant v;
    v.SetLong(value);
    return v;
}
