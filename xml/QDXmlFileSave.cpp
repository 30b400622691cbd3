// xml - XML documents
// QDXmlFileSave: writing a document over a file that the user keeps.
#include "QDXmlFileSave.h"

#include <cerrno>
#include <string>

#include "QDException.h"
#include "QDFileUtility.h"
#include "QDMemoryStream.h"
#include "QDXmlDocument.h"

namespace
{
// Blocks that never move keep the writer linear in the document's size.
constexpr int kSaveBlockSize = 65536;
} // namespace

void QDSaveXmlDocumentAtomically(CQDXmlDocument& document, const char* path, const char* module, const char* file)
{
    CQDMemoryStream stream;
    stream.SetBlockSize(kSaveBlockSize);
    document.Save(&stream);
    std::string bytes(static_cast<size_t>(stream.GetSize()), '\0');
    if (!bytes.empty())
    {
        stream.Open(QD_STREAM_MODE_READ);
        stream.Read(&bytes[0], static_cast<int>(bytes.size()));
    }
    int error = 0;
    if (!QDSaveFileAtomically(path, bytes.data(), bytes.size(), &error))
    {
        if (error == ENOENT || error == ENOTDIR || error == EACCES || error == EROFS || error == EISDIR ||
            error == ELOOP || error == EPERM)
            QD_THROW_ARGS(EQDOpenException, module, file, path, error);
        QD_THROW_ARGS(EQDIOException, module, file, path, error);
    }
}
