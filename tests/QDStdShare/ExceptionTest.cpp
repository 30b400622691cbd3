// Tests of the EQDException family and the house wrapper.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "QDException.h"

namespace
{
// Copies by length rather than up to the first NUL, so stray bytes behind a NUL would show up as a
// difference.
std::string Text(const CQDString& s) { return std::string(s.GetBuffer(), static_cast<size_t>(s.GetLength())); }

struct MessageCase
{
    const char* name;
    // A function instead of a ready object: the exception is created when the test runs, and the
    // test then owns it. A shared pointer in the parameter list would be freed by the first test
    // that used it.
    std::function<EQDException*()> make;
    const char* className;
    const char* message;
};

class ExceptionMessages : public ::testing::TestWithParam<MessageCase>
{
};

TEST_P(ExceptionMessages, NameAndMessage)
{
    const MessageCase& c = GetParam();
    // The holder takes over the raw pointer and releases it when the test ends, also when a check
    // fails.
    TQDExceptionHolder ex(c.make());
    EXPECT_EQ(Text(ex->GetName()), c.className);
    EXPECT_EQ(Text(ex->GetMessage()), c.message);
    EXPECT_EQ(Text(ex->GetModule()), "QDStd");
    EXPECT_EQ(Text(ex->GetFile()), "QDTest");
    // 42 comes from the macro below, which passes the same module, file and line to the
    // constructors.
    EXPECT_EQ(ex->GetLine(), 42);
}

// Stands for the three leading constructor arguments. It is undefined right after the list, since
// a one-letter macro would otherwise replace that letter in the code that follows.
#define M "QDStd", "QDTest", 42
// Messages are compared character for character, including their uneven separators: most details
// follow ": ", the file format error uses a comma, and the text form of the unexpected error has a
// space before the colon. A null path prints as nothing after "File path=", and a missing method
// name still leaves "Method Name=". The value 4000000000 exceeds the signed 32-bit range, so it
// proves that the unsigned overload prints unsigned.
INSTANTIATE_TEST_SUITE_P(
    Family, ExceptionMessages,
    ::testing::Values(
        MessageCase{"Base", [] { return new EQDException(M); }, "EQDException", "EQDException"},
        MessageCase{"Communication", [] { return new EQDCommunicationException(M, 111, "10.0.0.1"); },
                    "EQDCommunicationException",
                    "EQDCommunicationException: Exception Address=10.0.0.1: System ErrorCode=111"},
        MessageCase{"ErrorResult", [] { return new EQDErrorResultException(M, "SNMP", -5); },
                    "EQDErrorResultException", "EQDErrorResultException: ProtocolName=SNMP: Result code=-5"},
        MessageCase{"FileFormat", [] { return new EQDFileFormatNotSupportException(M, "csv", "bad"); },
                    "EQDFileFormatNotSupportException", "EQDFileFormatNotSupportException: type=csv, error=bad"},
        MessageCase{"InvalidCall", [] { return new EQDInvalidCallException(M); }, "EQDInvalidCallException",
                    "EQDInvalidCallException"},
        MessageCase{"InvalidParam", [] { return new EQDInvalidParamException(M); }, "EQDInvalidParamException",
                    "EQDInvalidParamException"},
        MessageCase{"IO", [] { return new EQDIOException(M, "/tmp/a.xml", 2); }, "EQDIOException",
                    "EQDIOException: File Path=/tmp/a.xml: System ErrorCode=2"},
        MessageCase{"Lock", [] { return new EQDLockException(M); }, "EQDLockException", "EQDLockException"},
        MessageCase{"Login", [] { return new EQDLoginException(M); }, "EQDLoginException", "EQDLoginException"},
        MessageCase{"MemoryAlloc", [] { return new EQDMemoryAllocException(M); }, "EQDMemoryAllocException",
                    "EQDMemoryAllocException"},
        MessageCase{"NotExist", [] { return new EQDNotExistException(M, "MIB.sysName"); }, "EQDNotExistException",
                    "EQDNotExistException: Name=MIB.sysName"},
        MessageCase{"NullObject", [] { return new EQDNullObjectException(M); }, "EQDNullObjectException",
                    "EQDNullObjectException"},
        MessageCase{"Open", [] { return new EQDOpenException(M, "/tmp/a.xml", 13); }, "EQDOpenException",
                    "EQDOpenException: File path=/tmp/a.xml: System ErrorCode=13"},
        MessageCase{"NullPathOpen", [] { return new EQDOpenException(M, nullptr, 0); }, "EQDOpenException",
                    "EQDOpenException: File path=: System ErrorCode=0"},
        MessageCase{"StartThread", [] { return new EQDStartThreadException(M); }, "EQDStartThreadException",
                    "EQDStartThreadException"},
        MessageCase{"StopFunction", [] { return new EQDStopFunctionException(M); }, "EQDStopFunctionException",
                    "EQDStopFunctionException"},
        MessageCase{"Terminate", [] { return new EQDTerminateException(M); }, "EQDTerminateException",
                    "EQDTerminateException"},
        MessageCase{"Timeout", [] { return new EQDTimeoutException(M); }, "EQDTimeoutException",
                    "EQDTimeoutException"},
        MessageCase{"UnexpectedBare", [] { return new EQDUnexpectedException(M); }, "EQDUnexpectedException",
                    "EQDUnexpectedException"},
        MessageCase{"UnexpectedUnsigned", [] { return new EQDUnexpectedException(M, uint32_t{4000000000u}); },
                    "EQDUnexpectedException", "EQDUnexpectedException: Error code=4000000000"},
        MessageCase{"UnexpectedSigned", [] { return new EQDUnexpectedException(M, int32_t{-7}); },
                    "EQDUnexpectedException", "EQDUnexpectedException: Error code=-7"},
        MessageCase{"UnexpectedText", [] { return new EQDUnexpectedException(M, "boom"); },
                    "EQDUnexpectedException", "EQDUnexpectedException : boom"},
        MessageCase{"Unlock", [] { return new EQDUnlockException(M); }, "EQDUnlockException", "EQDUnlockException"},
        MessageCase{"Unsupported", [] { return new EQDUnsupportedException(M); }, "EQDUnsupportedException",
                    "EQDUnsupportedException: Method Name="},
        MessageCase{"UnsupportedNamed", [] { return new EQDUnsupportedException(M, "analyzesHeader"); },
                    "EQDUnsupportedException", "EQDUnsupportedException: Method Name=analyzesHeader"}),
    [](const ::testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });
#undef M

// An operation that follows the convention, throwing whatever it is given.
void WrappedOperation(const std::function<void()>& body)
{
    // Opens the guarded region. Whatever the body throws is either passed on, if it is a pointer
    // of the family, or turned into one by the closing macro.
    QD_WRAP_BEGIN
    body();
    // These two names become the module and file of a converted exception. An exception that
    // already belongs to the family keeps its own.
    QD_WRAP_END("QDWrapTest", "WrapperTest")
}

// A type that no specific handler can know, so it has to end in the handler for everything else.
struct Unrelated
{
};

struct LadderCase
{
    const char* name;
    std::function<void()> thrower;
    const char* className;
    const char* message;
};

class WrapperLadder : public ::testing::TestWithParam<LadderCase>
{
};

// Whatever type is thrown, the caller must receive a pointer to the family's base class. Anything
// that escaped unconverted would miss the handler below and fail the test.
TEST_P(WrapperLadder, ConvertsForeignExceptions)
{
    const LadderCase& c = GetParam();
    try
    {
        WrappedOperation(c.thrower);
        // Reached when the wrapper swallowed the exception, which would otherwise pass unnoticed.
        FAIL() << "nothing thrown";
    }
    catch (EQDException* raw)
    {
        TQDExceptionHolder ex(raw);
        EXPECT_EQ(Text(ex->GetName()), c.className);
        EXPECT_EQ(Text(ex->GetMessage()), c.message);
        EXPECT_EQ(Text(ex->GetModule()), "QDWrapTest");
        EXPECT_EQ(Text(ex->GetFile()), "WrapperTest");
        // The exact line shifts with edits to the file, so it is enough that one was recorded.
        EXPECT_GT(ex->GetLine(), 0);
    }
}

// Handlers match the thrown type without number conversions, so each type needs its own. Types
// lacking one, such as long long, double, bool and signed char, lose their value and give the bare
// message. Zero and empty text also give the bare message. A char is read as signed here: 0xC8 is
// 200, and 200 - 256 = -56, while an unsigned char keeps 200. That result depends on a platform
// where plain char is signed.
INSTANTIATE_TEST_SUITE_P(
    Ladder, WrapperLadder,
    ::testing::Values(
        LadderCase{"IntZero", [] { throw 0; }, "EQDUnexpectedException", "EQDUnexpectedException"},
        LadderCase{"UnsignedZero", [] { throw 0u; }, "EQDUnexpectedException", "EQDUnexpectedException"},
        LadderCase{"Int", [] { throw 5; }, "EQDUnexpectedException", "EQDUnexpectedException: Error code=5"},
        LadderCase{"Long", [] { throw -9L; }, "EQDUnexpectedException", "EQDUnexpectedException: Error code=-9"},
        LadderCase{"UnsignedLong", [] { throw 9UL; }, "EQDUnexpectedException",
                   "EQDUnexpectedException: Error code=9"},
        LadderCase{"Short", [] { throw static_cast<short>(-2); }, "EQDUnexpectedException",
                   "EQDUnexpectedException: Error code=-2"},
        LadderCase{"UnsignedShort", [] { throw static_cast<unsigned short>(65535); }, "EQDUnexpectedException",
                   "EQDUnexpectedException: Error code=65535"},
        LadderCase{"UnsignedChar200", [] { throw static_cast<unsigned char>(200); }, "EQDUnexpectedException",
                   "EQDUnexpectedException: Error code=200"},
        LadderCase{"CharC8", [] { throw static_cast<char>(0xC8); }, "EQDUnexpectedException",
                   "EQDUnexpectedException: Error code=-56"},
        LadderCase{"CharFF", [] { throw static_cast<char>(0xFF); }, "EQDUnexpectedException",
                   "EQDUnexpectedException: Error code=-1"},
        LadderCase{"ConstText", [] { throw "broken"; }, "EQDUnexpectedException",
                   "EQDUnexpectedException : broken"},
        LadderCase{"MutableText",
                   [] {
                       // Static, because the thrown pointer is read after the lambda has been
                       // left; a local array would be gone by then.
                       static char text[] = "mutable";
                       throw static_cast<char*>(text);
                   },
                   "EQDUnexpectedException", "EQDUnexpectedException : mutable"},
        LadderCase{"EmptyText", [] { throw ""; }, "EQDUnexpectedException", "EQDUnexpectedException"},
        LadderCase{"BadAlloc", [] { throw std::bad_alloc(); }, "EQDMemoryAllocException",
                   "EQDMemoryAllocException"},
        LadderCase{"StdException", [] { throw std::runtime_error("disk gone"); }, "EQDUnexpectedException",
                   "EQDUnexpectedException : disk gone"},
        LadderCase{"LongLong", [] { throw 5LL; }, "EQDUnexpectedException", "EQDUnexpectedException"},
        LadderCase{"Double", [] { throw 1.5; }, "EQDUnexpectedException", "EQDUnexpectedException"},
        LadderCase{"Bool", [] { throw true; }, "EQDUnexpectedException", "EQDUnexpectedException"},
        LadderCase{"SignedChar", [] { throw static_cast<signed char>(3); }, "EQDUnexpectedException",
                   "EQDUnexpectedException"},
        LadderCase{"UnrelatedObject", [] { throw Unrelated(); }, "EQDUnexpectedException",
                   "EQDUnexpectedException"}),
    [](const ::testing::TestParamInfo<LadderCase>& info) { return std::string(info.param.name); });

TEST(WrapperLadder, FamilyPointerPassesThroughUnchanged)
{
    // Built with a module, file and line that differ from the wrapper's, so that any rewriting on
    // the way shows.
    EQDIOException* original = new EQDIOException("QDStd", "QDFileStream", 77, "/tmp/x", 5);
    try
    {
        WrappedOperation([original] { throw original; });
        FAIL() << "nothing thrown";
    }
    catch (EQDException* raw)
    {
        // Owns the exception until the end of the handler, so raw and original stay valid for the
        // checks below.
        TQDExceptionHolder ex(raw);
        // The same address proves that the object was neither copied nor wrapped in a second
        // exception.
        EXPECT_EQ(raw, original);
        EXPECT_EQ(Text(ex->GetModule()), "QDStd");
        EXPECT_EQ(Text(ex->GetFile()), "QDFileStream");
        EXPECT_EQ(ex->GetLine(), 77);
        // The pointer is caught as the base class, but the object must still be the derived one.
        EXPECT_NE(dynamic_cast<EQDIOException*>(raw), nullptr);
    }
}

// Runs the body in the form that lets no exception out. The caller learns from the flag whether
// the body ran to its end.
void SilentOperation(const std::function<void()>& body, bool& finished)
{
    QD_SILENT_BEGIN
    body();
    // Skipped when the body throws, so the flag stays as the caller set it.
    finished = true;
    QD_SILENT_END
}

TEST(SilentForm, ReleasesFamilyAndDropsTheRest)
{
    // LeakSanitizer reports the family exception if the silent form does not Delete it.
    bool finished = false;
    EXPECT_NO_THROW(SilentOperation([] { QD_THROW(EQDTimeoutException, "QDStd", "QDTest"); }, finished));
    EXPECT_NO_THROW(SilentOperation([] { throw std::runtime_error("x"); }, finished));
    EXPECT_NO_THROW(SilentOperation([] { throw 3; }, finished));
    // Still false after three calls, which shows that the bodies did throw and were cut short. The
    // harmless body below then proves that the flag can be set.
    EXPECT_FALSE(finished);
    SilentOperation([] {}, finished);
    EXPECT_TRUE(finished);
}

// Makes an allocation fail on demand, without using up memory: its own operator new throws at
// once.
struct Huge
{
    char bytes[1];
    static void* operator new(size_t) { throw std::bad_alloc(); }
    // Has nothing to release, since no object of this type ever gets memory.
    static void operator delete(void*) {}
};

TEST(AllocationGuard, FailedAllocationRaisesFamilyException)
{
    try
    {
        // The macro must turn std::bad_alloc into the family's exception, so the next lines are
        // reached only if the failure was lost.
        Huge* p = QD_NEW("QDStd", "QDTest", Huge);
        (void)p;
        FAIL() << "allocation did not fail";
    }
    catch (EQDMemoryAllocException* raw)
    {
        TQDExceptionHolder ex(raw);
        EXPECT_EQ(Text(ex->GetFile()), "QDTest");
    }
    // Arguments after the type go to the constructor. The result is an ordinary pointer that the
    // caller must delete, here through unique_ptr.
    std::unique_ptr<std::string> ok(QD_NEW("QDStd", "QDTest", std::string, "abc"));
    EXPECT_EQ(*ok, "abc");
}
}  // namespace
