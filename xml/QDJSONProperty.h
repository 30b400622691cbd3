// XML and JSON documents
// QDJSONProperty: one node of a JSON tree, named by its full dotted path ("JSON.Contacts.1.Name").
#pragma once

#include <string>
#include <vector>

#include "QDString.h"

class CQDJSONPropertyAccessor;

class CQDJSONProperty
{
public:
    // Value types.
    enum : int
    {
        TYPE_NONE = 0,     // created by path, no value yet; written as a string
        TYPE_ROOT = 1,
        TYPE_ARRAY = 2,
        TYPE_OBJECT = 3,
        TYPE_BOOLEAN = 4,
        TYPE_NUMBER = 5,
        TYPE_STRING = 6,
        TYPE_NULL = 7,     // a JSON null, kept so that it is written back as null
    };

    CQDJSONProperty();
    CQDJSONProperty(int type, const CQDString& value, const CQDString& name);
    CQDJSONProperty(int type, const CQDString& value, const CQDString& name, CQDJSONProperty* parent);
    CQDJSONProperty(int type, const CQDString& value, const CQDString& name, CQDJSONProperty* parent,
                    CQDJSONPropertyAccessor* map);
    CQDJSONProperty(const CQDJSONProperty&) = delete;
    CQDJSONProperty& operator=(const CQDJSONProperty&) = delete;
    // Deletes the children; the path map is left to the caller.
    virtual ~CQDJSONProperty();

    int GetType() const { return m_nType; }
    const CQDString& GetName() const { return m_strName; }
    const CQDString& GetValueText() const { return m_strValue; }
    CQDJSONProperty* GetParent() const { return m_pParent; }
    const std::vector<CQDJSONProperty*>& GetChildren() const { return m_vecChildren; }
    bool IsModified() const { return m_bModified; }
    void SetModified(bool modified, bool recursive);
    void SetObjectType() { m_nType = TYPE_OBJECT; }
    void SetArrayType() { m_nType = TYPE_ARRAY; }
    void SetNullType();

    CQDString GetString() const;
    int GetInt() const;
    double GetDouble() const;
    bool GetBool() const;

    void SetValue(const std::string& value);
    void SetValue(const CQDString& value);
    void SetValue(const char* value);
    // Numbers keep every digit they need to read back as the same double.
    void SetValue(double value);
    void SetValue(int value);
    void SetValue(bool value);

    // The first child of that full name; with create, a new child of type 0 entered in the path map.
    CQDJSONProperty* GetChild(const CQDString& name, bool create);
    void RemoveChild(const CQDString& name);
    void RemoveAllChildren();

private:
    void SetText(int type, const CQDString& text);
    void Unregister();

    int m_nType;
    CQDString m_strValue;
    CQDString m_strName;
    bool m_bModified;
    CQDJSONProperty* m_pParent;
    std::vector<CQDJSONProperty*> m_vecChildren;
    CQDJSONPropertyAccessor* m_pMap;
};
