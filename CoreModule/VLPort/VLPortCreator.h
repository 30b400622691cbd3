// CoreModule - core communication library
// CVLPortCreator: the registry of port types; makes ports from "TYPE:rest" port descriptions.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "VLPort/VLPort.h"

namespace vlq
{

// Separator of a port description's type from its rest, and of an option's type from its name.
constexpr char kVLPortSpecSeparator = ':';

class CVLPortCreator
{
public:
    // One named integer parameter of a port type; both bounds are inclusive.
    struct PortParameter
    {
        std::string strName;
        int32_t nValue = 0;
        int32_t nMinimum = 0;
        int32_t nMaximum = 0;
    };
    using ParameterTable = std::map<std::string, PortParameter>;

    // The creator of one port type, a static object of that type (the registry does not own it).
    class IPortCreate
    {
    public:
        virtual uint32_t Initialize() = 0;
        virtual uint32_t Terminate() = 0;
        // The ports for the rest of a port description; may throw, the registry turns that into a code.
        virtual VLPortList Create(const std::string& strRest, bool bUnicast, const std::string& strLocalAddress) = 0;
        // Appends the names of the devices that can be opened.
        virtual uint32_t EnumeratePorts(std::vector<std::string>& vecNames) = 0;
        virtual ~IPortCreate() = default;
        // The type's process-wide parameter table.
        virtual ParameterTable& GetParameters() = 0;
    };

    // The process-wide registry.
    static CVLPortCreator& GetInstance();

    // A parameter table holding the given records (their values being the defaults).
    static ParameterTable MakeParameterTable(std::initializer_list<PortParameter> defaults);

    // Adds a creator: 0; 0x80000003 when the name is taken (the first registration stays) or the
    // creator is null.
    uint32_t Register(const std::string& strType, IPortCreate* pCreator);
    // Splits strSpec at the first cSeparator and finds the type's creator: 0; 0x80000003 without a
    // separator or for a type that is not registered.
    uint32_t FindCreator(const std::string& strSpec, char cSeparator, IPortCreate*& pCreator, std::string& strRest);
    // Creates the ports of a "TYPE:rest" port description; on success listPorts is replaced by them (an
    // empty list included). Never throws: a creator's exception empties listPorts and becomes
    // 0x80000003 (0x80000005 when memory ran out).
    uint32_t Create(const std::string& strSpec, VLPortList& listPorts, bool bUnicast, const std::string& strLocalAddress);
    // "TYPE:NAME" parameters: 0x80000003 for an unknown type or name, and when setting a value out
    // of bounds (the stored value stays).
    uint32_t GetParameter(const std::string& strSpec, int& nValue);
    uint32_t SetParameter(const std::string& strSpec, int nValue);
    // 0x80000003 for a type that is not registered, else the creator's answer.
    uint32_t EnumeratePorts(const std::string& strType, std::vector<std::string>& vecNames);
    // Initialize or Terminate every creator in name order; all are called, the first failure is
    // answered.
    uint32_t InitializeCreators();
    uint32_t TerminateCreators();

    CVLPortCreator(const CVLPortCreator&) = delete;
    CVLPortCreator& operator=(const CVLPortCreator&) = delete;

private:
    CVLPortCreator() = default;
    ~CVLPortCreator() = default;

    // The table for a look-up, with the library's own port types registered.
    std::map<std::string, IPortCreate*>& Creators();

    // The parameter record of "TYPE:NAME", or null.
    PortParameter* FindParameter(const std::string& strSpec);
    // Runs one step on every creator in name order; the first failure met, or 0.
    uint32_t CallEveryCreator(uint32_t (IPortCreate::*pfnStep)());

    std::map<std::string, IPortCreate*> m_mapCreators;
};

} // namespace vlq
