// XML and JSON documents
// QDJSONFile: loading through picojson, path look-up and writing.
#include "QDJSONFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <picojson.h>

#include "QDThreadLock.h"
#include "QDThreadSync.h"

namespace
{
// Keeps a JSON document as a property tree plus a flat path map over the same nodes. Loading runs
// the text through picojson into a temporary value, which LoadValue copies node by node under the
// root; writing goes the other way, with BuildValue turning the tree back into a picojson value to
// serialize. The tree owns the nodes and the map only points at them, so both have to change
// together.
const char kRootName[] = "ROOT";
const char kDocumentName[] = "JSON";
constexpr size_t kBlock = 1024;

CQDThreadSync& FileLock()
{
    static CQDThreadSync s_objLock;
    return s_objLock;
}

CQDString Utf8(const std::string& s)
{
    CQDString text;
    text.SetData(s.data(), static_cast<int>(s.size()), QD_CHARSET_UTF8);
    return text;
}

std::string Bytes(const CQDString& s) { return std::string(s.GetBuffer(), static_cast<size_t>(s.GetLength())); }

// Copies one value into the node for path, then recurses with that node as parent and the member
// name or index appended. False at any depth ends the whole load.
bool LoadValue(const picojson::value& v, const CQDString& path, CQDJSONProperty* parent)
{
    CQDJSONProperty* child = parent->GetChild(path, true);
    if (child == nullptr)
        return false;
    if (v.is<picojson::object>())
    {
        child->SetObjectType();
        for (const auto& member : v.get<picojson::object>())
        {
            if (member.first.empty())
                continue;
            CQDString memberPath(path);
            memberPath += ".";
            memberPath += Utf8(member.first);
            if (!LoadValue(member.second, memberPath, child))
                return false;
        }
        return true;
    }
    if (v.is<picojson::array>())
    {
        child->SetArrayType();
        // Elements are numbered from 1: the array [7, 8] at "JSON.a" becomes "JSON.a.1" and
        // "JSON.a.2".
        int index = 1;
        for (const auto& element : v.get<picojson::array>())
        {
            CQDString elementPath(path);
            elementPath += ".";
            elementPath += std::to_string(index++).c_str();
            if (!LoadValue(element, elementPath, child))
                return false;
        }
        return true;
    }
    if (v.is<double>())
        child->SetValue(v.get<double>());
    else if (v.is<bool>())
        child->SetValue(v.get<bool>());
    else if (v.is<std::string>())
        child->SetValue(v.get<std::string>());
    else if (v.is<picojson::null>())
        child->SetNullType();
    else
        return false;
    // A loaded value counts as unchanged. Objects and arrays return earlier and keep their mark
    // until Parse clears it.
    child->SetModified(false, false);
    return true;
}

// The member name of a child: its path without the parent's path and the ".".
std::string MemberName(const CQDJSONProperty* child, const CQDJSONProperty* parent)
{
    const std::string full = Bytes(child->GetName());
    const std::string prefix = Bytes(parent->GetName()) + ".";
    return full.compare(0, prefix.size(), prefix) == 0 ? full.substr(prefix.size()) : full;
}

// Builds the value of a subtree from the bottom up. The pass also alters the tree: each modified
// node marks its parent on the way out, with changedOnly or without, and those marks stay.
bool BuildValue(CQDJSONProperty* node, bool changedOnly, picojson::value& out)
{
    switch (node->GetType())
    {
    case CQDJSONProperty::TYPE_ROOT:
    case CQDJSONProperty::TYPE_OBJECT:
    {
        picojson::object object;
        for (CQDJSONProperty* child : node->GetChildren())
        {
            picojson::value v;
            if (!BuildValue(child, changedOnly, v))
                return false;
            // This test has to follow BuildValue, because building the child passes marks up from
            // below. If only "JSON.a.b" was changed, b marks a while a is being built, so a is
            // kept although its own flag was clear.
            if (changedOnly && !child->IsModified())
                continue;
            object[node->GetType() == CQDJSONProperty::TYPE_ROOT ? Bytes(child->GetName()) : MemberName(child, node)] = v;
        }
        if (node->GetType() == CQDJSONProperty::TYPE_ROOT)
        {
            // Nothing to write: a tree that was never filled, or a changed-only run without a
            // change.
            if (object.empty())
                return false;
            // The top name stays out of the text: the value under "JSON" is returned, not an
            // object with a "JSON" member.
            out = object.begin()->second;
        }
        else
        {
            out = picojson::value(object);
        }
        break;
    }
    case CQDJSONProperty::TYPE_ARRAY:
    {
        picojson::array array;
        for (CQDJSONProperty* child : node->GetChildren())
        {
            picojson::value v;
            if (!BuildValue(child, changedOnly, v))
                return false;
            // An element is known by its position, so an unchanged one is replaced by {} instead
            // of being dropped. With only the second of three changed, the result is [{}, x, {}].
            array.push_back(changedOnly && !child->IsModified() ? picojson::value(picojson::object()) : v);
        }
        out = picojson::value(array);
        break;
    }
    case CQDJSONProperty::TYPE_BOOLEAN:
        out = picojson::value(node->GetValueText().ToBool(false));
        break;
    case CQDJSONProperty::TYPE_NUMBER:
        out = picojson::value(node->GetValueText().ToDouble(0));
        break;
    case CQDJSONProperty::TYPE_NULL:
        out = picojson::value();
        break;
    default:
        out = picojson::value(Bytes(node->GetValueText()));
        break;
    }
    // A change deep in the tree marks the path above it.
    if (node->IsModified() && node->GetParent() != nullptr)
        node->GetParent()->SetModified(true, false);
    return true;
}
}  // namespace

CQDJSONFile::CQDJSONFile() : m_pRoot(nullptr), m_bChangedOnly(false) { ResetTree(); }

CQDJSONFile::~CQDJSONFile()
{
    m_objMap.Clear();
    delete m_pRoot;
}

// Makes node pointers handed out earlier invalid. The new root carries the map so that its
// descendants inherit it, but is not entered itself; look-ups start at names such as "JSON".
void CQDJSONFile::ResetTree()
{
    m_objMap.Clear();
    delete m_pRoot;
    m_pRoot = new CQDJSONProperty(CQDJSONProperty::TYPE_ROOT, CQDString(), CQDString(kRootName), nullptr, &m_objMap);
}

bool CQDJSONFile::Parse(const CQDString& text, CQDString& error)
{
    try
    {
        picojson::value v;
        std::string err;
        const char* begin = text.GetBuffer();
        picojson::parse(v, begin, begin + text.GetLength(), &err);
        if (!err.empty())
        {
            error.SetData(err.data(), static_cast<int>(err.size()), CQDString::GetSystemCharset());
            return false;
        }
        // The old tree is given up only after the text has parsed, so a syntax error leaves the
        // current document in place.
        ResetTree();
        if (!LoadValue(v, CQDString(kDocumentName), m_pRoot))
            return false;
        // Containers still carry the mark set by their constructor; without this sweep a
        // changed-only output would include them.
        for (const auto& entry : m_objMap.GetEntries())
            entry.second->SetModified(false, false);
        return true;
    }
    catch (...)
    {
        return false;
    }
}

bool CQDJSONFile::Parse(const CQDString& text)
{
    CQDString error;
    return Parse(text, error);
}

bool CQDJSONFile::Load(const CQDString& path, CQDString& error)
{
    std::string bytes;
    if (!ReadTextFile(path, bytes))
        return false;
    // The text ends at the first zero byte; whatever follows it in the file is not parsed.
    const size_t zero = bytes.find('\0');
    if (zero != std::string::npos)
        bytes.resize(zero);
    return Parse(Utf8(bytes), error);
}

bool CQDJSONFile::Load(const CQDString& path)
{
    CQDString error;
    return Load(path, error);
}

bool CQDJSONFile::ToText(CQDString& out, bool changedOnly, bool pretty)
{
    try
    {
        m_bChangedOnly = changedOnly;
        picojson::value v;
        if (!BuildValue(m_pRoot, changedOnly, v))
            return false;
        out = Utf8(v.serialize(pretty));
        out.SetCharset(QD_CHARSET_UTF8);
        return true;
    }
    catch (...)
    {
        return false;
    }
}

bool CQDJSONFile::Save(const CQDString& path, bool changedOnly, bool pretty)
{
    CQDString text;
    // On failure the target file is not opened, so a changed-only save without changes leaves it
    // untouched.
    if (!ToText(text, changedOnly, pretty))
        return false;
    return WriteTextFile(path, Bytes(text));
}

CQDJSONProperty* CQDJSONFile::GetProperty(const CQDString& path, bool create)
{
    if (CQDJSONProperty* found = m_objMap.Find(path))
        return found;
    if (!create)
        return nullptr;
    // Find the longest known prefix, then make the segments below it.
    CQDJSONProperty* current = m_pRoot;
    CQDString prefix;
    int from = 0;
    int dot = path.ReverseFind('.');
    // For "JSON.a.b.c" with only "JSON" and "JSON.a" known, the head "JSON.a.b" is tried, then
    // "JSON.a", and from becomes 7, the start of "b". If no head is known, building starts at the
    // root.
    while (dot > 0)
    {
        const CQDString head = path.Mid(0, dot);
        if (CQDJSONProperty* known = m_objMap.Find(head))
        {
            current = known;
            prefix = head;
            from = dot + 1;
            break;
        }
        dot = path.ReverseFind('.', dot);
    }
    while (from <= path.GetLength())
    {
        int next = path.Find('.', from);
        const bool last = next < 0;
        if (last)
            next = path.GetLength();
        CQDString name(prefix);
        if (name.GetLength() > 0)
            name += ".";
        name += path.Mid(from, next - from);
        CQDJSONProperty* child = current->GetChild(name, true);
        // New steps on the way become objects; the last one stays TYPE_NONE until a value is set.
        // The known node found above is not retyped, so an array there stays an array.
        if (!last)
            child->SetObjectType();
        current = child;
        prefix = name;
        from = next + 1;
        if (last)
            break;
    }
    return current;
}

void CQDJSONFile::RemoveProperty(const CQDString& path)
{
    CQDJSONProperty* node = m_objMap.Find(path);
    if (node == nullptr)
        return;
    if (node->GetParent() != nullptr)
    {
        node->GetParent()->RemoveChild(path);
    }
    else
    {
        m_objMap.Remove(path);
        delete node;
    }
}

bool CQDJSONFile::ReadTextFile(const CQDString& path, std::string& text)
{
    try
    {
        CQDThreadLock lock(&FileLock());
        lock.Lock();
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.GetBuffer(), "r"), &std::fclose);
        if (!file)
            return false;
        text.clear();
        char block[kBlock];
        size_t n;
        while ((n = std::fread(block, 1, sizeof block, file.get())) > 0)
            text.append(block, n);
        // fread returns 0 both at the end of the file and on an error; ferror tells them apart.
        return std::ferror(file.get()) == 0;
    }
    catch (...)
    {
        return false;
    }
}

bool CQDJSONFile::WriteTextFile(const CQDString& path, const std::string& text)
{
    try
    {
        CQDThreadLock lock(&FileLock());
        lock.Lock();
        const int fd = ::open(path.GetBuffer(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(fdopen(fd, "w"), &std::fclose);
        // A successful fdopen hands fd to the FILE, and fclose then closes it; after a failure it
        // is still ours to close.
        if (!file)
        {
            ::close(fd);
            return false;
        }
        size_t written = 0;
        while (written < text.size())
        {
            const size_t chunk = std::min(kBlock, text.size() - written);
            const size_t n = std::fwrite(text.data() + written, 1, chunk, file.get());
            if (n == 0)
                return false;
            written += n;
        }
        // Flushed here because the deleter drops the result of fclose, so an error in writing the
        // last buffered bytes would go unnoticed there.
        return std::fflush(file.get()) == 0;
    }
    catch (...)
    {
        return false;
    }
}
