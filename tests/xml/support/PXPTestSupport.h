// xml tests - support
// PXPTestSupport: in-memory byte sources for the PXP parser and an event recorder.
#pragma once

#include <string>
#include <vector>

#include "PXP_Parser.h"

// Hands out a byte string, at most nChunk bytes per Read (0: as many as asked).
class CTestByteSource : public PXP_InputStream
{
public:
    explicit CTestByteSource(std::string data, int nChunk = 0, bool bFailFirst = false);
    int Read(void* buffer, int size) override;
    int GetReadCount() const { return m_nReads; }

private:
    std::string m_strData;
    size_t m_nPos = 0;
    int m_nChunk;
    bool m_bFail;
    int m_nReads = 0;
};

// One event as text: "S:name", "E:name", "T:text", "C:text", "D:text", "X:version,encoding",
// "P", "Y", "END", "ERR:n"; continued chunks are joined into one entry.
std::vector<std::string> RecordEvents(const std::string& xml, int nChunk = 0,
                                      const PXP_Limits& limits = PXP_DEFAULT_LIMITS);
// The final error code after running the parser to its end.
int ParseErrorCode(const std::string& xml, int nChunk = 0, const PXP_Limits& limits = PXP_DEFAULT_LIMITS);
