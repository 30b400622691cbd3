// simulator tests - support
// CDevSimReplyLoss: inside a private network namespace, nftables drops a share of the replies
// that come from the device ports (QDPC 3289, SLP 427, SNMP 161) at random, on their way in, for
// as long as the object lives. A real network's packet loss, for the searches that must find
// every device anyway.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CDevSimReplyLoss
{
public:
    // One reply in nOneIn is dropped ("numgen random mod nOneIn == 0"). The rule is in a table
    // of its own ("inet qdloss"), removed again by the destructor.
    explicit CDevSimReplyLoss(int nOneIn);
    ~CDevSimReplyLoss();
    CDevSimReplyLoss(const CDevSimReplyLoss&) = delete;
    CDevSimReplyLoss& operator=(const CDevSimReplyLoss&) = delete;

    // The rule is in place; otherwise Error() says why (nft missing, or it refused).
    bool IsOn() const { return m_bOn; }
    const std::string& Error() const { return m_strError; }
    // The replies the rule has dropped so far (its counter).
    uint64_t Dropped();

private:
    // Runs nft with the arguments (no shell); its exit code, its output in *pOutput.
    int Nft(const std::vector<std::string>& vecArgs, std::string* pOutput = nullptr);

    bool m_bOn = false;
    std::string m_strError;
};
