/*
 * Keeps each window's size, place and modes as one JSON object, keyed by window label, in a file
 * under the user's configuration directory. Reading goes through readJsonFile, which yields
 * nothing for a file that is missing, does not parse or is not an object. It then copies each
 * member of the right type over WindowState's defaults. Writing reads the same file again so that
 * other labels' entries survive, replaces one entry, and puts the result in place by writing a
 * sibling ".tmp" file and renaming it over the target.
 */
#include "shell/gtk/window_state.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "lib/json.h"
#include "lib/lenient_json.h"
#include "lib/version.h"

namespace qd {

namespace {

// Everything before the last '/': "a/b/c.json" gives "a/b". A path with no slash gives the empty
// string, which makeDirs takes as nothing to create.
std::string parentOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Creates the missing ancestors first, by recursion, each with owner-only permissions. An existing
// non-directory at any level fails the whole chain. EEXIST still counts as success, so a directory
// that appears between stat and mkdir is accepted.
bool makeDirs(const std::string& dir) {
  if (dir.empty()) return true;
  struct stat info {};
  if (stat(dir.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
  if (!makeDirs(parentOf(dir))) return false;
  return mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

std::optional<Json> readJsonFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  auto value = parseJsonOrNothing(text.str());
  // A file holding an array or a number is treated like a missing one, so writeWindowState then
  // starts from an empty object.
  if (!value || !value->is_object()) return std::nullopt;
  return value;
}

void readInt(const Json& entry, const char* key, int& out) {
  auto it = entry.find(key);
  if (it != entry.end() && it->is_number_integer()) {
    auto value = it->get<long long>();
    // Values outside -99999..99999 leave out unchanged. A stored width of 1000000000 therefore
    // keeps the default 1360 instead of overflowing the int.
    if (value > -100000 && value < 100000) out = static_cast<int>(value);
  }
}

void readBool(const Json& entry, const char* key, bool& out) {
  auto it = entry.find(key);
  if (it != entry.end() && it->is_boolean()) out = it->get<bool>();
}

}  // namespace

std::string windowStatePath() {
  std::string base;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  // Only an absolute XDG_CONFIG_HOME is used. A relative value such as "cfg" falls back to
  // $HOME/.config.
  if (config != nullptr && config[0] == '/') {
    base = config;
  } else if (home != nullptr && home[0] != '\0') {
    base = std::string(home) + "/.config";
  } else {
    // The empty path tells callers there is nowhere to keep state; WindowStateKeeper then neither
    // reads nor writes.
    return {};
  }
  return base + "/" + kAppIdentifier + "/.window-state.json";
}

std::optional<WindowState> readWindowState(const std::string& path, const std::string& label) {
  auto file = readJsonFile(path);
  if (!file) return std::nullopt;
  auto it = file->find(label);
  if (it == file->end() || !it->is_object()) return std::nullopt;
  const Json& entry = *it;
  WindowState state;
  readInt(entry, "width", state.width);
  readInt(entry, "height", state.height);
  int x = 0;
  int y = 0;
  auto hasX = entry.find("x");
  auto hasY = entry.find("y");
  // The position is taken only as a pair of integer members. With either one absent or of another
  // type, both stay unset and the keeper centres the window instead.
  if (hasX != entry.end() && hasX->is_number_integer() && hasY != entry.end() &&
      hasY->is_number_integer()) {
    readInt(entry, "x", x);
    readInt(entry, "y", y);
    state.x = x;
    state.y = y;
  }
  readBool(entry, "maximized", state.maximized);
  readBool(entry, "visible", state.visible);
  readBool(entry, "decorated", state.decorated);
  readBool(entry, "fullscreen", state.fullscreen);
  return state;
}

bool writeWindowState(const std::string& path, const WindowState& state, const std::string& label) {
  if (path.empty() || !makeDirs(parentOf(path))) return false;
  Json file = readJsonFile(path).value_or(Json::object());
  Json entry = Json::object();
  entry["width"] = state.width;
  entry["height"] = state.height;
  // The position is written only as a pair, matching what readWindowState accepts.
  if (state.x && state.y) {
    entry["x"] = *state.x;
    entry["y"] = *state.y;
  }
  entry["maximized"] = state.maximized;
  entry["visible"] = state.visible;
  entry["decorated"] = state.decorated;
  entry["fullscreen"] = state.fullscreen;
  file[label] = std::move(entry);

  // The temporary file sits beside the target, so the rename stays inside one directory. Any
  // failure before the rename leaves the old file as it was.
  std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << dumpJsonPretty(file) << "\n";
    // A failed flush returns before the rename, so a short or truncated temporary file never
    // replaces the real one.
    if (!out.flush()) return false;
  }
  return std::rename(temp.c_str(), path.c_str()) == 0;
}

}  // namespace qd
