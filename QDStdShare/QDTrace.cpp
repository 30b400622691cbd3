// QDStdShare - base library
// QDTrace: process-wide trace hooks and trace lines to the system log, off by default.
#include "QDTrace.h"

#include <syslog.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "QDException.h"
#include "QDThreadLock.h"
#include "QDThreadSync.h"

namespace
{
// Formats trace lines and writes them to the system log and standard error once a settings file
// has switched tracing on. TraceInitialize runs the file through CPlistReader and publishes a flag
// and an optional set of level digits. The line writers test the atomic flag without a lock, then
// take one process-wide lock, compare their level with the digits and write while still holding
// it, so their output does not interleave. TraceOutput neither locks nor tests the flag;
// TraceLocked does both before calling it.
const char* const kKeyTraceFlag = "TRACE_FLAG";
const char* const kKeyLevelFilter = "FUNC_TYPE_FILTER";
constexpr int kDumpBytesPerLine = 16;
const char* const kDumpHead = "Address | 00 01 02 03 04 05 06 07-08 09 0A 0B 0C 0D 0E 0F   (%dbytes)\n";
const char* const kDumpRule = "--------+-------------------------------------------------------------------\n";
const char* const kDumpIndent = "          ";

std::atomic<bool> g_bTraceFlag {false};
// Written by TraceInitialize and read by the writers, both under the trace lock.
std::optional<std::string> g_LevelFilter;

// A local static is built on first use, so trace calls made while globals of other files are still
// being constructed already find a usable lock.
CQDThreadSync& TraceLock()
{
    static CQDThreadSync s_Sync;
    return s_Sync;
}

// The values of the two keys of the top-level dictionary of an XML property list.
struct CTraceSettings
{
    // Optional keeps an absent key apart from a false or empty one. An absent filter lets any
    // level through, while a present but empty filter holds no digit and lets none through.
    std::optional<bool> bTraceFlag;
    std::optional<std::string> strLevelFilter;
};

std::string DecodeEntities(const std::string& text)
{
    static const struct
    {
        const char* entity;
        char ch;
    } kEntities[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
    // One pass that never rereads its own output: the ampersand decoded from "&amp;lt;" does not
    // go on to form a second entity. An ampersand that starts none of the entities above is copied
    // as it stands.
    std::string out;
    for (size_t i = 0; i < text.size();)
    {
        bool bReplaced = false;
        if (text[i] == '&')
            for (const auto& e : kEntities)
            {
                const std::string entity(e.entity);
                if (text.compare(i, entity.size(), entity) == 0)
                {
                    out += e.ch;
                    i += entity.size();
                    bReplaced = true;
                    break;
                }
            }
        if (!bReplaced)
            out += text[i++];
    }
    return out;
}

// A boolean the way a property list value reads as one: <true/>, <false/>, a non-zero
// <integer>, or a <string> beginning with Y, y, T, t or a digit 1-9.
bool ReadsAsTrue(const std::string& tag, const std::string& text)
{
    if (tag == "true")
        return true;
    // Signs and leading zeros are skipped together with blanks, so "-007" stops at the 7 and is
    // true, while "000" leaves nothing and is false.
    const size_t first = text.find_first_not_of(" \t\r\n+-0");
    if (tag == "integer")
        return first != std::string::npos && text[first] >= '1' && text[first] <= '9';
    if (tag == "string")
    {
        // Only blanks are skipped for a string, so "01" stops at the 0 and is false although the
        // integer 01 is true.
        const size_t p = text.find_first_not_of(" \t\r\n");
        return p != std::string::npos && std::string("YyTt123456789").find(text[p]) != std::string::npos;
    }
    return false;
}

// A minimal reader of the XML property list: only the keys of the outermost <dict> with scalar
// values count. Anything malformed ends the reading; what was read so far is kept.
class CPlistReader
{
public:
    explicit CPlistReader(std::string text)
        : m_strText(std::move(text))
    {
    }

    CTraceSettings Read()
    {
        CTraceSettings settings;
        int dictDepth = 0;
        std::string pendingKey;
        std::string tag;
        bool bEmpty = false;
        bool bClosing = false;
        while (NextTag(tag, bClosing, bEmpty))
        {
            if (tag == "dict" || tag == "array")
            {
                // One counter serves dictionaries and arrays alike. An empty element opens and
                // closes in a single tag, so it must leave the depth alone.
                if (!bEmpty)
                    dictDepth += bClosing ? -1 : 1;
                pendingKey.clear();
                continue;
            }
            // The enclosing plist element arrives at depth 0 and nested content at depth 2 or
            // more; both are passed over here.
            if (bClosing || dictDepth != 1)
                continue;
            std::string text;
            if (!bEmpty && !TextUntilClose(tag, text))
                break;
            if (tag == "key")
            {
                pendingKey = DecodeEntities(text);
                continue;
            }
            if (pendingKey == kKeyTraceFlag)
                settings.bTraceFlag = ReadsAsTrue(tag, DecodeEntities(text));
            else if (pendingKey == kKeyLevelFilter && (tag == "string" || tag == "integer"))
                settings.strLevelFilter = DecodeEntities(text);
            // A value uses up its key, so a second value without a key of its own is ignored. If a
            // key occurs twice, the later value wins.
            pendingKey.clear();
        }
        return settings;
    }

private:
    // The next element tag; skips declarations, comments and processing instructions.
    bool NextTag(std::string& tag, bool& bClosing, bool& bEmpty)
    {
        for (;;)
        {
            const size_t open = m_strText.find('<', m_nPos);
            if (open == std::string::npos)
                return false;
            if (m_strText.compare(open, 4, "<!--") == 0)
            {
                // A comment is skipped up to its own terminator, because its text may contain
                // angle brackets that would otherwise be read as tags.
                const size_t end = m_strText.find("-->", open + 4);
                if (end == std::string::npos)
                    return false;
                m_nPos = end + 3;
                continue;
            }
            const size_t close = m_strText.find('>', open);
            if (close == std::string::npos)
                return false;
            m_nPos = close + 1;
            if (m_strText[open + 1] == '?' || m_strText[open + 1] == '!')
                continue;
            std::string body = m_strText.substr(open + 1, close - open - 1);
            bClosing = !body.empty() && body[0] == '/';
            bEmpty = !body.empty() && body.back() == '/';
            if (bClosing)
                body.erase(0, 1);
            if (bEmpty)
                body.pop_back();
            // Attributes are cut off here, so the tag is the bare element name that Read compares
            // and TextUntilClose searches for.
            tag = body.substr(0, body.find_first_of(" \t\r\n"));
            return true;
        }
    }

    // The character data up to </tag>.
    bool TextUntilClose(const std::string& tag, std::string& text)
    {
        // The closing tag must match literally; with a blank before its bracket it is not found,
        // and Read then stops with what it has.
        const std::string closeTag = "</" + tag + ">";
        const size_t end = m_strText.find(closeTag, m_nPos);
        if (end == std::string::npos)
            return false;
        text = m_strText.substr(m_nPos, end - m_nPos);
        m_nPos = end + closeTag.size();
        return true;
    }

    std::string m_strText;
    size_t m_nPos = 0;
};

CTraceSettings ReadTraceSettings(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::ostringstream text;
    text << in.rdbuf();
    return CPlistReader(text.str()).Read();
}

bool LevelPasses(int level)
{
    if (!g_LevelFilter)
        return true;
    // The filter is a set of digits in any order: "26" and "6,2" both let levels 2 and 6 through
    // and hold back level 5.
    const char digit = static_cast<char>('0' + level % 10);
    return g_LevelFilter->find(digit) != std::string::npos;
}

// A "%" not followed by a second "%" (one at the very end included).
bool HasDirective(const char* format)
{
    for (const char* p = format; *p != '\0'; ++p)
    {
        if (*p != '%')
            continue;
        if (p[1] != '%')
            return true;
        // Steps over the second half of "%%", so that "%%d" is not mistaken for a directive.
        ++p;
    }
    return false;
}

std::string FormatArgs(const char* format, va_list args)
{
    va_list measure;
    // Formatting runs twice, once to measure and once to write, and vsnprintf uses up its argument
    // list, so the measuring pass works on a copy.
    va_copy(measure, args);
    const int needed = vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (needed <= 0)
        return std::string();
    // The measured length excludes the terminating zero that vsnprintf also writes, hence one more
    // byte.
    std::vector<char> buffer(static_cast<size_t>(needed) + 1);
    vsnprintf(buffer.data(), buffer.size(), format, args);
    return std::string(buffer.data(), static_cast<size_t>(needed));
}

// Writes one finished line as plain text to the system log and standard error.
void WriteLine(const std::string& line)
{
    syslog(LOG_USER | LOG_DEBUG, "%s", line.c_str());
    fprintf(stderr, "%s\n", line.c_str());
    fflush(stderr);
}

void WriteTraceLine(const char* module, const char* file, int line, const char* text, const std::string& message)
{
    std::string out = module != nullptr ? module : "";
    out += ' ';
    out += file != nullptr ? file : "";
    out += " line[" + std::to_string(line) + "] ";
    if (text != nullptr)
    {
        out += text;
        out += ' ';
    }
    out += message;
    WriteLine(out);
}

void WriteDump(const unsigned char* bytes, int count)
{
    fprintf(stderr, kDumpHead, count);
    fputs(kDumpRule, stderr);
    for (int i = 0; i < count; ++i)
    {
        if (i % kDumpBytesPerLine == 0)
            fputs(kDumpIndent, stderr);
        fprintf(stderr, "%02X ", bytes[i]);
        if (i % kDumpBytesPerLine == kDumpBytesPerLine - 1)
            fputc('\n', stderr);
    }
    // Closes a partly filled row: 20 bytes print as rows of 16 and 4 and need this break, while 32
    // bytes have already ended theirs in the loop.
    if (count % kDumpBytesPerLine != 0)
        fputc('\n', stderr);
    fputc('\n', stderr);
    fflush(stderr);
}

// The common path of the line writers: a test of the flag, then the write under the trace lock.
void TraceLocked(const char* module, const char* file, int line, int level, const char* text, const char* format,
                 va_list args)
{
    // The flag is not tested again under the lock, so a call that got past this point can still
    // write a line after tracing is turned off.
    if (!g_bTraceFlag.load(std::memory_order_relaxed))
        return;
    CQDThreadLock lock(&TraceLock());
    lock.Lock();
    TraceOutput(module, file, line, level, text, format, args);
}
} // namespace

CQDTrace::~CQDTrace() = default;

bool TraceInitialize(const char* module, const char* file, int line, const char* text1, const char* text2,
                     int number1, const char* text3, const char* settingsPath, int number2)
{
    // Tracing goes off before the file is read. The reading happens outside the lock, so a writer
    // already under way is not held up by file access.
    g_bTraceFlag = false;
    if (settingsPath == nullptr)
        return true;
    const CTraceSettings settings = ReadTraceSettings(settingsPath);
    CQDThreadLock lock(&TraceLock());
    lock.Lock();
    // The filter is set before the flag is raised. A writer that sees the flag early still has to
    // wait for the lock and then finds the new filter.
    g_LevelFilter = settings.strLevelFilter;
    g_bTraceFlag = settings.bTraceFlag.value_or(false);
    return true;
}

bool IsTraceEnabled()
{
    return g_bTraceFlag;
}

void TraceShutdown()
{
}

void TraceRelease()
{
}

void TraceOutput(const char* module, const char* file, int line, int level, const char* text, const char* format,
                 va_list args)
{
    if (!LevelPasses(level))
        return;
    if (format == nullptr)
        format = "";
    // Without a directive the arguments are not touched and the format is not processed at all, so
    // "100%%" is written with both percent signs.
    WriteTraceLine(module, file, line, text, HasDirective(format) ? FormatArgs(format, args) : std::string(format));
}

void TraceLog(const char* module, const char* file, int line, unsigned char kind, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    TraceLocked(module, file, line, QD_TRACE_LEVEL_LOG, nullptr, format, args);
    va_end(args);
}

void TraceWarning(const char* module, const char* file, int line, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    TraceLocked(module, file, line, QD_TRACE_LEVEL_WARNING, nullptr, format, args);
    va_end(args);
}

void TraceError(const char* module, const char* file, int line, const char* text, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // A null text becomes an empty one, so the text field is kept and such a line has two blanks
    // before its message.
    TraceLocked(module, file, line, QD_TRACE_LEVEL_ERROR, text != nullptr ? text : "", format, args);
    va_end(args);
}

void TraceObject(const char* module, const char* file, int line, EQDException* pException)
{
    if (!g_bTraceFlag.load(std::memory_order_relaxed))
        return;
    CQDThreadLock lock(&TraceLock());
    lock.Lock();
    // Tested before GetMessage, so no message is fetched for a line the filter holds back.
    if (!LevelPasses(QD_TRACE_LEVEL_OBJECT))
        return;
    const CQDString message = pException != nullptr ? pException->GetMessage() : CQDString();
    WriteTraceLine(module, file, line, nullptr, std::string(message.GetBuffer(), message.GetLength()));
}

void TraceDump(const char* module, const char* file, int line, const void* bytes, int count)
{
    if (!g_bTraceFlag.load(std::memory_order_relaxed))
        return;
    CQDThreadLock lock(&TraceLock());
    lock.Lock();
    if (!LevelPasses(QD_TRACE_LEVEL_DUMP))
        return;
    WriteTraceLine(module, file, line, nullptr, std::string());
    // The header line goes to the system log as well, the dump to standard error only. A null
    // pointer or a count below 1 prints the dump heading with 0 bytes.
    WriteDump(static_cast<const unsigned char*>(bytes), bytes != nullptr && count > 0 ? count : 0);
}
