/*
 * Finds one regular file inside a gzip-compressed tar archive held in memory and streams its bytes
 * to a sink. GzipReader inflates the input on demand. The main loop reads 512-byte headers, checks
 * their checksums and applies GNU long-name ("L") and pax ("x") entries to the single entry that
 * follows. It then either streams a match or skips the entry's data and padding. Any inconsistency
 * throws the "damaged" AppError.
 */
#include "updates/tar_gz_reader.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "lib/app_error.h"

namespace qd {

namespace {

AppError damaged() {
  return AppError::message("The update archive is damaged");
}

// Owns a zlib inflate stream over gzip input held in memory.
class GzipReader {
 public:
  explicit GzipReader(std::string_view input) {
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream_.avail_in = static_cast<uInt>(input.size());
    // avail_in is a 32-bit count, so larger input is refused before inflate can read a cut-down
    // length.
    if (input.size() > UINT32_MAX) throw damaged();
    // 16 + MAX_WBITS: a gzip wrapper, not a raw or zlib stream.
    if (inflateInit2(&stream_, 16 + MAX_WBITS) != Z_OK) throw damaged();
  }
  // Releases zlib's internal state; copying is deleted so it runs exactly once per stream.
  ~GzipReader() { inflateEnd(&stream_); }
  GzipReader(const GzipReader&) = delete;
  GzipReader& operator=(const GzipReader&) = delete;

  // Fills exactly `length` bytes; a stream that ends first is a damaged archive.
  void readExactly(char* out, std::size_t length) {
    // read may return fewer bytes than asked, so this loops until the whole length is filled.
    while (length > 0) {
      std::size_t got = read(out, length);
      if (got == 0) throw damaged();
      out += got;
      length -= got;
    }
  }

  // Up to `length` bytes; 0 at the end of the data.
  std::size_t read(char* out, std::size_t length) {
    if (ended_ || length == 0) return 0;
    stream_.next_out = reinterpret_cast<Bytef*>(out);
    // avail_out is a 32-bit count, so a larger request is served in part and callers loop.
    stream_.avail_out = static_cast<uInt>(std::min<std::size_t>(length, UINT32_MAX));
    std::size_t before = stream_.avail_out;
    // inflate can use input without producing output (for example while reading a gzip header), so
    // it is called until at least one byte appears or the data ends.
    while (stream_.avail_out == before) {
      int result = inflate(&stream_, Z_NO_FLUSH);
      if (result == Z_STREAM_END) {
        // Concatenated gzip members form one stream, as gzip itself reads them.
        if (stream_.avail_in == 0) {
          ended_ = true;
          break;
        }
        // Keeps the window setting and starts decoding the next gzip member from the remaining
        // input.
        if (inflateReset(&stream_) != Z_OK) throw damaged();
        continue;
      }
      if (result != Z_OK) throw damaged();
      // Input is used up with nothing produced and no stream end seen, so the data was cut short.
      if (stream_.avail_in == 0 && stream_.avail_out == before) throw damaged();  // truncated
    }
    return before - stream_.avail_out;
  }

 private:
  z_stream stream_{};
  bool ended_ = false;
};

constexpr std::size_t kBlock = 512;
using Header = std::array<char, kBlock>;

std::string field(const Header& header, std::size_t offset, std::size_t length) {
  const char* start = header.data() + offset;
  return std::string(start, strnlen(start, length));
}

// Octal digits, or the base-256 form GNU tar uses for large sizes.
std::uint64_t numberField(const Header& header, std::size_t offset, std::size_t length) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(header.data() + offset);
  std::uint64_t value = 0;
  // With the high bit set, the remaining bytes are a big-endian number and the first byte's other
  // bits are ignored. The shift check refuses values that would overflow 64 bits.
  if (bytes[0] & 0x80) {
    for (std::size_t i = 1; i < length; ++i) {
      if (value >> 56) throw damaged();
      value = (value << 8) | bytes[i];
    }
    return value;
  }
  // Leading spaces are skipped and the number stops at the first non-octal byte (NUL or space).
  // Example: "0000644" gives 420.
  std::size_t i = 0;
  while (i < length && bytes[i] == ' ') ++i;
  for (; i < length && bytes[i] >= '0' && bytes[i] <= '7'; ++i) {
    if (value >> 60) throw damaged();
    value = value * 8 + (bytes[i] - '0');
  }
  return value;
}

bool checksumMatches(const Header& header) {
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < kBlock; ++i) {
    // Bytes 148 to 155 hold the checksum itself and count as spaces when it is summed.
    bool inChecksum = i >= 148 && i < 156;
    sum += inChecksum ? ' ' : static_cast<unsigned char>(header[i]);
  }
  return sum == numberField(header, 148, 8);
}

bool allZero(const Header& header) {
  return std::all_of(header.begin(), header.end(), [](char c) { return c == 0; });
}

// Reads a metadata entry's body (long names, pax records) into memory.
std::string readSmallBody(GzipReader& gzip, std::uint64_t size) {
  // Caps the allocation at 1 MiB before the size is trusted.
  if (size > (1u << 20)) throw damaged();
  std::string body(size, '\0');
  gzip.readExactly(body.data(), body.size());
  return body;
}

void skip(GzipReader& gzip, std::uint64_t length) {
  char buffer[8192];
  while (length > 0) {
    std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(length, sizeof buffer));
    gzip.readExactly(buffer, piece);
    length -= piece;
  }
}

std::uint64_t padding(std::uint64_t size) {
  // Rounds data up to whole 512-byte blocks: size 1000 gives 24, size 1024 gives 0.
  return (kBlock - size % kBlock) % kBlock;
}

// pax extended header records: "<length> <key>=<value>\n".
void readPax(const std::string& body, std::optional<std::string>& path,
             std::optional<std::uint64_t>& size) {
  std::size_t at = 0;
  while (at < body.size()) {
    std::size_t space = body.find(' ', at);
    if (space == std::string::npos) throw damaged();
    std::uint64_t length = 0;
    for (std::size_t i = at; i < space; ++i) {
      if (body[i] < '0' || body[i] > '9') throw damaged();
      length = length * 10 + (body[i] - '0');
      // Checked on every digit, so the length cannot grow past the body or overflow.
      if (length > body.size()) throw damaged();
    }
    // A record must reach past its "<length> " prefix and stay within the body.
    if (length <= space - at + 1 || at + length > body.size()) throw damaged();
    // Drops the length, the space and the final byte. Example: "12 path=a/b\n" at 0 has its space
    // at 2 and takes substr(3, 8), which is "path=a/b".
    std::string record = body.substr(space + 1, at + length - space - 2);
    std::size_t equals = record.find('=');
    if (equals != std::string::npos) {
      std::string key = record.substr(0, equals);
      std::string value = record.substr(equals + 1);
      // Other keys are ignored, and a later record with the same key replaces an earlier one.
      if (key == "path") path = value;
      if (key == "size") {
        std::uint64_t parsed = 0;
        for (char c : value) {
          // Stopping once parsed reaches 2^59 keeps parsed * 10 + 9 within 64 bits.
          if (c < '0' || c > '9' || parsed >> 59) throw damaged();
          parsed = parsed * 10 + (c - '0');
        }
        size = parsed;
      }
    }
    at += length;
  }
}

// Trailing slashes are removed first: "dir/qd/" and "./release/qd" both give "qd".
std::string_view lastComponent(std::string_view path) {
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

void extractFromTarGz(std::string_view archive, std::string_view fileName, const ByteSink& sink) {
  GzipReader gzip(archive);
  std::optional<std::string> nextPath;
  std::optional<std::uint64_t> nextSize;
  Header header;
  while (true) {
    // An archive may end without its closing zero blocks.
    std::size_t got = gzip.read(header.data(), kBlock);
    // No bytes at a block boundary means the stream ended, so the loop stops and the "holds no"
    // error follows.
    if (got == 0) break;
    // A partly read block must be completed; a stream that stops mid-header is damaged.
    gzip.readExactly(header.data() + got, kBlock - got);
    if (allZero(header)) break;
    if (!checksumMatches(header)) throw damaged();

    char type = header[156];
    // Type is the byte at offset 156, and size is the 12-byte number at offset 124.
    std::uint64_t size = numberField(header, 124, 12);
    // A global pax header ("g") has its body read and its padding skipped, but nothing from it is
    // applied.
    if (type == 'L' || type == 'x' || type == 'g') {
      std::string body = readSmallBody(gzip, size);
      skip(gzip, padding(size));
      // c_str stops at the first NUL, so a NUL-terminated long name loses its terminator and any
      // padding.
      if (type == 'L') nextPath = std::string(body.c_str());
      if (type == 'x') readPax(body, nextPath, nextSize);
      continue;
    }

    std::string path;
    if (nextPath) {
      path = *nextPath;
    } else {
      path = field(header, 0, 100);
      // Only ustar headers carry the 155-byte prefix at offset 345, which is joined in front of
      // the name.
      if (field(header, 257, 5) == "ustar") {
        std::string prefix = field(header, 345, 155);
        if (!prefix.empty()) path = prefix + "/" + path;
      }
    }
    if (nextSize) size = *nextSize;
    // Overrides are cleared so they apply to exactly one entry.
    nextPath.reset();
    nextSize.reset();

    // "0", NUL and "7" are the only types treated as regular files.
    bool regular = type == '0' || type == '\0' || type == '7';
    // Links, folders and devices carry no data even when a size is written.
    std::uint64_t dataSize =
        regular ? size : (type == '1' || type == '2' || type == '5' ? 0 : size);
    // The first match returns, so later entries with the same name are never read.
    if (regular && lastComponent(path) == fileName) {
      char buffer[65536];
      std::uint64_t left = size;
      while (left > 0) {
        std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(left, sizeof buffer));
        gzip.readExactly(buffer, piece);
        sink(buffer, piece);
        left -= piece;
      }
      // Only the end of the gzip stream proves its check value; a damaged rest fails the whole.
      while (gzip.read(buffer, sizeof buffer) > 0) {
      }
      return;
    }
    // Moves past the data and its padding to the next header block.
    skip(gzip, dataSize + padding(dataSize));
  }
  throw AppError::message("The update archive holds no " + std::string(fileName) + " executable");
}

}  // namespace qd
