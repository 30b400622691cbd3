// Test helpers of the SNMP module: Debian's snmpd on 127.0.0.1 with the test's own configuration and
// a pass_persist script (snmp_pass.py) serving the subtree 1.3.6.1.4.1.32473.
#pragma once

#include <string>

#include <sys/types.h>

class CSNMPAgent
{
public:
    // Writes the configuration into a fresh folder, starts snmpd on a free port and waits until it
    // answers. Available() is false when snmpd could not be started.
    CSNMPAgent();
    // Stops the agent by its pid and removes the folder.
    ~CSNMPAgent();
    CSNMPAgent(const CSNMPAgent&) = delete;
    CSNMPAgent& operator=(const CSNMPAgent&) = delete;

    bool Available() const { return m_pid > 0 && m_bAnswers; }
    int Port() const { return m_nPort; }
    // The value text that snmpget prints for the OID ("-Oqv"), "" when it fails.
    std::string Get(const char* oid) const;
    // The pass_persist script's log of SET requests ("<oid> <type> <value>" per line).
    std::string SetLog() const;

private:
    std::string m_strFolder;
    int m_nPort = 0;
    pid_t m_pid = -1;
    bool m_bAnswers = false;
};
