// CoreModule - core communication library
// CFilterPort: the base of ports that wrap an inner port and change what passes through it.
#pragma once

#include "VLPort/VLPort.h"

namespace vlq
{

// The inner port is a plain reference: the owner of the port stack owns every layer.
class CFilterPort : public IVLPort
{
public:
    explicit CFilterPort(IVLPort& innerPort) : m_innerPort(innerPort) {}

    uint32_t IsUnicast(bool& bUnicast) override { return m_innerPort.IsUnicast(bUnicast); }
    // Filters keep no read of their own to cancel.
    void Cancel() override {}
    bool IsCanceled() override { return false; }
    uint32_t QueryFeature(int nQuestion, bool& bAnswer) override;

protected:
    IVLPort& m_innerPort;
};

} // namespace vlq
