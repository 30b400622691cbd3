// CoreModule - core communication library
// CProtocolBehaviorFactory: the process-wide table of behaviour creators, filled with the library's own
// behaviours before the first look-up.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "VLProtocol/ProtocolBehavior.h"

namespace vlq
{

class CProtocolBehaviorFactory
{
public:
    // Makes one behaviour object with new; the caller owns it.
    class Creator
    {
    public:
        virtual IProtocolBehavior* Create() = 0;
        virtual ~Creator() = default;
    };

    // The one factory, created on first use so that static registrations find it ready.
    static CProtocolBehaviorFactory& GetInstance();

    // Adds the creator (not owned) under the name: 0; 0x80000003 and an error line when the name is
    // taken or the creator is null.
    uint32_t Register(const std::string& strName, Creator* pCreator);
    // A new behaviour of that name: 0; 0x80000003 (pBehavior untouched) for an unknown name;
    // 0x80000005 when memory runs out.
    uint32_t Create(const std::string& strName, IProtocolBehavior*& pBehavior) const;
    bool IsRegistered(const std::string& strName) const;

    CProtocolBehaviorFactory(const CProtocolBehaviorFactory&) = delete;
    CProtocolBehaviorFactory& operator=(const CProtocolBehaviorFactory&) = delete;

private:
    CProtocolBehaviorFactory() = default;
    // The table for a look-up, with the library's own behaviours registered.
    const std::map<std::string, Creator*>& Creators() const;

    std::map<std::string, Creator*> m_mapCreators;
};

// The creator of a behaviour class with a default constructor.
template <class TBehavior>
class TProtocolBehaviorCreator : public CProtocolBehaviorFactory::Creator
{
public:
    IProtocolBehavior* Create() override { return new TBehavior(); }
};

} // namespace vlq
