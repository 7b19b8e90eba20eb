// Postman import at scale, measured the way a user meets it: `import_paths` through the Router on
// a file-backed workspace, parsing and storing included.
//  - PostmanImport/Collection: one collection of 50,000 requests in 500 folders (about 60 MB).
//    In the same run the postman-collection package merely loads that file in Node (best of 3);
//    the counter "speedup" is node_ms / ours_ms (target >= 2).
//  - PostmanImport/Dump: a ZIP data export of 20 collections of 2,500 requests each, with an
//    index and two environments.
// Both report the peak resident memory of the import ("peak_mb", the process high-water mark
// reset right before it) against the input's size ("input_mb").
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "lib/json.h"
#include "peak_memory.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "support/zip_writer.h"

namespace qd {
namespace {

using Clock = std::chrono::steady_clock;

// Produces folders × requestsPerFolder requests in a v2.1 collection: 500 × 100 gives the 50,000
// requests of the single collection, 25 × 100 the 2,500 of each dump part.
std::string generateCollection(const std::string& name, int folders, int requestsPerFolder) {
  Json items = Json::array();
  for (int f = 0; f < folders; ++f) {
    Json children = Json::array();
    for (int r = 0; r < requestsPerFolder; ++r) {
      // The id "f-r", such as "3-7", is unique within a collection and recurs in the name, body,
      // URL, path variable and description.
      std::string id = std::to_string(f) + "-" + std::to_string(r);
      // Every third request (r = 0, 3, 6, ...) is a GET and the rest POST, but each carries the
      // same shape of raw JSON body, three headers (one disabled), template variables and a
      // :itemId path variable resolved by its variable entry.
      Json request = {
          {"method", r % 3 == 0 ? "GET" : "POST"},
          {"header",
           Json::array(
               {Json{{"key", "Content-Type"}, {"value", "application/json"}},
                Json{{"key", "Authorization"}, {"value", "Bearer {{token}}"}},
                Json{{"key", "X-Request-Id"}, {"value", "{{$guid}}"}, {"disabled", true}}})},
          {"body",
           {{"mode", "raw"},
            {"raw", "{\n  \"name\": \"item " + id +
                        "\",\n  \"tags\": [\"alpha\", \"beta\", \"gamma\"],\n  \"count\": " +
                        std::to_string(r) + ",\n  \"owner\": {\"id\": \"{{userId}}\"}\n}"},
            {"options", {{"raw", {{"language", "json"}}}}}}},
          {"url",
           {{"raw", "{{baseUrl}}/api/v2/folders/" + std::to_string(f) +
                        "/items/:itemId?page=" + std::to_string(r) + "&limit=50"},
            {"host", Json::array({"{{baseUrl}}"})},
            {"path", Json::array({"api", "v2", "folders", std::to_string(f), "items", ":itemId"})},
            {"query", Json::array({Json{{"key", "page"}, {"value", std::to_string(r)}},
                                   Json{{"key", "limit"}, {"value", "50"}}})},
            {"variable", Json::array({Json{{"key", "itemId"}, {"value", id}}})}}},
          {"description", "Creates or reads the item " + id +
                              " of the folder. Send it after the login request: the token "
                              "variable comes from there. The owner must exist, and the tags "
                              "are replaced as a whole, not merged. Answers 200 with the item, "
                              "404 when the folder is gone and 409 on a name clash."}};
      // Each item carries a test script stored as an array of lines and an empty response list.
      Json element = {
          {"name", "Request " + id},
          {"event",
           Json::array(
               {Json{{"listen", "test"},
                     {"script",
                      {{"type", "text/javascript"},
                       {"exec", Json::array({"pm.test(\"status\", function () {",
                                             "  pm.response.to.have.status(200);", "});"})}}}}})},
          {"request", request},
          {"response", Json::array()}};
      // Moved rather than copied into the folder, as are the children and the items below.
      children.push_back(std::move(element));
    }
    // Folders are one level deep: an item with a name, description and nested item array.
    items.push_back(Json{{"name", "Folder " + std::to_string(f)},
                         {"description", "Folder number " + std::to_string(f)},
                         {"item", std::move(children)}});
  }
  // The _postman_id "bench-" + name is the key the dump's index lists under collection.
  Json collection = {
      {"info",
       {{"_postman_id", "bench-" + name},
        {"name", name},
        {"schema", "https://schema.getpostman.com/json/collection/v2.1.0/collection.json"}}},
      {"item", std::move(items)},
      {"variable", Json::array({Json{{"key", "baseUrl"}, {"value", "https://api.example.test"}}})}};
  // Compact output, so nearly every byte of the file is content.
  return dumpJson(collection);
}

// Reads {"ms": ..., "maxRssMb": ...} from the Node loader; nullopt when Node or the package is
// missing.
std::optional<Json> nodeLoad(const std::string& file) {
  // The Node script resolves postman-collection through ui/package.json in the source tree named
  // by QD_SOURCE_DIR, and loads the file 3 times.
  std::string source = QD_SOURCE_DIR;
  return bench::nodeJson("node " + source + "/bench/postman_load.mjs '" + file + "' '" + source +
                         "/ui/package.json' 3");
}

// Both inputs are written once into one temporary directory that lives until the process exits;
// the generated text itself is not kept in memory.
struct Inputs {
  test::TempDir dir;
  std::string collection;
  std::string dump;
  double collectionMb = 0;
  double dumpMb = 0;

  Inputs() {
    collection = dir.file("big.postman_collection.json");
    std::string text = generateCollection("Big", 500, 100);
    collectionMb = static_cast<double>(text.size()) / 1e6;
    std::ofstream(collection, std::ios::binary) << text;

    // The dump holds 20 collection files under collection/, two environments under environment/
    // and an archive.json index.
    std::vector<test::ZipEntry> entries;
    Json index = {{"version", 1}, {"collection", Json::object()}, {"environment", Json::object()}};
    for (int c = 0; c < 20; ++c) {
      std::string name = "Part " + std::to_string(c);
      // Same key as the _postman_id generateCollection assigns, for example "bench-Part 0", so
      // each index entry matches one file.
      index["collection"]["bench-" + name] = true;
      entries.push_back(
          {"collection/part" + std::to_string(c) + ".json", generateCollection(name, 25, 100)});
    }
    // Two environments of 50 enabled variables each.
    for (int e = 0; e < 2; ++e) {
      Json values = Json::array();
      for (int v = 0; v < 50; ++v) {
        values.push_back(
            Json{{"key", "var" + std::to_string(v)}, {"value", "value"}, {"enabled", true}});
      }
      entries.push_back({"environment/env" + std::to_string(e) + ".json",
                         dumpJson(Json{{"name", "Env " + std::to_string(e)}, {"values", values}})});
    }
    // Inserted at the front so archive.json is the first entry of the ZIP.
    entries.insert(entries.begin(), test::ZipEntry{"archive.json", dumpJson(index)});
    std::string zip = test::makeZip(entries);
    // dumpMb is the archive's size as stored, not the size of the JSON it holds.
    dumpMb = static_cast<double>(zip.size()) / 1e6;
    dump = dir.file("backup.zip");
    std::ofstream(dump, std::ios::binary) << zip;
  }
};

// Function-local static: built by whichever benchmark runs first and shared by the other.
Inputs& inputs() {
  static Inputs shared;
  return shared;
}

// expectedCollections is 1 for the single collection and 20 for the dump; any other count from the
// import report marks the run as errored.
void runImport(benchmark::State& state, const std::string& path, double inputMb,
               std::size_t expectedCollections) {
  double totalMs = 0;
  std::int64_t peak = 0;
  bool peakOfImport = true;
  for (auto _ : state) {
    state.PauseTiming();
    auto app = std::make_unique<test::TestApp>();
    // Once one reset is refused, peakOfImport stays false and the label at the end says so.
    peakOfImport = bench::resetHighWaterMark() && peakOfImport;
    state.ResumeTiming();
    auto start = Clock::now();
    Json report = app->ok("import_paths", Json{{"paths", {path}}});
    totalMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    state.PauseTiming();
    // No resident baseline is subtracted here, so peak is the whole process's high-water mark
    // after the import: 30 MB already resident plus 200 MB for the import reads 230 MB.
    peak = std::max(peak, bench::highWaterMark());
    if (report["collections"].size() != expectedCollections) {
      state.SkipWithError("the import did not create every collection");
    }
    // Destroyed with timing paused, so teardown is never timed.
    app.reset();
    state.ResumeTiming();
  }
  // The average comes from the summed steady-clock time of the import calls alone.
  double oursMs = totalMs / static_cast<double>(state.iterations());
  state.counters["ours_ms"] = oursMs;
  state.counters["input_mb"] = inputMb;
  state.counters["peak_mb"] = static_cast<double>(peak) / 1e6;
  state.counters["peak_over_input"] = static_cast<double>(peak) / 1e6 / inputMb;
  // Throughput in decimal megabytes per second: 60 MB in 1500 ms gives 40 MB/s.
  state.counters["mb_per_s"] = inputMb / (oursMs / 1000);
  if (!peakOfImport) state.SetLabel("peak_mb is the process high-water mark (no reset here)");
}

void BM_PostmanImportCollection(benchmark::State& state) {
  Inputs& in = inputs();
  runImport(state, in.collection, in.collectionMb, 1);
  // runImport must run first: speedup divides by the ours_ms counter it sets.
  if (auto node = nodeLoad(in.collection)) {
    double nodeMs = (*node)["ms"].get<double>();
    state.counters["node_load_ms"] = nodeMs;
    // 1.048576 converts Node's mebibytes to the decimal megabytes of peak_mb.
    state.counters["node_peak_mb"] = (*node)["maxRssMb"].get<double>() * 1.048576;
    state.counters["speedup"] = nodeMs / state.counters["ours_ms"].value;
  } else {
    state.SetLabel("node or postman-collection missing: no comparison");
  }
}
// Two fixed iterations each, under a reported name in place of the function's.
BENCHMARK(BM_PostmanImportCollection)
    ->Name("PostmanImport/Collection")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// The dump runs the same loop but expects all 20 collections and has no Node comparison.
void BM_PostmanImportDump(benchmark::State& state) {
  Inputs& in = inputs();
  runImport(state, in.dump, in.dumpMb, 20);
}
BENCHMARK(BM_PostmanImportDump)
    ->Name("PostmanImport/Dump")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace
}  // namespace qd
