// QDDUI - dialog framework
// DUIInfoSet: CDUIInfoSet, a definition set: the documents, scripts, strings and device
// information one settings dialog is built from.
#pragma once

#include <map>

#include "DUIDefineLoader.h"
#include "DUIDeviceInfoCollection.h"
#include "DUIIODataIF.h"
#include "DUIStringTable.h"
#include "QDScriptCollection.h"
#include "QDStreamCollection.h"
#include "QDString.h"
#include "QDXmlNodeList.h"

class CQDLocalizeUtility;
class CQDXmlDocument;

// Kinds of the set's type names (GetFileKind).
enum : int
{
    DUI_FILE_KIND_XML = 0,
    DUI_FILE_KIND_SCRIPT = 1,
    DUI_FILE_KIND_OTHER = 2
};

// CDUIInfoSet: an owning list of documents, each tagged with its type name (the document's file
// type), its file name and, for generated device information, its data-set name (the document's
// user string). Files: prefix + "01.dat" StringInfo, "02.dat" UILayout, "03.dat" UIAction
// (scripts), "04.dat" DataTypes, "05.dat" SettingItems, "06.dat" SettingItemAction (scripts),
// "07.dat" DeviceInfo; each a container or, failing that, plain XML or script source.
// As a value provider it serves the device-information items. The string table and the items
// refer to the set's own documents; an Assign'ed set shares nothing with its source.
class CDUIInfoSet : public CQDXmlNodeList, public IDUIIODataIF
{
public:
    CDUIInfoSet();
    CDUIInfoSet(const CDUIInfoSet&) = delete;
    // Assign (the collections' copies use it).
    CDUIInfoSet& operator=(const CDUIInfoSet& other);
    // Clears the set.
    ~CDUIInfoSet() override;

    // Loads the seven files of the prefix (a missing one is skipped); does not rebuild tables.
    virtual void Load(CQDLocalizeUtility& localize, const CQDString& strPrefix);
    // RebuildStringTable, then RebuildDeviceInfos.
    virtual void RebuildTables();
    virtual const CQDString& GetName() const;
    // The document of that type and file name, or a new empty one tagged with both, appended.
    virtual CQDXmlDocument* Add(const char* szFileType, const char* szFileName);
    // The document read from the container at that path (the loader's, or the one the set took
    // over from it), or null.
    virtual CQDXmlDocument* GetDocument(const char* name);
    virtual CDUIStringTable& GetStringTable();
    // The loader's collection of the setting-item script file when there is one, else the set's own.
    virtual CQDScriptCollection* GetSettingItemActions();
    virtual CQDScriptCollection* GetUIActions();
    // The provider operations over the device-information items (status 2 for an unknown name).
    void GetData(const char* szName, CQDVariant& value, int* pStatus) override;
    void SetData(const char* szName, const CQDVariant& value, int nKind, bool bModify) override;
    bool IsInDataSet(const char* szDataSetName, const char* szName) override;
    // Makes this set a copy of other that shares nothing: name, script-file paths, the scripts
    // (copies owning their images), the streams, copies of the documents with their tags, an
    // empty loader, and the tables rebuilt from the copied documents.
    virtual void Assign(const CDUIInfoSet& other);
    virtual CQDStreamCollection& GetStreamCollection();
    // The path is the localized path of the file name; nothing there: skipped. A container's
    // document is taken over from the loader (tagged) unless one of the same type and file name
    // is held, which the loader then keeps; otherwise the file is parsed as XML into Add(type, name).
    // A file that begins with "QDDU" but does not load raises the container's error.
    virtual void LoadDocumentFile(CQDLocalizeUtility& localize, const char* szType, const char* szFileName);
    // The same for script files: a container's scripts land in the loader's collection of the
    // path; other files are compiled as source into the set's own collection of the type.
    virtual void LoadActionFile(CQDLocalizeUtility& localize, const char* szType, const char* szFileName);
    virtual void RebuildStringTable();
    // Loads the items of every "DeviceInfo" document in list order. A document with two items of
    // one name stops at the second; the others still load, then the first such error is raised.
    virtual void RebuildDeviceInfos();
    // A copy of the document (content, declaration, tags) appended, unless one of the same type
    // and file name is held.
    virtual void AddDocument(CQDXmlDocument* document);
    // Empties names, paths, scripts, tables, streams and the loader, and deletes the documents.
    void Clear() override;

    void SetName(const char* name);
    static int GetFileKind(const char* typeName);

    CDUIDeviceInfoCollection& GetDeviceInfos() { return m_DeviceInfos; }
    CDUIDefineLoader& GetDefineLoader() { return m_DefineLoader; }

private:
    CQDXmlDocument* FindDocument(const char* szFileType, const char* szFileName);
    CQDScriptCollection* Actions(const CQDString& path, CQDScriptCollection& own);
    // Appends a document detached from the loader and notes the path it was read from.
    void AdoptDocument(const CQDString& path, CQDXmlDocument* document);

    CQDString m_strName;
    CQDString m_strSettingItemActionsFileName;
    CQDString m_strUIActionsFileName;
    CQDScriptCollection m_SettingItemActions;
    CQDScriptCollection m_UIActions;
    CQDStreamCollection m_StreamCollection;
    CDUIStringTable m_StringTable;
    CDUIDeviceInfoCollection m_DeviceInfos;
    CDUIDefineLoader m_DefineLoader;
    // The container path of each document taken over from the loader.
    std::map<CQDString, CQDXmlDocument*> m_AdoptedDocuments;
};
