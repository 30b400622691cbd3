// xml - XML documents
// QDXmlFileSave: writing a document over a file that the user keeps.
#pragma once

class CQDXmlDocument;

// Writes the document (with its own layout settings) and replaces the file at path with the bytes
// atomically: the file holds its old content or the new one, whole. A failure raises
// EQDOpenException (the path cannot be reached or written) or EQDIOException with the path and
// errno, under the caller's module and file names; the old file then stays.
void QDSaveXmlDocumentAtomically(CQDXmlDocument& document, const char* path, const char* module, const char* file);
