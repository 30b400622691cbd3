// QDStdShare - base library
// QDStream: the texts shared by every IQDStream.
#include "QDStream.h"

// Keeps the texts common to all streams, with their assignment and the deletion of the stream. The
// setters store null as empty text; the getters return references, so a caller can change the text
// in place.
IQDStream::IQDStream()
    : m_strStreamName(QD_CHARSET_UTF8), m_strStreamType(QD_CHARSET_UTF8), m_strDataType(QD_CHARSET_UTF8)
{
}

IQDStream::~IQDStream() = default;

void IQDStream::SetName(const char* name)
{
    m_strStreamName = name != nullptr ? name : "";
}

CQDString& IQDStream::GetName()
{
    return m_strStreamName;
}

void IQDStream::SetDataType(const char* type)
{
    m_strDataType = type != nullptr ? type : "";
}

CQDString& IQDStream::GetDataType()
{
    return m_strDataType;
}

void IQDStream::Release()
{
    // The virtual destructor runs the derived cleanup; no member may be touched afterwards.
    delete this;
}

IQDStream& IQDStream::operator=(const IQDStream& other)
{
    if (this != &other)
    {
        m_strStreamName = other.m_strStreamName;
        m_strStreamType = other.m_strStreamType;
        m_strDataType = other.m_strDataType;
    }
    return *this;
}
