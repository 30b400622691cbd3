// plugins tests
// The plug-in's registry over the fake backend, and its text helpers: accepted product names,
// comparison of names that may be NULL, delimiting, and the handles past the 32-bit limit.
#include <cstdint>
#include <mutex>
#include <string>

#include <gtest/gtest.h>

#include "RQIOUSB.h"
#include "RQStringUtility.h"
#include "support/FakeUsbBackend.h"
#include "support/FakeUsbPrinter.h"

namespace
{

// Checks the text helpers from tables and the registry's handle numbering against a fake backend.
// The accepted product names hold both "KAVRO" and "ZK-W", or both "RQ-" and "Wi-Fi", in either
// order; one part from each pair, as in "KAVRO Wi-Fi", is refused. Each table row goes into
// SCOPED_TRACE, so a failing check tells which input caused it. The registry test moves the handle
// counter close to its limit through a subclass, because opening devices that often is not
// practical.
TEST(RQIOUSBTest, IsMatchProductNameWantsBothPartsOfOnePairCaseSensitively)
{
    struct Row
    {
        const char* szProduct;
        bool bAccepted;
    };
    const Row rows[] = {
        {"KAVRO ZK-W1", true},
        {"ZK-W2 by KAVRO", true},
        {"RQ-K7100 Wi-Fi", true},
        {"Wi-Fi box RQ-7", true},
        {"RQ-K7100", false},
        {"KAVRO ZK-X1", false},
        {"kavro zk-w1", false},
        {"RQ-K7100 WiFi", false},
        {"KAVRO Wi-Fi", false},
        {"", false},
        {nullptr, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.szProduct != nullptr ? row.szProduct : "NULL");
        EXPECT_EQ(row.bAccepted, CRQIOUSB::IsMatchProductName(row.szProduct));
    }
}

// Two NULLs give -1, so two missing names do not count as equal. The U+00E9 row guards against
// comparing signed chars: its first byte 0xC3 would be negative there and sort before 'z' (0x7A).
TEST(RQIOUSBTest, SafeCompareOrdersNullFirstAndTextsByCodePoints)
{
    struct Row
    {
        const char* szName;
        const char* szLeft;
        const char* szRight;
        uint32_t nOptions;
        int nExpected;
    };
    const Row rows[] = {
        {"left NULL", nullptr, "a", 0, -1},
        {"right NULL", "a", nullptr, 0, 1},
        {"both NULL", nullptr, nullptr, 0, -1},
        {"equal", "ABC123", "ABC123", 0, 0},
        {"empty texts", "", "", 0, 0},
        {"less", "ABC122", "ABC123", 0, -1},
        {"greater", "ABC124", "ABC123", 0, 1},
        {"prefix first", "ABC", "ABC1", 0, -1},
        {"upper case before lower", "ABC", "abc", RQ_COMPARE_ANCHORED, -1},
        {"case folded", "KAVRO zk-w1", "kavro ZK-W1", RQ_COMPARE_CASE_INSENSITIVE, 0},
        {"U+00E9 after z", "\xC3\xA9", "z", 0, 1},
        {"U+0100 after U+00FF", "\xC4\x80", "\xC3\xBF", 0, 1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.szName);
        EXPECT_EQ(row.nExpected, SafeCFStringCompare(row.szLeft, row.szRight, row.nOptions));
        // SafeCFStrCmp takes no options, so the case-folded row is left out: without folding, 'K'
        // (0x4B) sorts before 'k' (0x6B) and the two texts differ.
        if (row.nOptions == 0 || row.nOptions == RQ_COMPARE_ANCHORED)
        {
            EXPECT_EQ(row.nExpected, SafeCFStrCmp(row.szLeft, row.szRight));
        }
    }
}

// Positions count bytes, and a range that cannot be cut comes back unchanged. In "a:b:c" the range
// {2, 3} starts after the colon at 1 and finds the one at 3, so its length becomes 3 - 2 = 1. In
// "ab::" the delimiter covers bytes 2 and 3 while {0, 3} ends before byte 3, so it does not count.
TEST(RQIOUSBTest, DeliminateSubstringEndsTheRangeBeforeTheFirstDelimiterInsideIt)
{
    struct Row
    {
        const char* szName;
        const char* szText;
        const char* szDelimiter;
        RQ_RANGE range;
        RQ_RANGE expected;
    };
    const Row rows[] = {
        {"whole text", "KAVRO ZK-W1:ABC", ":", {0, 15}, {0, 11}},
        {"from inside", "a:b:c", ":", {2, 3}, {2, 1}},
        {"delimiter at the start", ":abc", ":", {0, 4}, {0, 0}},
        {"delimiter only before the range", "a:bc", ":", {2, 2}, {2, 2}},
        {"delimiter across the range's end", "ab::", "::", {0, 3}, {0, 3}},
        {"longer delimiter", "KAVRO ZK-W1 - ABC", " - ", {0, 17}, {0, 11}},
        {"multi-byte delimiter", "a\xE2\x86\x92" "b", "\xE2\x86\x92", {0, 5}, {0, 1}},
        {"empty delimiter", "a:b", "", {0, 3}, {0, 3}},
        {"NULL delimiter", "a:b", nullptr, {0, 3}, {0, 3}},
        {"NULL text", nullptr, ":", {0, 3}, {0, 3}},
        {"range past the end", "a:b", ":", {1, 5}, {1, 5}},
        {"range after the end", "a:b", ":", {4, 0}, {4, 0}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.szName);
        const RQ_RANGE range = DeliminateSubstring(row.szText, row.szDelimiter, row.range);
        EXPECT_EQ(row.expected.nLocation, range.nLocation);
        EXPECT_EQ(row.expected.nLength, range.nLength);
    }
}

// A registry whose last handle a test sets.
class CRegistryAtHandle : public CRQIOUSB
{
public:
    using CRQIOUSB::CRQIOUSB;
    // The next successful Open counts on from this value, skipping 0 and handles still open.
    void SetLastHandle(uint32_t nHandle) { m_nLastHandle = nHandle; }
};

TEST(RQIOUSBTest, HandlesWrapPastZeroToOneAndSkipTheHandlesStillOpen)
{
    CFakeUsbBackend backend;
    backend.AddDevice(FakePrinter(u"KAVRO ZK-W1", u"A"));
    backend.AddDevice(FakePrinter(u"KAVRO ZK-W1", u"B"));
    backend.AddDevice(FakePrinter(u"KAVRO ZK-W1", u"C"));
    std::mutex mutexRegistry;
    CRegistryAtHandle registry(backend, mutexRegistry);

    EXPECT_EQ(1u, registry.Open("KAVRO ZK-W1", "A"));
    registry.SetLastHandle(UINT32_MAX - 1);
    EXPECT_EQ(UINT32_MAX, registry.Open("KAVRO ZK-W1", "B"));
    // 0 is never a handle, and 1 is still open.
    EXPECT_EQ(2u, registry.Open("KAVRO ZK-W1", "C"));
    uint8_t bytes[] = {1, 2, 3};
    uint32_t nLength = sizeof bytes;
    EXPECT_EQ(RQ_RESULT_SUCCESS, registry.Write(UINT32_MAX, bytes, &nLength, 0));
    // Device key 2 is "B", the second device added: the largest handle still leads to its own
    // device.
    EXPECT_EQ(2u, backend.Events("bulk").back().nDeviceKey);
    EXPECT_EQ(RQ_RESULT_SUCCESS, registry.Close(1));
    EXPECT_EQ(RQ_RESULT_SUCCESS, registry.Close(2));
    EXPECT_EQ(RQ_RESULT_SUCCESS, registry.Close(UINT32_MAX));
    EXPECT_EQ(0, backend.OpenHandles());
}

}  // namespace
