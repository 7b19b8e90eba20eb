/*
 * Checks the window-state file. It tests where windowStatePath places the file according to
 * XDG_CONFIG_HOME and HOME, and that writeWindowState and readWindowState round-trip every field.
 * It also tests that writing keeps other top-level entries, and how unreadable files and wrongly
 * typed members are handled. Each test works in its own mkdtemp directory, which TearDown removes.
 */
#include "shell/gtk/window_state.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "lib/json.h"

namespace qd {
namespace {

namespace fs = std::filesystem;

class WindowStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place and returns the same buffer, so dir copies it before
    // the array goes out of scope.
    char pattern[] = "/tmp/qd-window-state-XXXXXX";
    dir = mkdtemp(pattern);
    path = dir + "/config/com.quenderby.app/.window-state.json";
  }
  void TearDown() override { fs::remove_all(dir); }
  void writeFile(const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before the code under test reads it.
    std::ofstream(path) << text;
  }
  std::string readFile() {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string dir;
  std::string path;
};

TEST_F(WindowStateTest, PathFollowsXdgConfigHomeThenHome) {
  // Both variables are saved and restored at the end, because setenv changes the process
  // environment that later tests share.
  std::string savedConfig = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
  std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("XDG_CONFIG_HOME", "/x/config", 1);
  setenv("HOME", "/h", 1);
  EXPECT_EQ(windowStatePath(), "/x/config/com.quenderby.app/.window-state.json");
  // A relative XDG_CONFIG_HOME should be ignored in favour of HOME/.config, just as when the
  // variable is unset.
  setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
  EXPECT_EQ(windowStatePath(), "/h/.config/com.quenderby.app/.window-state.json");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(windowStatePath(), "/h/.config/com.quenderby.app/.window-state.json");
  if (savedConfig.empty()) {
    unsetenv("XDG_CONFIG_HOME");
  } else {
    setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
  }
  setenv("HOME", savedHome.c_str(), 1);
}

TEST_F(WindowStateTest, WritesAndReadsBackEveryKind) {
  WindowState state;
  state.width = 1111;
  state.height = 777;
  state.x = -20;
  state.y = 40;
  state.maximized = true;
  state.visible = false;
  state.decorated = false;
  state.fullscreen = true;
  ASSERT_TRUE(writeWindowState(path, state));  // creates the missing directories

  auto back = readWindowState(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 1111);
  EXPECT_EQ(back->height, 777);
  EXPECT_EQ(back->x, -20);
  EXPECT_EQ(back->y, 40);
  EXPECT_TRUE(back->maximized);
  EXPECT_FALSE(back->visible);
  EXPECT_FALSE(back->decorated);
  EXPECT_TRUE(back->fullscreen);
  // No .tmp file may remain beside the target after a successful write.
  EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST_F(WindowStateTest, KeepsOtherWindowsEntries) {
  writeFile(R"({"other":{"width":5},"main":{"width":1}})");
  WindowState state;
  ASSERT_TRUE(writeWindowState(path, state));
  Json file = Json::parse(readFile());
  // The other entry must survive untouched while main is replaced; 1360 is the width a default
  // WindowState should write.
  EXPECT_EQ(file["other"], Json::parse(R"({"width":5})"));
  EXPECT_EQ(file["main"]["width"], 1360);
}

TEST_F(WindowStateTest, UnreadableFilesAreIgnored) {
  EXPECT_FALSE(readWindowState(path)) << "missing file";
  // A missing main entry, a main that is not an object, and text that is not a JSON object all
  // count as having no state.
  for (const char* text :
       {"", "not json", "[1,2]", "{\"main\": 3}", "{\"other\": {}}", "{\"main\":"}) {
    SCOPED_TRACE(text);
    writeFile(text);
    EXPECT_FALSE(readWindowState(path));
  }
}

TEST_F(WindowStateTest, WrongMembersFallBackOneByOne) {
  // Each bad member falls back on its own: the text width gives the default width, the text "yes"
  // for maximized reads as false, and x without y gives no position.
  writeFile(R"({"main":{"width":"wide","height":700,"x":10,"maximized":"yes","fullscreen":true}})");
  auto state = readWindowState(path);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->width, 1360);
  EXPECT_EQ(state->height, 700);
  EXPECT_FALSE(state->x) << "a place needs both coordinates";
  EXPECT_FALSE(state->maximized);
  EXPECT_TRUE(state->fullscreen);
}

TEST_F(WindowStateTest, AnUnwritablePlaceReportsFailure) {
  writeFile("{}");
  // A file where the directory should be.
  EXPECT_FALSE(writeWindowState(path + "/inside.json", WindowState{}));
  // An empty path must also give false rather than throwing.
  EXPECT_FALSE(writeWindowState("", WindowState{}));
}

}  // namespace
}  // namespace qd
