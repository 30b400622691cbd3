// xml - XML documents
// QDXmlBufferedInput: CQDXmlBufferedInput, a byte source read to its end at once and then handed out again.
#include "QDXmlBufferedInput.h"

#include <cstdlib>
#include <cstring>

#include "QDException.h"

namespace
{
constexpr size_t FIRST_CAPACITY = 4 * 1024;  // for a source of a size not known
constexpr int MAX_READ = 1024 * 1024;
}  // namespace

CQDXmlBufferedInput::~CQDXmlBufferedInput()
{
    std::free(m_pData);
    if (m_pException)
    {
        // Nobody read that far: the exception (which the system raises as a pointer) goes.
        try
        {
            std::rethrow_exception(m_pException);
        }
        catch (...)
        {
            QDDropException();
        }
    }
}

void CQDXmlBufferedInput::Fill(size_t expected)
{
    // The source's bytes, the adapter's end mark, the zero byte and room for the read that finds
    // the end: a source of the size expected is read without growing the buffer.
    if (m_nCapacity == 0 && expected > 0 && expected < MAX_BUFFERED)
    {
        m_pData = static_cast<char*>(std::malloc(expected + 3));
        if (m_pData == nullptr)
            throw new EQDMemoryAllocException("QDStd", "QDXmlBufferedInput", __LINE__);
        m_nCapacity = expected + 3;
    }
    while (m_nEnd == END_OPEN && m_nLength < MAX_BUFFERED)
    {
        if (m_nCapacity - m_nLength < 2)
        {
            const size_t capacity = m_nCapacity == 0 ? FIRST_CAPACITY : m_nCapacity * 2;
            char* data = static_cast<char*>(std::realloc(m_pData, capacity));
            if (data == nullptr)
                throw new EQDMemoryAllocException("QDStd", "QDXmlBufferedInput", __LINE__);
            m_pData = data;
            m_nCapacity = capacity;
        }
        const size_t room = m_nCapacity - m_nLength - 1;  // one byte stays for the zero byte
        const int want = room < static_cast<size_t>(MAX_READ) ? static_cast<int>(room) : MAX_READ;
        int n = 0;
        try
        {
            n = m_pSource->Read(m_pData + m_nLength, want);
        }
        catch (...)
        {
            m_pException = std::current_exception();
            m_nEnd = END_EXCEPTION;
            break;
        }
        if (n > want)
            n = want;
        if (n == 0)
            m_nEnd = END_REACHED;
        else if (n < 0)
            m_nEnd = END_ERROR;
        else
            m_nLength += static_cast<size_t>(n);
    }
    if (m_pData != nullptr)
        m_pData[m_nLength] = 0;
}

int CQDXmlBufferedInput::Read(void* buffer, int size)
{
    if (size <= 0)
        return 0;
    if (m_nPos < m_nLength)
    {
        const size_t rest = m_nLength - m_nPos;
        const size_t n = rest < static_cast<size_t>(size) ? rest : static_cast<size_t>(size);
        std::memcpy(buffer, m_pData + m_nPos, n);
        m_nPos += n;
        return static_cast<int>(n);
    }
    switch (m_nEnd)
    {
    case END_REACHED:
        return 0;
    case END_ERROR:
        return -1;
    case END_EXCEPTION: {
        std::exception_ptr pending = m_pException;
        m_pException = nullptr;
        m_nEnd = END_RAISED;
        std::rethrow_exception(pending);
    }
    case END_RAISED:
        return 0;
    default:
        return m_pSource->Read(buffer, size);
    }
}
