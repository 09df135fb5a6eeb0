// ComputeDiff on the workloads in memory, so engine time can be told apart from process time, and
// the same alignment of sides held as UTF-8, as the headless command runs it.

#include "diff/diffengine.h"
#include "diff/diffrows.h"
#include "diff/leftmostlcs.h"
#include "diff/linekeys.h"
#include "workloads.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

const workloads::TWorkload& Workload(int index) {
  static const std::vector<workloads::TWorkload> all = workloads::All();
  return all[index];
}

void ComputeDiffOn(benchmark::State& state) {
  const workloads::TWorkload& w = Workload(int(state.range(0)));
  state.SetLabel(w.Name);
  qsizetype rows = 0;
  for (auto _ : state) rows = ComputeDiff(w.Left, w.Right, TDiffOptions{}).size();
  state.counters["rows"] = double(rows);
}

TUtf8Lines AsUtf8(const QStringList& lines) {
  QByteArray text;
  for (const QString& line : lines) text += line.toUtf8() + '\n';
  return TUtf8Lines(text);
}

// The headless command's engine: sides held as UTF-8, the rows walked rather than collected.
void Utf8SidesOn(benchmark::State& state) {
  const workloads::TWorkload& w = Workload(int(state.range(0)));
  state.SetLabel(w.Name);
  const TUtf8Lines left = AsUtf8(w.Left), right = AsUtf8(w.Right);
  qsizetype rows = 0;
  for (auto _ : state) {
    rows = 0;
    ForEachRow(ComputeMatches(left, right, {}), left, right, {}, [&rows](const TDiffItem&) { ++rows; });
  }
  state.counters["rows"] = double(rows);
}

// Key interning alone, with the options that rewrite most lines.
void KeysOn(benchmark::State& state) {
  const workloads::TWorkload& w = Workload(int(state.range(0)));
  state.SetLabel(w.Name);
  TDiffOptions options;
  options.IgnoreCase = state.range(1) != 0;
  options.IgnoreWsAmount = state.range(1) != 0;
  for (auto _ : state) benchmark::DoNotOptimize(InternKeys(w.Left, w.Right, options));
}

// The common subsequence alone, with and without a second thread.
void SubsequenceOn(benchmark::State& state) {
  const workloads::TWorkload& w = Workload(int(state.range(0)));
  const TLineIds ids = InternKeys(w.Left, w.Right, TDiffOptions{});
  TAlignTuning tuning;
  tuning.ParallelDepth = int(state.range(1));
  state.SetLabel(std::string(w.Name) + (tuning.ParallelDepth ? " threads" : " one thread"));
  for (auto _ : state) benchmark::DoNotOptimize(LeftmostLcs(ids.Left, ids.Right, ids.DistinctCount, tuning));
}

// The machine is shared: the fastest of the repetitions is the steadiest figure.
double Fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

}  // namespace

BENCHMARK(ComputeDiffOn)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);
BENCHMARK(Utf8SidesOn)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);
BENCHMARK(KeysOn)->ArgsProduct({{0, 2}, {0, 1}})->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);
BENCHMARK(SubsequenceOn)
    ->ArgsProduct({{0, 2, 3, 4, 5}, {0, 2}})
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Fastest);

BENCHMARK_MAIN();
