/*
 * Runs the real Linux updater and the Updates service against a loopback HTTPS server, end to end.
 * SetUp builds a signed tar archive that holds a script and random padding, makes a tampered copy
 * and an old installed executable in its own folder, then registers routes for the manifest, the
 * archive sent whole and chunked, oversized manifests and a redirect to plain HTTP. offer()
 * rewrites the manifest the server hands out. settings() and config() point the service or the
 * bare updater at that server, its CA file and the target. Tests check, wait on emitted statuses
 * through UpdateEvents, and inspect the target file and its folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>

#include "lib/app_error.h"
#include "support/https_test_server.h"
#include "support/minisign_keys.h"
#include "support/silent_server.h"
#include "support/temp_dir.h"
#include "updates/linux_updater.h"
#include "updates/manifest.h"
#include "updates/update_events.h"
#include "updates/updates.h"

namespace qd {
namespace {

using test::readTextFile;
using test::runShell;
using test::writeTextFile;

// Returns everything the command wrote to stdout, read in 256-byte pieces until fread returns 0. A
// failed popen yields an empty string, the same result as a command that prints nothing.
std::string commandOutput(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[256];
  while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// substr clamps to the text's end, so a text shorter than length comes back whole. Tests use it to
// compare only the fixed start of error messages whose tail they do not pin down.
std::string startOf(const std::string& text, std::size_t length) {
  return text.substr(0, length);
}

// The real updater against a loopback HTTPS server, with archives packed by tar and signed by the
// minisign tool.
class UpdaterHttpsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir.file("pkg"));
    // The new build echoes its arguments, so running the installed file later proves it was
    // replaced and that arguments reach it.
    writeTextFile(dir.file("pkg/quenderby"), "#!/bin/sh\necho new build \"$@\"\n");
    ::chmod(dir.file("pkg/quenderby").c_str(), 0777);
    // Padding makes the archive span many chunks.
    writeTextFile(dir.file("pkg/padding.bin"), commandOutput("head -c 300000 /dev/urandom"));
    // Paths are single-quoted for the shell, and -C puts padding.bin and quenderby at the
    // archive's top level with no folder prefix.
    runShell("tar -czf '" + dir.file("quenderby.tar.gz") + "' -C '" + dir.file("pkg") +
             "' padding.bin quenderby");
    archive = readTextFile(dir.file("quenderby.tar.gz"));
    // Both signatures cover the same archive with the same trusted comment. The third argument
    // asks the key helper for its legacy form, and the install test runs once with each.
    signature = keys.sign(dir.file("quenderby.tar.gz"), "file:quenderby.tar.gz");
    legacySignature = keys.sign(dir.file("quenderby.tar.gz"), "file:quenderby.tar.gz", true);
    tampered = archive;
    // Flipping one bit a third of the way in keeps the length the same and changes only the
    // content, which signature verification is expected to reject.
    tampered[tampered.size() / 3] ^= 0x01;

    // The "installed" executable the update replaces: a copy in a folder of its own.
    std::filesystem::create_directories(dir.file("app"));
    target = dir.file("app/quenderby");
    writeTextFile(target, "#!/bin/sh\necho old build\n");
    ::chmod(target.c_str(), 0750);

    // Handlers run on the server's threads. Only manifest is reassigned while tests run, so only
    // its read takes mutex; archive and tampered do not change after SetUp.
    server = std::make_unique<test::HttpsTestServer>([this](httplib::Server& s) {
      s.Get("/latest.json", [this](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(mutex);
        res.set_content(manifest, "application/json");
      });
      s.Get("/quenderby.tar.gz", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(archive, "application/gzip");
      });
      s.Get("/tampered.tar.gz", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(tampered, "application/gzip");
      });
      // Chunked transfer encoding: no Content-Length, so no total is known.
      s.Get("/chunked.tar.gz", [this](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider(
            "application/gzip", [this](std::size_t offset, httplib::DataSink& sink) {
              // offset counts the bytes already sent. At the archive's end the sink is closed, and
              // before that at most 4096 bytes go out per call, so the download arrives in many
              // chunks without a total.
              if (offset >= archive.size()) {
                sink.done();
                return true;
              }
              std::size_t piece = std::min<std::size_t>(4096, archive.size() - offset);
              return sink.write(archive.data() + offset, piece);
            });
      });
      // One byte over the manifest limit, announced and not.
      s.Get("/huge.json", [](const httplib::Request&, httplib::Response& res) {
        // 1024 * 1024 + 1 bytes is one byte over the 1 MB limit the tests expect, sent with a
        // known length.
        res.set_content(std::string(1024 * 1024 + 1, ' '), "application/json");
      });
      s.Get("/huge-chunked.json", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/json",
                                         [](std::size_t offset, httplib::DataSink& sink) {
                                           // Pieces are written until offset passes 1048576. The
                                           // 257th piece takes the body to 1052672 bytes, so the
                                           // size shows up only by counting what was received.
                                           if (offset > 1024 * 1024) {
                                             sink.done();
                                             return true;
                                           }
                                           std::string piece(4096, ' ');
                                           return sink.write(piece.data(), piece.size());
                                         });
      });
      s.Get("/to-plain-http", [](const httplib::Request&, httplib::Response& res) {
        // A redirect from the HTTPS server to a plain-http address, which the download is expected
        // to refuse.
        res.set_redirect("http://127.0.0.1:9/quenderby.tar.gz");
      });
    });
  }

  // The manifest also lists a linux-unknown entry with another URL, so a successful download from
  // file shows that the currentPlatformKey() entry was chosen. The default notes carry spaces
  // around them, which lets tests see that notes pass through untrimmed.
  void offer(const std::string& version, const std::string& file, const std::string& sig,
             const std::string& notes = "  What's new  ") {
    Json document = {{"version", version},
                     {"notes", notes},
                     {"pub_date", "2026-12-01T00:00:00Z"},
                     {"platforms",
                      {{"linux-unknown", {{"url", "https://127.0.0.1:1/x"}, {"signature", "x"}}},
                       {currentPlatformKey(), {{"url", server->url(file)}, {"signature", sig}}}}}};
    // The document is serialised before the lock is taken, so a handler only ever waits for the
    // string assignment.
    std::lock_guard lock(mutex);
    manifest = document.dump();
  }

  Updates::Settings settings() {
    Updates::Settings out;
    out.endpoint = server->url("/latest.json");
    out.pubkey = keys.publicKeyBase64();
    out.caFile = server->caFile();
    out.installTarget = target;
    // restart only counts calls, so an install never really restarts the test process.
    out.restart = [this] { ++restarts; };
    return out;
  }

  // Gives the same values in the form makeLinuxUpdater takes, for tests that drive the updater
  // without the service. The endpoint becomes a one-element list, and the last member is left
  // empty.
  UpdaterConfig config() {
    auto s = settings();
    return UpdaterConfig{s.pubkey, {s.endpoint}, s.caFile, s.installTarget, s.restart, {}};
  }

  // Turns install() into a string: the AppError text, or "(installed)" when nothing was thrown.
  // Each outcome then takes a single EXPECT_EQ.
  std::string installError(Updates& updates) {
    try {
      updates.install();
    } catch (const AppError& error) {
      return error.text();
    }
    return "(installed)";
  }

  // Checks and waits for the download's end; returns the last status announced.
  Json checkAndWait(Updates& updates, test::UpdateEvents& events) {
    Json first = updates.check(events.emitter()).toJson();
    // check() returns its first status at once. Only "downloading" means a background download is
    // still running and must be awaited; otherwise the last event already is the result.
    if (first["state"] == "downloading") {
      EXPECT_TRUE(events.waitForEnd());
    }
    return events.all().back();
  }

  test::TempDir dir;
  test::MinisignKeys keys;
  std::string archive, tampered, signature, legacySignature, target;
  std::mutex mutex;
  std::string manifest;
  std::unique_ptr<test::HttpsTestServer> server;
  int restarts = 0;
};

TEST_F(UpdaterHttpsTest, UpToDateWhenTheEndpointOffersNothingNewer) {
  // Each version must be answered upToDate. A fresh service per round keeps state from carrying
  // over, and each of its two checks emits checking and then upToDate.
  for (const char* version : {"0.1.3", "0.1.2", "0.1.3-rc.1"}) {
    offer(version, "/quenderby.tar.gz", signature);
    Updates updates(settings());
    test::UpdateEvents events;
    EXPECT_EQ(updates.check(events.emitter()).toJson()["state"], "upToDate") << version;
    EXPECT_EQ(updates.check(events.emitter()).toJson()["state"], "upToDate") << version;
    EXPECT_EQ(events.states(),
              (std::vector<std::string>{"checking", "upToDate", "checking", "upToDate"}));
  }
}

TEST_F(UpdaterHttpsTest, DownloadsVerifiesAndInstallsANewerVersion) {
  for (bool legacy : {false, true}) {
    // The target is rewritten because the previous round replaced it. The loop runs once with the
    // current signature and once with the legacy one.
    writeTextFile(target, "#!/bin/sh\necho old build\n");
    offer("0.2.0", "/quenderby.tar.gz", legacy ? legacySignature : signature);
    Updates updates(settings());
    test::UpdateEvents events;
    Json last = checkAndWait(updates, events);
    EXPECT_EQ(last, Json::parse(R"({"state":"ready","version":"0.2.0","notes":"  What's new  "})"));

    // Progress from a real transfer: starts at the check's 0, then steps of five or more.
    auto all = events.all();
    // Events run: checking, downloading at 0, progress, ready. The loop looks only at the progress
    // events from index 2 up to the last one. Step size is checked from the second of these,
    // against the one before it.
    int previous = -5;
    for (std::size_t i = 2; i + 1 < all.size(); ++i) {
      int percent = all[i]["percent"].get<int>();
      if (i > 2) {
        EXPECT_GE(percent, previous + 5);
      }
      EXPECT_LE(percent, 100);
      previous = percent;
    }
    // The archive is sent with a Content-Length and holds about 300 KB of padding, so at least one
    // progress event beyond the check's 0 must appear.
    EXPECT_GT(all.size(), 3u) << "the announced length gives progress";

    int restartsBefore = restarts;
    EXPECT_EQ(installError(updates), "(installed)");
    EXPECT_EQ(restarts, restartsBefore + 1);
    EXPECT_EQ(readTextFile(target), readTextFile(dir.file("pkg/quenderby")));
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // Masking with 07777 compares only the permission and special bits against the old file's
    // 0750.
    EXPECT_EQ(info.st_mode & 07777, 0750u) << "the installed file keeps the old permissions";
    EXPECT_EQ(commandOutput("'" + target + "' a b"), "new build a b\n");
    // Nothing but the executable is left in its folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("app")),
                            std::filesystem::directory_iterator()),
              1);
    // A successful install leaves nothing pending, so a second install is refused.
    EXPECT_EQ(installError(updates), "No update has been downloaded yet");
  }
}

TEST_F(UpdaterHttpsTest, ReportsEveryChunkAndTheAnnouncedTotal) {
  // Drives the bare updater directly. Returning true from the chunk callback lets the transfer go
  // on, and every call records its length and the total it was given.
  auto updater = makeLinuxUpdater(config());
  for (const char* file : {"/quenderby.tar.gz", "/chunked.tar.gz"}) {
    offer("0.2.0", file, signature);
    auto update = updater->check();
    ASSERT_TRUE(update.has_value());
    std::size_t received = 0;
    std::vector<std::optional<std::uint64_t>> totals;
    std::string bytes = updater->download(*update, [&](std::size_t length, auto total) {
      received += length;
      totals.push_back(total);
      return true;
    });
    EXPECT_EQ(bytes, archive) << file;
    EXPECT_EQ(received, archive.size()) << file;
    ASSERT_GT(totals.size(), 1u) << file;
    std::optional<std::uint64_t> expected;
    // A total is expected only where the route sends a Content-Length; the chunked route must
    // report an empty total on every chunk.
    if (std::string(file) == "/quenderby.tar.gz") expected = archive.size();
    for (const auto& total : totals) EXPECT_EQ(total, expected) << file;
  }
}

TEST_F(UpdaterHttpsTest, WithoutATotalLengthOnlyTheCheckReportsZero) {
  // With no total no percent can be computed, so the only downloading event is the check's own 0,
  // followed directly by ready.
  offer("0.2.0", "/chunked.tar.gz", signature);
  Updates updates(settings());
  test::UpdateEvents events;
  EXPECT_EQ(checkAndWait(updates, events)["state"], "ready");
  EXPECT_EQ(events.all(),
            (std::vector<Json>{
                Json::parse(R"({"state":"checking"})"),
                Json::parse(R"({"state":"downloading","version":"0.2.0","percent":0})"),
                Json::parse(R"({"state":"ready","version":"0.2.0","notes":"  What's new  "})")}));
}

TEST_F(UpdaterHttpsTest, ATamperedArchiveOrAnotherKeyEndsInErrorWithNothingPending) {
  test::MinisignKeys otherKeys;
  // Signed by a second key pair, for the cases where signer and trusted key differ.
  std::string foreign = otherKeys.sign(dir.file("quenderby.tar.gz"), "file:quenderby.tar.gz");
  struct Case {
    const char* name;
    const char* file;
    std::string sig;
    std::string pubkey;
    std::string message;
  };
  // A key mismatch reads the same whether a stranger signed the archive or the build trusts a
  // stranger's key. "hello" cannot be parsed as a signature at all.
  const Case cases[] = {
      {"tampered archive", "/tampered.tar.gz", signature, keys.publicKeyBase64(),
       "The update signature does not match the downloaded archive"},
      {"signed by another key", "/quenderby.tar.gz", foreign, keys.publicKeyBase64(),
       "The update was signed with a different key"},
      {"build trusts another key", "/quenderby.tar.gz", signature, otherKeys.publicKeyBase64(),
       "The update was signed with a different key"},
      {"not a signature", "/quenderby.tar.gz", "hello", keys.publicKeyBase64(),
       "The update signature is malformed"},
  };
  const std::string before = readTextFile(target);
  for (const auto& c : cases) {
    offer("0.2.0", c.file, c.sig);
    auto s = settings();
    s.pubkey = c.pubkey;
    Updates updates(s);
    test::UpdateEvents events;
    Json last = checkAndWait(updates, events);
    EXPECT_EQ(last, (Json{{"state", "error"}, {"message", c.message}})) << c.name;
    // The service's stored status must equal the last announced event.
    EXPECT_EQ(updates.status().toJson(), last);
    EXPECT_EQ(installError(updates), "No update has been downloaded yet") << c.name;
  }
  // None of the failures may write the target or call restart.
  EXPECT_EQ(readTextFile(target), before);
  EXPECT_EQ(restarts, 0);
}

TEST_F(UpdaterHttpsTest, RefusesAnythingButVerifiedHttps) {
  offer("0.2.0", "/quenderby.tar.gz", signature);
  // The same host and port, but with an http scheme, so the rejection must come from the address
  // itself.
  std::string plainEndpoint = "http://127.0.0.1:" + std::to_string(server->port()) + "/latest.json";
  struct Case {
    const char* name;
    std::function<void(Updates::Settings&)> change;
    std::string message;
  };
  // Every case must end in error within check(), before any download. Only each message's fixed
  // start is compared, because the rest may carry library detail.
  const Case cases[] = {
      {"http endpoint", [&](Updates::Settings& s) { s.endpoint = plainEndpoint; },
       "The update endpoint is not an HTTPS address: " + plainEndpoint},
      {"unparsable endpoint", [](Updates::Settings& s) { s.endpoint = "::nonsense"; },
       "Bad update address: "},
      {"no public key", [](Updates::Settings& s) { s.pubkey.clear(); },
       "No update public key is configured"},
      {"bad public key", [](Updates::Settings& s) { s.pubkey = "RWQ"; },
       "The update public key is not a minisign public key"},
      // Without trusting the test's certificate the server is not believed.
      {"untrusted certificate", [&](Updates::Settings& s) { s.caFile = dir.file("pkg/quenderby"); },
       "Update check failed: "},
      {"missing manifest", [&](Updates::Settings& s) { s.endpoint = server->url("/none.json"); },
       "Update check failed: the server answered HTTP 404"},
      {"oversized manifest", [&](Updates::Settings& s) { s.endpoint = server->url("/huge.json"); },
       "Update check failed: the file is larger than 1 MB"},
      {"oversized manifest without a length",
       [&](Updates::Settings& s) { s.endpoint = server->url("/huge-chunked.json"); },
       "Update check failed: the file is larger than 1 MB"},
  };
  for (const auto& c : cases) {
    auto s = settings();
    c.change(s);
    Updates updates(s);
    test::UpdateEvents events;
    Json result = updates.check(events.emitter()).toJson();
    EXPECT_EQ(result["state"], "error") << c.name;
    EXPECT_EQ(startOf(result.value("message", ""), c.message.size()), c.message)
        << c.name << ": " << result;
  }

  // A manifest pointing at plain http, and a download redirected to plain http.
  Json plainManifest = {{"version", "0.2.0"},
                        {"platforms",
                         {{currentPlatformKey(),
                           {{"url", "http://127.0.0.1:9/q.tar.gz"}, {"signature", signature}}}}}};
  {
    // Set directly under the lock, because offer() always builds an HTTPS URL on the test server.
    std::lock_guard lock(mutex);
    manifest = plainManifest.dump();
  }
  Updates plain(settings());
  // No emitter is passed, and the result still comes back from check(). The plain-http download
  // URL is rejected before any transfer starts.
  EXPECT_EQ(plain.check(nullptr).toJson()["message"],
            "The update download address is not HTTPS: http://127.0.0.1:9/q.tar.gz");

  // The manifest itself is valid, so this failure happens only during the background download,
  // which checkAndWait waits for.
  offer("0.2.0", "/to-plain-http", signature);
  Updates redirected(settings());
  test::UpdateEvents events;
  Json last = checkAndWait(redirected, events);
  EXPECT_EQ(last["state"], "error");
  // 23 is the length of "Update download failed:". The text after it is left unchecked.
  EXPECT_EQ(startOf(last["message"].get<std::string>(), 23), "Update download failed:") << last;
}

// A server that takes the connection and never answers: stopping the service ends the check at
// once instead of after the 30 s connect limit.
TEST_F(UpdaterHttpsTest, StopEndsACheckStalledOnASilentServer) {
  // Accepts connections and never answers them.
  test::SilentServer silent;
  auto s = settings();
  // substr(4) drops the "http" of the silent server's URL and keeps "://...", so the endpoint
  // becomes https at the same address.
  s.endpoint = "https" + silent.url("/latest.json").substr(4);
  Updates updates(s);
  // check() blocks on the silent server, so it runs on another thread. Waiting for the connection
  // first makes stop() interrupt a transfer already under way.
  auto checked = std::async(std::launch::async, [&] { return updates.check(nullptr).toJson(); });
  ASSERT_TRUE(silent.waitForConnections(1));
  updates.stop();
  Json result = checked.get();
  EXPECT_EQ(result["state"], "error");
  EXPECT_EQ(result["message"], "Update check failed: the transfer was stopped");
}

TEST_F(UpdaterHttpsTest, AFailedInstallKeepsTheUpdatePendingAndTheTargetIntact) {
  offer("0.2.0", "/quenderby.tar.gz", signature);
  auto s = settings();
  // The parent folder does not exist, so the download succeeds and only the install fails.
  s.installTarget = dir.file("gone/quenderby");
  Updates updates(s);
  test::UpdateEvents events;
  ASSERT_EQ(checkAndWait(updates, events)["state"], "ready");
  Json ready = updates.status().toJson();
  // Two failed attempts in a row must both leave the ready status unchanged and restart nothing.
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::string error = installError(updates);
    EXPECT_EQ(startOf(error, 30), "Could not install the update: ") << error;
    EXPECT_EQ(updates.status().toJson(), ready);
  }
  EXPECT_EQ(restarts, 0);

  // The component checks the bytes again before it writes anything.
  auto updater = makeLinuxUpdater(config());
  auto update = updater->check();
  ASSERT_TRUE(update);
  const std::string before = readTextFile(target);
  try {
    updater->install(*update, tampered);
    ADD_FAILURE() << "tampered bytes were installed";
  } catch (const AppError& error) {
    EXPECT_EQ(error.text(), "The update signature does not match the downloaded archive");
  }
  // A signed archive without the executable fails without touching the target either.
  runShell("tar -czf '" + dir.file("empty.tar.gz") + "' -C '" + dir.file("pkg") + "' padding.bin");
  std::string empty = readTextFile(dir.file("empty.tar.gz"));
  UpdateInfo emptyUpdate = *update;
  // Signed over these exact bytes, so verification passes and the failure has to come from the
  // missing executable.
  emptyUpdate.signature = keys.sign(dir.file("empty.tar.gz"), "empty");
  try {
    updater->install(emptyUpdate, empty);
    ADD_FAILURE() << "an archive without the executable was installed";
  } catch (const AppError& error) {
    EXPECT_EQ(error.text(), "The update archive holds no quenderby executable");
  }
  // The target is unchanged and its folder still holds only one entry, so no partial or temporary
  // file was left behind.
  EXPECT_EQ(readTextFile(target), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("app")),
                          std::filesystem::directory_iterator()),
            1);
}

}  // namespace
}  // namespace qd
