// QDConfig - configuration
// QDConfigOptions: CQDConfigOptions, the options store: the defaults resource and the user's options
// file, merged at start-up, read and written through key paths.
#pragma once

#include <vector>

#include "QDString.h"
#include "QDThreadSync.h"
#include "QDXmlDocument.h"

class CQDXmlElement;
class IQDXmlNode;
class CQDSubnetInfoList;
class CQDUnicastInfoList;
class CQDMyDeviceGroupInfoList;
class CQDNIFListColumnList;

// CQDConfigOptions: two XML documents held for the whole run, the defaults (root "Configs", never
// written) and the options (root "Options", the file "OptionSettings.xml"). An option is the element
// at a key path of element names joined by "/"; its current value is the attribute "value".
// Load merges every default into the options, converts an older layout, applies a change of format
// version, holds numbers to their bounds and saves at once. Setters never save; Save writes the file
// atomically (a complete old or new file survives any crash). A file that does not parse, or whose
// root is not "Options", is first copied aside as "<file>.broken" (".broken.1" ...) and the defaults
// alone are used. The settings folder is private (0700, files 0600); one that is a link, another
// user's, or writable by group or others is refused. Every public operation holds m_ThreadSync.
// Failures: Load and Save raise EQDOpenException / EQDIOException (module "QDConfig") when the
// folder is refused or the file cannot be written; the documents in memory stay complete.
class CQDConfigOptions
{
public:
    CQDConfigOptions();
    CQDConfigOptions(const CQDConfigOptions&) = delete;
    CQDConfigOptions& operator=(const CQDConfigOptions&) = delete;
    virtual ~CQDConfigOptions();

    // The start-up read (once per run). portable puts the folder under a private per-user base;
    // folderIsPath takes folderName as the whole folder path.
    virtual void Load(const char* defaultsPath, const char* folderName, const char* fileName, const char* defaultLogPath,
                      bool portable, bool folderIsPath);
    virtual void Save();

    virtual CQDXmlElement* GetDefaultElement(const char* path, bool bCreate);
    // Appends the element's key path to path.
    virtual void GetNodePath(IQDXmlNode* pNode, CQDString& path);
    virtual int GetDefaultInt(const char* path, int def);
    virtual bool GetDefaultBool(const char* path, bool def);
    virtual CQDString GetDefaultString(const char* path);
    virtual CQDString GetDefaultText(const char* path);

    virtual CQDXmlElement* GetOptionElement(const char* path, bool bCreate);
    virtual int GetInt(const char* path, int def);
    // Writes only into an existing element.
    virtual void SetInt(const char* path, int value);
    virtual bool GetBool(const char* path, bool def);
    virtual void SetBool(const char* path, bool value);
    virtual CQDString GetString(const char* path);
    virtual void SetString(const char* path, const char* text);
    virtual CQDString GetText(const char* path);
    // An empty text removes the text content.
    virtual void SetText(const char* path, const char* text);

    virtual void GetWindowMinSize(const char* prefix, int* pWidth, int* pHeight, int defWidth, int defHeight);
    virtual void GetWindowSize(const char* prefix, int* pWidth, int* pHeight, int defWidth, int defHeight);
    virtual void SetWindowSize(const char* prefix, int width, int height);
    virtual void GetWindowPosition(const char* prefix, int* pX, int* pY, int defX, int defY);
    virtual void SetWindowPosition(const char* prefix, int x, int y);

    // Columns selected by "default" of the defaults list, copies of allColumns where known.
    virtual void GetDefaultColumnList(const char* path, CQDNIFListColumnList* pAllColumns, CQDNIFListColumnList* pList);
    // Columns selected by "value" of the option list.
    virtual void GetColumnList(const char* path, CQDNIFListColumnList* pAllColumns, CQDNIFListColumnList* pList);
    // The shown columns first ("value" "1"), then every other column of the defaults ("value" "0").
    virtual void SetColumnList(const char* path, CQDNIFListColumnList* pShownColumns);

    virtual void GetDefaultKeyList(const char* path, std::vector<CQDString>& list);
    virtual void GetKeyList(const char* path, std::vector<CQDString>& list);
    virtual void SetKeyList(const char* path, const std::vector<CQDString>& list);

    virtual void GetAddressList(CQDSubnetInfoList* pList);
    virtual void SetAddressList(CQDSubnetInfoList* pList);
    // Entries keyed by the normalised address; a later element of the same address replaces the
    // earlier one's group id in place.
    virtual void GetUnicastList(CQDUnicastInfoList* pList);
    virtual void GetUnicastAddresses(CQDSubnetInfoList* pList);
    // An entry's own "mdID" is written when its flag is set or its address is new to the file; else
    // the file's "mdID" for that address stays.
    virtual void SetUnicastList(CQDUnicastInfoList* pList);
    virtual void ClearUnicastMdID(const char* address);

    virtual void GetMyDeviceGroups(CQDMyDeviceGroupInfoList* pList);
    virtual void SetMyDeviceGroups(CQDMyDeviceGroupInfoList* pList);

    virtual void GetIPRangeList(CQDUnicastInfoList* pStarts, CQDUnicastInfoList* pEnds);
    // Appends one entry per address of every range (after emptying the list when the unicast
    // search is off). At most QDCFG_MAX_EXPANDED_ADDRESSES addresses in all: a range that would
    // pass the cap, or one that is not two dotted IPv4 texts, is skipped. Returns the ranges skipped.
    virtual int ExpandIPRangeList(CQDSubnetInfoList* pList);
    virtual void SetIPRangeList(CQDUnicastInfoList* pStarts, CQDUnicastInfoList* pEnds);

    virtual void SetFilter(const char* name);
    virtual CQDString GetFilter();

    virtual void ConvertOldFormat(CQDXmlElement* pElement);
    virtual void UpdateDefaults(CQDXmlElement* pElement);
    virtual void MergeDefaults(CQDXmlElement* pElement);
    virtual void BuildColumnList(CQDXmlElement* pElement, CQDNIFListColumnList* pAllColumns, CQDNIFListColumnList* pList,
                                 bool bByValue, bool bByDefault);

    // The settings folder and the option file as Load set them.
    virtual CQDString GetFolderPath();
    virtual CQDString GetFilePath();
    // Load made the settings folder in this run.
    virtual bool IsFolderCreatedByLoad();
    // Load found a file it could not use and kept a copy of it (GetBrokenFileCopy).
    virtual bool IsRecoveredFromBrokenFile();
    virtual CQDString GetBrokenFileCopy();

    // The folder under which the portable settings folder is made: $XDG_RUNTIME_DIR when it is this
    // user's and closed to others, else "<temp>/quindara-<uid>" (made 0700 and checked).
    static CQDString GetPortableBaseFolder();
    // Total addresses ExpandIPRangeList adds.
    static constexpr int QDCFG_MAX_EXPANDED_ADDRESSES = 65536;

protected:
    CQDXmlDocument m_DefaultDocument;
    CQDXmlDocument m_OptionDocument;
    CQDString m_strFolderPath;
    CQDString m_strFilePath;
    CQDThreadSync m_ThreadSync;
    bool m_bFolderCreated;
    bool m_bRecovered;
    CQDString m_strBrokenCopy;

private:
    bool ReadOptionFile();
    void KeepBrokenFile();
    CQDXmlElement* FindSiblingByDataName(CQDXmlElement* pFirst, const CQDString& name, const CQDString& dataName);
    void ReplaceChildren(CQDXmlElement* pElement);
    void GetKeyListFrom(CQDXmlElement* pElement, std::vector<CQDString>& list);
};
