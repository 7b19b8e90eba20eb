/*
 * Tests for start-up and the app-level commands. They cover the language read from the stored
 * settings row, creating the data directory and its permissions, and app_info's keys. They also
 * cover set_language rebuilding the menu, the key-value commands, and how a Guarded value recovers
 * or becomes poisoned after an abrupt failure. Each test builds its own TestApp, or temporary
 * directory, so nothing is shared between them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <thread>

#include "commands/startup.h"
#include "db/settings_store.h"
#include "lib/guarded.h"
#include "lib/version.h"
#include "support/test_app.h"

namespace qd {
namespace {

TEST(Startup, LanguageComesFromStoredSettings) {
  struct Case {
    const char* stored;  // nullptr: no row
    Lang expected;
  };
  // Only the exact lowercase string "ru" under "language" in a JSON object gives Ru. Wrong case, a
  // number, text that is not JSON, a top-level array and a missing row all fall back to En.
  const Case cases[] = {
      {R"({"language":"ru"})", Lang::Ru},       {R"({"theme":"dark","language":"ru"})", Lang::Ru},
      {R"({"language":"RU"})", Lang::En},       {R"({"language":1})", Lang::En},
      {"not json", Lang::En},                   {R"(["ru"])", Lang::En},
      {nullptr, Lang::En},
  };
  for (const auto& c : cases) {
    test::TempDir dir;
    {
      // The database is opened and written in its own scope, so the handle is closed before
      // TestApp opens the same directory.
      auto db = openDatabase(dir.path());
      if (c.stored != nullptr) kvSet(*db, "settings", c.stored);
    }
    test::TestApp app(dir.path());
    EXPECT_EQ(app.state->language.get(), c.expected) << (c.stored ? c.stored : "(no row)");
  }
}

TEST(Startup, CreatesAMissingDataDirectoryPrivately) {
  test::TempDir root;
  std::string dir = root.file("a/b/data");
  // None of a, b or data exists yet, so start-up has to create every level of the path.
  test::TestApp app(dir);
  EXPECT_TRUE(std::filesystem::exists(dir + "/quenderby.db"));
  struct stat info {};
  ASSERT_EQ(stat(dir.c_str(), &info), 0);
  // Only the permission bits are compared: owner read, write and search, nothing for group or
  // others.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(Startup, EmptyDataDirMeansTheWorkingDirectory) {
  test::TempDir dir;
  auto old = std::filesystem::current_path();
  // The working directory is changed for the inner scope only; the app is destroyed at the closing
  // brace before the old directory is restored.
  std::filesystem::current_path(dir.path());
  {
    test::TestApp app("");
    EXPECT_TRUE(std::filesystem::exists(dir.file("quenderby.db")));
    EXPECT_EQ(app.ok("app_info")["dataDir"], "");
  }
  std::filesystem::current_path(old);
}

TEST(Startup, FailsWhenTheDataDirectoryCannotBeCreated) {
  test::TempDir root;
  std::string blocker = root.file("file");
  FILE* f = fopen(blocker.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fclose(f);
  // The data directory would sit under a regular file, so it cannot be created, and startApp must
  // throw AppError.
  test::ScopedEnv env("QUENDERBY_DATA_DIR", (blocker + "/sub").c_str());
  EXPECT_THROW(startApp(nullptr), AppError);
}

TEST(AppCommands, AppInfoHasExactlyThreeKeys) {
  test::TestApp app;
  Json info = app.ok("app_info");
  ASSERT_EQ(info.size(), 3u);
  // Walking the iterator fixes the order of the keys as well as their values.
  auto it = info.begin();
  EXPECT_EQ(it.key(), "version");
  EXPECT_EQ(*it, "0.1.3");
  ++it;
  EXPECT_EQ(it.key(), "dataDir");
  EXPECT_EQ(*it, app.dataDir);
  ++it;
  EXPECT_EQ(it.key(), "userAgent");
  EXPECT_EQ(*it, "Quenderby/0.1.3");
}

TEST(AppCommands, SetLanguageRebuildsTheMenuOnlyOnChange) {
  test::TestApp app;
  std::vector<std::string> installed;
  // The recorder keeps the label of the second submenu each time a menu is installed, so the list
  // grows only when a rebuild happens.
  app.state->installMenu = [&](const MenuBar& bar) { installed.push_back(bar.submenus[1].label); };
  // Trace from En: "ru" switches to Ru and installs, and the second "ru" changes nothing. "RU"
  // goes to En, "ru" to Ru, "de" to En, "ru" to Ru and "" to En, each of which installs. "en" is
  // already En. That makes six installs, alternating between two labels.
  const std::pair<const char*, Lang> steps[] = {
      {"ru", Lang::Ru}, {"ru", Lang::Ru}, {"RU", Lang::En}, {"ru", Lang::Ru},
      {"de", Lang::En}, {"ru", Lang::Ru}, {"", Lang::En},   {"en", Lang::En},
  };
  for (auto [code, lang] : steps) {
    EXPECT_TRUE(app.ok("set_language", {{"lang", code}}).is_null());
    EXPECT_EQ(app.state->language.get(), lang) << code;
  }
  EXPECT_EQ(installed, (std::vector<std::string>{"Файл", "File", "Файл", "File", "Файл", "File"}));
}

TEST(AppCommands, FailedMenuInstallFailsTheCommandButKeepsTheLanguage) {
  test::TestApp app;
  app.state->installMenu = [](const MenuBar&) { throw AppError::message("menu broke"); };
  // The command reports the menu's error text, yet the language stays switched to Ru.
  EXPECT_EQ(app.fails("set_language", {{"lang", "ru"}}), "menu broke");
  EXPECT_EQ(app.state->language.get(), Lang::Ru);
}

TEST(SettingsCommands, StoreAndReadBack) {
  test::TestApp app;
  EXPECT_TRUE(app.ok("kv_get", {{"key", "a"}}).is_null());
  app.ok("kv_set", {{"key", "a"}, {"value", "1"}});
  app.ok("kv_set", {{"key", "a"}, {"value", "2"}});
  EXPECT_EQ(app.ok("kv_get", {{"key", "a"}}), "2");
  // An empty string is stored as a value and reads back as "", unlike a key that was never set,
  // which reads back as null.
  app.ok("kv_set", {{"key", "a"}, {"value", ""}});
  EXPECT_EQ(app.ok("kv_get", {{"key", "a"}}), "");
  // A non-string value is refused with an error that names the field in backticks, and the earlier
  // value is left as it was.
  std::string error = app.fails("kv_set", {{"key", "a"}, {"value", 5}}).get<std::string>();
  EXPECT_NE(error.find("`value`"), std::string::npos) << error;
  EXPECT_EQ(app.ok("kv_get", {{"key", "a"}}), "");
}

TEST(SettingsCommands, DeleteAndListKeysByPrefix) {
  test::TestApp app;
  // The keys mix case, the characters % and _, a key shorter than the prefixes and a non-ASCII
  // key, to test prefix matching.
  for (const char* key :
       {"tab:b", "tab:a", "tabs", "tab%x", "tab_y", "Tab:c", "ta", "tab:\xc3\xa9"}) {
    app.ok("kv_set", {{"key", key}, {"value", "v"}});
  }
  struct Case {
    const char* prefix;
    Json expected;
  };
  // Results come back in bytewise order: "Tab:c" comes before every lowercase key, "ta" comes
  // before its extensions, '%' comes before ':' and ':' before '_'. The non-ASCII key follows the
  // ASCII ones because its lead byte is above every ASCII byte. An empty prefix lists every key.
  const Case cases[] = {
      {"tab:", Json::array({"tab:a", "tab:b", "tab:\xc3\xa9"})},
      // Wildcards of LIKE are plain characters here, and case matters.
      {"tab%", Json::array({"tab%x"})},
      {"tab_", Json::array({"tab_y"})},
      {"tabs", Json::array({"tabs"})},
      {"nothing", Json::array()},
      {"",
       Json::array({"Tab:c", "ta", "tab%x", "tab:a", "tab:b", "tab:\xc3\xa9", "tab_y", "tabs"})},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(app.ok("kv_keys", {{"prefix", c.prefix}}), c.expected) << c.prefix;
  }

  app.ok("kv_delete", {{"key", "tab:a"}});
  // Deleting a key that does not exist succeeds without error.
  app.ok("kv_delete", {{"key", "never-set"}});
  EXPECT_TRUE(app.ok("kv_get", {{"key", "tab:a"}}).is_null());
  EXPECT_EQ(app.ok("kv_get", {{"key", "tab:b"}}), "v");
  EXPECT_EQ(app.ok("kv_keys", {{"prefix", "tab:"}}), Json::array({"tab:b", "tab:\xc3\xa9"}));
  std::string error = app.fails("kv_delete", {{"key", 1}}).get<std::string>();
  EXPECT_NE(error.find("`key`"), std::string::npos) << error;
}

TEST(SettingsCommands, AbruptFailureUnderTheLockRollsBackAndKeepsTheConnection) {
  test::TestApp app;
  // An ordinary failure leaves the lock usable.
  EXPECT_THROW(app.state->db.with([](SQLite::Database& db) { db.exec("SELECT * FROM nowhere"); }),
               AppError);
  // After the ordinary failure, a later command still gets the lock.
  EXPECT_TRUE(app.ok("kv_get", {{"key", "x"}}).is_null());

  // An unexpected one in the middle of a transaction: the half-done write is rolled back, the
  // failure still reaches the caller, and the database goes on answering.
  std::thread([&] {
    try {
      // The lambda declares an int result so that with() has a return type. It opens a transaction
      // by hand and throws a non-AppError midway, which sends with() down its recovery path.
      app.state->db.with([](SQLite::Database& db) -> int {
        db.exec("BEGIN");
        db.exec("INSERT INTO kv (key, value) VALUES ('x', '\"half\"')");
        throw std::runtime_error("abrupt");
      });
      // This line is reached only if with() returned normally instead of rethrowing.
      ADD_FAILURE() << "the failure was swallowed";
    } catch (const std::runtime_error&) {
    }
  }).join();
  // The lock is not poisoned, so recovery succeeded.
  EXPECT_FALSE(app.state->db.poisoned());
  // The row inserted after BEGIN is gone, so the open transaction was rolled back rather than
  // committed later.
  EXPECT_TRUE(app.ok("kv_get", {{"key", "x"}}).is_null());
  app.ok("kv_set", {{"key", "x"}, {"value", "1"}});
  EXPECT_EQ(app.ok("kv_get", {{"key", "x"}}), "1");
  EXPECT_EQ(app.ok("app_info")["version"], "0.1.3");
}

TEST(GuardedValue, PoisonedOnlyWhenRecoveryFails) {
  struct Case {
    const char* name;
    std::function<bool(int&)> recovery;  // empty: none
    bool poisoned;
  };
  // With no recovery, the value is poisoned. A recovery that resets the value and returns true
  // keeps it usable. A recovery that returns false, or throws, leaves it poisoned.
  const Case cases[] = {
      {"no recovery", nullptr, true},
      {"recovered", [](int& v) { return (v = 0) == 0; }, false},
      {"recovery fails", [](int&) { return false; }, true},
      {"recovery throws", [](int&) -> bool { throw std::runtime_error("again"); }, true},
  };
  for (const auto& c : cases) {
    Guarded<int> guarded("Poisoned", 1);
    if (c.recovery) guarded.setRecovery(c.recovery);
    // Every case rethrows the action's own runtime_error, whatever the recovery did.
    EXPECT_THROW(guarded.with([](int& v) -> int {
      v = 7;
      throw std::runtime_error("abrupt");
    }),
                 std::runtime_error)
        << c.name;
    EXPECT_EQ(guarded.poisoned(), c.poisoned) << c.name;
    if (c.poisoned) {
      try {
        guarded.with([](int&) { return 0; });
        ADD_FAILURE() << c.name << ": a poisoned lock was entered";
      } catch (const AppError& e) {
        // Once poisoned, each later with() throws AppError carrying the text given to the
        // constructor.
        EXPECT_EQ(e.text(), "Poisoned") << c.name;
      }
    } else {
      // Reading 0 rather than 7 shows the recovery's reset replaced the action's half-done write.
      EXPECT_EQ(guarded.with([](int& v) { return v; }), 0) << c.name;
    }
    // An AppError never poisons and never asks for recovery.
    Guarded<int> plain("Poisoned", 1);
    // This recovery throws logic_error if it is ever called, so the AppError below would surface
    // as the wrong type if recovery were asked for.
    plain.setRecovery([](int&) -> bool { throw std::logic_error("asked"); });
    EXPECT_THROW(plain.with([](int&) -> int { throw AppError::message("ordinary"); }), AppError);
    EXPECT_FALSE(plain.poisoned());
  }
}

}  // namespace
}  // namespace qd
