// Test helpers of the address book: a plain-HTTP responder on loopback.
#include "HttpTestResponder.h"

#include <csignal>

#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPServer.h>
#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/StreamCopier.h>
#include <Poco/ThreadPool.h>

namespace
{
// Changes ASCII letters only, whatever the locale: "Content-Type" becomes "content-type", the form
// in which tests look headers up.
std::string ToLower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool HasNoBody(int status) { return status == 204 || status == 304; }

class CHandler : public Poco::Net::HTTPRequestHandler
{
public:
    explicit CHandler(CHttpTestResponder& responder) : m_responder(responder) {}

    void handleRequest(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response) override
    {
        SHttpTestRequest received;
        received.strMethod = request.getMethod();
        received.strTarget = request.getURI();
        // A header sent more than once keeps only its last value, since each assignment replaces
        // the one before.
        for (const auto& header : request)
            received.mapHeaders[ToLower(header.first)] = header.second;
        // The body is read to its end before Answer records the request, so a test woken by
        // WaitForRequests finds it complete.
        Poco::StreamCopier::copyToString(request.stream(), received.strBody);
        const SHttpTestReply reply = m_responder.Answer(received);

        response.setStatus(static_cast<Poco::Net::HTTPResponse::HTTPStatus>(reply.nStatus));
        // For a reply with a body, setContentType below replaces a Content-Type given in
        // vecHeaders; a 204 or 304 returns earlier and keeps it.
        for (const auto& header : reply.vecHeaders)
            response.set(header.first, header.second);
        if (HasNoBody(reply.nStatus))
        {
            response.send();
            return;
        }
        response.setContentType(reply.strContentType);
        // Two or more pieces go out chunked, with a flush after each so that they do not merge in
        // the stream's buffer. One piece, or none, is sent with a Content-Length, which is 0 for
        // none.
        if (reply.vecPieces.size() > 1)
        {
            response.setChunkedTransferEncoding(true);
            std::ostream& out = response.send();
            for (const std::string& piece : reply.vecPieces)
            {
                out << piece;
                out.flush();
            }
            return;
        }
        const std::string body = reply.vecPieces.empty() ? std::string() : reply.vecPieces.front();
        response.setContentLength(static_cast<std::streamsize>(body.size()));
        response.send() << body;
    }

private:
    CHttpTestResponder& m_responder;
};

class CHandlerFactory : public Poco::Net::HTTPRequestHandlerFactory
{
public:
    explicit CHandlerFactory(CHttpTestResponder& responder) : m_responder(responder) {}
    Poco::Net::HTTPRequestHandler* createRequestHandler(const Poco::Net::HTTPServerRequest&) override
    {
        // The server deletes the handler once the request is done.
        return new CHandler(m_responder);
    }

private:
    CHttpTestResponder& m_responder;
};
} // namespace

CHttpTestResponder::CHttpTestResponder(THandler handler) : m_handler(std::move(handler))
{
    // A client that gives up closes its connection; a late reply to it must not end the test.
    std::signal(SIGPIPE, SIG_IGN);
    // Port 0 lets the system pick a free port, which is read back here for Port().
    Poco::Net::ServerSocket socket(Poco::Net::SocketAddress("127.0.0.1", 0));
    m_nPort = socket.address().port();
    // A held reply keeps its thread, so 16 held at once leave none for a further request.
    m_pPool = std::make_unique<Poco::ThreadPool>(2, 16);
    Poco::Net::HTTPServerParams::Ptr params = new Poco::Net::HTTPServerParams;
    params->setMaxThreads(16);
    params->setKeepAlive(false);
    m_pServer = std::make_unique<Poco::Net::HTTPServer>(new CHandlerFactory(*this), *m_pPool, socket, params);
    m_pServer->start();
}

CHttpTestResponder::~CHttpTestResponder()
{
    {
        // The flag must be set before the server stops: a handler still waiting in Answer would
        // block joinAll below. Setting it under the mutex keeps a waiter from missing the wake-up
        // between its check and its sleep.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStopping = true;
    }
    m_changed.notify_all();
    m_pServer->stopAll(true);
    m_pServer.reset();
    m_pPool->joinAll();
}

SHttpTestReply CHttpTestResponder::Answer(const SHttpTestRequest& request)
{
    // The handler runs without the lock, so it may call Requests or ReleaseHeld, but several calls
    // can overlap and must cope with that. The request is recorded only after the handler returns.
    SHttpTestReply reply = m_handler(request);
    std::unique_lock<std::mutex> lock(m_mutex);
    m_vecRequests.push_back(request);
    m_changed.notify_all();
    if (reply.bHold)
    {
        // Read under the same lock as the recording, so a ReleaseHeld that follows a successful
        // WaitForRequests does reach this reply. Held at 0, it goes out when the count becomes 1;
        // one held after that waits for 2.
        const int release = m_nRelease;
        m_changed.wait(lock, [this, release] { return m_bStopping || m_nRelease != release; });
    }
    return reply;
}

std::vector<SHttpTestRequest> CHttpTestResponder::Requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_vecRequests;
}

void CHttpTestResponder::ClearRequests()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_vecRequests.clear();
}

bool CHttpTestResponder::WaitForRequests(size_t count, std::chrono::milliseconds deadline)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Counts what is recorded since the last ClearRequests, so requests that came before the call
    // count too.
    return m_changed.wait_for(lock, deadline, [this, count] { return m_vecRequests.size() >= count; });
}

void CHttpTestResponder::ReleaseHeld()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_nRelease;
    }
    m_changed.notify_all();
}
