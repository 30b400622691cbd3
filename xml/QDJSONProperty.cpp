// XML and JSON documents
// QDJSONProperty: values as text, children, and the path map entries of a subtree.
#include "QDJSONProperty.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "QDJSONPropertyAccessor.h"

namespace
{
// The shortest fixed-point text (at least one decimal) that reads back as the same double, so that
// the text stays readable by CQDString's number conversions (which take no exponents).
CQDString NumberText(double value)
{
    CQDString text;
    if (!std::isfinite(value))
    {
        text.SetDouble(value);
        return text;
    }
    constexpr int kMaxDecimals = 400;
    // Room for the longest case: 309 digits before the point, 400 after it, a sign, the point and
    // the closing zero make 712 of 730 bytes.
    std::vector<char> buf(kMaxDecimals + 330);
    for (int decimals = 1; decimals <= kMaxDecimals; ++decimals)
    {
        std::snprintf(buf.data(), buf.size(), "%.*f", decimals, value);
        // 0.25 fails as "0.2" and stops at "0.25"; 5 stops at "5.0". Even the smallest double
        // reads back at 324 decimals, so the limit is not reached.
        if (std::strtod(buf.data(), nullptr) == value)
            break;
    }
    text = buf.data();
    return text;
}
}  // namespace

CQDJSONProperty::CQDJSONProperty() : CQDJSONProperty(TYPE_NONE, CQDString(), CQDString(), nullptr, nullptr) {}

CQDJSONProperty::CQDJSONProperty(int type, const CQDString& value, const CQDString& name)
    : CQDJSONProperty(type, value, name, nullptr, nullptr)
{
}

CQDJSONProperty::CQDJSONProperty(int type, const CQDString& value, const CQDString& name, CQDJSONProperty* parent)
    : CQDJSONProperty(type, value, name, parent, nullptr)
{
}

// A node starts out modified. Passing a parent or a map does not enter the node in either;
// GetChild does both for the nodes it makes.
CQDJSONProperty::CQDJSONProperty(int type, const CQDString& value, const CQDString& name, CQDJSONProperty* parent,
                                 CQDJSONPropertyAccessor* map)
    : m_nType(type), m_strValue(value), m_strName(name), m_bModified(true), m_pParent(parent), m_pMap(map)
{
}

CQDJSONProperty::~CQDJSONProperty()
{
    for (CQDJSONProperty* child : m_vecChildren)
        delete child;
}

// Marks travel down only, and only if asked; the parent's flag is not touched here.
void CQDJSONProperty::SetModified(bool modified, bool recursive)
{
    m_bModified = modified;
    if (recursive)
    {
        for (CQDJSONProperty* child : m_vecChildren)
            child->SetModified(modified, true);
    }
}

void CQDJSONProperty::SetNullType()
{
    if (m_nType != TYPE_NULL || m_strValue.GetLength() != 0)
        m_bModified = true;
    m_nType = TYPE_NULL;
    m_strValue.Empty();
}

CQDString CQDJSONProperty::GetString() const
{
    CQDString text(m_strValue);
    text.SetCharset(QD_CHARSET_UTF8);
    return text;
}

int CQDJSONProperty::GetInt() const { return m_strValue.ToInt(0); }

double CQDJSONProperty::GetDouble() const { return m_strValue.ToDouble(0); }

bool CQDJSONProperty::GetBool() const { return m_strValue.ToBool(false); }

void CQDJSONProperty::SetText(int type, const CQDString& text)
{
    m_nType = type;
    // Compares bytes, so setting the same text again leaves the mark as it is. The length test
    // comes first so that memcmp cannot read past the shorter text.
    if (text.GetLength() != m_strValue.GetLength() ||
        (text.GetLength() > 0 && std::memcmp(text.GetBuffer(), m_strValue.GetBuffer(), text.GetLength()) != 0))
    {
        m_strValue = text;
        m_bModified = true;
    }
}

void CQDJSONProperty::SetValue(const std::string& value)
{
    CQDString text;
    text.SetData(value.data(), static_cast<int>(value.size()));
    SetText(TYPE_STRING, text);
}

void CQDJSONProperty::SetValue(const CQDString& value) { SetText(TYPE_STRING, value); }

void CQDJSONProperty::SetValue(const char* value) { SetText(TYPE_STRING, CQDString(value)); }

void CQDJSONProperty::SetValue(double value) { SetText(TYPE_NUMBER, NumberText(value)); }

void CQDJSONProperty::SetValue(int value) { SetValue(static_cast<double>(value)); }

void CQDJSONProperty::SetValue(bool value)
{
    CQDString text;
    text.SetBool(value);
    SetText(TYPE_BOOLEAN, text);
}

// The name is the full path, such as "JSON.a.b", and is compared whole; asking "JSON.a" for just
// "b" with create would add a node whose path is "b".
CQDJSONProperty* CQDJSONProperty::GetChild(const CQDString& name, bool create)
{
    for (CQDJSONProperty* child : m_vecChildren)
    {
        if (child->m_strName == name)
            return child;
    }
    if (!create)
        return nullptr;
    // The child inherits the map, which is how a whole tree comes to share one.
    auto* child = new CQDJSONProperty(TYPE_NONE, CQDString(), name, this, m_pMap);
    m_vecChildren.push_back(child);
    if (m_pMap != nullptr)
        m_pMap->Add(name, child);
    return child;
}

void CQDJSONProperty::Unregister()
{
    // The map keeps the first node entered for a path, so a later node of the same name must not
    // remove an entry that points at another node.
    if (m_pMap != nullptr && m_pMap->Find(m_strName) == this)
        m_pMap->Remove(m_strName);
    for (CQDJSONProperty* child : m_vecChildren)
        child->Unregister();
}

void CQDJSONProperty::RemoveChild(const CQDString& name)
{
    for (auto it = m_vecChildren.begin(); it != m_vecChildren.end(); ++it)
    {
        if ((*it)->m_strName == name)
        {
            CQDJSONProperty* child = *it;
            m_vecChildren.erase(it);
            // Unregister has to come before delete: it walks the subtree to take its paths out of
            // the map, which would otherwise keep pointers to freed nodes.
            child->Unregister();
            delete child;
            return;
        }
    }
}

void CQDJSONProperty::RemoveAllChildren()
{
    for (CQDJSONProperty* child : m_vecChildren)
    {
        child->Unregister();
        delete child;
    }
    // Emptied after the loop, since erasing inside it would invalidate the iteration.
    m_vecChildren.clear();
}
