// QDStdShare - base library
// QDStreamCollection: CQDStreamCollection, a named set of streams that makes its streams itself.
#include "QDStreamCollection.h"

#include <new>

#include "QDException.h"
#include "QDFileStream.h"
#include "QDMemoryStream.h"
#include "QDPathUtility.h"
#include "QDThreadLock.h"

// Makes, names and copies the streams of a collection. AddStream stores the data type in a member
// and calls AddNew; CreateObject then reads that member, looks up the stream type and builds the
// matching stream. For a clone, CloneObject publishes the source stream in another member, and
// CreateObject follows the source's kind instead. Because both inputs travel through members and
// not parameters, two adds or clones running at once on one collection would disturb each other.
const char* const QD_STREAM_TYPE_FILE = "File";
const char* const QD_STREAM_TYPE_MEMORY = "Memory";

namespace
{
const char* Text(const char* text)
{
    return text != nullptr ? text : "";
}

// Sets a pointer for one scope and restores the old value on every way out.
class CCloneSourceScope
{
public:
    // The old value is saved in the initializer list, before the body overwrites the slot.
    CCloneSourceScope(IQDStream*& slot, IQDStream* value) : m_Slot(slot), m_pOld(slot) { m_Slot = value; }
    CCloneSourceScope(const CCloneSourceScope&) = delete;
    CCloneSourceScope& operator=(const CCloneSourceScope&) = delete;
    ~CCloneSourceScope() { m_Slot = m_pOld; }

private:
    IQDStream*& m_Slot;
    IQDStream* m_pOld;
};
} // namespace

CQDStreamCollection::CQDStreamCollection()
    : m_strAddDataType(QD_CHARSET_UTF8), m_strDefaultPath(QD_CHARSET_UTF8),
      m_strDefaultStreamType(QD_STREAM_TYPE_MEMORY, QD_CHARSET_UTF8), m_pCloneSource(nullptr)
{
}

CQDStreamCollection::~CQDStreamCollection()
{
    // The streams are removed here because a virtual call made from the base destructor would no
    // longer reach this class's DeleteObject.
    RemoveAll();
}

void CQDStreamCollection::DeleteObject(IQDStream* stream)
{
    if (stream != nullptr)
        stream->Release();
}

IQDStream* CQDStreamCollection::CloneObject(const char* name, IQDStream* source)
{
    // The guard clears the source again even when cloning throws; a pointer left behind would make
    // the next AddStream copy that stream's kind.
    CCloneSourceScope scope(m_pCloneSource, source);
    return Base::CloneObject(name, source);
}

IQDStream* CQDStreamCollection::CreateObject(const char* name)
{
    CQDString type(QD_CHARSET_UTF8);
    if (m_pCloneSource != nullptr)
    {
        // A clone is of its source's kind. A kind of a derived collection's own is made again
        // from the table entry of the source's data type.
        const CQDString kind(Text(m_pCloneSource->GetTypeName()), QD_CHARSET_UTF8);
        if (kind == QD_STREAM_TYPE_FILE || kind == QD_STREAM_TYPE_MEMORY)
            type = kind;
        else
            type = GetStreamTypeOr(m_pCloneSource->GetDataType(), m_strDefaultStreamType);
    }
    else
    {
        // With "Image" mapped to "File", adding under "Image" makes a file stream; a label without
        // an entry gets the default type.
        type = GetStreamTypeOr(m_strAddDataType, m_strDefaultStreamType);
    }

    CQDString path(Text(name), QD_CHARSET_UTF8);
    IQDStream* stream = nullptr;
    try
    {
        if (type == QD_STREAM_TYPE_FILE)
        {
            // Only file streams get the folder in front; a memory stream keeps the bare name.
            if (m_strDefaultPath.GetLength() > 0)
                path = AppendPath(m_strDefaultPath.GetBuffer(), Text(name));
            stream = new CQDFileStream();
        }
        else if (type == QD_STREAM_TYPE_MEMORY)
        {
            stream = new CQDMemoryStream();
        }
        else
        {
            // A type that is neither built-in kind, including an empty one, goes to the derived
            // class's hook.
            stream = CreateStreamByType(type.GetBuffer());
        }
    }
    catch (const std::bad_alloc&)
    {
        // Running out of memory becomes a null result, the same answer as for a type that makes
        // nothing.
        return nullptr;
    }
    catch (EQDMemoryAllocException* pEx)
    {
        // This exception is thrown as a pointer, so the handler has to dispose of it.
        pEx->Delete();
        return nullptr;
    }
    if (stream != nullptr)
    {
        stream->SetName(path.GetBuffer());
        stream->SetDataType(m_strAddDataType.GetBuffer());
    }
    return stream;
}

IQDStream* CQDStreamCollection::AddStream(const char* name, const char* dataType)
{
    // This must precede AddNew, since CreateObject takes the data type from this member. The value
    // stays set after the call.
    m_strAddDataType = Text(dataType);
    return AddNew(name);
}

void CQDStreamCollection::SetDefaultPath(const char* path)
{
    m_strDefaultPath = Text(path);
}

CQDString& CQDStreamCollection::GetDefaultPath()
{
    return m_strDefaultPath;
}

void CQDStreamCollection::SetDefaultStreamType(const char* type)
{
    m_strDefaultStreamType = Text(type);
}

CQDString& CQDStreamCollection::GetDefaultStreamType()
{
    return m_strDefaultStreamType;
}

void CQDStreamCollection::SetKindType(const char* dataType, const char* streamType)
{
    m_StreamTypeMap[CQDString(Text(dataType), QD_CHARSET_UTF8)] = CQDString(Text(streamType), QD_CHARSET_UTF8);
}

IQDStream* CQDStreamCollection::CreateStreamByType(const char* streamType)
{
    return nullptr;
}

CQDString CQDStreamCollection::GetStreamType(const char* dataType) const
{
    return GetStreamTypeOr(CQDString(Text(dataType), QD_CHARSET_UTF8), CQDString(QD_CHARSET_UTF8));
}

CQDString CQDStreamCollection::GetStreamTypeOr(const CQDString& dataType, const CQDString& fallback) const
{
    auto entry = m_StreamTypeMap.find(dataType);
    // An entry mapped to empty text counts as found and hides the fallback.
    return entry != m_StreamTypeMap.end() ? entry->second : fallback;
}

CQDStreamCollection& CQDStreamCollection::Copy(const CQDStreamCollection& other)
{
    CQDThreadLock lock(&m_ThreadSync);
    // When the lock is not obtained, nothing is copied and the collection keeps its streams and
    // settings.
    if (!lock.Lock() || &other == this)
        return *this;
    // The settings first, so that every clone is made under the other collection's settings.
    m_strAddDataType = other.m_strAddDataType;
    m_strDefaultPath = other.m_strDefaultPath;
    m_strDefaultStreamType = other.m_strDefaultStreamType;
    m_StreamTypeMap = other.m_StreamTypeMap;
    Base::operator=(other);
    return *this;
}
