// The reader (read and round to 32 bits) over a corpus of decimal entries of the kinds
// users type, beside glibc's strtod, std::from_chars and fast_float, each followed by
// lrint, on the same entries in the same run; the reader without its short-decimal
// shortcut (readNumber and toLong32); and the reader with the bit formatter.
// Prints each one's time per entry as a ratio to fast_float + lrint.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#if VELMORIQUE_HAVE_FAST_FLOAT
#include <fast_float/fast_float.h>
#endif

#include "number/number_reader.h"
#include "program/bit_formatter.h"

using namespace velmorique;

namespace {

// Integers small and large, negative ones, fractions, exponents and halves: every entry
// a decimal number that all the readers compared here understand.
std::vector<std::string> corpus() {
    std::mt19937 rng(42);
    std::vector<std::string> entries;
    auto pick = [&](int n) { return static_cast<int>(rng() % n); };
    for (int i = 0; i < 4096; ++i) {
        switch (pick(6)) {
            case 0: entries.push_back(std::to_string(pick(100000))); break;
            case 1: entries.push_back(std::to_string(static_cast<int64_t>(rng()) - 2147483648LL)); break;
            case 2: entries.push_back(std::to_string(pick(1000)) + "." + std::to_string(pick(1000))); break;
            case 3:
                entries.push_back(std::to_string(pick(10)) + "." + std::to_string(pick(100)) + "E" +
                                  std::to_string(pick(8)));
                break;
            case 4: entries.push_back(std::string("-").append(std::to_string(pick(65536)))); break;
            default: entries.push_back(std::to_string(pick(32768)) + ".5"); break;
        }
    }
    return entries;
}

const std::vector<std::string>& entries() {
    static const std::vector<std::string> all = corpus();
    return all;
}

void velmoriqueReadAndFormat(benchmark::State& state) {
    std::vector<Text> texts(entries().begin(), entries().end());
    ProgramState program;
    std::size_t i = 0;
    for (auto _ : state) {
        program.value = readLong32(texts[i++ & 4095]);
        formatBits(program);
        benchmark::DoNotOptimize(program.resultText);
    }
    state.SetItemsProcessed(state.iterations());
}

void velmoriqueRead(benchmark::State& state) {
    std::vector<Text> texts(entries().begin(), entries().end());
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(readLong32(texts[i++ & 4095]));
    state.SetItemsProcessed(state.iterations());
}

void velmoriqueReadThePlainWay(benchmark::State& state) {
    std::vector<Text> texts(entries().begin(), entries().end());
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(toLong32(readNumber(texts[i++ & 4095])));
    state.SetItemsProcessed(state.iterations());
}

void strtodLrint(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(std::lrint(std::strtod(entries()[i++ & 4095].c_str(), nullptr)));
    state.SetItemsProcessed(state.iterations());
}

void fromCharsLrint(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string& e = entries()[i++ & 4095];
        double value = 0;
        std::from_chars(e.data(), e.data() + e.size(), value);
        benchmark::DoNotOptimize(std::lrint(value));
    }
    state.SetItemsProcessed(state.iterations());
}

// The fastest of the repetitions: on a shared machine the one least disturbed.
double fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

BENCHMARK(velmoriqueReadAndFormat)->ComputeStatistics("min", fastest);
BENCHMARK(velmoriqueRead)->ComputeStatistics("min", fastest);
BENCHMARK(velmoriqueReadThePlainWay)->ComputeStatistics("min", fastest);
BENCHMARK(strtodLrint)->ComputeStatistics("min", fastest);
BENCHMARK(fromCharsLrint)->ComputeStatistics("min", fastest);

#if VELMORIQUE_HAVE_FAST_FLOAT
void fastFloatLrint(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string& e = entries()[i++ & 4095];
        double value = 0;
        fast_float::from_chars(e.data(), e.data() + e.size(), value);
        benchmark::DoNotOptimize(std::lrint(value));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(fastFloatLrint)->ComputeStatistics("min", fastest);
#endif

// Collects each benchmark's fastest time per entry to print the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min")
                perEntry[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> perEntry;
};

}  // namespace

int main(int argc, char** argv) {
    // The machine is shared: many short repetitions of every benchmark in random order,
    // compared by their fastest, unless the command line asks otherwise.
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=30", interleave = "--benchmark_enable_random_interleaving=true",
                aggregates = "--benchmark_report_aggregates_only=true", minTime = "--benchmark_min_time=0.1";
    if (argc == 1) args.insert(args.end(), {repetitions.data(), interleave.data(), aggregates.data(), minTime.data()});
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::string baseline = reporter.perEntry.count("fastFloatLrint") ? "fastFloatLrint" : "strtodLrint";
    const double base = reporter.perEntry[baseline];
    for (const auto& [name, perEntry] : reporter.perEntry)
        if (base > 0 && name != baseline)
            std::printf("%s / %s: %.2f (below 1 is faster)\n", name.c_str(), baseline.c_str(), perEntry / base);
    const double shortcut = reporter.perEntry["velmoriqueRead"], plain = reporter.perEntry["velmoriqueReadThePlainWay"];
    if (plain > 0)
        std::printf("velmoriqueRead / velmoriqueReadThePlainWay: %.2f (the short-decimal shortcut)\n",
                    shortcut / plain);
    return 0;
}
