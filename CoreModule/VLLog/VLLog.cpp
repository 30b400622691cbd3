// CoreModule - core communication library
// CVLLog: the library's own log, the Poco logger "VLLogger", switched on, off and flushed by the SDK.
#include "VLLog/VLLog.h"

#include <mutex>
#include <new>
#include <stdexcept>

#include <Poco/AsyncChannel.h>
#include <Poco/AutoPtr.h>
#include <Poco/FileChannel.h>
#include <Poco/Format.h>
#include <Poco/FormattingChannel.h>
#include <Poco/Message.h>
#include <Poco/NullChannel.h>
#include <Poco/PatternFormatter.h>

#include "VLSDK/VLResultCode.h"

namespace vlq
{

// Sends the library's log records to a file, to a channel given by the caller, or nowhere. Enable
// builds a chain of formatter, asynchronous writer and file and hands it to the logger; SetChannel
// and Disable replace it, and Flush drains it. These four change the logger under ChainMutex, and
// the first three also set the flag that IsEnabled reads before a record is formatted. Write and
// Exception do not take that mutex, so a failed operation can still log its own error.
const char* const kVLLoggerName = "VLLogger";

namespace
{

// Date, time with milliseconds, process id, thread id, priority letter, text.
const char* const kLogPattern = "%Y/%m/%d %H:%M:%S.%i %P:%I %q:%t";
const char* const kArchive = "timestamp";
const char* const kTimes = "local";
const char* const kCompress = "true";
const char* const kPurgeAge = "1 months";
const char* const kWriterPriority = "normal";
const char* const kUnknownException = "UNKNOWN EXCEPTION!";

// The channels of the switched-on log. Flush replaces the asynchronous writer instead of reopening
// it: Poco 1.11 can hang when an asynchronous channel's thread is started a second time.
struct SChain
{
    // Kept beside the logger's own reference, because Flush has to reach the writer and the file
    // behind the formatting channel. The three are set together and cleared together.
    Poco::AutoPtr<Poco::FormattingChannel> pFormatting;
    Poco::AutoPtr<Poco::AsyncChannel> pAsync;
    Poco::AutoPtr<Poco::FileChannel> pFile;
};

// Guards the kept chain together with the switch of the logger's channel. It is not recursive, so
// a function that holds it must not call Enable, Disable, SetChannel or Flush.
std::mutex& ChainMutex()
{
    static std::mutex s_mutex;
    return s_mutex;
}

SChain& Chain()
{
    static SChain s_chain;
    return s_chain;
}

// The writer shares ownership of pFile, so during Flush the old and the new writer can both feed
// the same file.
Poco::AutoPtr<Poco::AsyncChannel> MakeWriter(const Poco::AutoPtr<Poco::FileChannel>& pFile)
{
    Poco::AutoPtr<Poco::AsyncChannel> pAsync(new Poco::AsyncChannel(pFile));
    pAsync->setProperty("priority", kWriterPriority);
    return pAsync;
}

// Runs a log operation, turning every exception into the log's result codes.
template <typename TBody>
uint32_t Guarded(const char* szOperation, TBody body)
{
    // The order of the handlers matters: InvalidArgumentException derives from Poco::Exception,
    // and that from std::exception, so the narrower type has to come first. A lock taken in body
    // is already released by unwinding when a handler logs.
    try
    {
        body();
        return VL_OK;
    }
    catch (const Poco::InvalidArgumentException& e)
    {
        CVLLog::Exception(e, __FILE__, __LINE__);
        return VL_E_INVALID_ARG;
    }
    catch (const Poco::Exception& e)
    {
        CVLLog::Exception(e, __FILE__, __LINE__);
        return VL_E_LOG;
    }
    catch (const std::bad_alloc& e)
    {
        CVLLog::Error("%s:%x %s", szOperation, VL_E_OUT_OF_MEMORY, e.what());
        return VL_E_OUT_OF_MEMORY;
    }
    catch (const std::invalid_argument& e)
    {
        CVLLog::Error("%s:%x %s", szOperation, VL_E_INVALID_ARG, e.what());
        return VL_E_INVALID_ARG;
    }
    catch (const std::exception& e)
    {
        CVLLog::Error("%s:%x %s", szOperation, VL_E_LOG, e.what());
        return VL_E_LOG;
    }
    catch (...)
    {
        CVLLog::Error("%s:%x %s", szOperation, VL_E_LOG, kUnknownException);
        return VL_E_LOG;
    }
}

} // namespace

Poco::Logger& CVLLog::GetLogger()
{
    // Set up once, even when several threads come first together. A new Poco logger takes over its
    // parent's channel and level, so both are replaced before the reference is handed out.
    static Poco::Logger& s_logger = []() -> Poco::Logger& {
        Poco::Logger& logger = Poco::Logger::get(kVLLoggerName);
        logger.setChannel(new Poco::NullChannel);
        logger.setLevel(kVLLogPrioInformation);
        return logger;
    }();
    return s_logger;
}

void CVLLog::SetChannel(const Poco::Channel::Ptr& pChannel)
{
    std::lock_guard<std::mutex> lock(ChainMutex());
    Poco::Logger& logger = GetLogger();
    if (!pChannel.isNull())
        logger.setChannel(pChannel);
    else
        logger.setChannel(new Poco::NullChannel);
    // Forgetting the chain makes Flush treat the new channel as a foreign one and close and reopen
    // it in place.
    Chain() = SChain();
    HasChannel() = !pChannel.isNull();
}

uint32_t CVLLog::Enable(int nPriority, const std::string& strPath, int nRotationKB)
{
    // Checked outside Guarded, so an overlong path is refused without a log record; exactly
    // kVLLogMaxPath bytes still pass.
    if (strPath.size() > kVLLogMaxPath)
        return VL_E_INVALID_ARG;
    return Guarded("Enable", [&]() {
        Poco::AutoPtr<Poco::FileChannel> pFile(new Poco::FileChannel(strPath));
        // Poco reads the suffix K as kilobytes: 1024 gives "1024 K", a rotation at one megabyte.
        pFile->setProperty(Poco::FileChannel::PROP_ROTATION, std::to_string(nRotationKB) + " K");
        pFile->setProperty(Poco::FileChannel::PROP_ARCHIVE, kArchive);
        pFile->setProperty(Poco::FileChannel::PROP_TIMES, kTimes);
        pFile->setProperty(Poco::FileChannel::PROP_COMPRESS, kCompress);
        pFile->setProperty(Poco::FileChannel::PROP_PURGEAGE, kPurgeAge);

        Poco::AutoPtr<Poco::PatternFormatter> pFormatter(new Poco::PatternFormatter(kLogPattern));
        Poco::AutoPtr<Poco::FormattingChannel> pFormatting(new Poco::FormattingChannel(pFormatter));
        Poco::AutoPtr<Poco::AsyncChannel> pAsync = MakeWriter(pFile);
        pFormatting->setChannel(pAsync);
        // The chain is complete and open before the lock is taken, so an exception up to here
        // leaves the present channel in use.
        pFormatting->open();

        std::lock_guard<std::mutex> lock(ChainMutex());
        Poco::Logger& logger = GetLogger();
        logger.setChannel(pFormatting);
        logger.setLevel(nPriority);
        Chain() = SChain{pFormatting, pAsync, pFile};
        // Raised after the channel and the level are set, since it lets callers start formatting
        // records.
        HasChannel() = true;
    });
}

uint32_t CVLLog::Disable()
{
    return Guarded("Disable", []() {
        std::lock_guard<std::mutex> lock(ChainMutex());
        GetLogger().setChannel(new Poco::NullChannel);
        Chain() = SChain();
        HasChannel() = false;
    });
}

uint32_t CVLLog::Flush()
{
    return Guarded("Flush", []() {
        std::lock_guard<std::mutex> lock(ChainMutex());
        SChain& chain = Chain();
        Poco::Channel::Ptr pChannel = GetLogger().getChannel();
        // The kept chain counts only while the logger still writes to it. GetLogger is public, so
        // the channel can also be changed without passing through SetChannel.
        if (!chain.pFormatting.isNull() && pChannel.get() == chain.pFormatting.get())
        {
            // New records go to a fresh writer; closing the old one waits until its queue is written.
            Poco::AutoPtr<Poco::AsyncChannel> pWriter = MakeWriter(chain.pFile);
            // The swap has to come before the close, or records logged meanwhile would go to a
            // writer that is shutting down.
            chain.pFormatting->setChannel(pWriter);
            chain.pAsync->close();
            chain.pAsync = pWriter;
            return;
        }
        if (!pChannel.isNull())
        {
            // A channel from elsewhere has no kept writer to replace, so it is closed and reopened
            // itself.
            pChannel->close();
            pChannel->open();
        }
    });
}

void CVLLog::Exception(const Poco::Exception& e, const char* szFile, int nLine)
{
    if (!IsEnabled(kVLLogPrioError))
        return;
    GetLogger().log(e, szFile, nLine);
}

void CVLLog::Write(int nPriority, const char* szFormat, const std::vector<Poco::Any>& args, int nLine)
{
    // The handlers in Guarded call Error just before they return their result code, so nothing may
    // escape from here, the formatting included.
    try
    {
        std::string strText;
        Poco::format(strText, szFormat, args);
        Poco::Message message(kVLLoggerName, strText, static_cast<Poco::Message::Priority>(nPriority),
                              "VLLog.h", nLine);
        GetLogger().log(message);
    }
    catch (...)
    {
        // A record that cannot be written is dropped; logging never fails its caller.
    }
}

} // namespace vlq
