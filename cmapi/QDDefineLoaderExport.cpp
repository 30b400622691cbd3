// cmapi - module engine
// QDDefineLoaderExport: CQDDefineLoader::ExportCSource and ExportMakefile, the build input of a
// program that links the engine statically (the archive as a C array, the driver registrations,
// the list of static libraries).
#include <cstdio>
#include <list>

#include "QDByteArray.h"
#include "QDDefineLoader.h"
#include "QDPathUtility.h"
#include "QDStream.h"

namespace
{

// Array elements per output line: an archive of 40 bytes gives lines of 16, 16 and 8.
constexpr int kBytesPerLine = 16;
// The place in the makefile template that ExportMakefile fills with the library lines.
constexpr const char* kLibListMarker = "$(QDCMAPI_LIBLIST)";
// Without the "Lib.lib" ending, which ExportMakefile adds to this name and the module names alike.
constexpr const char* kEngineLibrary = "QDCMApi";

// Opens a closed stream in the mode for the life of the object, and closes it again.
class COpenedHere
{
public:
    // Whether the stream was closed is noted before Open is called, since afterwards it could not
    // be told who opened it. A stream that was already open keeps its own mode.
    COpenedHere(IQDStream* stream, int mode) : m_pStream(stream), m_bOpened(!stream->IsOpen())
    {
        if (m_bOpened)
            stream->Open(mode);
    }
    // Leaves a stream alone that the caller had open. It also runs when an exception leaves the
    // scope.
    ~COpenedHere()
    {
        if (m_bOpened)
            m_pStream->Close();
    }
    // A copy would close the same stream a second time.
    COpenedHere(const COpenedHere&) = delete;
    COpenedHere& operator=(const COpenedHere&) = delete;

private:
    // Not owned; the stream must outlive this object.
    IQDStream* m_pStream;
    bool m_bOpened;
};

} // namespace

// Writes the includes, then the archive's length and bytes, then the registration function. A null
// archive leaves out the two g_QDCMDEF variables, and the rest is written as usual.
void CQDDefineLoader::ExportCSource(IQDStream* out, IQDStream* archive)
{
    std::list<CQDString> modules;
    GetModuleNames(modules);
    COpenedHere openOut(out, QD_STREAM_MODE_WRITE);
    CQDString folder;
    CQDString fileName;
    // Only the file name goes into __THIS_FILE__; the folder is not used.
    SplitPath(out->GetName().GetBuffer(), folder, fileName);

    WriteLine(out, "#define __THIS_LOGID__\tQD_TEXT(\"QDCMApi\")");
    CQDString line("#define __THIS_FILE__\tQD_TEXT(\"");
    line += fileName;
    line += "\")";
    WriteLine(out, line.GetBuffer());
    WriteLine(out, "");
    for (const CQDString& name : modules)
    {
        line = "#include <";
        line += name;
        line += ".h>";
        WriteLine(out, line.GetBuffer());
    }
    WriteLine(out, "");

    if (archive != nullptr)
    {
        CQDByteArray bytes;
        {
            // The inner scope closes the archive as soon as its bytes are in memory, before any of
            // them is written out.
            COpenedHere openArchive(archive, QD_STREAM_MODE_READ);
            bytes.ReadFromStream(archive);
        }
        const int size = bytes.GetSize();
        const unsigned char* data = bytes.GetData();
        line = "QD_SIZE_T g_QDCMDEFLen =";
        line += CQDString(std::to_string(size).c_str());
        line += ";";
        WriteLine(out, line.GetBuffer());
        WriteLine(out, "QD_BYTE g_QDCMDEF[] = {");
        for (int start = 0; start < size; start += kBytesPerLine)
        {
            std::string text = "\t";
            for (int i = start; i < size && i < start + kBytesPerLine; ++i)
            {
                // The longest element, " 0xff,", takes 6 characters and the closing zero, so 8
                // bytes are enough.
                char hex[8];
                // The comma depends on the whole size and not on the line: with 17 bytes the first
                // line ends in a comma and the single element of the second has none.
                std::snprintf(hex, sizeof hex, "%s0x%02x%s", i == start ? "" : " ", data[i], i + 1 < size ? "," : "");
                text += hex;
            }
            WriteLine(out, text.c_str());
        }
        WriteLine(out, "};");
    }

    // The registration function in C++ and in C (QDCMApiStatic.h has the C side's declarations).
    WriteLine(out, "#ifdef __cplusplus");
    WriteLine(out, "void CQDCMApi::InitializeModuleLibraries(CQDCMApi& api)");
    WriteLine(out, "#else");
    WriteLine(out, "void QDCMApiInitializeModuleLibraries(CQDCMApi* api)");
    WriteLine(out, "#endif");
    WriteLine(out, "{");
    // The body is shared by the C++ and C heads written above, so both must name their parameter
    // api. A module "Foo" gives QD_ADD_MODULE_STATIC_LIBRARY(api, "Foo", CFoo);
    for (const CQDString& name : modules)
    {
        line = "\tQD_ADD_MODULE_STATIC_LIBRARY(api, \"";
        line += name;
        line += "\", C";
        line += name;
        line += ");";
        WriteLine(out, line.GetBuffer());
    }
    WriteLine(out, "}");
}

void CQDDefineLoader::ExportMakefile(IQDStream* out, IQDStream* templateStream)
{
    std::list<CQDString> modules;
    GetModuleNames(modules);
    // Puts the engine's own library ahead of the modules in the list.
    modules.push_front(CQDString(kEngineLibrary));
    CQDString list;
    for (const CQDString& name : modules)
    {
        // Each entry ends in a backslash and a line break, the last one too, so the list continues
        // into whatever the template has after the marker.
        list += "\t\"$(QDCMAPI_INLIBDIR)/";
        list += name;
        list += "Lib.lib\" \\\r\n";
    }

    CQDByteArray bytes;
    bytes.ReadFromStream(templateStream);
    // An empty template returns before out is opened, so the output is left untouched.
    if (bytes.GetSize() < 1)
        return;
    CQDString text(bytes.GetData(), bytes.GetSize());
    text.Replace(kLibListMarker, list.GetBuffer());
    COpenedHere openOut(out, QD_STREAM_MODE_WRITE);
    out->Write(text.GetBuffer(), text.GetLength());
}
