/*
 * Tests extractFromTarGz, which streams the named entry of a gzip-compressed tar into a callback.
 * The archives are built from a folder in a temporary directory by the system tar and gzip tools,
 * in several tar formats. Damaged archives, missing entries and decoy names are checked as well.
 */
#include "updates/tar_gz_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "lib/app_error.h"
#include "support/minisign_keys.h"
#include "support/temp_dir.h"

namespace qd {
namespace {

using test::readTextFile;
using test::runShell;
using test::writeTextFile;

std::string randomBytes(std::size_t size) {
  // The fixed seed gives the same bytes on every run; each char keeps the low 8 bits of a
  // generator value.
  std::mt19937 generator(7);
  std::string out(size, '\0');
  for (auto& c : out) c = static_cast<char>(generator());
  return out;
}

// The callback may be called many times; the chunks are appended in order.
std::string extract(const std::string& archive, const std::string& name = "quenderby") {
  std::string out;
  extractFromTarGz(archive, name,
                   [&](const char* data, std::size_t length) { out.append(data, length); });
  return out;
}

std::string errorOf(const std::string& archive) {
  try {
    extract(archive);
  } catch (const AppError& error) {
    return error.text();
  }
  return "(no error)";
}

class TarGzReaderTest : public ::testing::Test {
 protected:
  // Packs `tree` (a folder inside dir) with GNU tar using the given options.
  std::string pack(const std::string& options) {
    // -C with "." stores entries relative to tree; each call overwrites a.tar.gz.
    runShell("tar " + options + " -czf '" + dir.file("a.tar.gz") + "' -C '" + dir.file("tree") +
             "' .");
    return readTextFile(dir.file("a.tar.gz"));
  }
  void put(const std::string& relative, const std::string& contents) {
    std::filesystem::path path = dir.file("tree/" + relative);
    std::filesystem::create_directories(path.parent_path());
    writeTextFile(path.string(), contents);
  }

  test::TempDir dir;
};

TEST_F(TarGzReaderTest, FindsTheExecutableInEveryTarFormat) {
  // 1,500,000 bytes span about 2930 tar blocks of 512 bytes, so the entry is read across many
  // chunks.
  std::string executable = randomBytes(1'500'000);
  put("README", "read me");
  // bin/quenderby is found, so a subfolder entry counts, while docs/quenderby.txt and
  // quenderby-notes do not match.
  put("docs/quenderby.txt", "not it");
  put("bin/quenderby", executable);
  // Names longer than 100 bytes use the GNU long-name entry or a pax header.
  std::string deep = std::string(60, 'd') + "/" + std::string(60, 'e');
  put(deep + "/quenderby-notes", "x");
  for (const char* format : {"--format=gnu", "--format=pax", "--format=ustar"}) {
    std::string archive = pack(format);
    EXPECT_EQ(extract(archive), executable) << format;
  }
}

TEST_F(TarGzReaderTest, ReadsLongPathsAndConcatenatedMembers) {
  // The path is 171 bytes with "/quenderby", more than the 100-byte tar name field.
  std::string deep = std::string(80, 'd') + "/" + std::string(80, 'e');
  put(deep + "/quenderby", "deep one");
  for (const char* format : {"--format=gnu", "--format=pax"}) {
    EXPECT_EQ(extract(pack(format)), "deep one") << format;
  }
  // gzip readers treat concatenated members as one stream; so does this one.
  std::string archive = pack("--format=gnu");
  // Splits the decompressed tar at byte 1024, gzips each half separately and concatenates the two
  // members.
  runShell("cd '" + dir.path() + "' && gzip -dc a.tar.gz > a.tar && head -c 1024 a.tar | gzip > " +
           "b.gz && tail -c +1025 a.tar | gzip > c.gz && cat b.gz c.gz > split.tar.gz");
  EXPECT_EQ(extract(readTextFile(dir.file("split.tar.gz"))), "deep one");
}

TEST_F(TarGzReaderTest, RefusesDamagedArchivesAndMissingExecutables) {
  put("bin/other", "x");
  // A folder named quenderby.d that holds a file must not be taken for the executable.
  put("quenderby.d/file", "folder named like the executable");
  std::string withoutExecutable = pack("--format=gnu");
  EXPECT_EQ(errorOf(withoutExecutable), "The update archive holds no quenderby executable");

  put("quenderby", randomBytes(100'000));
  std::string good = pack("--format=gnu");
  ASSERT_EQ(errorOf(good), "(no error)");

  std::string flipped = good;
  // XOR with 0x40 changes one bit in the middle of the compressed data.
  flipped[good.size() / 2] ^= 0x40;
  // Truncated, corrupted, non-gzip and empty input all give the same text.
  const std::string cases[] = {
      good.substr(0, good.size() / 2),  // truncated
      flipped,                          // fails the gzip check value
      "plain text, not gzip",
      "",
  };
  for (const auto& archive : cases) {
    EXPECT_EQ(errorOf(archive), "The update archive is damaged") << archive.size();
  }

  // A tar header whose checksum is wrong inside a valid gzip stream.
  runShell("cd '" + dir.path() + "' && gzip -dc a.tar.gz > a.tar && printf 'X' | dd of=a.tar " +
           "bs=1 seek=10 conv=notrunc 2>/dev/null && gzip -c a.tar > bad.tar.gz");
  // Writing "X" at offset 10 changes the first header's name field without updating its stored
  // checksum.
  EXPECT_EQ(errorOf(readTextFile(dir.file("bad.tar.gz"))), "The update archive is damaged");
}

}  // namespace
}  // namespace qd
