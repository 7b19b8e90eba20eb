/*
 * Drives the collection, folder and request commands through a TestApp and checks both the
 * returned JSON and the rows left in the items table. The fixture wraps the create commands so
 * they return new ids. It also reads single columns or a whole-table snapshot straight from
 * SQLite, so tests can see sort numbers, parent links and stored text that command results do not
 * show. The tests cover defaults, sibling numbering, canonical storage, validation before writing,
 * cascading deletes, reordering, moves with their failure rules, and duplication in two languages.
 */
#include <gtest/gtest.h>

#include <SQLiteCpp/Statement.h>

#include "support/test_app.h"

namespace qd {
namespace {

using test::TestApp;

class CollectionTree : public testing::Test {
 protected:
  std::string collection(const std::string& name = "C") {
    // Returns only the new collection's id taken from the command result.
    return app.ok("create_collection", {{"name", name}})["id"].get<std::string>();
  }
  std::string folder(const std::string& collectionId, const Json& parentId,
                     const std::string& name) {
    return app
        .ok("create_folder",
            {{"collectionId", collectionId}, {"parentId", parentId}, {"name", name}})["id"]
        .get<std::string>();
  }
  std::string request(const std::string& collectionId, const Json& parentId,
                      const std::string& name, const Json& data = Json::object()) {
    return app
        .ok("create_request", {{"collectionId", collectionId},
                               {"parentId", parentId},
                               {"name", name},
                               {"data", data}})["id"]
        .get<std::string>();
  }

  // sort of each item, by id.
  std::int64_t sortOf(const std::string& id) { return column<std::int64_t>("sort", id); }

  // Reads one column of one items row. The column name is pasted into the SQL, so only the fixed
  // names used by these tests go there. For std::string, a NULL becomes the text "NULL", which
  // lets a top-level parent_id be compared as a string.
  template <class T>
  T column(const std::string& name, const std::string& id) {
    return app.state->db.with([&](SQLite::Database& db) {
      SQLite::Statement q(db, "SELECT " + name + " FROM items WHERE id = ?");
      q.bind(1, id);
      // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
      // void and this lambda returns a value.
      EXPECT_TRUE(q.executeStep()) << id;
      if constexpr (std::is_same_v<T, std::string>) {
        return q.getColumn(0).isNull() ? std::string("NULL") : q.getColumn(0).getString();
      } else {
        return static_cast<T>(q.getColumn(0).getInt64());
      }
    });
  }

  void exec(const std::string& sql) {
    app.state->db.with([&](SQLite::Database& db) { db.exec(sql); });
  }

  // Every column of every item, to prove that a failed command changed nothing.
  std::string snapshot() {
    // Joins the seven columns of each row with "|", ordered by id. Two snapshots are equal only if
    // no row was added, removed or changed in those columns. IFNULL turns a NULL parent into "-"
    // before getString.
    return app.state->db.with([&](SQLite::Database& db) {
      SQLite::Statement q(db,
                          "SELECT id, collection_id, IFNULL(parent_id, '-'), name, sort, data, "
                          "updated_at FROM items ORDER BY id");
      std::string out;
      while (q.executeStep()) {
        for (int i = 0; i < 7; ++i) out += q.getColumn(i).getString() + "|";
        out += "\n";
      }
      return out;
    });
  }

  TestApp app;
};

TEST_F(CollectionTree, NewDatabaseLoadsOnlyTheGlobals) {
  // A fresh database has no collections or items, only the globals environment with sort -1.
  auto workspace = app.ok("load_workspace");
  EXPECT_EQ(workspace["collections"], Json::array());
  EXPECT_EQ(workspace["items"], Json::array());
  ASSERT_EQ(workspace["environments"].size(), 1u);
  EXPECT_EQ(dumpJson(workspace["environments"][0]),
            R"({"id":"globals","name":"Globals","isGlobal":true,"sort":-1,"variables":[]})");
}

TEST_F(CollectionTree, CollectionRecordsAndDefaults) {
  // A collection created with null data gets auth type "none". The second, given an auth object
  // with no type, gets "inherit". Sort goes 0, then 1.
  auto created = app.ok("create_collection", {{"name", "A"}, {"data", nullptr}});
  EXPECT_EQ(created["name"], "A");
  EXPECT_EQ(created["sort"], 0);
  EXPECT_EQ(created["data"]["auth"]["type"], "none");
  auto second = app.ok("create_collection", {{"name", "B"}, {"data", {{"auth", Json::object()}}}});
  EXPECT_EQ(second["sort"], 1);
  EXPECT_EQ(second["data"]["auth"]["type"], "inherit");

  // The saved variable comes back with enabled true and secret false filled in.
  auto saved =
      app.ok("save_collection", {{"id", created["id"]},
                                 {"name", "A2"},
                                 {"data", {{"variables", {{{"key", "host"}, {"value", "h"}}}}}}});
  EXPECT_EQ(saved["name"], "A2");
  EXPECT_EQ(dumpJson(saved["data"]["variables"]),
            R"([{"key":"host","value":"h","enabled":true,"secret":false}])");
  EXPECT_EQ(app.fails("save_collection", {{"id", "nope"}, {"name", "x"}, {"data", Json::object()}}),
            "Not found: collection nope");
  auto workspace = app.ok("load_workspace");
  ASSERT_EQ(workspace["collections"].size(), 2u);
  // The first collection loaded, sort 0, matches the save result exactly.
  EXPECT_EQ(workspace["collections"][0], saved);
}

TEST_F(CollectionTree, CreateSortsAfterTheLargestSiblingAndDeleteLeavesGaps) {
  auto c = collection();
  // New siblings get the largest sibling sort plus one: a 0, b 1, d 2.
  auto a = request(c, nullptr, "a");
  auto b = request(c, nullptr, "b");
  auto d = request(c, nullptr, "d");
  EXPECT_EQ(sortOf(a), 0);
  EXPECT_EQ(sortOf(b), 1);
  EXPECT_EQ(sortOf(d), 2);
  EXPECT_EQ(app.ok("delete_node", {{"kind", "item"}, {"id", b}}), nullptr);
  // After b (1) is deleted, the largest is still d (2), so e gets 3 and the gap at 1 stays.
  auto e = request(c, nullptr, "e");
  EXPECT_EQ(sortOf(e), 3);
  // A folder's children are numbered on their own.
  auto f = folder(c, nullptr, "f");
  // Folders and requests at the same level share one numbering, so f follows e at 4, while f's
  // first child starts again at 0.
  EXPECT_EQ(sortOf(f), 4);
  EXPECT_EQ(sortOf(request(c, f, "in f")), 0);
  // Other collections do not share the numbering.
  EXPECT_EQ(sortOf(request(collection("other"), nullptr, "x")), 0);
}

TEST_F(CollectionTree, FolderAndRequestSummaries) {
  auto c = collection();
  auto summary =
      app.ok("create_folder", {{"collectionId", c}, {"parentId", nullptr}, {"name", "F"}});
  // A folder summary has null method and url, and auth taken from its document, which defaults to
  // "inherit".
  EXPECT_EQ(summary["parentId"], nullptr);
  EXPECT_EQ(summary["kind"], "folder");
  EXPECT_EQ(summary["method"], nullptr);
  EXPECT_EQ(summary["url"], nullptr);
  EXPECT_EQ(summary["auth"]["type"], "inherit");

  auto r = app.ok("create_request", {{"collectionId", c},
                                     {"parentId", summary["id"]},
                                     {"name", "R"},
                                     {"data", {{"method", "POST"}, {"url", "http://x"}}}});
  std::vector<std::string> keys;
  for (const auto& [key, value] : r.items()) keys.push_back(key);
  // The summary's key order is part of its output. A request summary's auth is null.
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "collectionId", "parentId", "kind", "name",
                                            "sort", "method", "url", "auth"}));
  EXPECT_EQ(r["method"], "POST");
  EXPECT_EQ(r["url"], "http://x");
  EXPECT_EQ(r["auth"], nullptr);
  EXPECT_EQ(r["parentId"], summary["id"]);

  auto saved =
      app.ok("save_request", {{"id", r["id"]}, {"name", "R2"}, {"data", {{"url", "http://y"}}}});
  // The data sent had no method, so the saved document falls back to GET.
  EXPECT_EQ(saved["method"], "GET");
  EXPECT_EQ(saved["url"], "http://y");
  EXPECT_EQ(saved["name"], "R2");
  auto record = app.ok("get_request", {{"id", r["id"]}});
  EXPECT_EQ(record["data"]["url"], "http://y");
  EXPECT_EQ(record["collectionId"], c);

  auto savedFolder =
      app.ok("save_folder", {{"id", summary["id"]},
                             {"name", "F2"},
                             {"data", {{"auth", {{"type", "bearer"}, {"bearerToken", "t"}}}}}});
  EXPECT_EQ(savedFolder["auth"]["bearerToken"], "t");
  EXPECT_EQ(app.ok("get_folder", {{"id", summary["id"]}})["data"]["auth"]["type"], "bearer");
}

TEST_F(CollectionTree, KindMismatchesAndMissingRowsAreNotFound) {
  auto c = collection();
  auto f = folder(c, nullptr, "f");
  auto r = request(c, nullptr, "r");
  // Asking for the wrong kind is reported as "Not found" for the kind asked. Renaming or deleting
  // a missing id succeeds with a null result.
  EXPECT_EQ(app.fails("save_request", {{"id", f}, {"name", "x"}, {"data", Json::object()}}),
            "Not found: request " + f);
  EXPECT_EQ(app.fails("save_folder", {{"id", r}, {"name", "x"}, {"data", Json::object()}}),
            "Not found: folder " + r);
  EXPECT_EQ(app.fails("get_folder", {{"id", r}}), "Not found: folder " + r);
  EXPECT_EQ(app.fails("get_request", {{"id", f}}), "Not found: request " + f);
  EXPECT_EQ(app.ok("rename_node", {{"kind", "item"}, {"id", "missing"}, {"name", "x"}}), nullptr);
  EXPECT_EQ(app.ok("delete_node", {{"kind", "collection"}, {"id", "missing"}}), nullptr);
}

TEST_F(CollectionTree, CreateRequestInAMissingCollectionFailsWithTheForeignKeyError) {
  // The missing collection is caught by the foreign key and surfaces as a Database error. No item
  // row is left behind.
  auto error = app.fails("create_request",
                         {{"collectionId", "missing"}, {"name", "r"}, {"data", Json::object()}});
  EXPECT_EQ(error.get<std::string>().rfind("Database error: ", 0), 0u) << error;
  EXPECT_NE(error.get<std::string>().find("FOREIGN KEY"), std::string::npos) << error;
  EXPECT_EQ(app.ok("load_workspace")["items"], Json::array());
}

TEST_F(CollectionTree, WrongTypedDocumentFailsBeforeAnythingIsWritten) {
  auto c = collection();
  auto r = request(c, nullptr, "r", {{"url", "kept"}});
  // A negative or fractional examples count and a string "enabled" each fail as Invalid JSON, and
  // the request's name and url stay as they were.
  for (const Json& data : {Json::parse(R"({"examples":-1})"), Json::parse(R"({"examples":1.5})"),
                           Json::parse(R"({"url":"changed","headers":[{"enabled":"yes"}]})")}) {
    auto error = app.fails("save_request", {{"id", r}, {"name", "new"}, {"data", data}});
    EXPECT_EQ(error.get<std::string>().rfind("Invalid JSON: ", 0), 0u) << error;
  }
  auto record = app.ok("get_request", {{"id", r}});
  EXPECT_EQ(record["name"], "r");
  EXPECT_EQ(record["data"]["url"], "kept");
  // Failed creates with wrongly typed fields add no row, so the counts stay at one item and one
  // collection.
  app.fails("create_request",
            {{"collectionId", c}, {"name", "x"}, {"data", {{"settings", {{"strictSsl", 1}}}}}});
  app.fails("create_collection", {{"name", "x"}, {"data", {{"auth", {{"type", 3}}}}}});
  auto workspace = app.ok("load_workspace");
  EXPECT_EQ(workspace["items"].size(), 1u);
  EXPECT_EQ(workspace["collections"].size(), 1u);
}

TEST_F(CollectionTree, SavedRequestIsStoredCanonically) {
  auto c = collection();
  auto r = request(c, nullptr, "r");
  // The stored data text is rebuilt in a fixed key order starting method, url, params. The unknown
  // key "zzz" is dropped, and method and url are copied into their own columns.
  app.ok("save_request",
         {{"id", r}, {"name", "r"}, {"data", {{"zzz", 1}, {"url", "u"}, {"method", "PUT"}}}});
  auto stored = column<std::string>("data", r);
  EXPECT_EQ(stored.rfind(R"({"method":"PUT","url":"u","params":[])", 0), 0u) << stored;
  EXPECT_EQ(stored.find("zzz"), std::string::npos);
  EXPECT_EQ(column<std::string>("method", r), "PUT");
  EXPECT_EQ(column<std::string>("url", r), "u");
}

TEST_F(CollectionTree, UnreadableStoredDocumentsOpenAsDefaultsButAFolderBreaksTheLoad) {
  auto c = collection();
  auto r = request(c, nullptr, "r");
  // An unparseable request document opens as defaults, both alone and in a workspace load.
  exec("UPDATE items SET data = 'not json' WHERE id = '" + r + "'");
  EXPECT_EQ(app.ok("get_request", {{"id", r}})["data"]["method"], "GET");
  EXPECT_EQ(app.ok("load_workspace")["items"].size(), 1u);

  auto f = folder(c, nullptr, "f");
  // An unparseable folder opens as defaults through get_folder, but load_workspace fails with a
  // Database error.
  exec("UPDATE items SET data = 'not json' WHERE id = '" + f + "'");
  EXPECT_EQ(app.ok("get_folder", {{"id", f}})["data"]["auth"]["type"], "inherit");
  auto error = app.fails("load_workspace");
  EXPECT_EQ(error.get<std::string>().rfind("Database error: ", 0), 0u) << error;
}

TEST_F(CollectionTree, FolderSummaryAuthFromTheStoredDocument) {
  auto c = collection();
  auto f = folder(c, nullptr, "f");
  // Rewrites the folder's stored data and returns the auth of its summary from a fresh load.
  auto authOf = [&](const std::string& data) {
    exec("UPDATE items SET data = '" + data + "' WHERE id = '" + f + "'");
    return app.ok("load_workspace")["items"][0]["auth"];
  };
  // Missing or null auth gives a null summary auth.
  EXPECT_EQ(authOf("{}"), nullptr);
  EXPECT_EQ(authOf(R"({"auth":null})"), nullptr);
  EXPECT_EQ(authOf(R"({"auth":{"type":"basic","basicUsername":"u","x":1}})")["basicUsername"], "u");
  // The stored auth had three keys, yet the summary auth has 7, so it is not passed through as
  // stored.
  EXPECT_EQ(authOf(R"({"auth":{"type":"basic","basicUsername":"u","x":1}})").size(), 7u);
  // A non-string type or a non-object auth falls back to "inherit".
  EXPECT_EQ(authOf(R"({"auth":{"type":7}})")["type"], "inherit");
  EXPECT_EQ(authOf(R"({"auth":"bearer"})")["type"], "inherit");
}

TEST_F(CollectionTree, RenameAndDeleteCascade) {
  auto c = collection();
  auto f = folder(c, nullptr, "f");
  auto sub = folder(c, f, "sub");
  request(c, sub, "deep");
  auto keep = request(c, nullptr, "keep");
  app.ok("rename_node", {{"kind", "item"}, {"id", f}, {"name", "F!"}});
  app.ok("rename_node", {{"kind", "collection"}, {"id", c}, {"name", "C!"}});
  auto workspace = app.ok("load_workspace");
  EXPECT_EQ(workspace["collections"][0]["name"], "C!");
  // Deleting f removes sub and deep beneath it, leaving only keep. Deleting the collection then
  // removes keep.
  app.ok("delete_node", {{"kind", "item"}, {"id", f}});
  workspace = app.ok("load_workspace");
  ASSERT_EQ(workspace["items"].size(), 1u);
  EXPECT_EQ(workspace["items"][0]["id"], keep);
  app.ok("delete_node", {{"kind", "collection"}, {"id", c}});
  EXPECT_EQ(app.ok("load_workspace")["items"], Json::array());
}

TEST_F(CollectionTree, ReorderCollectionsSkipsUnknownIdsAndKeepsUnlisted) {
  auto a = collection("a");
  auto b = collection("b");
  auto x = collection("x");
  // Listed ids take their position in the list as sort: b 0, unknown (skipped) 1, a 2. The
  // unlisted x keeps the 2 it was created with.
  EXPECT_EQ(app.ok("reorder_collections", {{"ids", {b, "unknown", a}}}), nullptr);
  auto collections = app.ok("load_workspace")["collections"];
  std::map<std::string, std::int64_t> sorts;
  for (const auto& row : collections) sorts[row["name"]] = row["sort"];
  EXPECT_EQ(sorts["b"], 0);
  EXPECT_EQ(sorts["a"], 2);
  EXPECT_EQ(sorts["x"], 2);
  // With b 0, a 1 and x still 2, the load order is b, a, x.
  EXPECT_EQ(app.ok("reorder_collections", {{"ids", {b, a}}}), nullptr);
  collections = app.ok("load_workspace")["collections"];
  EXPECT_EQ(collections[0]["id"], b);
  EXPECT_EQ(collections[1]["id"], a);
  EXPECT_EQ(collections[2]["id"], x);
  EXPECT_EQ(collections[1]["sort"], 1);
}

// ---- move ----

TEST_F(CollectionTree, MoveIntoFolderAtIndexRenumbersDestinationOnly) {
  auto c = collection();
  auto left1 = request(c, nullptr, "left1");
  auto r = request(c, nullptr, "moving");
  auto left2 = request(c, nullptr, "left2");
  auto f = folder(c, nullptr, "f");
  auto k0 = request(c, f, "k0");
  auto k1 = request(c, f, "k1");
  auto k2 = request(c, f, "k2");

  // The returned list holds every item, 7 here. r takes index 0 in f, and f's children are
  // renumbered 0..3 behind it.
  auto items =
      app.ok("move_item", {{"id", r}, {"collectionId", c}, {"parentId", f}, {"index", 0u}});
  EXPECT_EQ(items.size(), 7u);
  EXPECT_EQ(sortOf(r), 0);
  EXPECT_EQ(sortOf(k0), 1);
  EXPECT_EQ(sortOf(k1), 2);
  EXPECT_EQ(sortOf(k2), 3);
  EXPECT_EQ(column<std::string>("parent_id", r), f);
  // The siblings it left keep their numbers, gap included.
  EXPECT_EQ(sortOf(left1), 0);
  EXPECT_EQ(sortOf(left2), 2);

  // An index past the end, 99, puts k0 last. The remaining children close up to 0..2, and k0 gets
  // 3.
  app.ok("move_item", {{"id", k0}, {"collectionId", c}, {"parentId", f}, {"index", 99u}});
  EXPECT_EQ(sortOf(r), 0);
  EXPECT_EQ(sortOf(k1), 1);
  EXPECT_EQ(sortOf(k2), 2);
  EXPECT_EQ(sortOf(k0), 3);
}

TEST_F(CollectionTree, MoveSetsUpdatedAtOfTheMovedItemOnly) {
  auto c = collection();
  auto f = folder(c, nullptr, "f");
  auto child = request(c, f, "child");
  auto sibling = request(c, nullptr, "sibling");
  // Before the move: f 10, child 10, sibling 11, all with updated_at 1.
  exec("UPDATE items SET updated_at = 1, sort = sort + 10");
  // Moving f to top level at index 5 goes past the one other top-level sibling. The result is
  // sibling 0, then f 1.
  app.ok("move_item", {{"id", f}, {"collectionId", c}, {"parentId", nullptr}, {"index", 5u}});
  EXPECT_GT(column<std::int64_t>("updated_at", f), 1);
  EXPECT_EQ(column<std::int64_t>("updated_at", child), 1);
  EXPECT_EQ(column<std::int64_t>("updated_at", sibling), 1);
  EXPECT_EQ(sortOf(sibling), 0);
  EXPECT_EQ(sortOf(f), 1);
}

// One rejected move: the target parent named by role, and the exact error text.
struct MoveFailure {
  const char* name;
  const char* target;   // which parent (by role) the move aims at
  const char* message;  // with "{id}" for the target's id
};

class MoveRules : public CollectionTree, public testing::WithParamInterface<MoveFailure> {};

TEST_P(MoveRules, FailsWithItsMessageAndChangesNothing) {
  // Tree: top > child > grandchild, req at top level, and foreign in another collection. Every
  // case moves top, except request_into_itself, which moves req onto itself.
  auto c = collection("c");
  auto other = collection("other");
  auto top = folder(c, nullptr, "top");
  auto child = folder(c, top, "child");
  auto grandchild = folder(c, child, "grandchild");
  auto req = request(c, nullptr, "req");
  auto foreign = folder(other, nullptr, "foreign");
  std::map<std::string, std::string> ids{{"self", top},
                                         {"grandchild", grandchild},
                                         {"request", req},
                                         {"foreign", foreign},
                                         {"missing", "no-such-id"}};
  const auto& p = GetParam();
  // Moving req into itself gives the folder self-message, so the self-target check comes before
  // the "only into folders" check.
  std::string moving = std::string(p.name) == "request_into_itself" ? req : top;
  std::string target = std::string(p.target) == "self" ? moving : ids.at(p.target);
  std::string expected = p.message;
  // Only the missing-parent message contains "{id}"; it is replaced with the target id.
  if (auto at = expected.find("{id}"); at != std::string::npos) expected.replace(at, 4, target);

  auto before = snapshot();
  EXPECT_EQ(app.fails("move_item",
                      {{"id", moving}, {"collectionId", c}, {"parentId", target}, {"index", 0u}}),
            expected);
  // A rejected move must leave every row exactly as before.
  EXPECT_EQ(snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MoveRules,
    testing::Values(
        MoveFailure{"folder_into_itself", "self", "A folder cannot be moved into itself"},
        MoveFailure{"request_into_itself", "self", "A folder cannot be moved into itself"},
        MoveFailure{"into_a_request", "request", "Items can only be moved into folders"},
        MoveFailure{"into_another_collections_folder", "foreign",
                    "Target folder belongs to another collection"},
        MoveFailure{"into_own_grandchild", "grandchild",
                    "A folder cannot be moved into its own subfolder"},
        MoveFailure{"into_missing_parent", "missing", "Not found: item {id}"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CollectionTree, MoveOfMissingItemOrIntoMissingCollection) {
  auto c = collection();
  auto r = request(c, nullptr, "r");
  // With no parentId, a missing item or collection is reported by its kind and id.
  EXPECT_EQ(app.fails("move_item", {{"id", "x"}, {"collectionId", c}, {"index", 0u}}),
            "Not found: item x");
  EXPECT_EQ(app.fails("move_item", {{"id", r}, {"collectionId", "y"}, {"index", 0u}}),
            "Not found: collection y");
}

TEST_F(CollectionTree, MovingAFolderAcrossCollectionsTakesItsSubtree) {
  auto c = collection("c");
  auto other = collection("other");
  request(other, nullptr, "resident");
  auto top = folder(c, nullptr, "top");
  auto child = folder(c, top, "child");
  auto deep = request(c, child, "deep");
  auto leaf = request(c, top, "leaf");
  auto stays = request(c, nullptr, "stays");
  // The result lists every item in the database, 6 here: resident, the four moved, and stays.
  auto items = app.ok("move_item",
                      {{"id", top}, {"collectionId", other}, {"parentId", nullptr}, {"index", 0u}});
  EXPECT_EQ(items.size(), 6u);
  // The whole subtree changes collection, but parent links inside it stay. Only top loses its
  // parent and takes index 0.
  for (const auto& id : {top, child, deep, leaf})
    EXPECT_EQ(column<std::string>("collection_id", id), other);
  EXPECT_EQ(column<std::string>("collection_id", stays), c);
  EXPECT_EQ(column<std::string>("parent_id", top), "NULL");
  EXPECT_EQ(column<std::string>("parent_id", child), top);
  EXPECT_EQ(column<std::string>("parent_id", deep), child);
  EXPECT_EQ(column<std::string>("parent_id", leaf), top);
  EXPECT_EQ(sortOf(top), 0);
  // The summaries returned match a fresh load.
  EXPECT_EQ(items, app.ok("load_workspace")["items"]);
}

// ---- duplicate ----

TEST_F(CollectionTree, DuplicateRequestGoesRightAfterTheSource) {
  auto c = collection();
  auto src = request(c, nullptr, "Login", {{"url", "http://x"}});
  auto s1 = request(c, nullptr, "s1");
  auto s2 = request(c, nullptr, "s2");
  // The copy is placed right after its source at sort 1. s1 and s2 shift from 1 and 2 to 2 and 3.
  auto result = app.ok("duplicate_item", {{"id", src}});
  auto copy = result["id"].get<std::string>();
  EXPECT_EQ(result["items"].size(), 4u);
  EXPECT_EQ(sortOf(src), 0);
  EXPECT_EQ(sortOf(copy), 1);
  EXPECT_EQ(sortOf(s1), 2);
  EXPECT_EQ(sortOf(s2), 3);
  // The copy gets " Copy" added to its name, and identical stored data and url.
  EXPECT_EQ(column<std::string>("name", copy), "Login Copy");
  EXPECT_EQ(column<std::string>("data", copy), column<std::string>("data", src));
  EXPECT_EQ(column<std::string>("url", copy), "http://x");
  EXPECT_EQ(app.fails("duplicate_item", {{"id", "none"}}), "Not found: item none");
}

class DuplicateFolder : public CollectionTree, public testing::WithParamInterface<const char*> {};

TEST_P(DuplicateFolder, CopiesTheSubtreeWithNewIdsInTheCurrentLanguage) {
  // The language is set first, so the copy's name suffix follows it.
  app.ok("set_language", {{"lang", GetParam()}});
  auto c = collection();
  auto top = folder(c, nullptr, "Users");
  auto a = request(c, top, "a", {{"url", "u/a"}});
  auto sub = folder(c, top, "sub");
  auto deep = request(c, sub, "deep");
  // A non-default sort and a postman_raw text on deep check that both are copied as they are.
  exec("UPDATE items SET sort = 7, postman_raw = '{\"raw\":1}' WHERE id = '" + deep + "'");
  request(c, nullptr, "after");

  auto result = app.ok("duplicate_item", {{"id", top}});
  auto copy = result["id"].get<std::string>();
  // 9 items: the five originals (Users, a, sub, deep, after) plus four copies.
  EXPECT_EQ(result["items"].size(), 9u);
  EXPECT_EQ(column<std::string>("name", copy),
            std::string(GetParam()) == "ru" ? "Users (копия)" : "Users Copy");

  // Copies of the children hang under the copy, keep names, numbers and stored text.
  std::map<std::string, Json> byId;
  for (const auto& item : result["items"]) byId[item["id"]] = item;
  std::vector<Json> copiedChildren;
  for (const auto& item : result["items"]) {
    if (item["parentId"] == copy) copiedChildren.push_back(item);
  }
  ASSERT_EQ(copiedChildren.size(), 2u);
  EXPECT_EQ(copiedChildren[0]["name"], "a");
  EXPECT_EQ(copiedChildren[0]["url"], "u/a");
  // A copied child keeps its original's sort rather than being renumbered.
  EXPECT_EQ(copiedChildren[0]["sort"], sortOf(a));
  EXPECT_EQ(copiedChildren[1]["name"], "sub");
  EXPECT_NE(copiedChildren[0]["id"], a);
  auto subCopy = copiedChildren[1]["id"].get<std::string>();
  EXPECT_NE(subCopy, sub);
  std::vector<Json> deepCopies;
  for (const auto& item : result["items"]) {
    if (item["parentId"] == subCopy) deepCopies.push_back(item);
  }
  ASSERT_EQ(deepCopies.size(), 1u);
  // deep's copy keeps sort 7 and the postman_raw text.
  EXPECT_EQ(deepCopies[0]["sort"], 7);
  EXPECT_EQ(column<std::string>("postman_raw", deepCopies[0]["id"]), R"({"raw":1})");
  // The originals are untouched.
  EXPECT_EQ(column<std::string>("parent_id", deep), sub);
}

INSTANTIATE_TEST_SUITE_P(Languages, DuplicateFolder, testing::Values("en", "ru"));

}  // namespace
}  // namespace qd
