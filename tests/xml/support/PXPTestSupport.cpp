// xml tests - support
// PXPTestSupport: in-memory byte sources for the PXP parser and an event recorder.
#include "PXPTestSupport.h"

#include <cstring>
#include <memory>

// Feeds XML text from memory to a PXP parser and turns its events into strings or a single error
// code. RecordEvents and ParseErrorCode both go through RunParser, which pulls events in a loop
// and passes each to a callback together with the parser, so the callback can query the current
// event before the next one is fetched. The chunk size moves the places where the input is split
// between reads.
CTestByteSource::CTestByteSource(std::string data, int nChunk, bool bFailFirst)
    : m_strData(std::move(data)), m_nChunk(nChunk), m_bFail(bFailFirst)
{
}

int CTestByteSource::Read(void* buffer, int size)
{
    // Counted before the failure check, so failed reads count too.
    ++m_nReads;
    // The flag is not reset here, so once set it makes each Read return -1.
    if (m_bFail)
        return -1;
    size_t n = m_strData.size() - m_nPos;
    if (n > static_cast<size_t>(size))
        n = size;
    // Ten bytes with nChunk 4 come out as 4, 4 and 2; the next Read returns 0 as the end.
    if (m_nChunk > 0 && n > static_cast<size_t>(m_nChunk))
        n = m_nChunk;
    std::memcpy(buffer, m_strData.data() + m_nPos, n);
    m_nPos += n;
    return static_cast<int>(n);
}

namespace
{
template <class TFn>
void RunParser(const std::string& xml, int nChunk, const PXP_Limits& limits, TFn onEvent)
{
    auto parser = std::make_unique<PXP_Parser>();
    CTestByteSource source(xml, nChunk);
    if (!parser->Initialize(&limits) || !parser->SetInputStream(&source))
    {
        // A failed setup still yields one error event, so the callback runs at least once in any
        // case.
        onEvent(*parser, PXP_EVENT_ERROR);
        return;
    }
    // The cap ends the run when a parser neither finishes nor fails; the last event is then an
    // ordinary one.
    for (int i = 0; i < 1000000; ++i)
    {
        int event = parser->Next();
        onEvent(*parser, event);
        if (event == PXP_EVENT_ERROR || event == PXP_EVENT_END_DOCUMENT)
            return;
    }
}
}  // namespace

std::vector<std::string> RecordEvents(const std::string& xml, int nChunk, const PXP_Limits& limits)
{
    std::vector<std::string> events;
    bool joining = false;
    RunParser(xml, nChunk, limits, [&](PXP_Parser& p, int event) {
        // Building a std::string from a null pointer is undefined, and "(null)" keeps a missing
        // text apart from an empty one.
        auto str = [](const char* s) { return std::string(s == nullptr ? "(null)" : s); };
        std::string entry;
        switch (event)
        {
        case PXP_EVENT_ERROR: entry = "ERR:" + std::to_string(p.GetErrorCode()); break;
        case PXP_EVENT_DECLARATION: entry = "X:" + str(p.GetVersion()) + "," + str(p.GetEncoding()); break;
        case PXP_EVENT_END_DOCUMENT: entry = "END"; break;
        case PXP_EVENT_START_TAG: entry = "S:" + str(p.GetName()); break;
        case PXP_EVENT_END_TAG: entry = "E:" + str(p.GetName()); break;
        case PXP_EVENT_PROCESSING_INSTRUCTION: entry = "P"; break;
        case PXP_EVENT_DOCTYPE: entry = "Y"; break;
        case PXP_EVENT_TEXT: entry = "T:" + str(p.GetText()); break;
        case PXP_EVENT_COMMENT: entry = "C:" + str(p.GetText()); break;
        case PXP_EVENT_CDATA: entry = "D:" + str(p.GetText()); break;
        default: entry = "?" + std::to_string(event); break;
        }
        bool content = event == PXP_EVENT_TEXT || event == PXP_EVENT_COMMENT || event == PXP_EVENT_CDATA;
        // The one-letter kind must match as well; substr(2) drops the prefix, so "T:ab" followed
        // by "T:cd" becomes "T:abcd".
        if (joining && content && !events.empty() && events.back()[0] == entry[0])
            events.back() += entry.substr(2);
        else
            events.push_back(entry);
        // Set after the event is stored, so at the next event it tells whether the previous chunk
        // was left open.
        joining = content && p.IsContinued();
    });
    return events;
}

int ParseErrorCode(const std::string& xml, int nChunk, const PXP_Limits& limits)
{
    int code = -1;
    // Each event overwrites the code, so the value from the last one remains.
    RunParser(xml, nChunk, limits, [&](PXP_Parser& p, int) { code = p.GetErrorCode(); });
    return code;
}
