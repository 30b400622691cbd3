// addressbook - address-book exchange
// QDStreamBlockWriter: CQDStreamBlockWriter, text gathered into blocks on its way to a stream.
#pragma once

#include <string>

class IQDStream;

// CQDStreamBlockWriter: the output of the spreadsheet writers. They append to the pending text;
// Commit hands it to the stream once it holds 64 KiB or more, Finish hands over the rest. What is
// still pending when the object goes is dropped (a failed write leaves nothing half-sent from
// here). The stream is not owned.
class CQDStreamBlockWriter
{
public:
    explicit CQDStreamBlockWriter(IQDStream* pStream);
    CQDStreamBlockWriter(const CQDStreamBlockWriter&) = delete;
    CQDStreamBlockWriter& operator=(const CQDStreamBlockWriter&) = delete;

    // The text not yet written, to append to.
    std::string& Pending() { return m_strPending; }
    // Writes the pending text when it has reached the block size.
    void Commit();
    // Writes whatever is pending.
    void Finish();

private:
    IQDStream* m_pStream;
    std::string m_strPending;
};
