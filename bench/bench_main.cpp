#include <benchmark/benchmark.h>

// Every bench/*.cpp registers its benchmarks; this is the one entry point.
BENCHMARK_MAIN();
