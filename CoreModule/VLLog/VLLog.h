// CoreModule - core communication library
// CVLLog: the library's own log, the Poco logger "VLLogger", switched on, off and flushed by the SDK.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include <Poco/Any.h>
#include <Poco/Channel.h>
#include <Poco/Exception.h>
#include <Poco/Logger.h>

namespace vlq
{

// Priorities in Poco's numbering; the library writes only error and information records.
constexpr int kVLLogPrioError = 3;
constexpr int kVLLogPrioInformation = 6;
constexpr int kVLLogPrioDebug = 7;
constexpr int kVLLogPrioTrace = 8;

// Longest log path Enable accepts, in bytes.
constexpr size_t kVLLogMaxPath = 1025;

// Name of the process-wide logger.
extern const char* const kVLLoggerName;

class CVLLog
{
public:
    CVLLog() = delete;

    // Writes to the file at strPath through a formatting, an asynchronous and a size-rotated file
    // channel, and sets the logger's level to nPriority. 0; 0x80000003 for a path longer than
    // 1025 bytes or a property Poco refuses; 0x80001000 or 0x80000005 for other failures.
    static uint32_t Enable(int nPriority, const std::string& strPath, int nRotationKB);
    // Gives the logger a null channel; the level is kept. 0, or a failure code as for Enable.
    static uint32_t Disable();
    // Gives the logger pChannel (a null pointer: a null channel) in place of its present one; records
    // are formatted only while the logger has a channel other than the null one.
    static void SetChannel(const Poco::Channel::Ptr& pChannel);
    // Closes the logger's channel (waiting until every queued record is written) and opens it again.
    static uint32_t Flush();

    // The logger "VLLogger", created on first use with a null channel at the information level.
    static Poco::Logger& GetLogger();
    // True when a record of that priority would be written: the logger has a channel that keeps
    // records and its level lets the priority through.
    static bool IsEnabled(int nPriority)
    {
        return HasChannel().load(std::memory_order_relaxed) && GetLogger().getLevel() >= nPriority;
    }

    // Writes one error record formatted as Poco::format does, from the pattern and its two to five
    // arguments (by convention "%s:%x " + message, the operation name and the result code first).
    // Does nothing, and formats nothing, while errors are not written.
    template <typename... TArgs>
    static void Error(const char* szFormat, const TArgs&... args)
    {
        static_assert(sizeof...(TArgs) >= 2 && sizeof...(TArgs) <= 5, "two to five arguments");
        if (!IsEnabled(kVLLogPrioError))
            return;
        Write(kVLLogPrioError, szFormat, {ToAny(args)...}, __LINE__);
    }

    // Writes one information record from the pattern and one argument.
    template <typename TArg>
    static void Information(const char* szFormat, const TArg& arg)
    {
        if (!IsEnabled(kVLLogPrioInformation))
            return;
        Write(kVLLogPrioInformation, szFormat, {ToAny(arg)}, __LINE__);
    }

    // Writes the exception's display text as an error record with the given source location.
    static void Exception(const Poco::Exception& e, const char* szFile, int nLine);

private:
    // Set while the logger writes to a channel of its own (Enable, SetChannel) rather than the null one.
    static std::atomic<bool>& HasChannel() { return s_bHasChannel; }
    inline static std::atomic<bool> s_bHasChannel{false};
    static void Write(int nPriority, const char* szFormat, const std::vector<Poco::Any>& args, int nLine);

    // Texts travel as std::string, which is what Poco::format reads for "%s".
    static Poco::Any ToAny(const char* sz) { return std::string(sz != nullptr ? sz : ""); }
    static Poco::Any ToAny(char* sz) { return ToAny(static_cast<const char*>(sz)); }
    static Poco::Any ToAny(const std::string& str) { return str; }
    template <size_t N>
    static Poco::Any ToAny(const char (&sz)[N]) { return std::string(sz); }
    template <typename T>
    static Poco::Any ToAny(const T& value) { return value; }
};

} // namespace vlq
