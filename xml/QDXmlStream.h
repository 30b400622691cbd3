// xml - XML documents
// QDXmlStream: CQDXmlStream, the adapter through which a document feeds an IQDStream to the PXP parser.
#pragma once

#include "PXP_InputStream.h"

class IQDStream;

class CQDXmlStream : public PXP_InputStream
{
public:
    explicit CQDXmlStream(IQDStream* stream);
    // The stream's bytes; at its end the end-of-input mark 0x1A once, then 0. Stream exceptions pass.
    int Read(void* buffer, int size) override;

private:
    IQDStream* m_pStream;
    bool m_bEnd = false;
};
