// QDStdShare - base library
// QDException: the EQDException family, the house wrapper, its silent form and the allocation guard.
//
// Exceptions are created with new and thrown as pointers; the handler that ends one calls Delete().
#pragma once

#include <cstdint>
#include <memory>
#include <new>

#include "QDString.h"

// EQDException: base of every exception of the system; records where it was raised.
class EQDException
{
public:
    EQDException(const char* module, const char* file, int line);
    EQDException(const EQDException&) = delete;
    EQDException& operator=(const EQDException&) = delete;

    virtual ~EQDException();
    // The class name of the most derived class.
    virtual CQDString GetName() const;
    // Destroys the object; the only way a handler releases an exception.
    virtual void Delete();
    virtual const CQDString& GetModule() const;
    virtual const CQDString& GetFile() const;
    virtual int32_t GetLine() const;
    // The class name followed by the fields of the class.
    virtual CQDString GetMessage() const;

private:
    CQDString m_strModule;
    CQDString m_strFile;
    int32_t m_nLine;
};

// Releases a caught exception when it leaves scope: TQDExceptionHolder holder(pEx);
struct QDExceptionDeleter
{
    void operator()(EQDException* pEx) const
    {
        if (pEx != nullptr)
            pEx->Delete();
    }
};
using TQDExceptionHolder = std::unique_ptr<EQDException, QDExceptionDeleter>;

// Classes without fields of their own: the message is the class name alone.
#define QD_DECLARE_PLAIN_EXCEPTION(Name)                                   \
    class Name : public EQDException                                       \
    {                                                                      \
    public:                                                                \
        Name(const char* module, const char* file, int line)              \
            : EQDException(module, file, line) {}                          \
        CQDString GetName() const override { return CQDString(#Name); }    \
    };

QD_DECLARE_PLAIN_EXCEPTION(EQDInvalidCallException)
QD_DECLARE_PLAIN_EXCEPTION(EQDLockException)
QD_DECLARE_PLAIN_EXCEPTION(EQDLoginException)
QD_DECLARE_PLAIN_EXCEPTION(EQDMemoryAllocException)
QD_DECLARE_PLAIN_EXCEPTION(EQDNullObjectException)
QD_DECLARE_PLAIN_EXCEPTION(EQDStartThreadException)
QD_DECLARE_PLAIN_EXCEPTION(EQDStopFunctionException)
QD_DECLARE_PLAIN_EXCEPTION(EQDTerminateException)
QD_DECLARE_PLAIN_EXCEPTION(EQDTimeoutException)
QD_DECLARE_PLAIN_EXCEPTION(EQDUnlockException)

class EQDCommunicationException : public EQDException
{
public:
    EQDCommunicationException(const char* module, const char* file, int line, int systemErrorCode,
                              const char* address);
    CQDString GetName() const override;
    CQDString GetMessage() const override;
    virtual int32_t GetSystemErrorCode() const;
    virtual const CQDString& GetAddress() const;

private:
    CQDString m_strAddress;
    int32_t m_nSystemErrorCode;
};

class EQDErrorResultException : public EQDException
{
public:
    EQDErrorResultException(const char* module, const char* file, int line, const char* protocolName,
                            int resultCode);
    CQDString GetName() const override;
    CQDString GetMessage() const override;
    virtual const CQDString& GetProtocolName() const;
    virtual int32_t GetResultCode() const;

private:
    CQDString m_strProtocolName;
    int32_t m_nResultCode;
};

class EQDFileFormatNotSupportException : public EQDException
{
public:
    EQDFileFormatNotSupportException(const char* module, const char* file, int line, const char* type,
                                     const char* error);
    CQDString GetName() const override;
    CQDString GetMessage() const override;

private:
    CQDString m_strType;
    CQDString m_strError;
};

// Shared by EQDIOException and EQDOpenException, which differ only in name and label.
class EQDPathErrorException : public EQDException
{
public:
    virtual const CQDString& GetFilePath() const;
    virtual int32_t GetSystemErrorCode() const;

protected:
    EQDPathErrorException(const char* module, const char* file, int line, const char* path,
                          int systemErrorCode);
    CQDString FormatMessage(const char* name, const char* pathLabel) const;

private:
    CQDString m_strFilePath;
    int32_t m_nSystemErrorCode;
};

class EQDIOException : public EQDPathErrorException
{
public:
    EQDIOException(const char* module, const char* file, int line, const char* path, int systemErrorCode);
    CQDString GetName() const override;
    CQDString GetMessage() const override;
};

class EQDOpenException : public EQDPathErrorException
{
public:
    EQDOpenException(const char* module, const char* file, int line, const char* path, int systemErrorCode);
    CQDString GetName() const override;
    CQDString GetMessage() const override;
};

// A bad argument or value; it may name what was refused (the message then ends ": Name=<name>",
// else it is the class name alone, as for the plain classes).
class EQDInvalidParamException : public EQDException
{
public:
    EQDInvalidParamException(const char* module, const char* file, int line, const char* name = nullptr);
    CQDString GetName() const override;
    CQDString GetMessage() const override;
    virtual const CQDString& GetParamName() const;

private:
    CQDString m_strParamName;
};

class EQDNotExistException : public EQDException
{
public:
    EQDNotExistException(const char* module, const char* file, int line, const char* name);
    CQDString GetName() const override;
    CQDString GetMessage() const override;

private:
    CQDString m_strName;
};

class EQDUnexpectedException : public EQDException
{
public:
    EQDUnexpectedException(const char* module, const char* file, int line);
    EQDUnexpectedException(const char* module, const char* file, int line, uint32_t unsignedCode);
    EQDUnexpectedException(const char* module, const char* file, int line, int32_t signedCode);
    EQDUnexpectedException(const char* module, const char* file, int line, const char* text);
    CQDString GetName() const override;
    CQDString GetMessage() const override;

private:
    uint32_t m_ulErrorCode = 0;
    int32_t m_lErrorCode = 0;
    CQDString m_strText;
};

class EQDUnsupportedException : public EQDException
{
public:
    EQDUnsupportedException(const char* module, const char* file, int line);
    // The same, naming the operation that refused (shown after "Method Name=").
    EQDUnsupportedException(const char* module, const char* file, int line, const char* methodName);
    CQDString GetName() const override;
    CQDString GetMessage() const override;
    virtual const CQDString& GetMethodName() const;

private:
    CQDString m_strMethodName;
};

// The wrapper ladder: called from inside a catch (...) handler, converts the exception in flight
// into a family exception naming (module, file, line) and throws it; family pointers pass unchanged.
[[noreturn]] void QDRethrowAsFamily(const char* module, const char* file, int line);
// The silent form: called from inside a catch (...) handler; releases a family exception, drops the rest.
void QDDropException() noexcept;

// One line at the top and one at the end of a wrapped body:
//     QD_WRAP_BEGIN
//         ...
//     QD_WRAP_END("QDStd", "QDFileStream")
#define QD_WRAP_BEGIN try {
#define QD_WRAP_END(module, file) \
    }                             \
    catch (...) { ::QDRethrowAsFamily((module), (file), __LINE__); }

// The silent form, for thread bodies and other edges where no caller could take an exception.
#define QD_SILENT_BEGIN try {
#define QD_SILENT_END \
    }                 \
    catch (...) { ::QDDropException(); }

// Raises a family exception at this line: QD_THROW(EQDInvalidParamException, "QDStd", "QDByteArray");
#define QD_THROW(Class, module, file) throw new Class((module), (file), __LINE__)
// The same with the class's own arguments: QD_THROW_ARGS(EQDIOException, "QDStd", "QDFileStream", path, errno);
#define QD_THROW_ARGS(Class, module, file, ...) throw new Class((module), (file), __LINE__, __VA_ARGS__)

// The allocation guard: new T(args...), a failed allocation raised as EQDMemoryAllocException.
template <class T, class... TArgs>
T* QDNewGuarded(const char* module, const char* file, int line, TArgs&&... args)
{
    T* p = nullptr;
    try
    {
        p = new T(std::forward<TArgs>(args)...);
    }
    catch (const std::bad_alloc&)
    {
        throw new EQDMemoryAllocException(module, file, line);
    }
    return p;
}
#define QD_NEW(module, file, T, ...) ::QDNewGuarded<T>((module), (file), __LINE__, ##__VA_ARGS__)
