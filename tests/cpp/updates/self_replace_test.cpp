/*
 * Tests replaceFileAtomically, which collects new contents through a ByteSink callback and
 * installs them over an existing file. Tests execWithSameArguments, which execs a given file with
 * this process's arguments. Results are judged by file contents, permission bits and directory
 * entry counts, and by the output of a forked child.
 */
#include "updates/self_replace.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "lib/app_error.h"
#include "support/minisign_keys.h"
#include "support/temp_dir.h"

namespace qd {
namespace {

using test::readTextFile;
using test::writeTextFile;

// Counts the folder's entries; a leftover temporary file would raise the count above 1.
std::size_t entries(const std::string& folder) {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                                std::filesystem::directory_iterator()));
}

TEST(SelfReplaceTest, ReplacesTheFileKeepingItsPermissionsOrLeavesItAlone) {
  test::TempDir dir;
  std::string target = dir.file("quenderby");
  writeTextFile(target, "old");
  ::chmod(target.c_str(), 0741);

  // A failure while writing leaves the old file and no temporary file behind.
  EXPECT_THROW(replaceFileAtomically(target,
                                     [](const ByteSink& sink) {
                                       // The writer throws after sending some bytes, and the
                                       // exception must propagate with the target untouched.
                                       sink("partial", 7);
                                       throw AppError::message("The update archive is damaged");
                                     }),
               AppError);
  EXPECT_EQ(readTextFile(target), "old");
  EXPECT_EQ(entries(dir.path()), 1u);

  replaceFileAtomically(target, [](const ByteSink& sink) {
    sink("new ", 4);
    sink("contents", 8);
  });
  EXPECT_EQ(readTextFile(target), "new contents");
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  // The unusual mode 0741 makes copied permissions visible; the 07777 mask drops the file type
  // bits.
  EXPECT_EQ(info.st_mode & 07777, 0741u);
  EXPECT_EQ(entries(dir.path()), 1u);

  std::filesystem::create_directories(dir.file("folder"));
  // A missing path and a directory must both fail with a message starting with the path.
  for (const std::string& bad : {dir.file("missing"), dir.file("folder")}) {
    try {
      replaceFileAtomically(bad, [](const ByteSink& sink) { sink("x", 1); });
      ADD_FAILURE() << bad << " was replaced";
    } catch (const AppError& error) {
      // rfind with start 0 returning 0 means the text begins with the prefix.
      EXPECT_EQ(error.text().rfind("Could not install the update: " + bad + ": ", 0), 0u)
          << error.text();
    }
  }
}

// The restart runs the new executable with this process's own arguments and hands it no open
// descriptors but the standard three. Checked in a child process, which the exec replaces.
TEST(SelfReplaceTest, RestartExecsWithTheSameArgumentsAndNoLeakedDescriptors) {
  test::TempDir dir;
  std::string script = dir.file("quenderby");
  writeTextFile(script,
                "#!/bin/sh\n"
                // printf with no arguments would still print one empty line.
                "for arg in \"$@\"; do printf '%s\\n' \"$arg\"; done\n"
                "if [ -e /proc/$$/fd/57 ]; then echo leaked; else echo closed; fi\n");
  ::chmod(script.c_str(), 0755);

  // /proc/self/cmdline holds the arguments each ending in NUL. The loop skips the program name and
  // builds the script's expected output. For "prog\0-x\0" that is "-x\nclosed\n".
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string cmdline((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string expected;
  std::size_t first = cmdline.find('\0');
  for (std::size_t at = first + 1; at < cmdline.size();) {
    std::size_t end = cmdline.find('\0', at);
    expected += cmdline.substr(at, end - at) + "\n";
    at = end + 1;
  }
  expected += "closed\n";

  int output[2];
  ASSERT_EQ(::pipe(output), 0);
  // A descriptor made by dup2 does not have close-on-exec set, so number 57 would reach the script
  // unless the exec closes it.
  int leakable = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(::dup2(leakable, 57), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child sends stdout into the pipe. If the exec returns or throws, _exit(3) makes the status
  // check below fail.
  if (child == 0) {
    ::dup2(output[1], 1);
    ::close(output[0]);
    ::close(output[1]);
    try {
      execWithSameArguments(script);
    } catch (...) {
    }
    ::_exit(3);
  }
  ::close(output[1]);
  ::close(57);
  ::close(leakable);
  // The parent has closed its write end, so read reaches end of file once the script exits.
  std::string got;
  char buffer[512];
  while (true) {
    ssize_t n = ::read(output[0], buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(output[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(got, expected);

  // A missing executable fails with a text instead of ending the process.
  try {
    // Runs in this process: a failed exec must throw AppError rather than replace or end the test.
    execWithSameArguments(dir.file("not-there"));
    ADD_FAILURE() << "exec of a missing file returned normally";
  } catch (const AppError& error) {
    EXPECT_EQ(error.text().rfind("Could not restart Quenderby: ", 0), 0u) << error.text();
  }
}

}  // namespace
}  // namespace qd
