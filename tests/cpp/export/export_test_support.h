/*
 * Provides helpers for the export tests: reading a file whole, rebuilding a collection's tree from
 * the workspace database as JSON, and running an external Node checker over exported files.
 * workspaceTree reads the collection row, then walks items level by level through a recursive
 * lambda keyed on parent id, decoding each stored data blob through the matching document type.
 * postmanToolingAccepts gathers the checker's combined output into the caller's string and reports
 * its exit status.
 */
#pragma once

#include <SQLiteCpp/SQLiteCpp.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "db/documents/collection_data.h"
#include "db/documents/folder_data.h"
#include "db/documents/request_data.h"
#include "lib/json.h"
#include "support/test_app.h"

namespace qd::test {

// If the file cannot be opened, the stream yields nothing and an empty string comes back.
inline std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The workspace's own view of a collection, for the Postman tooling check to compare against.
inline Json workspaceTree(TestApp& app, const std::string& collectionId) {
  return app.state->db.with([&](SQLite::Database& db) {
    SQLite::Statement top(db, "SELECT name, data FROM collections WHERE id = ?1");
    top.bind(1, collectionId);
    top.executeStep();
    Json tree = {{"name", top.getColumn(0).getString()},
                 {"data", CollectionData::fromStored(top.getColumn(1).getString()).toJson()}};
    // The lambda receives itself as self because a lambda cannot name itself. With no parent, ?2
    // stays unbound, which SQLite treats as NULL, so "parent_id IS ?2" selects the top-level
    // items.
    auto children = [&](auto& self, const std::optional<std::string>& parent) -> Json {
      SQLite::Statement query(db,
                              "SELECT id, kind, name, data FROM items WHERE collection_id = ?1 AND "
                              "parent_id IS ?2 ORDER BY sort, created_at");
      query.bind(1, collectionId);
      if (parent) query.bind(2, *parent);
      Json list = Json::array();
      // Rows are collected before any recursion, so this query finishes stepping before the child
      // queries run.
      std::vector<std::pair<std::string, Json>> rows;
      while (query.executeStep()) {
        std::string kind = query.getColumn(1).getString();
        std::string data = query.getColumn(3).getString();
        Json node = {{"name", query.getColumn(2).getString()},
                     {"kind", kind},
                     {"data", kind == "folder" ? FolderData::fromStored(data).toJson()
                                               : RequestData::fromStored(data).toJson()}};
        rows.emplace_back(query.getColumn(0).getString(), std::move(node));
      }
      for (auto& [id, node] : rows) {
        // Only folders get a "children" key; requests stay leaves.
        if (node["kind"] == "folder") node["children"] = self(self, id);
        list.push_back(std::move(node));
      }
      return list;
    };
    tree["items"] = children(children, std::nullopt);
    return tree;
  });
}

// Runs Postman's collection library over the exported files; true when every check passed.
inline bool postmanToolingAccepts(const std::vector<std::string>& pairFiles, std::string& output) {
  std::string command = std::string("node ") + QD_SOURCE_DIR + "/tests/export/check_postman.mjs";
  // Each path is wrapped in single quotes, and stderr is merged into stdout so the caller sees
  // everything.
  for (const auto& file : pairFiles) command += " '" + file + "'";
  command += " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return false;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  // pclose gives the command's exit status, which is zero only when the checker exits
  // successfully.
  return ::pclose(pipe) == 0;
}

}  // namespace qd::test
