// xml - XML documents
// PXP_InputStream: the byte source of the PXP parser.
#pragma once

#include "PXP_Object.h"

class PXP_InputStream : public PXP_Object
{
public:
    // Copies up to size bytes into buffer: the count copied, 0 at the end of the data, -1 on an error.
    virtual int Read(void* buffer, int size) = 0;
};
