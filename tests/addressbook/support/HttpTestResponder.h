// Test helpers of the address book: a plain-HTTP responder on loopback whose replies the test
// chooses per request, with every request it received recorded.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Poco
{
class ThreadPool;
namespace Net
{
class HTTPServer;
}
} // namespace Poco

// One request as the responder received it; header names in lower case.
struct SHttpTestRequest
{
    std::string strMethod;
    std::string strTarget;
    std::map<std::string, std::string> mapHeaders;
    std::string strBody;
};

// The reply to one request.
struct SHttpTestReply
{
    int nStatus = 200;
    std::string strContentType = "text/plain";
    // The body; with more than one piece it is sent chunked, each piece on its own.
    std::vector<std::string> vecPieces;
    std::vector<std::pair<std::string, std::string>> vecHeaders;
    // Sent only once ReleaseHeld is called or the responder stops.
    bool bHold = false;
};

// CHttpTestResponder: an HTTP server on 127.0.0.1 (a port of its own) on a few threads. Each
// request is recorded, then answered with what the handler returns for it.
class CHttpTestResponder
{
public:
    using THandler = std::function<SHttpTestReply(const SHttpTestRequest&)>;

    explicit CHttpTestResponder(THandler handler);
    // Releases held replies and stops.
    ~CHttpTestResponder();
    CHttpTestResponder(const CHttpTestResponder&) = delete;
    CHttpTestResponder& operator=(const CHttpTestResponder&) = delete;

    int Port() const { return m_nPort; }
    // Every request received so far, in order of arrival.
    std::vector<SHttpTestRequest> Requests() const;
    void ClearRequests();
    // Waits until count requests have arrived or the deadline passes; whether they did.
    bool WaitForRequests(size_t count, std::chrono::milliseconds deadline = std::chrono::seconds(10));
    // Sends every reply held so far.
    void ReleaseHeld();

    // Records the request and gives the handler's reply; a held one waits here until released.
    SHttpTestReply Answer(const SHttpTestRequest& request);

private:
    THandler m_handler;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<SHttpTestRequest> m_vecRequests;
    // Counts ReleaseHeld calls; a held reply waits for the next one.
    int m_nRelease = 0;
    bool m_bStopping = false;
    int m_nPort = 0;
    std::unique_ptr<Poco::ThreadPool> m_pPool;
    std::unique_ptr<Poco::Net::HTTPServer> m_pServer;
};
