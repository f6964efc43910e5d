// readNumber + toLong32 + formatBits per entry over a mixed corpus, beside glibc's strtod
// followed by lrint on the same corpus, in the same run; prints the ratio.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "foundation/run_hooks.h"
#include "number/number_reader.h"
#include "program/bit_formatter.h"

using namespace velmorique;

namespace {

std::vector<std::string> corpus() {
    std::mt19937 rng(42);
    std::vector<std::string> entries;
    auto pick = [&](int n) { return static_cast<int>(rng() % n); };
    for (int i = 0; i < 4096; ++i) {
        switch (pick(6)) {
            case 0: entries.push_back(std::to_string(pick(100000))); break;
            case 1: entries.push_back(std::to_string(static_cast<int64_t>(rng()) - 2147483648LL)); break;
            case 2: entries.push_back(std::to_string(pick(1000)) + "." + std::to_string(pick(1000))); break;
            case 3: entries.push_back(std::to_string(pick(10)) + "." + std::to_string(pick(100)) + "E" + std::to_string(pick(8))); break;
            case 4: entries.push_back("-" + std::to_string(pick(65536))); break;
            default: entries.push_back(std::to_string(pick(32768)) + ".5"); break;
        }
    }
    return entries;
}

// Nothing ever waits at its check points, as in a redirected run without signals.
struct QuietWord {
    Attention word;
};

struct Quiet : QuietWord, RunHooks {
    Quiet() : RunHooks(word) {}
    void takeCheckpoint() override {}
    void endOnBreak() override { std::abort(); }
};

const std::vector<std::string>& entries() {
    static const std::vector<std::string> all = corpus();
    return all;
}

void velmoriqueReader(benchmark::State& state) {
    std::vector<Text> texts(entries().begin(), entries().end());
    ProgramState program;
    Quiet hooks;
    std::size_t i = 0;
    for (auto _ : state) {
        program.value = toLong32(readNumber(texts[i++ & 4095]));
        formatBits(program, hooks);
        benchmark::DoNotOptimize(program.resultText);
    }
    state.SetItemsProcessed(state.iterations());
}

void velmoriqueReadOnly(benchmark::State& state) {
    std::vector<Text> texts(entries().begin(), entries().end());
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(toLong32(readNumber(texts[i++ & 4095])));
    state.SetItemsProcessed(state.iterations());
}

void strtodLrint(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        const long v = std::lrint(std::strtod(entries()[i++ & 4095].c_str(), nullptr));
        benchmark::DoNotOptimize(v);
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(velmoriqueReader);
BENCHMARK(velmoriqueReadOnly);
BENCHMARK(strtodLrint);

// Collects the time per entry of each benchmark to print their ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) perEntry[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> perEntry;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double baseline = reporter.perEntry["strtodLrint"];
    for (const auto& [name, label] : {std::pair<std::string, std::string>{"velmoriqueReader", "readNumber+toLong32+formatBits"},
                                      {"velmoriqueReadOnly", "readNumber+toLong32"}}) {
        const double ours = reporter.perEntry[name];
        if (ours > 0 && baseline > 0)
            std::printf("%s / strtod+lrint: %.2f (below 1 is faster)\n", label.c_str(), ours / baseline);
    }
    return 0;
}
