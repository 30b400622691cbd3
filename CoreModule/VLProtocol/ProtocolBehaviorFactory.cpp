// CoreModule - core communication library
// CProtocolBehaviorFactory: the process-wide table of behaviour creators, filled with the library's own
// behaviours before the first look-up.
#include "VLProtocol/ProtocolBehaviorFactory.h"

#include <new>

#include "VLLog/VLLog.h"
#include "VLSDK/StaticRegistration.h"
#include "VLSDK/VLResultCode.h"

namespace vlq
{

// Maps protocol names to creator objects and makes new behaviours from them. Register fills the
// table without owning the creators, so they must live as long as behaviours are made. Create and
// IsRegistered go through Creators, which has the library's own behaviours registered before the
// table is read.
CProtocolBehaviorFactory& CProtocolBehaviorFactory::GetInstance()
{
    static CProtocolBehaviorFactory s_factory;
    return s_factory;
}

const std::map<std::string, CProtocolBehaviorFactory::Creator*>& CProtocolBehaviorFactory::Creators() const
{
    RegisterBuiltInComponents();
    return m_mapCreators;
}

uint32_t CProtocolBehaviorFactory::Register(const std::string& strName, Creator* pCreator)
{
    if (pCreator == nullptr)
        return VL_E_INVALID_ARG;
    // emplace leaves an existing entry alone, so the first creator of a name stays in force.
    if (!m_mapCreators.emplace(strName, pCreator).second)
    {
        CVLLog::Error("%s:%x %s ALREADY EXISTS!", "Register", VL_E_INVALID_ARG, strName);
        return VL_E_INVALID_ARG;
    }
    return VL_OK;
}

uint32_t CProtocolBehaviorFactory::Create(const std::string& strName, IProtocolBehavior*& pBehavior) const
{
    const auto it = Creators().find(strName);
    if (it == Creators().end())
        return VL_E_INVALID_ARG;
    try
    {
        IProtocolBehavior* pCreated = it->second->Create();
        // A null from the creator is handled as lack of memory: the throw lands in the catch below
        // and pBehavior keeps its value.
        if (pCreated == nullptr)
            throw std::bad_alloc();
        pBehavior = pCreated;
        return VL_OK;
    }
    catch (const std::bad_alloc& e)
    {
        CVLLog::Error("%s:%x FAILED TO NEW ProtocolBehavior! %s", "Create", VL_E_OUT_OF_MEMORY, e.what());
        return VL_E_OUT_OF_MEMORY;
    }
}

bool CProtocolBehaviorFactory::IsRegistered(const std::string& strName) const
{
    return Creators().count(strName) != 0;
}

} // namespace vlq
