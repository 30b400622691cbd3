// CoreModule tests - behaviour test support
// DefinitionCases: loads each definition text and checks the result and the refusing rule's error line.
#include "DefinitionCases.h"

#include <string>

#include <gtest/gtest.h>

#include "BehaviorDefinitions.h"
#include "VLLog/VLLog.h"
#include "VLLogCapture.h"

namespace vlqtest
{

// Runs a table of definition texts through a behaviour's reader, one new behaviour for each case,
// and compares the result and the logged errors with the table. Failures are non-fatal
// expectations that carry the case name, so the remaining cases still run.
void CheckDefinitionCases(const std::function<std::unique_ptr<vlq::IProtocolBehavior>()>& makeBehavior,
                          const std::vector<SDefinitionCase>& vecCases)
{
    for (const SDefinitionCase& c : vecCases)
    {
        // In place before the behaviour is made, so that errors from its construction are covered
        // too.
        CVLLogCapture capture(vlq::kVLLogPrioError);
        const std::unique_ptr<vlq::IProtocolBehavior> spBehavior = makeBehavior();
        EXPECT_EQ(c.m_nResult, LoadDefinitions(*spBehavior, c.m_szXml)) << c.m_szName;
        const std::vector<std::string> vecErrors = capture.Texts(vlq::kVLLogPrioError);
        if (c.m_szErrorLine == nullptr)
        {
            // front() is evaluated only when the expectation fails, which means the list is not
            // empty.
            EXPECT_TRUE(vecErrors.empty()) << c.m_szName << ": " << vecErrors.front();
            continue;
        }
        bool bFound = false;
        // rfind with position 0 can match only at the start, which makes it a prefix test.
        for (const std::string& strError : vecErrors)
            bFound = bFound || strError.rfind(c.m_szErrorLine, 0) == 0;
        std::string strAll;
        for (const std::string& strError : vecErrors)
            strAll += "\n  " + strError;
        EXPECT_TRUE(bFound) << c.m_szName << ": no error line \"" << c.m_szErrorLine << "\" among" << strAll;
    }
}

} // namespace vlqtest
