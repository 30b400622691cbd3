// QDStdShare - base library
// QDStringStream: CQDStringStream, a stream over one CQDString.
#include "QDStringStream.h"

#include <cstring>

CQDStringStream::CQDStringStream() : m_strText(QD_CHARSET_UTF8), m_bOpen(false), m_nPosition(0)
{
}

CQDStringStream::~CQDStringStream() = default;

CQDStringStream& CQDStringStream::operator=(const CQDStringStream& other)
{
    IQDStream::operator=(other);
    return *this;
}

CQDString CQDStringStream::GetClassName() const
{
    return CQDString("CQDStringStream");
}

const char* CQDStringStream::GetTypeName() const
{
    return "CQDStringStream";
}

void CQDStringStream::Open(int mode)
{
    // For other modes the old text stays and, with the position back at 0, can be read again from
    // its start.
    if (mode == QD_STREAM_MODE_WRITE || mode == QD_STREAM_MODE_CREATERW)
        m_strText.Empty();
    m_bOpen = true;
    m_nPosition = 0;
}

bool CQDStringStream::IsOpen() const
{
    return m_bOpen;
}

void CQDStringStream::Close()
{
    m_bOpen = false;
}

int CQDStringStream::Read(void* buffer, int length)
{
    const int textLength = m_strText.GetLength();
    // Seek does not check its position; one outside the text has nothing to read.
    if (buffer == nullptr || m_nPosition < 0 || m_nPosition >= textLength)
        return 0;
    // The check above leaves 0 <= m_nPosition < textLength, so at least one byte is available.
    // With 10 bytes of text, position 7 and length 5, available is 3: three bytes are copied, the
    // position becomes 10 and the next call returns 0.
    const int available = textLength - m_nPosition;
    const int n = length < available ? length : available;
    // A negative length must end here, since the cast to size_t would turn it into a huge count.
    if (n <= 0)
        return 0;
    std::memcpy(buffer, m_strText.GetBuffer() + m_nPosition, static_cast<size_t>(n));
    m_nPosition += n;
    return n;
}

void CQDStringStream::Write(const void* data, int length)
{
    // Bytes go to the end of the text whatever the read position, which stays, so a later Read can
    // reach them.
    if (data != nullptr && length > 0)
        m_strText.Append(data, length);
}

void CQDStringStream::Flush()
{
}

void CQDStringStream::Seek(int position)
{
    m_nPosition = position;
}

int CQDStringStream::GetSize()
{
    return m_strText.GetLength();
}

void CQDStringStream::Remove()
{
    // A position left at 5 reads nothing until the text is longer than 5 bytes again.
    m_strText.Empty();
}

CQDString& CQDStringStream::GetString()
{
    return m_strText;
}

void CQDStringStream::SetString(const char* text)
{
    if (text == nullptr)
        m_strText.Empty();
    else
        m_strText = text;
}
