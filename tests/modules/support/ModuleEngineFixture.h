// Test helpers of the protocol modules: an engine with real module drivers, and loopback peers.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ModuleEngine.h"
#include "QDCMApi.h"

class CQDModuleInstance;
class CQDTarget;

// The engine of CModuleEngine (the library's drivers, or those a test registered over them after
// QDRegisterBuiltInModules) with one target and the module instances made for it.
class CModuleEngineFixture
{
public:
    CModuleEngineFixture(const std::map<std::string, std::string>& documents, const std::string& scripts = "");
    ~CModuleEngineFixture();

    CQDCMApi& Api() { return m_Engine.Api(); }
    CQDModuleController* Controller() { return m_Engine.Controller(); }
    CQDTarget* Target() { return m_pTarget; }
    // A top-level module instance of the target; released by the fixture unless released before.
    CQDModuleInstance* NewInstance(const char* instancePath);
    // Releases an instance made by NewInstance.
    void ReleaseInstance(CQDModuleInstance* pInstance);
    // Sets a text parameter of the instance.
    static void SetParam(CQDModuleInstance* pInstance, const char* name, const std::string& value);

private:
    CModuleEngine m_Engine;
    CQDTarget* m_pTarget;
    std::vector<CQDModuleInstance*> m_Instances;
};

// A free UDP or TCP port on 127.0.0.1 at this moment.
int FreeLoopbackPort(bool tcp);

// A program run in the background and stopped by its process id.
class CBackgroundProcess
{
public:
    explicit CBackgroundProcess(const std::vector<std::string>& arguments);
    ~CBackgroundProcess();
    void Stop();
    int Pid() const { return m_nPid; }

private:
    int m_nPid;
};

// socat echoing every datagram (or every TCP connection's bytes) back on 127.0.0.1:port. The
// constructor returns once the echo answers.
class CSocatEcho
{
public:
    CSocatEcho(bool tcp, int port);
    int Port() const { return m_nPort; }

private:
    int m_nPort;
    CBackgroundProcess m_Process;
};

// A UDP responder thread bound to an address: the handler gets each datagram and its sender
// ("host:port" is not used: host and port apart) and returns the replies to send back to the sender
// (none: silence).
class CUdpResponder
{
public:
    struct SDatagram
    {
        std::string strHost;
        int nPort;
        std::string strData;
    };
    using THandler = std::function<std::vector<std::string>(const SDatagram&)>;

    CUdpResponder(const std::string& host, int port, THandler handler);
    ~CUdpResponder();
    int Port() const { return m_nPort; }
    // The datagrams received so far.
    std::vector<SDatagram> Received();
    // Waits up to the milliseconds until count datagrams have arrived.
    bool WaitFor(size_t count, int milliseconds);

private:
    struct SState;
    SState* m_pState;
    int m_nPort;
};

// A TCP listener on 127.0.0.1 that accepts one connection and closes it on HangUp.
class CTcpHangUpPeer
{
public:
    CTcpHangUpPeer();
    ~CTcpHangUpPeer();
    int Port() const { return m_nPort; }
    void HangUp();

private:
    int m_nFd;
    int m_nPort;
};

// Sends one datagram from a socket bound to fromHost (port 0) to host:port.
void SendDatagram(const std::string& fromHost, const std::string& host, int port, const std::string& data);
