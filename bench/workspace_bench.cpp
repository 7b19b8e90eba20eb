// Workspace store at scale: 100,001 items in 200 collections.
//  - LoadWorkspace/Router: `load_workspace` through the Router, with a bare SQLite loop reading the
//    same columns timed in the same iterations; the counter "ratio" is router / bare (target < 3).
//  - MoveItem / DuplicateItem: a folder with 10,000 descendants, through the Router (which also
//    returns every item summary), and the store operation alone.
#include <benchmark/benchmark.h>

#include <SQLiteCpp/Statement.h>

#include <chrono>
#include <memory>

#include "db/documents/folder_data.h"
#include "db/documents/request_data.h"
#include "db/item_duplicate.h"
#include "db/item_move.h"
#include "db/item_store.h"
#include "lib/clock.h"
#include "lib/random.h"
#include "support/test_app.h"

namespace qd {
namespace {

// Collection 0 holds the big folder and is the home of the move benchmarks; the last collection is
// the one it moves to.
constexpr int kCollections = 200;
// 200 collections × 45 folders × (1 folder + 9 requests) gives 90,000 items.
constexpr int kFoldersPerCollection = 45;    // each with 9 requests: 90,000 items
constexpr int kBigFolderChildren = 100;      // 100 subfolders ...
// 100 × (1 subfolder + 99 requests) gives 10,000 descendants; with the big folder itself and the
// 90,000 above, the total is 100,001.
constexpr int kBigFolderGrandchildren = 99;  // ... of 99 requests: 10,000 descendants

using Clock = std::chrono::steady_clock;

// Built once and shared by every benchmark: a test app whose database holds the synthetic
// workspace. It also keeps the ids the move and duplicate benchmarks act on, and itemCount counts
// every row added through addItem.
struct Workspace {
  test::TestApp app;
  std::string bigFolder;
  std::string homeCollection;
  std::string otherCollection;
  std::int64_t itemCount = 0;

  Workspace() {
    // The whole fill runs inside one db.with call, so it holds database access until every row is
    // inserted.
    app.state->db.with([&](SQLite::Database& db) { fill(db); });
  }

  void fill(SQLite::Database& db) {
    RequestData request;
    request.method = "POST";
    request.url = "{{baseUrl}}/api/v1/resources/{{id}}?expand=true";
    request.headers.push_back({"Content-Type", "application/json", true, {}});
    request.body.mode = "raw";
    request.body.raw = R"({"name":"{{name}}","count":3})";
    std::string requestText = request.toText();
    FolderData bearer;
    bearer.auth = Auth::ofType("bearer");
    bearer.auth.bearerToken = "{{token}}";
    // Index 0 is a plain folder document and index 1 one with bearer auth; picking by f % 2 gives
    // half the folders a non-null auth for load_workspace to extract.
    std::string folderTexts[2] = {FolderData{}.toText(), bearer.toText()};

    // Both insert statements are prepared once and reused for every row inside inTransaction.
    inTransaction(db, [&] {
      SQLite::Statement collection(db,
                                   "INSERT INTO collections (id, name, sort, data, created_at, "
                                   "updated_at) VALUES (?, ?, ?, '{}', ?, ?)");
      SQLite::Statement item(db,
                             "INSERT INTO items (id, collection_id, parent_id, kind, name, sort, "
                             "method, url, data, created_at, updated_at) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
      auto now = nowMillis();
      // Binds all eleven item columns. A null parent gives a top-level item with NULL parent_id,
      // and folders get NULL method and url. The name joins kind and sort, e.g. sort 3 for a
      // request gives "Request 3". Returns the new id, so children can point to it.
      auto addItem = [&](const std::string& collectionId, const std::string* parent, bool folder,
                         int sort, const std::string& data) {
        std::string id = newUuid();
        // Reset before rebinding so the same prepared statement can run again; every placeholder
        // is bound afresh on each call.
        item.reset();
        item.bind(1, id);
        item.bind(2, collectionId);
        if (parent) {
          item.bind(3, *parent);
        } else {
          item.bind(3);
        }
        item.bind(4, folder ? "folder" : "request");
        item.bind(5, (folder ? "Folder " : "Request ") + std::to_string(sort));
        item.bind(6, sort);
        if (folder) {
          item.bind(7);
          item.bind(8);
        } else {
          item.bind(7, request.method);
          item.bind(8, request.url);
        }
        item.bind(9, data);
        item.bind(10, now);
        item.bind(11, now);
        item.exec();
        ++itemCount;
        return id;
      };
      std::vector<std::string> collectionIds;
      for (int c = 0; c < kCollections; ++c) {
        collectionIds.push_back(newUuid());
        collection.reset();
        collection.bind(1, collectionIds.back());
        collection.bind(2, "Collection " + std::to_string(c));
        collection.bind(3, c);
        collection.bind(4, now);
        collection.bind(5, now);
        collection.exec();
      }
      // The big folder and its 10,000 descendants bring the total to 100,001 items.
      homeCollection = collectionIds[0];
      otherCollection = collectionIds[kCollections - 1];
      // The big folder takes top-level sort 0; the ordinary folders of collection 0 start at sort
      // 1 (f + 1), so they follow it.
      bigFolder = addItem(homeCollection, nullptr, true, 0, folderTexts[1]);
      for (int f = 0; f < kBigFolderChildren; ++f) {
        // Subfolders alternate between the plain and the bearer folder documents, like the
        // ordinary folders.
        auto sub = addItem(homeCollection, &bigFolder, true, f, folderTexts[f % 2]);
        for (int r = 0; r < kBigFolderGrandchildren; ++r) {
          addItem(homeCollection, &sub, false, r, requestText);
        }
      }
      for (int c = 0; c < kCollections; ++c) {
        for (int f = 0; f < kFoldersPerCollection; ++f) {
          auto folder = addItem(collectionIds[c], nullptr, true, f + 1, folderTexts[f % 2]);
          for (int r = 0; r < 9; ++r) {
            addItem(collectionIds[c], &folder, false, r, requestText);
          }
        }
      }
    });
  }
};

// Built on first use and never deleted, so the database outlives every benchmark and is not torn
// down at exit.
Workspace& workspace() {
  static auto* shared = new Workspace();
  return *shared;
}

// What load_workspace reads, read with nothing built from it.
std::size_t bareLoop(SQLite::Database& db) {
  // Summing the byte sizes of all columns gives a result that depends on every value read, and
  // DoNotOptimize consumes it.
  std::size_t bytes = 0;
  auto readAll = [&](const char* sql) {
    SQLite::Statement query(db, sql);
    int columns = query.getColumnCount();
    while (query.executeStep()) {
      for (int i = 0; i < columns; ++i) bytes += query.getColumn(i).getBytes();
    }
  };
  readAll("SELECT id, name, sort, data FROM collections ORDER BY sort, created_at");
  readAll(
      "SELECT id, collection_id, parent_id, kind, name, sort, method, url, "
      "CASE WHEN kind = 'folder' THEN json_extract(data, '$.auth') END FROM items "
      "ORDER BY sort, created_at");
  readAll(
      "SELECT id, name, is_global, sort, variables FROM environments "
      "ORDER BY is_global DESC, sort, created_at");
  return bytes;
}

double seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

void LoadWorkspaceBareSqlite(benchmark::State& state) {
  auto& ws = workspace();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        ws.app.state->db.with([](SQLite::Database& db) { return bareLoop(db); }));
  }
  // Reports the number of rows inserted: 100,001.
  state.counters["items"] = static_cast<double>(ws.itemCount);
}

// Bare loop and Router call alternate in every iteration, so the ratio compares like with like.
void LoadWorkspaceRouter(benchmark::State& state) {
  auto& ws = workspace();
  // Arg(0) times only the Router call, which yields a JSON value; Arg(1) also turns the reply into
  // body text inside the timed span.
  bool withText = state.range(0) != 0;
  Clock::duration bare{}, router{};
  std::size_t items = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(
        ws.app.state->db.with([](SQLite::Database& db) { return bareLoop(db); }));
    auto t1 = Clock::now();
    Reply reply = ws.app.router->call("load_workspace", std::string_view("{}"));
    std::string text;
    // The text is built before t2, so its cost counts as Router time.
    if (withText) text = reply.body();
    auto t2 = Clock::now();
    if (!reply.ok()) state.SkipWithError("load_workspace failed");
    // Kept from the last iteration only; each iteration loads the same workspace.
    items = reply.value["items"].size();
    benchmark::DoNotOptimize(text);
    bare += t1 - t0;
    router += t2 - t1;
  }
  auto n = static_cast<double>(state.iterations());
  state.counters["items"] = static_cast<double>(items);
  // Average per iteration in milliseconds; e.g. 3 s of Router time over 100 iterations gives 30
  // ms.
  state.counters["bare_ms"] = seconds(bare) * 1000 / n;
  state.counters["router_ms"] = seconds(router) * 1000 / n;
  // A ratio of totals over the same iterations equals the ratio of the averages.
  state.counters["ratio"] = seconds(router) / seconds(bare);
  state.SetLabel(withText ? "router + JSON text vs bare loop" : "router (JSON value) vs bare loop");
}

Json moveArgs(const std::string& id, const std::string& collectionId) {
  // A null parentId with index 0 places the folder first at the top level of the target
  // collection.
  return {{"id", id}, {"collectionId", collectionId}, {"parentId", nullptr}, {"index", 0u}};
}

// Back and forth between two collections: every move rewrites collection_id of 10,001 rows.
void MoveItemRouter(benchmark::State& state) {
  auto& ws = workspace();
  // The first move goes to the other collection and the next one back, so after an even number of
  // iterations the folder is home again.
  bool away = true;
  for (auto _ : state) {
    Reply reply = ws.app.router->call(
        "move_item", moveArgs(ws.bigFolder, away ? ws.otherCollection : ws.homeCollection));
    if (!reply.ok()) state.SkipWithError(reply.body().c_str());
    away = !away;
  }
}

void MoveItemStore(benchmark::State& state) {
  auto& ws = workspace();
  bool away = true;
  for (auto _ : state) {
    ws.app.state->db.with([&](SQLite::Database& db) {
      // The store call alone, with no parent (top level) and index 0; it skips argument checks and
      // the reply the Router builds.
      moveItem(db, ws.bigFolder, away ? ws.otherCollection : ws.homeCollection, std::nullopt, 0);
    });
    away = !away;
  }
}

// Deleting the copy keeps the workspace at 100,001 items for the next iteration.
void removeCopy(Workspace& ws, const std::string& id) {
  ws.app.state->db.with([&](SQLite::Database& db) { deleteItem(db, id); });
}

void DuplicateItemRouter(benchmark::State& state) {
  auto& ws = workspace();
  for (auto _ : state) {
    Reply reply = ws.app.router->call("duplicate_item", Json{{"id", ws.bigFolder}});
    // Timing pauses while the copy is removed, so only the duplication is measured.
    state.PauseTiming();
    if (!reply.ok()) state.SkipWithError(reply.body().c_str());
    removeCopy(ws, reply.value["id"].get<std::string>());
    state.ResumeTiming();
  }
}

void DuplicateItemStore(benchmark::State& state) {
  auto& ws = workspace();
  for (auto _ : state) {
    auto id = ws.app.state->db.with(
        [&](SQLite::Database& db) { return duplicateItem(db, ws.bigFolder, Lang::En); });
    state.PauseTiming();
    removeCopy(ws, id);
    state.ResumeTiming();
  }
}

BENCHMARK(LoadWorkspaceBareSqlite)->Unit(benchmark::kMillisecond)->MinTime(2);
// Registered twice, once without and once with body text.
BENCHMARK(LoadWorkspaceRouter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(MoveItemRouter)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(MoveItemStore)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(DuplicateItemRouter)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(DuplicateItemStore)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
}  // namespace qd
