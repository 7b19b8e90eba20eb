#include "http/json_block_classifier.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "http/json_string_mask.h"

namespace qd {
namespace {

bool operator==(const JsonBlockBits& a, const JsonBlockBits& b) {
  return a.quote == b.quote && a.backslash == b.backslash && a.space == b.space &&
         a.structural == b.structural && a.stray == b.stray;
}

// Every byte value at every position of a block, and random bytes: each classifier this CPU
// runs gives the bits of the byte-at-a-time one, whose bits are checked by hand for one block.
TEST(JsonBlockClassifier, EveryClassifierAgreesWithThePortableOne) {
  std::string text;
  for (int shift = 0; shift < 64; ++shift) {
    for (int c = 0; c < 256; ++c) text += static_cast<char>((c * 7 + shift) & 0xFF);
  }
  std::mt19937 rng(7);
  for (int i = 0; i < 64 * 200; ++i) text += "\"\\ \t\n\r,:[]{}az09+-.\x01\x80"[rng() % 21];
  const std::size_t blocks = text.size() / kJsonBlockSize;

  const auto classifiers = jsonBlockClassifiers();
  ASSERT_FALSE(classifiers.empty());
  std::vector<JsonBlockBits> expected(blocks);
  classifiers[0].classify(text.data(), blocks, expected.data());
  for (const JsonBlockClassifier& classifier : classifiers) {
    std::vector<JsonBlockBits> bits(blocks);
    classifier.classify(text.data(), blocks, bits.data());
    for (std::size_t b = 0; b < blocks; ++b) {
      ASSERT_TRUE(bits[b] == expected[b]) << classifier.name << " block " << b;
    }
  }
  std::vector<JsonBlockBits> chosen(blocks);
  classifyJsonBlocks(text.data(), blocks, chosen.data());
  EXPECT_TRUE(chosen[5] == expected[5]);

  const std::string sample = "\"a\\\" \t\n\r,:[]{}xyzXYZ019+-.\x01\x1f\x7f\x80\xff/;!#'=(ab)";
  const std::string block = sample + std::string(kJsonBlockSize - sample.size(), 'q');
  ASSERT_EQ(block.size(), kJsonBlockSize);
  JsonBlockBits bits;
  classifiers[0].classify(block.data(), 1, &bits);
  auto mask = [&](const std::string& members) {
    std::uint64_t m = 0;
    for (std::size_t i = 0; i < block.size(); ++i) {
      if (members.find(block[i]) != std::string::npos) m |= std::uint64_t{1} << i;
    }
    return m;
  };
  EXPECT_EQ(bits.quote, mask("\""));
  EXPECT_EQ(bits.backslash, mask("\\"));
  EXPECT_EQ(bits.space, mask(" \t\n\r"));
  EXPECT_EQ(bits.structural, mask(",:[]{}"));
  EXPECT_EQ(bits.stray, mask(std::string("\\\x01\x1f\x7f\x80\xff/;!#'=()", 14)));
}

// Which bytes are inside a string, read byte by byte: from an opening quote up to (not
// including) the closing one, a backslash taking the byte after it along.
std::string insideByteByByte(const std::string& text) {
  std::string inside(text.size(), '.');
  bool in = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!in) {
      if (text[i] == '"') in = true;
    } else if (text[i] == '\\') {
      inside[i++] = 'i';
      if (i == text.size()) break;
    } else if (text[i] == '"') {
      in = false;
      continue;
    }
    if (in) inside[i] = 'i';
  }
  return inside;
}

std::string insideByMasks(const std::string& text, bool& endsInString) {
  std::string padded = text + std::string(kJsonBlockSize - text.size() % kJsonBlockSize, ' ');
  std::vector<JsonBlockBits> bits(padded.size() / kJsonBlockSize);
  classifyJsonBlocks(padded.data(), bits.size(), bits.data());
  JsonStringMask strings;
  std::string inside;
  for (const JsonBlockBits& b : bits) {
    std::uint64_t mask = strings.next(b.quote, b.backslash);
    for (std::size_t i = 0; i < kJsonBlockSize; ++i) inside += (mask >> i & 1) ? 'i' : '.';
  }
  inside.resize(text.size());
  endsInString = inside.empty() ? false : inside.back() == 'i';
  return inside;
}

// Strings whose escapes (runs of backslashes, escaped quotes) fall on every byte around the
// block edges, and random strings of quotes, backslashes and letters (backslashes only inside
// strings: outside them they are stray bytes and the printer gives up).
TEST(JsonStringMask, FollowsStringsAndEscapesAcrossBlocks) {
  std::vector<std::string> texts;
  for (std::size_t before = 0; before < 140; ++before) {
    for (std::size_t run = 0; run <= 7; ++run) {
      texts.push_back("\"" + std::string(before, 'a') + std::string(run, '\\') + "\"x\"\\\\\"y");
      texts.push_back(std::string(before, 'a') + "\"" + std::string(run, '\\') + "\"\"");
    }
  }
  std::mt19937 rng(11);
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    bool in = false;
    for (std::size_t n = rng() % 300; n > 0; --n) {
      unsigned r = rng() % 10;
      if (r < 2) {
        text += '"';
        in = !in;
      } else if (r < 5 && in) {
        text += r == 2 ? "\\\\" : r == 3 ? "\\\"" : "\\a";
      } else {
        text += 'a';
      }
    }
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    bool endsInString = false;
    ASSERT_EQ(insideByMasks(text, endsInString), insideByteByByte(text)) << text;
  }

  JsonStringMask strings;
  strings.next(1, 0);  // a string opens at byte 0
  EXPECT_TRUE(strings.inString());
  strings.next(0, std::uint64_t{1} << 63);  // and the block ends with its escape byte
  EXPECT_TRUE(strings.inString());
  EXPECT_EQ(strings.next(1, 0), ~std::uint64_t{0});  // the quote it escapes does not close it
  EXPECT_EQ(strings.next(0b10, 0), 0b01u);           // the next one does
  EXPECT_FALSE(strings.inString());
}

}  // namespace
}  // namespace qd
