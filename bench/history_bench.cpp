// History writes with bodies at the 2 MiB storage limit: how many sends per second the history can
// record with retention trimming to the newest rows, what listing costs on such a table, and how
// big the file gets compared with the bound retention promises (kHistoryKeep full-size bodies).
#include <benchmark/benchmark.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <filesystem>
#include <memory>
#include <string>

#include "db/database.h"
#include "http/history_store.h"
#include "support/temp_dir.h"

namespace qd {
namespace {

constexpr int kRows = 5000;

struct FilledHistory {
  test::TempDir dir;
  std::unique_ptr<Db> db = std::make_unique<Db>(openDatabase(dir.path()));
  bool filled = false;

  std::uintmax_t fileBytes(const char* suffix) const {
    std::error_code ec;
    auto size = std::filesystem::file_size(dir.file(std::string(kDbFileName) + suffix), ec);
    return ec ? 0 : size;
  }
};

FilledHistory& history() {
  static FilledHistory instance;
  return instance;
}

HistoryRow sampleRow(const std::string& body) {
  HistoryRow row;
  row.itemId = "6f1c2a8e-1d1b-4f7e-9a51-3c2d0b7e9f10";
  row.name = "Download report";
  row.method = "GET";
  row.url = "http://127.0.0.1:8080/reports/latest?format=json";
  row.status = 200;
  row.durationMs = 42.0;
  row.size = static_cast<std::int64_t>(body.size());
  row.request = R"({"method":"GET","url":"http://127.0.0.1:8080/reports/latest?format=json"})";
  row.response = R"({"execId":"x","status":200,"statusText":"OK","historyId":null,"jar":null})";
  row.body = body;
  return row;
}

// Each insert takes the database lock on its own, as a send does.
void BM_HistoryInsert2MiB(benchmark::State& state) {
  FilledHistory& h = history();
  std::string body(kHistoryBodyLimit, 'b');
  HistoryRow row = sampleRow(body);
  std::int64_t inserted = 0;
  for (auto _ : state) {
    for (int i = 0; i < kRows; ++i) {
      body[static_cast<std::size_t>(i) % body.size()] ^= 1;  // no two bodies alike
      h.db->with([&](qd::Connection& db) { insertHistory(db, row); });
      ++inserted;
    }
  }
  h.filled = true;
  auto rows = h.db->with(
      [](qd::Connection& db) { return db.execAndGet("SELECT count(*) FROM history").getInt64(); });
  double dbBytes = static_cast<double>(h.fileBytes(""));
  double walBytes = static_cast<double>(h.fileBytes("-wal"));
  double bound = static_cast<double>(kHistoryKeep) * static_cast<double>(kHistoryBodyLimit);
  state.counters["rows_per_s"] =
      benchmark::Counter(static_cast<double>(inserted), benchmark::Counter::kIsRate);
  state.counters["MiB_per_s"] = benchmark::Counter(
      static_cast<double>(inserted) * kHistoryBodyLimit / 1048576.0, benchmark::Counter::kIsRate);
  state.counters["rows_kept"] = static_cast<double>(rows);
  state.counters["db_MiB"] = dbBytes / 1048576.0;
  state.counters["wal_MiB"] = walBytes / 1048576.0;
  state.counters["db_vs_bound"] = dbBytes / bound;
}
BENCHMARK(BM_HistoryInsert2MiB)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void ensureFilled() {
  FilledHistory& h = history();
  if (h.filled) return;
  std::string body(kHistoryBodyLimit, 'b');
  HistoryRow row = sampleRow(body);
  for (int i = 0; i < kRows; ++i) h.db->with([&](qd::Connection& db) { insertHistory(db, row); });
  h.filled = true;
}

// The history panel's first page, and a full page of the largest size, on a table of big rows.
void BM_HistoryList(benchmark::State& state) {
  ensureFilled();
  FilledHistory& h = history();
  auto limit = state.range(0);
  std::int64_t listed = 0;
  for (auto _ : state) {
    Json page =
        h.db->with([&](qd::Connection& db) { return listHistory(db, limit, std::nullopt); });
    listed += static_cast<std::int64_t>(page.size());
    benchmark::DoNotOptimize(page);
  }
  state.counters["rows_per_s"] =
      benchmark::Counter(static_cast<double>(listed), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HistoryList)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Paging through everything kept, the way the page scrolls: each call continues below the last id.
void BM_HistoryListAllPages(benchmark::State& state) {
  ensureFilled();
  FilledHistory& h = history();
  std::int64_t listed = 0;
  for (auto _ : state) {
    std::optional<std::int64_t> before;
    while (true) {
      Json page = h.db->with([&](qd::Connection& db) { return listHistory(db, 200, before); });
      if (page.empty()) break;
      listed += static_cast<std::int64_t>(page.size());
      before = page.back()["id"].get<std::int64_t>();
    }
  }
  state.counters["rows_per_s"] =
      benchmark::Counter(static_cast<double>(listed), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HistoryListAllPages)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qd
