// The pretty-printer on a 100 MB JSON document, as ratios against `jq .` and against plain copies
// of the same bytes, measured in one run. A fraction_of_copy_* counter is the printer's speed over
// one copy's: copy_fresh copies into a new std::string (new memory, first-touch page faults on
// small pages), copy_output_alloc into a buffer obtained and grown exactly as the printer's output
// is (the same up-front reservation and huge-page advice), memcpy_warm into memory already
// touched (no page faults: the plain cost of moving the bytes). print_cpu_ms is the printer's own
// CPU time (page faults included), which other work on a busy machine inflates less than the
// wall-clock readings.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "http/output_buffer.h"
#include "http/pretty_print_size.h"
#include "http/pretty_printer.h"
#include "support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

// An API-like document: an array of records with short and long strings, numbers, booleans,
// nulls, nested objects and arrays, some escapes and non-ASCII text.
std::string makeDocument(std::size_t targetBytes) {
  std::string doc = "[";
  doc.reserve(targetBytes + 4096);
  for (std::size_t i = 0; doc.size() < targetBytes; ++i) {
    if (i > 0) doc += ',';
    std::string n = std::to_string(i);
    doc += "{\"id\":" + n + ",\"uuid\":\"7f3c" + n +
           "-2b1a-4c9e-9d1e-5a6b7c8d9e0f\",\"name\":\"User " + n + "\",\"email\":\"user" + n +
           "@example.com\",\"active\":" + (i % 3 ? "true" : "false") +
           ",\"score\":" + std::to_string(i % 1000) + ".25,\"ratio\":-1.5e-3,\"manager\":null," +
           "\"tags\":[\"alpha\",\"beta\",\"gamma\"],\"address\":{\"street\":\"" + n +
           " Main Street\",\"city\":\"Springfield\",\"zip\":\"12345\",\"geo\":[40.7128,-74.006]}," +
           "\"bio\":\"Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod "
           "tempor incididunt ut labore et dolore magna aliqua. \\\"Quoted\\\" and caf\xc3\xa9.\","
           "\"history\":[{\"at\":1700000000" +
           n + ",\"event\":\"login\"},{\"at\":1700000100,\"event\":\"logout\"}],\"extra\":{}}";
  }
  doc += "]";
  return doc;
}

double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <class F>
double bestSeconds(int runs, F&& f) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    auto start = Clock::now();
    f();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

void PrettyPrinter100MB(benchmark::State& state) {
  const std::string doc = makeDocument(100u * 1000 * 1000);
  qd::test::TempDir dir;
  const std::string path = dir.file("doc.json");
  std::ofstream(path, std::ios::binary) << doc;

  double printSeconds = 0, copySeconds = 0, allocCopySeconds = 0, warmCopySeconds = 0;
  double jqSeconds = 0, printCpuSeconds = 1e30;
  std::size_t outputBytes = 0;
  for (auto _ : state) {
    printSeconds = bestSeconds(3, [&] {
      const double cpuStart = threadCpuSeconds();
      std::string out = qd::prettyPrintJson(doc);
      printCpuSeconds = std::min(printCpuSeconds, threadCpuSeconds() - cpuStart);
      outputBytes = out.size();
      benchmark::DoNotOptimize(out.data());
    });
    copySeconds = bestSeconds(3, [&] {
      std::string copy(doc);
      benchmark::DoNotOptimize(copy.data());
    });
    allocCopySeconds = bestSeconds(3, [&] {
      qd::OutputBuffer out(doc.size() + doc.size() / 4);
      out.append(doc.data(), doc.size());
      std::string copy = out.take();
      benchmark::DoNotOptimize(copy.data());
    });
    std::string target(doc.size(), '\0');
    warmCopySeconds = bestSeconds(3, [&] {
      std::memcpy(target.data(), doc.data(), doc.size());
      benchmark::DoNotOptimize(target.data());
    });
    jqSeconds = bestSeconds(1, [&] {
      std::string command = "jq . '" + path + "' > /dev/null";
      if (std::system(command.c_str()) != 0) state.SkipWithError("jq failed");
    });
    state.SetIterationTime(printSeconds);
  }
  if (outputBytes == doc.size()) state.SkipWithError("the printer gave the document up");
  state.counters["input_MB"] = static_cast<double>(doc.size()) / 1e6;
  state.counters["output_MB"] = static_cast<double>(outputBytes) / 1e6;
  state.counters["print_ms"] = printSeconds * 1e3;
  state.counters["print_cpu_ms"] = printCpuSeconds * 1e3;
  state.counters["copy_ms"] = copySeconds * 1e3;
  state.counters["copy_output_alloc_ms"] = allocCopySeconds * 1e3;
  state.counters["memcpy_warm_ms"] = warmCopySeconds * 1e3;
  state.counters["jq_ms"] = jqSeconds * 1e3;
  state.counters["print_GBps"] = static_cast<double>(doc.size()) / printSeconds / 1e9;
  state.counters["x_faster_than_jq"] = jqSeconds / printSeconds;  // target >= 60
  // Target >= 0.1 of a plain copy; the strictest reading is against memcpy_warm.
  state.counters["fraction_of_copy_fresh"] = copySeconds / printSeconds;
  state.counters["fraction_of_copy_output_alloc"] = allocCopySeconds / printSeconds;
  state.counters["fraction_of_memcpy_warm"] = warmCopySeconds / printSeconds;
}
BENCHMARK(PrettyPrinter100MB)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// What an answer that is sent while it is printed costs before its first byte (finding the
// printed length without printing) and in all (printing in 4 MiB pieces, each let go of at once
// as if sent), against the whole print in one buffer, on the same 100 MB document.
void PrettyPrintedSize100MB(benchmark::State& state) {
  const std::string doc = makeDocument(100u * 1000 * 1000);
  double sizeSeconds = 0, piecesSeconds = 0, wholeSeconds = 0, sizeCpuSeconds = 1e30;
  std::size_t size = 0, pieced = 0;
  for (auto _ : state) {
    sizeSeconds = bestSeconds(3, [&] {
      const double cpuStart = threadCpuSeconds();
      size = qd::prettyPrintedSize(doc, qd::prettyPrintBudget(doc.size())).value_or(0);
      sizeCpuSeconds = std::min(sizeCpuSeconds, threadCpuSeconds() - cpuStart);
    });
    piecesSeconds = bestSeconds(3, [&] {
      pieced = 0;
      qd::prettyPrintJsonInPieces(doc, 4 * 1024 * 1024, [&](qd::SharedBytes piece) {
        pieced += piece.size();
        benchmark::DoNotOptimize(piece.view().data());
      });
    });
    wholeSeconds = bestSeconds(3, [&] {
      std::string out = qd::prettyPrintJson(doc);
      benchmark::DoNotOptimize(out.data());
    });
    state.SetIterationTime(sizeSeconds);
  }
  if (size == 0 || pieced != size) state.SkipWithError("the length and the pieces disagree");
  state.counters["size_ms"] = sizeSeconds * 1e3;
  state.counters["size_cpu_ms"] = sizeCpuSeconds * 1e3;
  state.counters["pieces_ms"] = piecesSeconds * 1e3;
  state.counters["whole_ms"] = wholeSeconds * 1e3;
  state.counters["size_fraction_of_whole"] = sizeSeconds / wholeSeconds;
}
BENCHMARK(PrettyPrintedSize100MB)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
