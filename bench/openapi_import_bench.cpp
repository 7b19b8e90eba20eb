// OpenAPI import of a description of about 5 MB, measured as the user meets it: `import_paths`
// through the Router on a file-backed workspace, reading, converting and storing included. In the
// same run openapi-to-postmanv2 converts the same file in Node (best of 3, nothing stored); the
// counter "speedup" is its time over ours (target >= 10), "peak_over_input" our peak resident
// memory during the import over the file's size (target <= 5).
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <string>

#include "lib/json.h"
#include "peak_memory.h"
#include "support/temp_dir.h"
#include "support/test_app.h"

namespace qd {
namespace {

using Clock = std::chrono::steady_clock;

// A shop of many resources: each has a schema with nested references, a list with paging
// parameters, and read, replace and delete by id.
std::string generateDescription(int resources) {
  Json schemas = Json::object();
  Json paths = Json::object();
  Json tags = Json::array();
  schemas["Audit"] = {{"type", "object"},
                      {"properties",
                       {{"createdAt", {{"type", "string"}, {"format", "date-time"}}},
                        {"createdBy", {{"type", "string"}, {"example", "ann"}}},
                        {"revision", {{"type", "integer"}, {"readOnly", true}}}}}};
  // Each resource adds one schema and two path entries, so the 1000 resources the Input asks for
  // give 1001 schemas with Audit, 2000 paths and 5000 operations (list and create on the
  // collection path, read, replace and delete on the id path).
  for (int r = 0; r < resources; ++r) {
    std::string name = "Resource" + std::to_string(r);
    // Tags cycle through 40 groups: resource 41 lands in group1 beside resource 1, so each group
    // holds 25 of the 1000 resources.
    std::string tag = "group" + std::to_string(r % 40);
    // Only the first 40 resources declare a tag, one per group, so the top-level tag list has
    // exactly 40 entries with no duplicates.
    if (r < 40) tags.push_back({{"name", tag}, {"description", "Resources of group " + tag}});
    Json properties = Json::object();
    // The twelve fields rotate through three shapes by p % 3: field0, field3, field6 and field9
    // are described strings, field1, field4, field7 and field10 integers whose minimum is their
    // own index, and the rest string arrays.
    for (int p = 0; p < 12; ++p) {
      std::string field = "field" + std::to_string(p);
      properties[field] =
          p % 3 == 0   ? Json{{"type", "string"}, {"description", "The " + field + " of " + name}}
          : p % 3 == 1 ? Json{{"type", "integer"}, {"minimum", p}}
                       : Json{{"type", "array"}, {"items", {{"type", "string"}}}};
    }
    // Every resource references the one Audit schema, so a single schema is reached from a
    // thousand places.
    properties["audit"] = {{"$ref", "#/components/schemas/Audit"}};
    // Chains of five resources: nested samples, short of the depth bound.
    if (r % 5 != 0)
      properties["parent"] = {{"$ref", "#/components/schemas/Resource" + std::to_string(r - 1)}};
    // field0 is always a string property, so the required list names a field that exists in every
    // schema.
    schemas[name] = {{"type", "object"}, {"required", {"field0"}}, {"properties", properties}};

    // Declared once at the path level of the id entry, so get, put and delete share it.
    Json idParameter = {{"name", "id"},
                        {"in", "path"},
                        {"required", true},
                        {"description", "Identifier of the " + name},
                        {"schema", {{"type", "string"}, {"example", "abc"}}}};
    // One request body and one 200 answer, both referencing the resource's own schema, are reused
    // by every operation that takes or returns the resource.
    Json body = {
        {"required", true},
        {"content",
         {{"application/json", {{"schema", {{"$ref", "#/components/schemas/" + name}}}}}}}};
    Json ok = {
        {"200",
         {{"description", "OK"},
          {"content",
           {{"application/json", {{"schema", {{"$ref", "#/components/schemas/" + name}}}}}}}}}};
    // The group tag and the resource number together keep every path unique: r = 41 gives
    // "/v1/group1/resources41".
    std::string base = "/v1/" + tag + "/resources" + std::to_string(r);
    paths[base] = {{"get",
                    {{"tags", {tag}},
                     {"summary", "List " + name},
                     {"operationId", "list" + name},
                     {"description", "Lists every " + name + " a page at a time, newest first."},
                     {"parameters",
                      {{{"name", "limit"},
                        {"in", "query"},
                        {"schema", {{"type", "integer"}, {"default", 20}}}},
                       {{"name", "cursor"}, {"in", "query"}, {"schema", {{"type", "string"}}}},
                       {{"name", "X-Trace"}, {"in", "header"}, {"schema", {{"type", "string"}}}}}},
                     {"responses", ok}}},
                   {"post",
                    {{"tags", {tag}},
                     {"summary", "Create " + name},
                     {"operationId", "create" + name},
                     {"requestBody", body},
                     {"responses", ok}}}};
    // delete answers 204 with no content, the only response here that carries no schema.
    paths[base + "/{id}"] = {
        {"parameters", {idParameter}},
        {"get", {{"tags", {tag}}, {"summary", "Read " + name}, {"responses", ok}}},
        {"put",
         {{"tags", {tag}},
          {"summary", "Replace " + name},
          {"requestBody", body},
          {"responses", ok}}},
        {"delete",
         {{"tags", {tag}},
          {"summary", "Delete " + name},
          {"responses", {{"204", {{"description", "Gone"}}}}}}}};
  }
  // The document-level bearer requirement names the scheme that components.securitySchemes
  // declares.
  Json document = {{"openapi", "3.0.3"},
                   {"info", {{"title", "Bench Shop"}, {"version", "1"}}},
                   {"servers", {{{"url", "https://api.shop.test"}}}},
                   {"security", {{{"bearer", Json::array()}}}},
                   {"tags", tags},
                   {"paths", paths},
                   {"components",
                    {{"schemas", schemas},
                     {"securitySchemes", {{"bearer", {{"type", "http"}, {"scheme", "bearer"}}}}}}}};
  // Pretty-printed, so indentation and newlines count toward the size reported as input_mb.
  return dumpJsonPretty(document);
}

// Built once per process through the static local in BM_OpenApiImport, so generating and writing
// the file stay outside every timed iteration.
struct Input {
  test::TempDir dir;
  std::string path;
  double mb = 0;
  Input() {
    path = dir.file("shop.openapi.json");
    std::string text = generateDescription(1000);
    // Decimal megabytes (1e6 bytes), the same unit as peak_mb, which keeps peak_over_input a plain
    // ratio.
    mb = static_cast<double>(text.size()) / 1e6;
    // The temporary stream is flushed and closed at the end of this statement, before any import
    // reads the file.
    std::ofstream(path, std::ios::binary) << text;
  }
};

// Each iteration imports into a fresh TestApp; building it, resetting the peak, reading it back
// and tearing the app down all happen with timing paused.
void BM_OpenApiImport(benchmark::State& state) {
  static Input input;
  double totalMs = 0;
  std::int64_t peak = 0;
  bool peakOfImport = true;
  std::uint64_t requests = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto app = std::make_unique<test::TestApp>();
    peakOfImport = bench::resetHighWaterMark() && peakOfImport;
    // Subtracted from the high-water mark afterwards, so peak is what the import added over the
    // fresh app: 40 MB resident before and 65 MB high-water after count as 25 MB.
    std::int64_t before = bench::residentNow();
    state.ResumeTiming();
    auto start = Clock::now();
    Json report = app->ok("import_paths", Json{{"paths", {input.path}}});
    totalMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    state.PauseTiming();
    // Keeps the largest increase over the three iterations.
    peak = std::max(peak, bench::highWaterMark() - before);
    // One description must yield exactly one collection; the request count reported is the one
    // from the last iteration that did.
    if (report["collections"].size() != 1) {
      state.SkipWithError("the import did not create the collection");
    } else {
      requests = report["collections"][0]["requests"].get<std::uint64_t>();
    }
    app.reset();
    state.ResumeTiming();
  }
  // The average comes from totalMs, the steady-clock time around the import call, not from the
  // framework's timer.
  double oursMs = totalMs / static_cast<double>(state.iterations());
  state.counters["ours_ms"] = oursMs;
  state.counters["input_mb"] = input.mb;
  state.counters["requests"] = static_cast<double>(requests);
  state.counters["peak_mb"] = static_cast<double>(peak) / 1e6;
  state.counters["peak_over_input"] = static_cast<double>(peak) / 1e6 / input.mb;
  std::string source = QD_SOURCE_DIR;
  if (auto node = bench::nodeJson("node " + source + "/bench/openapi_convert.mjs '" + input.path +
                                  "' '" + source + "/bench/peers/package.json' 3")) {
    double nodeMs = (*node)["ms"].get<double>();
    state.counters["peer_ms"] = nodeMs;
    // Multiplying by 1.048576 turns mebibytes into decimal megabytes to match peak_mb: 100 MiB
    // reads as about 104.9 MB.
    state.counters["peer_peak_mb"] = (*node)["maxRssMb"].get<double>() * 1.048576;
    state.counters["peer_requests"] = (*node)["requests"].get<double>();
    // Node's time over ours, so above 1 means the import here is faster: 2000 ms against 150 ms
    // gives about 13.3.
    state.counters["speedup"] = nodeMs / oursMs;
  } else {
    state.SetLabel("node or openapi-to-postmanv2 missing (bench/peers): no comparison");
  }
  // SetLabel replaces the label, so this note wins over the missing-Node label when both apply.
  if (!peakOfImport) state.SetLabel("peak_mb is the process high-water mark (no reset here)");
}
// Name replaces the function name in the report; three fixed iterations share the one generated
// input.
BENCHMARK(BM_OpenApiImport)
    ->Name("OpenApiImport/Description5MB")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
}  // namespace qd
