// Benchmarks of CQDVariant: copies, conversions and script arithmetic, in operations per second.
#include <benchmark/benchmark.h>

#include "QDVariant.h"

namespace
{
CQDVariant IntValue(int n)
{
    CQDVariant v;
    v.SetInt(n);
    return v;
}

// The text is handed over marked as UTF-8; the literals passed in this file are plain ASCII, which
// has the same bytes in UTF-8.
CQDVariant StringValue(const char* text)
{
    CQDVariant v;
    v.SetString(text, QD_CHARSET_UTF8);
    return v;
}

void BM_CopyInt(benchmark::State& state)
{
    const CQDVariant source = IntValue(12345);
    for (auto _ : state)
    {
        // Built and destroyed within the pass, so the time covers the destructor as well as the
        // copy.
        CQDVariant copy(source);
        benchmark::DoNotOptimize(copy);
    }
    // Each pass does one operation, so the pass count is the item count: 1,000,000 passes in 0.05
    // s are reported as 20 million items per second.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CopyInt);

void BM_CopyString(benchmark::State& state)
{
    const CQDVariant source = StringValue("192.168.100.200 printer in room 4");
    for (auto _ : state)
    {
        CQDVariant copy(source);
        benchmark::DoNotOptimize(copy);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CopyString);

void BM_CopyBinary(benchmark::State& state)
{
    unsigned char bytes[64] = {};
    CQDVariant source;
    // The length comes from the array itself, 64 bytes, and follows if the array is resized.
    source.SetBinary(bytes, sizeof bytes);
    for (auto _ : state)
    {
        CQDVariant copy(source);
        benchmark::DoNotOptimize(copy);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CopyBinary);

void BM_AssignIntSameValue(benchmark::State& state)
{
    const CQDVariant source = IntValue(7);
    // The target starts with the same type and value as the source, so every pass, the first
    // included, assigns 7 over 7.
    CQDVariant target = IntValue(7);
    for (auto _ : state)
    {
        target = source;
        benchmark::DoNotOptimize(target);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AssignIntSameValue);

void BM_StringToInt(benchmark::State& state)
{
    const CQDVariant source = StringValue("-123456");
    for (auto _ : state)
        benchmark::DoNotOptimize(source.ToInt(0));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StringToInt);

void BM_IntToString(benchmark::State& state)
{
    const CQDVariant source = IntValue(-123456);
    for (auto _ : state)
    {
        CQDString text = source.ToString(nullptr);
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IntToString);

void BM_IntToDouble(benchmark::State& state)
{
    const CQDVariant source = IntValue(42);
    for (auto _ : state)
        benchmark::DoNotOptimize(source.ToDouble(0.0));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IntToDouble);

void BM_ChangeTypeStringToInt(benchmark::State& state)
{
    const CQDVariant source = StringValue("8080");
    // Kept across passes: from the second pass on, the target already holds the previous result.
    // The source stays a separate const string, so each pass has the text "8080" to convert;
    // converting one variant in place would leave later passes no string.
    CQDVariant target;
    for (auto _ : state)
    {
        target.ChangeType(QD_VT_INT, source);
        benchmark::DoNotOptimize(target);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ChangeTypeStringToInt);

void BM_IntPlusInt(benchmark::State& state)
{
    const CQDVariant a = IntValue(40000);
    const CQDVariant b = IntValue(2);
    for (auto _ : state)
    {
        CQDVariant sum = a + b;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IntPlusInt);

void BM_DoubleTimesInt(benchmark::State& state)
{
    // Set up by hand because the operands differ in type: a double times an int.
    CQDVariant a;
    a.SetDouble(1.5);
    const CQDVariant b = IntValue(3);
    for (auto _ : state)
    {
        CQDVariant product = a * b;
        benchmark::DoNotOptimize(product);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DoubleTimesInt);

void BM_StringPlusInt(benchmark::State& state)
{
    const CQDVariant a = StringValue("value=");
    const CQDVariant b = IntValue(5);
    for (auto _ : state)
    {
        CQDVariant joined = a + b;
        benchmark::DoNotOptimize(joined);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StringPlusInt);

void BM_IntLessThanString(benchmark::State& state)
{
    const CQDVariant a = IntValue(10);
    // Numeric and text order disagree on this pair: as numbers 10 < 9 is false, as text "10" sorts
    // before "9". The result is only kept alive, not checked.
    const CQDVariant b = StringValue("9");
    for (auto _ : state)
        benchmark::DoNotOptimize(a < b);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IntLessThanString);
} // namespace

// Defines main, so it stands outside the unnamed namespace; inside, main would not be the
// program's entry point.
BENCHMARK_MAIN();
