// Tests of the HTTP client from several threads at once, as device records run their exchanges:
// each thread sets up libcurl's global state, makes its requests and cleans up.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "QDCURLWrapper.h"
#include "QDHttpClient.h"
#include "support/HttpTestResponder.h"

namespace
{
// Several threads share one libcurl wrapper while each drives its own HTTP clients against a local
// responder that echoes the body. The workers report trouble through an atomic counter, and the
// main thread checks the totals after joining them, when nothing else touches the counter.
const int kThreads = 4;
const int kRequestsPerThread = 5;

TEST(HttpClientThreadTest, ConcurrentExchangesShareTheGlobalState)
{
    CHttpTestResponder responder([](const SHttpTestRequest& request) {
        SHttpTestReply reply;
        reply.vecPieces = {request.strBody};
        return reply;
    });
    CQDCURLWrapper* curl = CQDCURLWrapper::GetInstance();
    ASSERT_NE(curl, nullptr);
    std::atomic<int> failures(0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        // t is captured by value because the loop changes it while the thread runs; the other
        // locals outlive the joins.
        threads.emplace_back([&, t] {
            if (curl->GlobalInit(CURL_GLOBAL_ALL) != CURLE_OK)
                ++failures;
            for (int i = 0; i < kRequestsPerThread; ++i)
            {
                CQDHttpClient client(CQDString("127.0.0.1"), responder.Port());
                const std::string body = std::to_string(t) + "/" + std::to_string(i);
                QDHTTP_REPLY reply = {nullptr, 0};
                // The body differs for every request, such as 2/3 for thread 2, so a reply that
                // belongs to another thread fails the comparison.
                if (client.ExecRequest(QDHTTP_POST, CQDString("/echo"), body.c_str(), &reply) != QDCOMM_SUCCESS ||
                    reply.data == nullptr || body != reply.data)
                    ++failures;
                std::free(reply.data);
            }
            curl->GlobalCleanup();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(responder.Requests().size(), static_cast<size_t>(kThreads * kRequestsPerThread));
    // One cleanup per init brings the shared count back to 0.
    EXPECT_EQ(curl->GetInitCount(), 0);
    EXPECT_FALSE(curl->IsGlobalInit());
}
} // namespace
