// QDStdShare - base library
// QDException: the EQDException family and the wrapper ladder.
#include "QDException.h"

#include <cinttypes>
#include <cstdio>
#include <exception>

namespace
{
// Appends a 32-bit code in signed ("%ld") or unsigned ("%lu") decimal.
void AppendSigned(CQDString& str, int32_t value)
{
    // The longest value, "-2147483648", takes 12 bytes with its terminator.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%" PRId32, value);
    str += buf;
}

void AppendUnsigned(CQDString& str, uint32_t value)
{
    // The longest value, "4294967295", takes 11 bytes with its terminator.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%" PRIu32, value);
    str += buf;
}
}  // namespace

// ---- EQDException -------------------------------------------------------------------------------

EQDException::EQDException(const char* module, const char* file, int line)
    : m_strModule(module), m_strFile(file), m_nLine(line)
{
}

EQDException::~EQDException() = default;

CQDString EQDException::GetName() const { return CQDString("EQDException"); }

// The object must come from new, as the QD_THROW macros create it. The virtual destructor lets a
// handler release a derived exception through a base pointer; afterwards the pointer and the
// references taken from its getters are dead.
void EQDException::Delete() { delete this; }

const CQDString& EQDException::GetModule() const { return m_strModule; }

const CQDString& EQDException::GetFile() const { return m_strFile; }

int32_t EQDException::GetLine() const { return m_nLine; }

// GetName is virtual, so a class that overrides only that, such as EQDTimeoutException, reports
// its own name here.
CQDString EQDException::GetMessage() const { return GetName(); }

// ---- classes with fields ------------------------------------------------------------------------

EQDCommunicationException::EQDCommunicationException(const char* module, const char* file, int line,
                                                     int systemErrorCode, const char* address)
    : EQDException(module, file, line), m_strAddress(address), m_nSystemErrorCode(systemErrorCode)
{
}

CQDString EQDCommunicationException::GetName() const { return CQDString("EQDCommunicationException"); }

// Address "db1" with code 111 gives "EQDCommunicationException: Exception Address=db1: System
// ErrorCode=111".
CQDString EQDCommunicationException::GetMessage() const
{
    CQDString str = GetName();
    str += ": Exception Address=";
    str += m_strAddress;
    str += ": System ErrorCode=";
    AppendSigned(str, m_nSystemErrorCode);
    return str;
}

int32_t EQDCommunicationException::GetSystemErrorCode() const { return m_nSystemErrorCode; }

const CQDString& EQDCommunicationException::GetAddress() const { return m_strAddress; }

EQDErrorResultException::EQDErrorResultException(const char* module, const char* file, int line,
                                                 const char* protocolName, int resultCode)
    : EQDException(module, file, line), m_strProtocolName(protocolName), m_nResultCode(resultCode)
{
}

CQDString EQDErrorResultException::GetName() const { return CQDString("EQDErrorResultException"); }

CQDString EQDErrorResultException::GetMessage() const
{
    CQDString str = GetName();
    str += ": ProtocolName=";
    str += m_strProtocolName;
    str += ": Result code=";
    // Result codes are printed signed, so -3 appears as "-3".
    AppendSigned(str, m_nResultCode);
    return str;
}

const CQDString& EQDErrorResultException::GetProtocolName() const { return m_strProtocolName; }

int32_t EQDErrorResultException::GetResultCode() const { return m_nResultCode; }

EQDFileFormatNotSupportException::EQDFileFormatNotSupportException(const char* module, const char* file,
                                                                   int line, const char* type,
                                                                   const char* error)
    : EQDException(module, file, line), m_strType(type), m_strError(error)
{
}

CQDString EQDFileFormatNotSupportException::GetName() const
{
    return CQDString("EQDFileFormatNotSupportException");
}

CQDString EQDFileFormatNotSupportException::GetMessage() const
{
    CQDString str = GetName();
    str += ": type=";
    // Type "abc" with error "bad header" gives "EQDFileFormatNotSupportException: type=abc,
    // error=bad header".
    str += m_strType;
    str += ", error=";
    str += m_strError;
    return str;
}

EQDPathErrorException::EQDPathErrorException(const char* module, const char* file, int line, const char* path,
                                             int systemErrorCode)
    : EQDException(module, file, line), m_strFilePath(path), m_nSystemErrorCode(systemErrorCode)
{
}

const CQDString& EQDPathErrorException::GetFilePath() const { return m_strFilePath; }

int32_t EQDPathErrorException::GetSystemErrorCode() const { return m_nSystemErrorCode; }

// The name comes from the caller instead of GetName, so a class derived from EQDIOException or
// EQDOpenException must override GetMessage as well to show its own name. The label brings its own
// separators: path "/a/b" with code 2 gives "EQDOpenException: File path=/a/b: System
// ErrorCode=2".
CQDString EQDPathErrorException::FormatMessage(const char* name, const char* pathLabel) const
{
    CQDString str(name);
    str += pathLabel;
    str += m_strFilePath;
    str += ": System ErrorCode=";
    AppendSigned(str, m_nSystemErrorCode);
    return str;
}

EQDIOException::EQDIOException(const char* module, const char* file, int line, const char* path,
                               int systemErrorCode)
    : EQDPathErrorException(module, file, line, path, systemErrorCode)
{
}

CQDString EQDIOException::GetName() const { return CQDString("EQDIOException"); }

// The label has a capital "Path" where EQDOpenException has "path"; code that searches message
// texts must allow for both.
CQDString EQDIOException::GetMessage() const { return FormatMessage("EQDIOException", ": File Path="); }

EQDOpenException::EQDOpenException(const char* module, const char* file, int line, const char* path,
                                   int systemErrorCode)
    : EQDPathErrorException(module, file, line, path, systemErrorCode)
{
}

CQDString EQDOpenException::GetName() const { return CQDString("EQDOpenException"); }

CQDString EQDOpenException::GetMessage() const { return FormatMessage("EQDOpenException", ": File path="); }

EQDInvalidParamException::EQDInvalidParamException(const char* module, const char* file, int line, const char* name)
    : EQDException(module, file, line), m_strParamName(name)
{
}

CQDString EQDInvalidParamException::GetName() const { return CQDString("EQDInvalidParamException"); }

CQDString EQDInvalidParamException::GetMessage() const
{
    CQDString str = GetName();
    // An empty name counts as no name, so the label is left out too.
    if (m_strParamName.GetLength() == 0)
        return str;
    str += ": Name=";
    str += m_strParamName;
    return str;
}

const CQDString& EQDInvalidParamException::GetParamName() const { return m_strParamName; }

EQDNotExistException::EQDNotExistException(const char* module, const char* file, int line, const char* name)
    : EQDException(module, file, line), m_strName(name)
{
}

CQDString EQDNotExistException::GetName() const { return CQDString("EQDNotExistException"); }

// Unlike EQDInvalidParamException, the label is written even for an empty name, and the message
// then ends in "Name=".
CQDString EQDNotExistException::GetMessage() const
{
    CQDString str = GetName();
    str += ": Name=";
    str += m_strName;
    return str;
}

EQDUnexpectedException::EQDUnexpectedException(const char* module, const char* file, int line)
    : EQDException(module, file, line)
{
}

// The argument's type picks the constructor, and with it signed or unsigned output. A long
// converts equally well to both code types and would be ambiguous, so callers with wider values
// must cast first, as QDRethrowAsFamily does.
EQDUnexpectedException::EQDUnexpectedException(const char* module, const char* file, int line,
                                               uint32_t unsignedCode)
    : EQDException(module, file, line), m_ulErrorCode(unsignedCode)
{
}

EQDUnexpectedException::EQDUnexpectedException(const char* module, const char* file, int line,
                                               int32_t signedCode)
    : EQDException(module, file, line), m_lErrorCode(signedCode)
{
}

EQDUnexpectedException::EQDUnexpectedException(const char* module, const char* file, int line,
                                               const char* text)
    : EQDException(module, file, line), m_strText(text)
{
}

CQDString EQDUnexpectedException::GetName() const { return CQDString("EQDUnexpectedException"); }

// Zero stands for "no code", so an exception built with code 0 reads like one built without any.
// Each constructor sets at most one of the three fields, so one suffix at most appears: unsigned
// 4294967295 gives ": Error code=4294967295", signed -1 gives ": Error code=-1", and a text "x"
// gives " : x".
CQDString EQDUnexpectedException::GetMessage() const
{
    CQDString str = GetName();
    if (m_ulErrorCode != 0)
    {
        str += ": Error code=";
        AppendUnsigned(str, m_ulErrorCode);
    }
    if (m_lErrorCode != 0)
    {
        str += ": Error code=";
        AppendSigned(str, m_lErrorCode);
    }
    if (m_strText.GetLength() > 0)
    {
        str += " : ";
        str += m_strText;
    }
    return str;
}

EQDUnsupportedException::EQDUnsupportedException(const char* module, const char* file, int line)
    : EQDException(module, file, line)
{
}

// A null method name is stored as an empty string.
EQDUnsupportedException::EQDUnsupportedException(const char* module, const char* file, int line,
                                                 const char* methodName)
    : EQDException(module, file, line), m_strMethodName(methodName == nullptr ? "" : methodName)
{
}

CQDString EQDUnsupportedException::GetName() const { return CQDString("EQDUnsupportedException"); }

// The label stays even when no method was named, so the three-argument constructor gives
// "EQDUnsupportedException: Method Name=".
CQDString EQDUnsupportedException::GetMessage() const
{
    CQDString str = GetName();
    str += ": Method Name=";
    str += m_strMethodName;
    return str;
}

const CQDString& EQDUnsupportedException::GetMethodName() const { return m_strMethodName; }

// ---- the wrapper ladder -------------------------------------------------------------------------

void QDRethrowAsFamily(const char* module, const char* file, int line)
{
    // Codes are 32-bit values; wider integer types are cut to their low 32 bits.
    try
    {
        // Throws the current exception again so that the handlers below can sort it by type. This
        // needs an exception in flight; without one the program terminates. What a handler throws
        // is not caught by the handlers beside it and goes straight to the caller.
        throw;
    }
    catch (long v)
    {
        // A handler matches an arithmetic type exactly, without conversion, which is why each
        // integer type has its own; a long long ends in the last handler. Where long has 64 bits,
        // 4294967297 is cut to 1, and 4294967296 to 0, which GetMessage does not show.
        throw new EQDUnexpectedException(module, file, line, static_cast<int32_t>(v));
    }
    catch (unsigned long v)
    {
        throw new EQDUnexpectedException(module, file, line, static_cast<uint32_t>(v));
    }
    catch (int v)
    {
        throw new EQDUnexpectedException(module, file, line, static_cast<int32_t>(v));
    }
    catch (unsigned int v)
    {
        throw new EQDUnexpectedException(module, file, line, static_cast<uint32_t>(v));
    }
    catch (short v)
    {
        throw new EQDUnexpectedException(module, file, line, static_cast<int32_t>(v));
    }
    catch (unsigned short v)
    {
        throw new EQDUnexpectedException(module, file, line, static_cast<uint32_t>(v));
    }
    catch (char v)
    {
        // Going through signed char gives the same code whether plain char is signed or not: the
        // byte 0xFF becomes -1 on either kind of platform.
        throw new EQDUnexpectedException(module, file, line, static_cast<int32_t>(static_cast<signed char>(v)));
    }
    catch (unsigned char v)
    {
        throw new EQDUnexpectedException(module, file, line, static_cast<uint32_t>(v));
    }
    catch (const char* text)  // also takes a thrown char*
    {
        throw new EQDUnexpectedException(module, file, line, text);
    }
    catch (const std::bad_alloc&)
    {
        // std::bad_alloc derives from std::exception, so its handler must stand before that one or
        // it would never be reached.
        throw new EQDMemoryAllocException(module, file, line);
    }
    catch (const std::exception& e)
    {
        // The exception's own type is lost here; only its what() text is carried on.
        throw new EQDUnexpectedException(module, file, line, e.what());
    }
    catch (EQDException*)
    {
        // The same pointer travels on, so through nested wrappers the module, file and line of the
        // first throw survive. Pointers to derived classes match here too.
        throw;
    }
    catch (...)
    {
        // Nothing can be read from a value of unknown type, so just the place of the wrapper is
        // reported.
        throw new EQDUnexpectedException(module, file, line);
    }
}

// Being noexcept, it ends the program if an exception escapes, for example one thrown by an
// overridden Delete.
void QDDropException() noexcept
{
    try
    {
        // Like the ladder, this needs an exception in flight. The type has to be recovered because
        // family exceptions are thrown as pointers: a bare catch (...) would discard the pointer
        // and leak the object.
        throw;
    }
    catch (EQDException* pEx)
    {
        if (pEx != nullptr)
            pEx->Delete();
    }
    catch (...)
    {
    }
}
