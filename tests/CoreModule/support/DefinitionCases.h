// CoreModule tests - behaviour test support
// DefinitionCases: tables of definition texts that a behaviour's reader must refuse, each checked for
// the error line of the rule that refused it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "VLProtocol/ProtocolBehavior.h"

namespace vlqtest
{

// One definition text for a behaviour: the result its reader must give and, for a refusal, the
// start of the error line that names the rule which refused it.
struct SDefinitionCase
{
    const char* m_szName;
    const char* m_szXml;
    uint32_t m_nResult;
    const char* m_szErrorLine;  // null for a text that loads
};
// Loads each case into a fresh behaviour made by makeBehavior and checks its result and error line.
void CheckDefinitionCases(const std::function<std::unique_ptr<vlq::IProtocolBehavior>()>& makeBehavior,
                          const std::vector<SDefinitionCase>& vecCases);

} // namespace vlqtest
