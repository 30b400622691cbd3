// cmapi - module engine
// QDProperty: CQDProperty, one node of a device's property tree.
#pragma once

#include "QDApiObject.h"
#include "QDPropertyCollection.h"
#include "QDPropertyTreeIF.h"
#include "QDString.h"
#include "QDVariant.h"
#include "QDVariantObjectIF.h"

class CQDXmlElement;
class CQDXmlNodeList;

// CQDProperty: a named value with named children, addressed by dotted paths relative to the
// root ("MIB.kvPrtVersion"). A tree's shape partly comes from the "PropertyRoot" definition
// (fixed nodes built at once, "auto" nodes built on the first lookup through them, "variable"
// nodes whose children are made at run time) and partly from lookups with creation.
// Children live in a CQDPropertyCollection made through the controller's factories, so a
// substituted factory makes every node of every tree. A node is given back with Release.
// Nodes whose name contains "Password", "Passwd" or "Community" (in any case) hold secrets:
// their value is marked secret when the name is set, so dumps and traces never show it.
// The node takes no lock: whoever shares a tree between threads holds the target's lock.
class CQDProperty : public CQDVariant, public CQDApiObject, public IQDVariantObjectIF, public IQDPropertyTreeIF
{
public:
    // A path of more segments than this finds nothing.
    static constexpr int MAX_PATH_SEGMENTS = 100;

    CQDProperty(CQDCMApi* pApi, CQDProperty* pParent);
    CQDProperty(const CQDProperty&) = delete;
    ~CQDProperty() override;

    using CQDVariant::Dump;
    using CQDVariant::GetType;
    using CQDVariant::operator=;

    // Hands the node to the controller's DeleteProperty (OnBeforeDelete, then the delete function);
    // without a facade the node is deleted directly.
    virtual void Release();
    virtual const CQDString& GetName() const;
    // Also marks the value secret for a password-like name.
    virtual void SetName(const char* name);
    virtual bool IsVariable() const;
    virtual void SetVariable(bool variable);
    // True when no node of the subtree holds a value.
    virtual bool IsEmptyTree() const;
    // True when some node of the subtree is modified.
    virtual bool IsModifyTree() const;
    // Empties every value; variable nodes lose their children, other nodes keep theirs.
    virtual void ClearTree();
    // Clears the modified flag of every node of the subtree.
    virtual void ResetModifyTree();
    // The child of exactly that name, or null; never builds auto children.
    virtual CQDProperty* GetChild(const char* name) const;
    // A new child; an empty or null name becomes the count of children. An existing name raises
    // EQDInvalidParamException ("QDStd", "TQDStringKeyCollection").
    virtual CQDProperty* AddChild(const char* name);
    // Deletes the child with its subtree; nothing when absent.
    virtual void RemoveChild(const char* name);
    virtual void RemoveAllChildren();
    virtual CQDPropertyIterator GetChildIterator();
    virtual CQDPropertyConstIterator GetChildConstIterator() const;
    virtual int GetChildCount() const;
    // The node at the dotted path below this one (one trailing "." allowed); with create,
    // missing nodes are added. Null for an empty path, an empty segment, or more than
    // MAX_PATH_SEGMENTS segments; nodes added before an empty segment stay.
    virtual CQDProperty* FindProperty(const char* path, bool create);
    // The names from the root down joined by "."; an unnamed root gives a leading ".".
    virtual CQDString GetPath() const;
    // Takes the source's values into this subtree; children only this node has stay.
    virtual void MergeFrom(const CQDProperty& source);
    // CopyFrom.
    virtual CQDProperty& operator=(const CQDProperty& source);
    // Makes this subtree an exact copy of the source's (name, value, flags, definition, children).
    virtual void CopyFrom(const CQDProperty& source);
    virtual CQDProperty* GetProperty();
    // One line per node ("<tabs>name=value\n", the root's line is its label), children below.
    virtual CQDString Dump(int level, const char* rootLabel) const;
    // ORs into flags 1 (a modified node bound to a QDPC field), 4 (bound to a MIB object) and 8
    // (bound to a MIB object marked "Security"); the lists hold the definitions' Field and OID
    // elements with their "propertyPath" attributes.
    virtual void CollectModifiedBindings(int& flags, CQDXmlNodeList* pQDPCFields, CQDXmlNodeList* pMIBOIDs);
    // IQDVariantObjectIF: the node's value stands behind a variant of kind 20.
    int GetType() override;
    void SetValue(const CQDVariant& value) override;
    void GetValue(CQDVariant& out) override;
    // Hooks for subclasses: before the node is deleted, after a CopyFrom.
    virtual void OnBeforeDelete();
    virtual void OnAfterCopy(CQDProperty* pSource);

    // IQDPropertyTreeIF: FindProperty.
    IQDPropertyTreeIF* FindPropertyNode(const char* path, bool create) override;

    // Binds the node to its definition element: reads "variable" and "auto" and builds the
    // defined children unless the node is variable or auto.
    void SetDefinitionElement(CQDXmlElement* pElement);
    CQDXmlElement* GetDefinitionElement() const;
    CQDProperty* GetParent() const;
    bool IsAuto() const;

    // Whether a node of that name holds a secret.
    static bool IsSecretName(const char* name);

protected:
    CQDString m_strName;
    CQDPropertyCollection* m_pChildren;
    CQDProperty* m_pParent;
    bool m_bVariable;
    bool m_bAuto;
    CQDXmlElement* m_pXmlElement;

private:
    void CopyNodeFrom(const CQDProperty& source);
    void BuildChildrenFromDefinition();
    void DumpTo(CQDString& out, int level, const char* rootLabel) const;
};

// Whether some element of the list has a "propertyPath" equal to the path.
bool IsQDPCBound(const char* path, CQDXmlNodeList* pList);
// 8 when the first element of the list whose "propertyPath" equals the path has "Security"
// true, 4 when it has not, 0 when no element matches.
int GetMIBBindingFlag(const char* path, CQDXmlNodeList* pList);
