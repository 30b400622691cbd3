// config tests - support
// RecoveryPointCounting: TRecoveryPointCounting, a configuration manager that counts the recovery
// points it opens and the ends it writes, so that a test can wait for the whole completion of an
// operation: the send-progress dialog shows the outcome before the end of the recovery point is
// written.
#pragma once

#include <atomic>

template <class TManager>
class TRecoveryPointCounting : public TManager
{
public:
    void RecordRecoveryPoint(long lValue, const char* szInfo, unsigned long ulID) override
    {
        TManager::RecordRecoveryPoint(lValue, szInfo, ulID);
        ++m_nRecoveryPoints;
    }
    void EndRecoveryPoint(bool bSuccess, unsigned long ulID) override
    {
        TManager::EndRecoveryPoint(bSuccess, ulID);
        ++m_nRecoveryPointEnds;
    }
    // A recovery point was opened whose end is not written yet.
    bool IsRecoveryPointOpen() const { return m_nRecoveryPointEnds.load() < m_nRecoveryPoints.load(); }

private:
    std::atomic<int> m_nRecoveryPoints{0};
    std::atomic<int> m_nRecoveryPointEnds{0};
};
