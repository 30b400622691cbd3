// QDStdShare - base library
// QDStreamCollection: CQDStreamCollection, a named set of streams that makes its streams itself.
#pragma once

#include <map>

#include "QDStream.h"
#include "QDString.h"
#include "TQDStringKeyCollection.h"

class CQDStreamIterator : public TQDObjectListIterator<IQDStream>
{
public:
    using TQDObjectListIterator::TQDObjectListIterator;
};

class CQDStreamConstIterator : public TQDObjectListConstIterator<IQDStream>
{
public:
    using TQDObjectListConstIterator::TQDObjectListConstIterator;
};

// Stream types of a CQDStreamCollection's table.
extern const char* const QD_STREAM_TYPE_FILE;     // "File": a CQDFileStream under the default path
extern const char* const QD_STREAM_TYPE_MEMORY;   // "Memory": a CQDMemoryStream

// CQDStreamCollection: each stream is added under a name with a data type (a free label such as
// "Image"); a table maps data types to stream types, and the stream type decides what is made:
// a file stream whose path is the name under the default folder, or a memory stream. Data types
// without an entry use the default stream type ("Memory" at first). The collection owns its
// streams and hands them out closed; deleting a file stream leaves its file on disk.
// A copy keeps each stream's kind: a clone is made of the kind of its source stream, and takes
// the source's texts (name, stream type, data type) but never its content.
// The operations added here take no lock: callers that add streams from several threads hold
// the collection's lock around each AddStream.
class CQDStreamCollection
    : public TQDStringKeyCollection<IQDStream, CQDStreamIterator, CQDStreamConstIterator, CQDString, const char*>
{
    using Base = TQDStringKeyCollection<IQDStream, CQDStreamIterator, CQDStreamConstIterator, CQDString, const char*>;

public:
    CQDStreamCollection();
    CQDStreamCollection(const CQDStreamCollection&) = delete;
    // Deletes every stream.
    ~CQDStreamCollection() override;

    // Release; a null stream is ignored.
    void DeleteObject(IQDStream* stream) override;
    // The template's deep clone, with a new target made of the source stream's kind.
    IQDStream* CloneObject(const char* name, IQDStream* source) override;
    // A new closed stream for the name, of the stream type of the data type being added; null
    // when memory is exhausted or the type makes nothing.
    IQDStream* CreateObject(const char* name) override;

    // Makes a stream for the data type and adds it under the name (AddNew: an empty name becomes
    // the count; a name present raises EQDInvalidParamException; no stream made raises
    // EQDMemoryAllocException).
    virtual IQDStream* AddStream(const char* name, const char* dataType);
    // The folder placed in front of the names of file streams; empty: the name is the path.
    virtual void SetDefaultPath(const char* path);
    virtual CQDString& GetDefaultPath();
    // The stream type of data types without an entry in the table.
    virtual void SetDefaultStreamType(const char* type);
    virtual CQDString& GetDefaultStreamType();
    // Maps a data type (case-sensitive) to a stream type, adding or replacing the entry.
    virtual void SetKindType(const char* dataType, const char* streamType);
    // Makes a stream of a type other than "File" and "Memory"; null here, derived collections
    // make their own kinds.
    virtual IQDStream* CreateStreamByType(const char* streamType);

    // The table's stream type for the data type, or empty (the default type is not consulted).
    CQDString GetStreamType(const char* dataType) const;
    // The collection's assignment: takes the other's settings and table, then holds a copy of
    // each of its streams of the same kind. Copying a collection into itself changes nothing.
    CQDStreamCollection& Copy(const CQDStreamCollection& other);
    CQDStreamCollection& operator=(const CQDStreamCollection& other) { return Copy(other); }

protected:
    CQDString m_strAddDataType;
    CQDString m_strDefaultPath;
    CQDString m_strDefaultStreamType;
    std::map<CQDString, CQDString> m_StreamTypeMap;

private:
    // The table's stream type for the data type, else the fallback.
    CQDString GetStreamTypeOr(const CQDString& dataType, const CQDString& fallback) const;

    // The stream whose clone is being made (its kind decides CreateObject's), or null.
    IQDStream* m_pCloneSource;
};
