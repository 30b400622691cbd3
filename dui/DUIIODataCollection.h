// dui - dialog definitions and data model
// DUIIODataCollection: CDUIIODataCollection, the IO data items of a definition set by name.
#pragma once

#include <map>

#include "DUIIOData.h"
#include "TQDStringKeyCollection.h"

class CDUIManager;
class CQDXmlDocument;
class IDUIIODataIF;

// CDUIIODataCollection: the items in load order, keyed by name under the collection's lock, with
// a second index by common name (the first item of an alias keeps it). Arrays expand into
// numbered items ("Port_1", "Port_2", ...) after the plain items.
class CDUIIODataCollection : public TQDStringKeyCollection<CDUIIOData, CDUIIODataIterator, CDUIIODataConstIterator,
                                                           CQDString, const char*>
{
public:
    // The most items one array, or one table of rows, makes from its size source.
    static constexpr int kMaxArraySize = 4096;

    CDUIIODataCollection() = default;
    ~CDUIIODataCollection() override;

    // Destroys every item, first to last, and the aliases.
    void RemoveAll() override;
    // Drops the item's alias (when it is the item the alias names), then deletes it.
    void DeleteObject(CDUIIOData* pIOData) override;
    // The item of that name, or a new one, takes the source's definition (not its value).
    CDUIIOData* CloneObject(const char* szName, CDUIIOData* pSource) override;
    // A new item (null without memory): only DeleteObject (or the collection's end) may destroy it.
    CDUIIOData* CreateObject(const char* szName) override;
    // One item per "IOData" element of a "SettingItemList" root; empty and taken names are skipped.
    virtual void Load(CQDXmlDocument* pDocument, CDUIManager* pManager, IDUIIODataIF* pIODataIF,
                      CQDVariant* pCopyOut, bool bNoRead);
    // The items of every "IODataArray": the size is the value of the item "arraySizeSource" names
    // when it is above 0 (at most kMaxArraySize), else "arraySize".
    virtual void LoadArrays(CQDXmlDocument* pDocument, CDUIManager* pManager, IDUIIODataIF* pIODataIF,
                            CQDVariant* pCopyOut, bool bNoRead);
    virtual CDUIIOData* FindByCommonName(const char* szCommonName);
    // One line per item: name, "=", the value's dump, the spare values as ["1","2"] when the item
    // has a spare array, "\n". Secret values show as the variant's [<Secret>].
    virtual CQDString Dump();

private:
    // Registers the item's common name unless the alias is taken.
    void AddCommonName(CDUIIOData* pIOData);

    std::map<CQDString, CQDString> m_NamedMap;
};
