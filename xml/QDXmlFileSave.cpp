// xml - XML documents
// QDXmlFileSave: writing a document over a file that the user keeps.
#include "QDXmlFileSave.h"

#include "QDAtomicFileSave.h"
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
    QDSaveStreamAtomically(stream, path, module, file);
}
