/*
 * Tests the Updates service's status machine with a scripted updater double and no network. Script
 * says what the double should do (offer, errors, chunk sizes, gates that hold a call) and counts
 * what it saw. settingsFor installs a factory that records the UpdaterConfig and builds a
 * FakeUpdater sharing that Script. Since a download continues in the background after check()
 * returns, tests wait on UpdateEvents or hold the double at a Gate to observe statuses mid-flight.
 */
#include "updates/updates.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <numeric>
#include <thread>

#include "lib/app_error.h"
#include "lib/clock.h"
#include "support/gate.h"
#include "updates/update_events.h"

namespace qd {
namespace {

using test::Gate;

// What the double does, and what it saw.
struct Script {
  // When non-empty, the factory throws this message instead of building the double.
  std::string factoryError;
  // The update check() returns; empty means nothing newer.
  std::optional<UpdateInfo> offer;
  std::string checkError;
  // When set, the double calls pass() on it before answering. Tests pair this with
  // waitUntilReached and open to hold the call in place.
  Gate* checkGate = nullptr;
  // Chunk lengths reported in order. Each chunk appends at most 1,000,000 bytes, so huge lengths
  // never allocate huge strings.
  std::vector<std::size_t> chunks;
  std::optional<std::uint64_t> total;
  std::string downloadError;
  Gate* downloadGate = nullptr;
  // Number of install calls that throw before one succeeds.
  int installFailures = 0;
  // Chunks keep coming until the service refuses one.
  bool endless = false;

  // Atomic because the double runs on the service's download thread while the test reads these.
  std::atomic<int> built{0};
  std::atomic<int> checks{0};
  std::atomic<int> downloads{0};
  std::atomic<int> restarts{0};
  std::atomic<long> endlessChunks{0};
  // Guards installed and installFailures.
  std::mutex mutex;
  std::vector<std::string> installed;
  // The config the factory received last.
  UpdaterConfig config;
};

// Holds a reference to the Script, which must outlive it.
class FakeUpdater : public Updater {
 public:
  explicit FakeUpdater(Script& script) : script_(script) {}

  std::optional<UpdateInfo> check() override {
    ++script_.checks;
    if (script_.checkGate) script_.checkGate->pass();
    if (!script_.checkError.empty()) throw AppError::message(script_.checkError);
    return script_.offer;
  }

  std::string download(const UpdateInfo&, const ChunkCallback& onChunk) override {
    ++script_.downloads;
    if (script_.downloadGate) script_.downloadGate->pass();
    std::string bytes;
    if (script_.endless) {
      // Length 1 with no total on each call, until the service's callback returns false; then it
      // throws as a stopped transfer would.
      while (onChunk(1, std::nullopt)) {
        ++script_.endlessChunks;
      }
      throw AppError::message("stopped");
    }
    for (std::size_t length : script_.chunks) {
      // A refused chunk ends the download with an error, as a stopped transfer would.
      if (!onChunk(length, script_.total)) throw AppError::message("stopped");
      bytes.append(std::min<std::size_t>(length, 1'000'000), 'u');
    }
    // Thrown only after every chunk was accepted, the way a failed signature check after download
    // would be.
    if (!script_.downloadError.empty()) throw AppError::message(script_.downloadError);
    return bytes;
  }

  void install(const UpdateInfo& update, const std::string& bytes) override {
    std::lock_guard lock(script_.mutex);
    if (script_.installFailures > 0) {
      --script_.installFailures;
      throw AppError::message("Could not install the update: disk full");
    }
    // Records "version:size", for example "0.2.0:1000" after 100 chunks of 10.
    script_.installed.push_back(update.version + ":" + std::to_string(bytes.size()));
  }

  void restart() override { ++script_.restarts; }

 private:
  Script& script_;
};

UpdateInfo offer(const std::string& version, std::optional<std::string> notes = "Fixes") {
  return UpdateInfo{version, std::move(notes), "2026-01-02T00:00:00Z", "https://h/q.tar.gz", "s"};
}

Updates::Settings settingsFor(Script& script,
                              std::string endpoint = "https://updates.test/latest.json") {
  Updates::Settings settings;
  settings.endpoint = std::move(endpoint);
  settings.pubkey = "the build's key";
  // Captures script by reference: it counts builds, stores the config, throws if factoryError is
  // set, and otherwise returns a double over the same Script.
  settings.factory = [&script](const UpdaterConfig& config) -> std::unique_ptr<Updater> {
    ++script.built;
    script.config = config;
    if (!script.factoryError.empty()) throw AppError::message(script.factoryError);
    return std::make_unique<FakeUpdater>(script);
  };
  return settings;
}

std::string installError(Updates& updates) {
  try {
    updates.install();
  } catch (const AppError& error) {
    return error.text();
  }
  return "(installed)";
}

TEST(UpdatesServiceTest, IsIdleBeforeAnyCheckAndDisabledWithoutAnEndpoint) {
  Script script;
  Updates updates(settingsFor(script));
  EXPECT_EQ(updates.status().toJson(), Json::parse(R"({"state":"idle"})"));

  Updates off(settingsFor(script, ""));
  test::UpdateEvents events;
  EXPECT_EQ(off.status().toJson(), Json::parse(R"({"state":"disabled"})"));
  EXPECT_EQ(off.check(events.emitter()).toJson(), Json::parse(R"({"state":"disabled"})"));
  EXPECT_EQ(installError(off), "No update has been downloaded yet");
  // Without an endpoint the factory is never called, and check emits nothing.
  EXPECT_EQ(script.built, 0) << "a build without an endpoint never builds an updater";
  EXPECT_TRUE(events.all().empty());
}

TEST(UpdatesServiceTest, UpToDateTwiceInARow) {
  Script script;
  script.offer = std::nullopt;
  Updates updates(settingsFor(script));
  test::UpdateEvents events;
  for (int round = 1; round <= 2; ++round) {
    std::int64_t before = nowMillis();
    Json result = updates.check(events.emitter()).toJson();
    std::int64_t after = nowMillis();
    ASSERT_EQ(result["state"], "upToDate");
    // Exactly two members, state and checkedAt. checkedAt must be a millisecond time between the
    // readings taken before and after the call.
    EXPECT_EQ(result.size(), 2u);
    EXPECT_GE(result["checkedAt"].get<std::int64_t>(), before);
    EXPECT_LE(result["checkedAt"].get<std::int64_t>(), after);
    EXPECT_EQ(updates.status().toJson(), result);
    EXPECT_EQ(events.all().back(), result);
  }
  EXPECT_EQ(events.states(),
            (std::vector<std::string>{"checking", "upToDate", "checking", "upToDate"}));
  EXPECT_EQ(script.checks, 2);
  // The updater is given the build's endpoint and key, and nothing else.
  EXPECT_EQ(script.config.endpoints, std::vector<std::string>{"https://updates.test/latest.json"});
  // The only settings checked here are the endpoint list, holding the one build endpoint, and the
  // key.
  EXPECT_EQ(script.config.pubkey, "the build's key");
}

TEST(UpdatesServiceTest, ReportsProgressInStepsOfAtLeastFivePoints) {
  Script script;
  script.offer = offer("0.2.0");
  // 100 chunks of 10 against a total of 1000, so each chunk adds one percent.
  script.chunks.assign(100, 10);
  script.total = 1000;
  Updates updates(settingsFor(script));
  test::UpdateEvents events;

  EXPECT_EQ(updates.check(events.emitter()).toJson(),
            Json::parse(R"({"state":"downloading","version":"0.2.0","percent":0})"));
  ASSERT_TRUE(events.waitForEnd());

  std::vector<Json> expected = {
      Json::parse(R"({"state":"checking"})"),
      Json::parse(R"({"state":"downloading","version":"0.2.0","percent":0})")};
  // The first chunk's 1 is announced. After that a percent appears only when it is at least five
  // above the last one shown: 6, 11, and so on up to 96. 97 to 100 stay below 101, so ready
  // follows 96.
  for (int percent = 1; percent <= 96; percent += 5) {
    expected.push_back({{"state", "downloading"}, {"version", "0.2.0"}, {"percent", percent}});
  }
  expected.push_back(Json::parse(R"({"state":"ready","version":"0.2.0","notes":"Fixes"})"));
  EXPECT_EQ(events.all(), expected);
  EXPECT_EQ(updates.status().toJson(), expected.back());

  EXPECT_EQ(installError(updates), "(installed)");
  // 100 chunks of 10 make 1000 bytes.
  EXPECT_EQ(script.installed, std::vector<std::string>{"0.2.0:1000"});
  EXPECT_EQ(script.restarts, 1);
}

TEST(UpdatesServiceTest, ProgressEdgesWithoutATotalAndWithHugeChunks) {
  struct Case {
    const char* name;
    std::vector<std::size_t> chunks;
    std::optional<std::uint64_t> total;
    std::vector<int> percents;  // after the check's own 0
  };
  // Two of these add up without overflowing size_t, but their sum times 100 does not fit.
  constexpr std::size_t kHuge = std::numeric_limits<std::size_t>::max() / 10;
  // For example, 600, 600, 600 against 1000: 60 is shown, 120 is capped at 100 and shown, and the
  // third 100 is not. With 0, 3, 5 against 100, the first chunk's 0 is shown, 3 is too close, and
  // 8 is shown.
  const Case cases[] = {
      {"no total", std::vector<std::size_t>(50, 10), std::nullopt, {}},
      {"announced 0", std::vector<std::size_t>(50, 10), 0, {}},
      {"one chunk", {1000}, 1000, {100}},
      {"more than announced", {600, 600, 600}, 1000, {60, 100}},
      {"saturating product", {kHuge, kHuge}, 1000, {100}},
      {"small steps", {2, 2, 2, 2, 2, 2}, 100, {2, 8}},
      {"first chunk empty", {0, 3, 5}, 100, {0, 8}},
  };
  for (const auto& c : cases) {
    Script script;
    script.offer = offer("1.0.0");
    script.chunks = c.chunks;
    script.total = c.total;
    Updates updates(settingsFor(script));
    test::UpdateEvents events;
    updates.check(events.emitter());
    ASSERT_TRUE(events.waitForEnd()) << c.name;
    auto all = events.all();
    ASSERT_GE(all.size(), 3u) << c.name;
    EXPECT_EQ(all.front()["state"], "checking");
    EXPECT_EQ(all[1]["percent"], 0) << c.name;
    std::vector<int> percents;
    for (std::size_t i = 2; i + 1 < all.size(); ++i) {
      EXPECT_EQ(all[i]["state"], "downloading");
      percents.push_back(all[i]["percent"].get<int>());
    }
    EXPECT_EQ(percents, c.percents) << c.name;
    EXPECT_EQ(all.back()["state"], "ready") << c.name;
  }
}

TEST(UpdatesServiceTest, BlankNotesBecomeNullAndOthersStayUntrimmed) {
  // Absent, empty and whitespace-only notes must come out as null. Other notes keep their spaces
  // and newline exactly.
  const std::pair<std::optional<std::string>, Json> cases[] = {
      {std::nullopt, nullptr},
      {"", nullptr},
      {" \t\r\n ", nullptr},
      {"  Faster sends \n", "  Faster sends \n"},
  };
  for (const auto& [notes, expected] : cases) {
    Script script;
    script.offer = offer("0.2.0", notes);
    script.chunks = {5};
    Updates updates(settingsFor(script));
    test::UpdateEvents events;
    updates.check(events.emitter());
    ASSERT_TRUE(events.waitForEnd());
    Json ready = events.all().back();
    EXPECT_EQ(ready["state"], "ready");
    EXPECT_EQ(ready["notes"], expected) << notes.value_or("(none)");
    // A ready status holds exactly state, version and notes.
    EXPECT_EQ(ready.size(), 3u);
  }
}

TEST(UpdatesServiceTest, ChecksWhileDownloadingOrReadyStartNothing) {
  Script script;
  Gate download;
  script.offer = offer("0.2.0");
  script.chunks = {10, 10};
  script.total = 20;
  script.downloadGate = &download;
  Updates updates(settingsFor(script));
  test::UpdateEvents events;

  updates.check(events.emitter());
  // The download is held at the gate, so a second check sees a download in progress. It returns
  // the current status and starts nothing.
  ASSERT_TRUE(download.waitUntilReached());
  EXPECT_EQ(updates.check(events.emitter()).toJson(),
            Json::parse(R"({"state":"downloading","version":"0.2.0","percent":0})"));
  download.open();
  ASSERT_TRUE(events.waitForEnd());
  Json ready = Json::parse(R"({"state":"ready","version":"0.2.0","notes":"Fixes"})");
  EXPECT_EQ(updates.check(events.emitter()).toJson(), ready);
  EXPECT_EQ(updates.check(events.emitter()).toJson(), ready);

  // One factory build, one check and one download, although check was called four times.
  EXPECT_EQ(script.built, 1);
  EXPECT_EQ(script.checks, 1);
  EXPECT_EQ(script.downloads, 1);
  // Checks that start nothing announce nothing either.
  EXPECT_EQ(events.states(), (std::vector<std::string>{"checking", "downloading", "downloading",
                                                       "downloading", "ready"}));
}

TEST(UpdatesServiceTest, TwoChecksAtOnceRunOnlyOne) {
  Script script;
  Gate gate;
  script.checkGate = &gate;
  Updates updates(settingsFor(script));
  test::UpdateEvents events;

  Json first;
  // The worker is held inside the double's check, so the test's own check meets a check already
  // running and returns checking at once.
  std::thread worker([&] { first = updates.check(events.emitter()).toJson(); });
  ASSERT_TRUE(gate.waitUntilReached());
  EXPECT_EQ(updates.check(events.emitter()).toJson(), Json::parse(R"({"state":"checking"})"));
  EXPECT_EQ(updates.status().toJson(), Json::parse(R"({"state":"checking"})"));
  gate.open();
  worker.join();
  EXPECT_EQ(first["state"], "upToDate");
  EXPECT_EQ(script.checks, 1);
  EXPECT_EQ(events.states(), (std::vector<std::string>{"checking", "upToDate"}));
}

TEST(UpdatesServiceTest, FailuresEndInErrorWithNothingPending) {
  struct Case {
    const char* name;
    std::function<void(Script&)> setUp;
    std::string endpoint;
    std::string message;
    bool downloaded;
  };
  // Only "bad signature" fails in the background download. Every other case fails inside check()
  // itself, so its return value is the error.
  const Case cases[] = {
      {"bad address", [](Script&) {}, "not an address", "Bad update address: ", false},
      {"updater refused", [](Script& s) { s.factoryError = "The update endpoint is not HTTPS"; },
       "http://updates.test/latest.json", "The update endpoint is not HTTPS", false},
      {"check failed", [](Script& s) { s.checkError = "Update check failed: timeout"; },
       "https://updates.test/latest.json", "Update check failed: timeout", false},
      {"bad signature",
       [](Script& s) {
         s.offer = offer("0.2.0");
         s.chunks = {10};
         s.total = 10;
         s.downloadError = "The update signature does not match the downloaded archive";
       },
       "https://updates.test/latest.json",
       "The update signature does not match the downloaded archive", true},
  };
  for (const auto& c : cases) {
    Script script;
    c.setUp(script);
    Updates updates(settingsFor(script, c.endpoint));
    test::UpdateEvents events;
    Json result = updates.check(events.emitter()).toJson();
    if (c.downloaded) {
      ASSERT_TRUE(events.waitForEnd()) << c.name;
    }
    Json last = events.all().back();
    EXPECT_EQ(last["state"], "error") << c.name;
    // An error status holds exactly state and message.
    EXPECT_EQ(last.size(), 2u);
    EXPECT_EQ(last["message"].get<std::string>().substr(0, c.message.size()), c.message)
        << c.name << ": " << last;
    EXPECT_EQ(updates.status().toJson(), last);
    if (!c.downloaded) {
      EXPECT_EQ(result, last) << c.name;
    }
    // No failure leaves anything to install.
    EXPECT_EQ(installError(updates), "No update has been downloaded yet") << c.name;
    EXPECT_EQ(script.restarts, 0);
  }

  // A new check after an error starts from the beginning.
  Script script;
  // check() fails synchronously here, so the Script can be changed safely once it returns.
  script.checkError = "Update check failed: timeout";
  Updates updates(settingsFor(script));
  test::UpdateEvents events;
  updates.check(events.emitter());
  script.checkError.clear();
  // The error does not stick: the next check runs the updater again and ends upToDate.
  EXPECT_EQ(updates.check(events.emitter()).toJson()["state"], "upToDate");
  EXPECT_EQ(script.checks, 2);
}

TEST(UpdatesServiceTest, AFailedInstallKeepsTheUpdatePending) {
  Script script;
  script.offer = offer("0.2.0");
  script.chunks = {300};
  // The first two installs fail, and the third succeeds.
  script.installFailures = 2;
  Updates updates(settingsFor(script));
  test::UpdateEvents events;

  EXPECT_EQ(installError(updates), "No update has been downloaded yet");
  updates.check(events.emitter());
  ASSERT_TRUE(events.waitForEnd());
  Json ready = updates.status().toJson();
  ASSERT_EQ(ready["state"], "ready");
  std::size_t eventCount = events.all().size();

  EXPECT_EQ(installError(updates), "Could not install the update: disk full");
  EXPECT_EQ(installError(updates), "Could not install the update: disk full");
  EXPECT_EQ(updates.status().toJson(), ready);
  // A failed install announces no status, and ready stays pending for the next attempt.
  EXPECT_EQ(events.all().size(), eventCount) << "a failed install changes no status";
  EXPECT_EQ(script.restarts, 0);

  // A successful install restarts once and clears the pending update.
  EXPECT_EQ(installError(updates), "(installed)");
  EXPECT_EQ(script.installed, std::vector<std::string>{"0.2.0:300"});
  EXPECT_EQ(script.restarts, 1);
  EXPECT_EQ(installError(updates), "No update has been downloaded yet");
}

TEST(UpdatesServiceTest, StoppingEndsARunningDownloadQuietly) {
  Script script;
  script.offer = offer("0.2.0");
  script.endless = true;
  test::UpdateEvents events;
  {
    Updates updates(settingsFor(script));
    // Starts the endless download. The test then spins until at least 100 chunks have passed, so
    // the download is surely running before stop().
    updates.check(events.emitter());
    while (script.endlessChunks < 100) std::this_thread::yield();
    // Stopping makes the service's chunk callback refuse the next chunk.
    updates.stop();
    EXPECT_EQ(installError(updates), "No update has been downloaded yet");
    // A stopped service starts no further download.
    EXPECT_EQ(updates.status().toJson()["state"], "downloading");
  }
  // The events are read after the service has been destroyed. They show that neither stop() nor
  // teardown announced anything after downloading.
  EXPECT_EQ(events.states(), (std::vector<std::string>{"checking", "downloading"}));
}

}  // namespace
}  // namespace qd
