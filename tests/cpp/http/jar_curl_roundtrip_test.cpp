// The jar lines must survive a trip through libcurl's own cookie engine unchanged: the curl tool
// writes its cookie file, we parse and re-format it, and libcurl sends the same cookies back.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <spawn.h>
#include <sys/wait.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "http/cookie_jar.h"
#include "http/jar_line.h"
#include "support/temp_dir.h"
#include "support/test_app.h"

// The POSIX process environment, passed to posix_spawnp so the curl tool runs with this process's
// environment.
extern char** environ;

namespace qd {
namespace {

// Sets cookies of every kind the jar has to carry, and reports the Cookie header it receives.
class CookieServer {
 public:
  // /set sets five cookies covering HttpOnly, a Domain cookie, a Max-Age expiry and a deeper path.
  // /expire expires 'later' with Max-Age=0 and sets 'fresh'. Both echo routes return the Cookie
  // header they received. The port is bound before the listener thread starts, so port_ is known
  // when the constructor returns.
  CookieServer() {
    server_.Get("/set", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Set-Cookie", "plain=1; Path=/");
      res.set_header("Set-Cookie", "secret=s3; Path=/; HttpOnly");
      res.set_header("Set-Cookie", "wide=w; Domain=app.test; Path=/");
      res.set_header("Set-Cookie", "later=l; Path=/; Max-Age=3600");
      res.set_header("Set-Cookie", "deep=d; Path=/api");
      res.set_content("set", "text/plain");
    });
    server_.Get("/expire", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Set-Cookie", "later=; Path=/; Max-Age=0");
      res.set_header("Set-Cookie", "fresh=f; Path=/");
      res.set_content("expired", "text/plain");
    });
    auto echo = [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.get_header_value("Cookie"), "text/plain");
    };
    server_.Get("/echo", echo);
    server_.Get("/api/echo", echo);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  // stop makes listen_after_bind return, so the thread can be joined.
  ~CookieServer() {
    server_.stop();
    thread_.join();
  }

  int port() const { return port_; }
  std::string url(const std::string& host, const std::string& path) const {
    return "http://" + host + ":" + std::to_string(port_) + path;
  }
  std::string resolve(const std::string& host) const {
    return host + ":" + std::to_string(port_) + ":127.0.0.1";
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

// Runs the curl tool found on PATH and waits for it. Returns its exit status, or -1 if it could
// not be started or waited for, or did not exit normally. argv points into args, which stays alive
// until waitpid returns.
int runCurlTool(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> readLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Splits a Cookie header on ';' and strips leading spaces, giving a set of name=value pairs.
// Comparisons therefore ignore the order libcurl sends them in, and blank pieces are skipped.
std::set<std::string> cookiePairs(const std::string& header) {
  std::set<std::string> pairs;
  std::stringstream in(header);
  for (std::string piece; std::getline(in, piece, ';');) {
    auto first = piece.find_first_not_of(' ');
    if (first != std::string::npos) pairs.insert(piece.substr(first));
  }
  return pairs;
}

// Owns an easy handle and its resolve list, and frees both when it goes out of scope, after the
// transfer has finished.
struct CurlHandle {
  CurlHandle() : handle(curl_easy_init()) {}
  ~CurlHandle() {
    curl_slist_free_all(resolve);
    curl_easy_cleanup(handle);
  }
  CURL* handle;
  curl_slist* resolve = nullptr;
};

// Write callback: appends each chunk to the std::string given as WRITEDATA and returns the full
// byte count, since returning less makes libcurl abort the transfer.
size_t appendBody(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// One libcurl exchange fed with jar lines; returns what the server saw and the jar libcurl kept.
struct Exchange {
  std::string cookieHeader;
  std::vector<Cookie> jarBack;
};

// An empty CURLOPT_COOKIEFILE turns on libcurl's cookie engine without reading a file. Each jar
// line is then added through CURLOPT_COOKIELIST. After the request, CURLINFO_COOKIELIST returns
// the engine's cookies as lines, and parseJarLines turns them back into Cookies. NOPROXY "*" keeps
// any environment proxy away from the local server.
Exchange sendWithJar(const CookieServer& server, const std::string& host, const std::string& path,
                     const std::vector<std::string>& jarLines) {
  CurlHandle curl;
  curl.resolve = curl_slist_append(nullptr, server.resolve(host).c_str());
  std::string body;
  std::string url = server.url(host, path);
  curl_easy_setopt(curl.handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl.handle, CURLOPT_RESOLVE, curl.resolve);
  curl_easy_setopt(curl.handle, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(curl.handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl.handle, CURLOPT_WRITEFUNCTION, appendBody);
  curl_easy_setopt(curl.handle, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(curl.handle, CURLOPT_COOKIEFILE, "");
  for (const std::string& line : jarLines) {
    EXPECT_EQ(curl_easy_setopt(curl.handle, CURLOPT_COOKIELIST, line.c_str()), CURLE_OK) << line;
  }
  CURLcode code = curl_easy_perform(curl.handle);
  EXPECT_EQ(code, CURLE_OK) << curl_easy_strerror(code);
  curl_slist* back = nullptr;
  EXPECT_EQ(curl_easy_getinfo(curl.handle, CURLINFO_COOKIELIST, &back), CURLE_OK);
  Exchange exchange{body, parseJarLines(back)};
  curl_slist_free_all(back);
  return exchange;
}

// Returns the first cookie with that name, or nullptr when none matches.
const Cookie* findCookie(const std::vector<Cookie>& cookies, const std::string& name) {
  for (const Cookie& cookie : cookies) {
    if (cookie.name == name) return &cookie;
  }
  return nullptr;
}

// The curl tool fetches /set and writes its cookie file with -c. -q stops it reading a user config
// file, and the output body is thrown away.
TEST(JarCurlRoundTrip, CurlToolJarParsesFormatsBackAndIsSentBackByLibcurl) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  CookieServer server;
  test::TempDir dir;
  std::string jarFile = dir.file("jar.txt");
  int rc = runCurlTool({"curl", "-q", "-s", "-o", "/dev/null", "--noproxy", "*", "--resolve",
                        server.resolve("www.app.test"), "-c", jarFile,
                        server.url("www.app.test", "/set")});
  ASSERT_EQ(rc, 0) << "the curl tool failed";

  // Every cookie line of curl's file parses, and formats back to exactly the same text.
  std::vector<std::string> cookieLines;
  // A line that doesn't parse may only be blank or an ordinary comment, because "#HttpOnly_" lines
  // are cookies and must parse.
  for (const std::string& line : readLines(jarFile)) {
    auto cookie = parseJarLine(line);
    if (!cookie) {
      EXPECT_TRUE(line.empty() || (line.starts_with('#') && !line.starts_with("#HttpOnly_")))
          << "curl wrote a cookie line we could not read: " << line;
      continue;
    }
    EXPECT_EQ(formatJarLine(*cookie), line);
    cookieLines.push_back(line);
  }
  std::vector<Cookie> fromTool = parseJarLines(cookieLines);
  ASSERT_EQ(fromTool.size(), 5u);

  const Cookie* secret = findCookie(fromTool, "secret");
  ASSERT_TRUE(secret);
  EXPECT_TRUE(secret->httpOnly);
  const Cookie* wide = findCookie(fromTool, "wide");
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->domain, ".app.test");
  EXPECT_TRUE(wide->includeSubdomains);
  const Cookie* later = findCookie(fromTool, "later");
  ASSERT_TRUE(later);
  EXPECT_GT(later->expires, 0);
  EXPECT_EQ(findCookie(fromTool, "plain")->expires, 0);
  EXPECT_EQ(findCookie(fromTool, "deep")->path, "/api");

  // Store them the way a send would, then load the jar back as libcurl lines.
  test::TestApp app;
  // With nothing sent, every cookie from the tool is new, so all five are saved.
  JarChanges stored =
      app.state->db.with([&](qd::Connection& db) { return mergeJar(db, {}, fromTool); });
  EXPECT_EQ(stored.saved, 5);
  std::vector<Cookie> sent;
  std::vector<std::string> lines;
  app.state->db.with([&](qd::Connection& db) {
    sent = loadJar(db);
    lines = loadJarLines(db);
  });
  ASSERT_EQ(sent.size(), 5u);

  Exchange root = sendWithJar(server, "www.app.test", "/echo", lines);
  EXPECT_EQ(cookiePairs(root.cookieHeader),
            (std::set<std::string>{"plain=1", "secret=s3", "wide=w", "later=l"}));
  Exchange api = sendWithJar(server, "www.app.test", "/api/echo", lines);
  EXPECT_EQ(cookiePairs(api.cookieHeader),
            (std::set<std::string>{"plain=1", "secret=s3", "wide=w", "later=l", "deep=d"}));
  Exchange sibling = sendWithJar(server, "api.app.test", "/echo", lines);
  EXPECT_EQ(cookiePairs(sibling.cookieHeader), std::set<std::string>{"wide=w"});

  // What libcurl hands back after a quiet exchange is what it was given: nothing to write.
  JarChanges quiet =
      app.state->db.with([&](qd::Connection& db) { return mergeJar(db, sent, root.jarBack); });
  EXPECT_EQ(quiet.saved, 0);
  EXPECT_EQ(quiet.removed, 0);

  // A server that expires one cookie and sets a new one: one removed, one saved.
  Exchange expire = sendWithJar(server, "www.app.test", "/expire", lines);
  // 'later' comes back expired and 'fresh' is new, giving one removal and one save, so five
  // cookies remain.
  JarChanges changed =
      app.state->db.with([&](qd::Connection& db) { return mergeJar(db, sent, expire.jarBack); });
  EXPECT_EQ(changed.saved, 1);
  EXPECT_EQ(changed.removed, 1);
  auto after = app.state->db.with([](qd::Connection& db) { return loadJar(db); });
  EXPECT_TRUE(findCookie(after, "fresh"));
  EXPECT_FALSE(findCookie(after, "later"));
  EXPECT_EQ(after.size(), 5u);
}

}  // namespace
}  // namespace qd
