// cmapi - module engine
// QDProperty: CQDProperty, a node of the property tree, and the binding look-ups of its bindings walk.
#include "QDProperty.h"

#include <cstring>
#include <string>
#include <vector>

#include "QDException.h"
#include "QDModuleController.h"
#include "QDXmlElement.h"
#include "QDXmlNode.h"
#include "QDXmlNodeList.h"

// Implements a tree node that is itself a variant value and makes its child collection only when
// the first child is added. Path look-ups walk the tree one segment at a time, building the
// children of auto nodes from their XML definition on the way and adding missing nodes on request.
// Copying, merging, clearing, dumping and the search for modified bindings recurse through the
// same collections. Nodes and collections are made and given back through the controller when
// there is one. Definition elements are only pointed to, so they must outlive the nodes that still
// build from them.
#define QD_PROPERTY_WRAP_END QD_WRAP_END("QDCMApi", "QDProperty")

namespace
{
const char* const kSecretNameParts[] = {"password", "passwd", "community"};

// Tries a match at each start position of the text. Only the text's characters are folded, so the
// part must be passed in lower case already.
bool ContainsNoCase(const char* text, const char* lowerPart)
{
    const size_t partLength = std::strlen(lowerPart);
    for (const char* p = text; *p != '\0'; ++p)
    {
        size_t i = 0;
        // The test for the terminator keeps a partial match at the end of the text from reading
        // beyond it.
        while (i < partLength && p[i] != '\0' && CQDString::ToLowerChar(p[i]) == lowerPart[i])
            ++i;
        if (i == partLength)
            return true;
    }
    return false;
}

bool StartsWith(const CQDString& text, const char* prefix)
{
    const int length = CQDString::GetStrLength(prefix);
    return text.GetLength() >= length && std::strncmp(text.GetBuffer(), prefix, length) == 0;
}

// The element of the list whose "propertyPath" is the path, or null.
CQDXmlElement* FindBoundElement(const char* path, CQDXmlNodeList* pList)
{
    if (path == nullptr || pList == nullptr)
        return nullptr;
    const int count = pList->GetLength();
    for (int i = 0; i < count; ++i)
    {
        IQDXmlNode* node = pList->Item(i);
        if (node == nullptr || node->GetNodeType() != QD_XML_ELEMENT_NODE)
            continue;
        // The node type tested above is what makes this downcast valid.
        CQDXmlElement* element = static_cast<CQDXmlElement*>(node);
        // The presence test comes first so that an element without the attribute is never
        // compared, whatever GetAttribute gives for a missing one.
        if (element->GetAttributeNode("propertyPath") != nullptr &&
            element->GetAttribute("propertyPath").Compare(path) == 0)
            return element;
    }
    return nullptr;
}
}  // namespace

bool IsQDPCBound(const char* path, CQDXmlNodeList* pList) { return FindBoundElement(path, pList) != nullptr; }

int GetMIBBindingFlag(const char* path, CQDXmlNodeList* pList)
{
    CQDXmlElement* element = FindBoundElement(path, pList);
    if (element == nullptr)
        return 0;
    // The two values are separate bits, so a walk can OR them over several nodes: one plain and
    // one "Security" binding together give 12.
    return element->GetAttributeBool("Security", false) ? 8 : 4;
}

CQDProperty::CQDProperty(CQDCMApi* pApi, CQDProperty* pParent)
    : CQDApiObject(pApi),
      m_pChildren(nullptr),
      m_pParent(pParent),
      m_bVariable(false),
      m_bAuto(false),
      m_pXmlElement(nullptr)
{
}

CQDProperty::~CQDProperty()
{
    if (m_pChildren != nullptr)
    {
        // The member is cleared before the release, so code that runs while the children are
        // deleted finds a node without children, not a collection being torn down.
        CQDPropertyCollection* children = m_pChildren;
        m_pChildren = nullptr;
        QD_SILENT_BEGIN
            children->Release();
        QD_SILENT_END
    }
}

bool CQDProperty::IsSecretName(const char* name)
{
    if (name == nullptr)
        return false;
    for (const char* part : kSecretNameParts)
    {
        // A match anywhere in the name is enough: "snmpCommunityRead" counts because it contains
        // "community" once folded.
        if (ContainsNoCase(name, part))
            return true;
    }
    return false;
}

void CQDProperty::Release()
{
    QD_WRAP_BEGIN
        CQDModuleController* controller = GetController();
        if (controller != nullptr)
        {
            // The node may be gone after this call, so the method returns without touching a
            // member.
            controller->DeleteProperty(this);
            return;
        }
        OnBeforeDelete();
        delete this;
    QD_PROPERTY_WRAP_END
}

const CQDString& CQDProperty::GetName() const { return m_strName; }

void CQDProperty::SetName(const char* name)
{
    m_strName = name != nullptr ? name : "";
    // The mark is only set here, not taken back: renaming a secret node to an ordinary name leaves
    // its value marked.
    if (IsSecretName(name))
        SetSecret(true);
}

bool CQDProperty::IsVariable() const { return m_bVariable; }

void CQDProperty::SetVariable(bool variable) { m_bVariable = variable; }

bool CQDProperty::IsAuto() const { return m_bAuto; }

CQDProperty* CQDProperty::GetParent() const { return m_pParent; }

CQDXmlElement* CQDProperty::GetDefinitionElement() const { return m_pXmlElement; }

bool CQDProperty::IsEmptyTree() const
{
    // Only the variant's type is tested, not its contents, and the children are visited only when
    // this node has no value of its own.
    QD_WRAP_BEGIN
        if (CQDVariant::GetType() != QD_VT_EMPTY)
            return false;
        if (m_pChildren == nullptr)
            return true;
        for (auto it = m_pChildren->BeginConst(); !it.IsEnd(); it.Next())
        {
            if (!it.Get()->IsEmptyTree())
                return false;
        }
        return true;
    QD_PROPERTY_WRAP_END
}

bool CQDProperty::IsModifyTree() const
{
    QD_WRAP_BEGIN
        if (IsModify())
            return true;
        if (m_pChildren == nullptr)
            return false;
        for (auto it = m_pChildren->BeginConst(); !it.IsEnd(); it.Next())
        {
            if (it.Get()->IsModifyTree())
                return true;
        }
        return false;
    QD_PROPERTY_WRAP_END
}

void CQDProperty::ClearTree()
{
    QD_WRAP_BEGIN
        Clear();
        if (m_pChildren == nullptr)
            return;
        if (m_bVariable)
        {
            // The emptied collection object stays. A node that is both variable and auto is
            // therefore not rebuilt from its definition on a later look-up, since that needs a
            // null m_pChildren.
            m_pChildren->RemoveAll();
            return;
        }
        for (auto it = m_pChildren->Begin(); !it.IsEnd(); it.Next())
            it.Get()->ClearTree();
    QD_PROPERTY_WRAP_END
}

void CQDProperty::ResetModifyTree()
{
    QD_WRAP_BEGIN
        ResetModify();
        if (m_pChildren == nullptr)
            return;
        for (auto it = m_pChildren->Begin(); !it.IsEnd(); it.Next())
            it.Get()->ResetModifyTree();
    QD_PROPERTY_WRAP_END
}

CQDProperty* CQDProperty::GetChild(const char* name) const
{
    QD_WRAP_BEGIN
        return m_pChildren != nullptr ? m_pChildren->Find(name) : nullptr;
    QD_PROPERTY_WRAP_END
}

CQDProperty* CQDProperty::AddChild(const char* name)
{
    // Making the collection only now spares leaf nodes one, and a null m_pChildren also tells
    // FindProperty and MergeFrom that an auto node has not been built yet.
    QD_WRAP_BEGIN
        if (m_pChildren == nullptr)
        {
            CQDModuleController* controller = GetController();
            m_pChildren = controller != nullptr ? controller->NewPropertyCollection(this)
                                                : QD_NEW("QDCMApi", "QDProperty", CQDPropertyCollection, nullptr, this);
            if (m_pChildren == nullptr)
                QD_THROW(EQDMemoryAllocException, "QDCMApi", "QDProperty");
        }
        return m_pChildren->AddNew(name);
    QD_PROPERTY_WRAP_END
}

void CQDProperty::RemoveChild(const char* name)
{
    QD_WRAP_BEGIN
        if (m_pChildren != nullptr)
            m_pChildren->Remove(name);
    QD_PROPERTY_WRAP_END
}

void CQDProperty::RemoveAllChildren()
{
    QD_WRAP_BEGIN
        if (m_pChildren != nullptr)
            m_pChildren->RemoveAll();
    QD_PROPERTY_WRAP_END
}

CQDPropertyIterator CQDProperty::GetChildIterator()
{
    // MergeFrom calls IsEnd on this result without checking for children first, so a default
    // iterator has to report its end.
    return m_pChildren != nullptr ? m_pChildren->Begin() : CQDPropertyIterator();
}

CQDPropertyConstIterator CQDProperty::GetChildConstIterator() const
{
    return m_pChildren != nullptr ? m_pChildren->BeginConst() : CQDPropertyConstIterator();
}

int CQDProperty::GetChildCount() const { return m_pChildren != nullptr ? m_pChildren->GetCount() : 0; }

CQDProperty* CQDProperty::FindProperty(const char* path, bool create)
{
    QD_WRAP_BEGIN
        if (path == nullptr || *path == '\0')
            return nullptr;
        if (std::strchr(path, '.') == nullptr)
        {
            // One segment: no copy of the path needed.
            if (m_bAuto && m_pChildren == nullptr)
                BuildChildrenFromDefinition();
            // Auto children must exist before this look-up, because GetChild does not build them
            // and AddChild would then add a bare node without its definition.
            CQDProperty* child = GetChild(path);
            return child != nullptr || !create ? child : AddChild(path);
        }
        // The walk needs a writable copy: each dot is overwritten with a terminator, so every
        // segment can be passed on as a string of its own.
        std::string segments(path);
        int count = 1;
        // The last character is left out of the count, so a trailing dot adds no segment: "a.b."
        // counts as 2.
        for (size_t i = 0; i + 1 < segments.size(); ++i)
        {
            if (segments[i] == '.')
                ++count;
        }
        // Checked before the walk starts, so a path that is too long adds no nodes even with
        // create set.
        if (count > MAX_PATH_SEGMENTS)
            return nullptr;
        CQDProperty* current = this;
        char* segment = &segments[0];
        while (*segment != '\0')
        {
            char* dot = std::strchr(segment, '.');
            // A leading dot is an empty segment too, so the result of GetPath under an unnamed
            // root cannot be passed back in until its first character is dropped.
            if (dot == segment)
                return nullptr;
            if (dot != nullptr)
                *dot = '\0';
            if (current->m_bAuto && current->m_pChildren == nullptr)
                current->BuildChildrenFromDefinition();
            CQDProperty* child = current->GetChild(segment);
            if (child == nullptr)
            {
                if (!create)
                    return nullptr;
                child = current->AddChild(segment);
            }
            current = child;
            if (dot == nullptr)
                break;
            // After a trailing dot this points at the terminator, which ends the loop with the
            // last node found as the result.
            segment = dot + 1;
        }
        return current;
    QD_PROPERTY_WRAP_END
}

IQDPropertyTreeIF* CQDProperty::FindPropertyNode(const char* path, bool create) { return FindProperty(path, create); }

CQDString CQDProperty::GetPath() const
{
    QD_WRAP_BEGIN
        std::vector<const CQDProperty*> chain;
        // Parents are collected from this node upwards and then read backwards: the names "",
        // "MIB" and "kvPrtVersion" give ".MIB.kvPrtVersion".
        for (const CQDProperty* node = this; node != nullptr; node = node->m_pParent)
            chain.push_back(node);
        CQDString path;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        {
            if (it != chain.rbegin())
                path += '.';
            path += (*it)->m_strName;
        }
        return path;
    QD_PROPERTY_WRAP_END
}

// Takes over only the node's own state. The parent link and the children are left alone, so
// MergeFrom and CopyFrom each deal with the children in their own way, and the definition element
// is shared, not duplicated.
void CQDProperty::CopyNodeFrom(const CQDProperty& source)
{
    CQDVariant::Assign(source, true);
    // A node inside a collection keeps the name it is keyed by.
    if (m_pParent == nullptr)
        SetName(source.m_strName.GetBuffer());
    m_bVariable = source.m_bVariable;
    m_bAuto = source.m_bAuto;
    m_pXmlElement = source.m_pXmlElement;
}

void CQDProperty::MergeFrom(const CQDProperty& source)
{
    QD_WRAP_BEGIN
        if (&source == this)
            return;
        CopyNodeFrom(source);
        if (source.m_pChildren == nullptr)
            return;
        // CopyNodeFrom has just set the auto flag and the definition that this test relies on. The
        // defined children have to be there before the source's children are matched against them.
        if (m_bAuto && m_pChildren == nullptr)
            BuildChildrenFromDefinition();
        // Replies of one device come in one shape: while the children line up, the next own
        // child is the one to merge into, and the name index is needed only where they differ.
        CQDPropertyIterator next = GetChildIterator();
        for (auto it = source.m_pChildren->BeginConst(); !it.IsEnd(); it.Next())
        {
            const CQDProperty* from = it.Get();
            CQDProperty* to = nullptr;
            if (!next.IsEnd() && next.Get()->m_strName.Compare(from->m_strName) == 0)
            {
                to = next.Get();
                next.Next();
            }
            else
            {
                // A miss leaves next where it is. With own children a, b, c and source children a,
                // c, the first pair lines up, then c is found by name while next still waits at b.
                const char* name = from->m_strName.GetBuffer();
                to = GetChild(name);
                if (to == nullptr)
                    to = AddChild(name);
            }
            to->MergeFrom(*from);
        }
    QD_PROPERTY_WRAP_END
}

CQDProperty& CQDProperty::operator=(const CQDProperty& source)
{
    CopyFrom(source);
    return *this;
}

// The source must lie outside this node's subtree, because the old children are removed before the
// source's children are read.
void CQDProperty::CopyFrom(const CQDProperty& source)
{
    QD_WRAP_BEGIN
        if (&source == this)
            return;
        CopyNodeFrom(source);
        RemoveAllChildren();
        if (source.m_pChildren != nullptr)
        {
            for (auto it = source.m_pChildren->BeginConst(); !it.IsEnd(); it.Next())
            {
                // The assignment below picks the CQDProperty overload, so it runs CopyFrom on the
                // new child and copies the whole subtree, not just the value.
                const CQDProperty* from = it.Get();
                *AddChild(from->m_strName.GetBuffer()) = *from;
            }
        }
        // The hook runs last, when the subtree is complete; the children have had their own call
        // by then.
        OnAfterCopy(const_cast<CQDProperty*>(&source));
    QD_PROPERTY_WRAP_END
}

CQDProperty* CQDProperty::GetProperty() { return this; }

CQDString CQDProperty::Dump(int level, const char* rootLabel) const
{
    QD_WRAP_BEGIN
        CQDString out;
        DumpTo(out, level, rootLabel);
        return out;
    QD_PROPERTY_WRAP_END
}

void CQDProperty::DumpTo(CQDString& out, int level, const char* rootLabel) const
{
    for (int i = 0; i < level; ++i)
        out += '\t';
    // An unnamed node prints its label alone, without its value.
    if (m_strName.GetLength() == 0)
    {
        out += rootLabel != nullptr ? rootLabel : "<root>";
    }
    else
    {
        out += m_strName;
        out += '=';
        out += CQDVariant::Dump();
    }
    out += '\n';
    if (m_pChildren == nullptr)
        return;
    for (auto it = m_pChildren->BeginConst(); !it.IsEnd(); it.Next())
        it.Get()->DumpTo(out, level + 1, nullptr);
}

void CQDProperty::CollectModifiedBindings(int& flags, CQDXmlNodeList* pQDPCFields, CQDXmlNodeList* pMIBOIDs)
{
    QD_WRAP_BEGIN
        if (m_strName.GetLength() != 0 && IsModify())
        {
            // Mid(1) drops the leading dot that an unnamed root gives, so ".MIB.kvPrtVersion"
            // becomes "MIB.kvPrtVersion", the form compared with "propertyPath". Under a named
            // root the path would match neither prefix.
            const CQDString path = GetPath().Mid(1);
            if (StartsWith(path, "QDPC"))
            {
                // Nodes below this one have paths with the same prefix and could only set the same
                // bit, so the whole subtree can be skipped.
                if ((flags & 1) != 0)
                    return;
                if (IsQDPCBound(path.GetBuffer(), pQDPCFields))
                    flags |= 1;
            }
            else if (StartsWith(path, "MIB"))
            {
                // Both bits are needed to stop: with only 4 set, a later "Security" binding can
                // still add 8.
                if ((flags & 12) == 12)
                    return;
                flags |= GetMIBBindingFlag(path.GetBuffer(), pMIBOIDs);
            }
        }
        if (m_pChildren == nullptr)
            return;
        for (auto it = m_pChildren->Begin(); !it.IsEnd(); it.Next())
            it.Get()->CollectModifiedBindings(flags, pQDPCFields, pMIBOIDs);
    QD_PROPERTY_WRAP_END
}

int CQDProperty::GetType() { return CQDVariant::GetType(); }

void CQDProperty::SetValue(const CQDVariant& value)
{
    QD_WRAP_BEGIN
        // A reference or an object stands for the value behind it, so a node never ends up
        // pointing at another node (or at itself).
        if (value.GetType() == QD_VT_REFERENCE)
        {
            // Recursion follows a chain of references until a value that is not a reference is
            // reached.
            SetValue(*value.GetReference());
            return;
        }
        if (value.GetType() == QD_VT_OBJECT)
        {
            // The value is read into a local first, so the assignment does not depend on the
            // object, which may be this very node.
            CQDVariant held;
            value.GetObject()->GetValue(held);
            CQDVariant::Assign(held, true);
            return;
        }
        CQDVariant::Assign(value, true);
    QD_PROPERTY_WRAP_END
}

void CQDProperty::GetValue(CQDVariant& out)
{
    QD_WRAP_BEGIN
        out.Assign(*this, true);
    QD_PROPERTY_WRAP_END
}

void CQDProperty::OnBeforeDelete() {}

void CQDProperty::OnAfterCopy(CQDProperty* pSource) {}

void CQDProperty::SetDefinitionElement(CQDXmlElement* pElement)
{
    QD_WRAP_BEGIN
        m_pXmlElement = pElement;
        // A null element only unbinds the node: its flags and the children built earlier remain.
        if (pElement == nullptr)
            return;
        m_bVariable = pElement->GetAttributeBool("variable", false);
        m_bAuto = pElement->GetAttributeBool("auto", false);
        // Returning here leaves the children of a new node unbuilt, which is the state
        // FindProperty looks for on an auto node.
        if (m_bVariable || m_bAuto)
            return;
        BuildChildrenFromDefinition();
    QD_PROPERTY_WRAP_END
}

// Considers only direct child elements called "Property". When there are none, no collection is
// made, so an auto node comes through here again on its next look-up.
void CQDProperty::BuildChildrenFromDefinition()
{
    if (m_pXmlElement == nullptr)
        return;
    CQDXmlNodeList* nodes = m_pXmlElement->GetChildNodes();
    if (nodes == nullptr)
        return;
    const int count = nodes->GetLength();
    for (int i = 0; i < count; ++i)
    {
        IQDXmlNode* node = nodes->Item(i);
        if (node == nullptr || node->GetNodeType() != QD_XML_ELEMENT_NODE || node->GetNodeName().Compare("Property") != 0)
            continue;
        CQDXmlElement* element = static_cast<CQDXmlElement*>(node);
        // Binding the new child builds its own children in turn, so fixed levels are completed
        // depth first down to variable or auto nodes. Sibling names must differ, because AddChild
        // raises on an existing one.
        AddChild(element->GetAttribute("name").GetBuffer())->SetDefinitionElement(element);
    }
}
