#include "postman/import_sources.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>
#include <vector>

#include "lib/app_error.h"
#include "lib/json_depth.h"
#include "lib/yaml_reader.h"
#include "postman/classify.h"
#include "postman/collection_import.h"
#include "postman/converted_import.h"
#include "postman/deferred_items.h"
#include "postman/environment_import.h"
#include "postman/import_messages.h"
#include "postman/text_rules.h"
#include "postman/zip_archive.h"

namespace qd::postman {

namespace {

// The chosen folder is depth 0; folders six levels below it are still read.
constexpr int kMaxFolderDepth = 7;

constexpr std::string_view kArchiveTooLargeText = "the archive unpacks to more than 512 MB";

std::string osErrorText(int errnum) {
  return AppError::io(errnum).text();
}

// The last component of a chosen path as the user would call it; the whole path when there is
// none (the root, or a path ending in "..").
std::string chosenName(const std::string& path) {
  std::string_view p = path;
  while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
  auto slash = p.rfind('/');
  std::string_view last = slash == std::string_view::npos ? p : p.substr(slash + 1);
  if (last.empty() || last == ".." || last == "." || last == "/") return utf8Lossy(path);
  return utf8Lossy(last);
}

bool isDirectory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

void importFile(ImportContext& ctx, const std::string& path, const std::string& source,
                bool insideFolder) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    ctx.addSkipped(source, ctx.text(msg::kCannotReadFile, "e", osErrorText(errno)));
    return;
  }
  if (static_cast<std::uint64_t>(info.st_size) > kMaxFileSize) {
    if (!insideFolder) ctx.addSkipped(source, ctx.text(msg::kFileTooLarge));
    return;
  }
  FdCloser file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) {
    ctx.addSkipped(source, ctx.text(msg::kCannotReadFile, "e", osErrorText(errno)));
    return;
  }
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[64 * 1024];
  while (true) {
    ssize_t n = ::read(file.fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      ctx.addSkipped(source, ctx.text(msg::kCannotReadFile, "e", osErrorText(errno)));
      return;
    }
    if (n == 0) break;
    // The file may grow after the size check; never hold more than the limit.
    if (bytes.size() + static_cast<std::size_t>(n) > kMaxFileSize) {
      if (!insideFolder) ctx.addSkipped(source, ctx.text(msg::kFileTooLarge));
      return;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ctx.countInput(bytes.size());
  importBytes(ctx, source, bytes, insideFolder, 0, &bytes);
}

void walkFolder(ImportContext& ctx, const std::string& folder, const std::string& base,
                const std::string& relative, int depth) {
  if (depth >= kMaxFolderDepth) return;
  std::string source = base + "/" + utf8Lossy(relative);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) {
    ctx.addSkipped(source, ctx.text(msg::kCannotReadFolder, "e", osErrorText(errno)));
    return;
  }
  std::vector<std::string> names;
  while (dirent* entry = ::readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    names.emplace_back(name);
  }
  ::closedir(dir);
  // Byte order, so an export's files are applied in the same order on every machine.
  std::sort(names.begin(), names.end());
  for (const auto& name : names) {
    if (name.front() == '.' || name == "node_modules") continue;
    std::string path = folder + "/" + name;
    std::string childRelative = relative.empty() ? name : relative + "/" + name;
    if (isDirectory(path)) {
      walkFolder(ctx, path, base, childRelative, depth + 1);
    } else {
      importFile(ctx, path, base + "/" + utf8Lossy(childRelative), true);
    }
  }
}

// Nesting limit of a document, below the general one: locations grow with each folder level, and
// no Postman export comes anywhere near this depth.
constexpr std::size_t kMaxDocumentDepth = 128;

std::string positionText(std::string_view text, std::size_t offset) {
  TextPosition at = positionOf(text, offset);
  return "line " + std::to_string(at.line) + " column " + std::to_string(at.column);
}

bool looksLikeZip(std::string_view bytes) {
  return bytes.size() >= 4 && bytes.substr(0, 4) == std::string_view("PK\x03\x04", 4);
}

bool skippedEntryName(const std::string& name) {
  if (name.empty()) return true;
  if (name.back() == '/' || name.back() == '\\') return true;
  if (name.rfind("__MACOSX/", 0) == 0) return true;
  auto slash = name.rfind('/');
  std::string_view last = slash == std::string::npos ? std::string_view(name)
                                                     : std::string_view(name).substr(slash + 1);
  return last.empty() || last.front() == '.';
}

void importArchive(ImportContext& ctx, const std::string& source, std::string_view bytes,
                   int zipLevel) {
  auto opened = ZipArchive::open(bytes);
  if (auto* error = std::get_if<std::string>(&opened)) {
    ctx.addSkipped(source, ctx.text(msg::kCannotOpenZip, "e", *error));
    return;
  }
  const auto& archive = std::get<ZipArchive>(opened);
  struct ReadEntry {
    std::string source;
    std::string bytes;
  };
  // Every entry is read before the first is imported: a broken archive shows all its problems
  // together, and no half-read entry reaches the database.
  std::vector<ReadEntry> entries;
  std::uint64_t unpacked = 0;
  std::uint64_t count = archive.entryCount();
  for (std::uint64_t index = 0; index < count; ++index) {
    auto info = archive.info(index);
    if (auto* error = std::get_if<std::string>(&info)) {
      ctx.addSkipped(source + std::string(kLocationSeparator) + "#" + std::to_string(index),
                     ctx.text(msg::kCannotReadArchive, "e", *error));
      continue;
    }
    const auto& entry = std::get<ZipEntryInfo>(info);
    if (skippedEntryName(entry.name)) continue;
    std::string entrySource = source + std::string(kLocationSeparator) + entry.name;
    if (entry.size > kMaxFileSize) {
      ctx.addSkipped(entrySource, ctx.text(msg::kFileTooLarge));
      continue;
    }
    // Each entry alone may be accepted while all of them together would not fit in memory; the
    // size an entry claims is checked first, what it really unpacked to after reading.
    if (unpacked + entry.size > kMaxArchiveUnpacked) {
      ctx.addSkipped(entrySource, ctx.text(msg::kCannotUnpack, "e", kArchiveTooLargeText));
      continue;
    }
    auto data = archive.read(index, std::min(kMaxFileSize, kMaxArchiveUnpacked - unpacked));
    if (data.index() == 1) {
      ctx.addSkipped(entrySource, ctx.text(msg::kCannotUnpack, "e", std::get<1>(data)));
      continue;
    }
    unpacked += std::get<0>(data).size();
    ctx.countInput(std::get<0>(data).size());
    entries.push_back({std::move(entrySource), std::move(std::get<0>(data))});
  }
  for (auto& entry : entries) {
    importBytes(ctx, entry.source, entry.bytes, true, zipLevel + 1, &entry.bytes);
    // Entries are large; let each go as soon as it has been imported.
    std::string().swap(entry.bytes);
  }
}

bool convertedWhole(const Json& value) {
  switch (classify(value).kind) {
    case DocumentKind::OpenApi:
    case DocumentKind::OpenApiOtherVersion:
    case DocumentKind::HarCapture:
      return true;
    default:
      return false;
  }
}

// value is the document found was classified from; a description is converted from it, as it is
// itself the description, and its paths are let go on the way.
void dispatchDocument(ImportContext& ctx, const std::string& source, Json& value,
                      const Classified& found) {
  ctx.setSourceName(source);
  switch (found.kind) {
    case DocumentKind::Collection:
      importCollection(ctx, *found.object);
      break;
    case DocumentKind::Environment:
      importEnvironment(ctx, *found.object, false);
      break;
    case DocumentKind::Globals:
      importEnvironment(ctx, *found.object, true);
      break;
    case DocumentKind::V1Collection:
      ctx.addSkipped(source, ctx.text(msg::kV1Collection));
      break;
    case DocumentKind::V1DataDump:
      ctx.addSkipped(source, ctx.text(msg::kV1Dump));
      break;
    case DocumentKind::DataDumpIndex:
      break;
    case DocumentKind::OpenApi:
    case DocumentKind::OpenApiOtherVersion:
      importDescription(ctx, source, value);
      break;
    case DocumentKind::HarCapture:
      importCapture(ctx, source, *found.object);
      break;
    case DocumentKind::Unrecognised:
      ctx.addSkipped(source, ctx.text(msg::kNotPostman));
      break;
  }
}

void dispatch(ImportContext& ctx, const std::string& source, Json& value) {
  if (!value.is_array()) {
    dispatchDocument(ctx, source, value, classify(value));
    return;
  }
  std::vector<std::pair<Json*, Classified>> recognised;
  for (auto& element : value) {
    Classified found = classify(element);
    if (found.kind != DocumentKind::Unrecognised) recognised.emplace_back(&element, found);
  }
  if (recognised.empty()) {
    ctx.addSkipped(source, ctx.text(msg::kNotPostman));
    return;
  }
  std::size_t number = 0;
  for (const auto& [element, found] : recognised) {
    dispatchDocument(ctx, source + " [" + std::to_string(++number) + "]", *element, found);
  }
}

// YAML is read only for API descriptions, with the nesting limit of JSON; a YAML file in a folder
// that turns out to be something else is passed over like any other file that is not JSON.
void importYaml(ImportContext& ctx, const std::string& source, std::string_view text,
                bool insideFolder, std::string* owner) {
  auto read = readYaml(text, YamlLimits{kMaxDocumentDepth});
  // The description is converted from its tree alone.
  if (owner != nullptr) std::string().swap(*owner);
  if (const auto* error = std::get_if<std::string>(&read)) {
    // Its top-level key already says it is meant as a description, wherever it lies.
    ctx.countDocument();
    ctx.addSkipped(source, ctx.text(msg::kBrokenYaml, "e", *error));
    return;
  }
  Json& value = std::get<Json>(read);
  Classified found = classify(value);
  if (found.kind != DocumentKind::OpenApi && found.kind != DocumentKind::OpenApiOtherVersion) {
    if (!insideFolder) ctx.addSkipped(source, ctx.text(msg::kNotJsonOrZip));
    return;
  }
  ctx.countDocument();
  dispatchDocument(ctx, source, value, found);
}

}  // namespace

void importPath(ImportContext& ctx, const std::string& path) {
  std::string name = chosenName(path);
  if (isDirectory(path)) {
    walkFolder(ctx, path, name, "", 0);
  } else {
    importFile(ctx, path, name, false);
  }
}

void importBytes(ImportContext& ctx, const std::string& source, std::string_view bytes,
                 bool insideFolder, int zipLevel, std::string* owner) {
  ctx.checkStop();
  if (looksLikeZip(bytes)) {
    if (zipLevel >= 2) {
      ctx.addSkipped(source, ctx.text(msg::kNestedArchive));
      return;
    }
    importArchive(ctx, source, bytes, zipLevel);
    return;
  }
  std::string_view text = bytes;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  auto first = text.find_first_not_of(" \t\n\r");
  if (first != std::string_view::npos && text[first] != '{' && text[first] != '[' &&
      looksLikeYamlDescription(text)) {
    importYaml(ctx, source, text, insideFolder, owner);
    return;
  }
  if (first == std::string_view::npos || (text[first] != '{' && text[first] != '[')) {
    if (!insideFolder) ctx.addSkipped(source, ctx.text(msg::kNotJsonOrZip));
    return;
  }
  ctx.countDocument();
  if (auto deep = firstTooDeep(text, kMaxDocumentDepth)) {
    ctx.addSkipped(source, ctx.text(msg::kBrokenJson, "e",
                                    "recursion limit exceeded at " + positionText(text, *deep)));
    return;
  }
  Json value;
  if (auto lazy = readDocumentLazily(text)) {
    value = std::move(*lazy);
  } else {
    try {
      value = parseJson(text);
    } catch (const AppError& error) {
      std::string reason = error.text();
      constexpr std::string_view kPrefix = "Invalid JSON: ";
      if (reason.rfind(kPrefix, 0) == 0) reason.erase(0, kPrefix.size());
      ctx.addSkipped(source, ctx.text(msg::kBrokenJson, "e", reason));
      return;
    }
  }
  if (owner != nullptr && convertedWhole(value)) {
    // Descriptions and captures are converted from their tree alone; a large one's text would
    // otherwise be held beside the tree and everything planned from it.
    std::string().swap(*owner);
    text = {};
  }
  ctx.setDocumentText(text);
  dispatch(ctx, source, value);
  ctx.setDocumentText({});
}

}  // namespace qd::postman
