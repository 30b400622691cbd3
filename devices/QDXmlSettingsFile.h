// QDDevices - device records
// QDXmlSettingsFile: CQDXmlSettingsFile, one XML file of the settings folder held in memory.
#pragma once

#include <functional>

#include "QDString.h"
#include "QDXmlDocument.h"

class CQDXmlElement;

// CQDXmlSettingsFile: the document of one file that the user keeps (the My Devices groups, the
// device caches). Load reads the file, or creates it with an empty root when it is missing. A file
// that does not parse, holds bytes that are not UTF-8, cannot be written back or has another root
// is first copied aside as "<file>.broken" (".broken.1" ...) and then replaced by a new empty one,
// so that the application starts; GetBrokenCopy names the copy. When no copy can be made it is
// refused with EQDOpenException and left as it is. Only a loaded file is written by Save (false);
// every save replaces the file atomically. Not locked: the owner guards it.
class CQDXmlSettingsFile
{
public:
    // rootName and xmlns make the root of a new file; errorText heads the refusal's text.
    CQDXmlSettingsFile(const char* fileName, const char* rootName, const char* xmlns, const char* errorText);
    CQDXmlSettingsFile(const CQDXmlSettingsFile&) = delete;
    CQDXmlSettingsFile& operator=(const CQDXmlSettingsFile&) = delete;
    virtual ~CQDXmlSettingsFile() = default;

    // The root element of the loaded file. The document is empty after a refusal.
    virtual CQDXmlElement* Load(const char* folder);
    // Writes the document when it is loaded, or always with bForce; the folder is created.
    virtual void Save(bool bForce);
    // Later Save (false) calls do nothing; the document stays.
    virtual void Close();
    virtual bool IsLoaded() const;
    virtual CQDXmlDocument& GetDocument();
    virtual const CQDString& GetFilePath() const;
    virtual const CQDString& GetFolder() const;
    // The copy the last Load kept of an unusable file; empty when it kept none.
    virtual const CQDString& GetBrokenCopy() const;

private:
    void Refuse(const char* reason);
    void ReadFile();

    CQDString m_strFileName;
    CQDString m_strRootName;
    CQDString m_strXmlns;
    CQDString m_strErrorText;
    CQDString m_strFolder;
    CQDString m_strFilePath;
    CQDString m_strBrokenCopy;
    CQDXmlDocument m_Document;
    bool m_bLoaded = false;
};

// Visits every element below pElement depth first, an element's children before the element
// itself (pElement too when bSelf). The visitor must not remove elements.
void QDWalkElements(CQDXmlElement* pElement, bool bSelf, const std::function<void(CQDXmlElement*)>& visit);

