#include "http/pretty_printer.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "http/json_block_classifier.h"
#include "http/json_string_mask.h"
#include "http/output_buffer.h"
#include "http/piece_buffers.h"

namespace qd {

namespace {

// Blocks classified per call: 4 KiB of input, whose bits (2.5 KiB) stay in L1 until walked.
constexpr std::size_t kBatchBlocks = 64;

// Input read before the output's final size is first foreseen, and its bytes moved once to a
// buffer that fits them all; the estimate is checked again each time the input read doubles.
constexpr std::size_t kFirstEstimate = 64 * 1024;

// Room past a limit on the output for the last batch walked, which may write beyond it.
constexpr std::size_t kPastLimit = 256 * 1024;

inline std::size_t withRoomPastLimit(std::size_t limit) {
  return limit > std::numeric_limits<std::size_t>::max() - kPastLimit ? limit : limit + kPastLimit;
}

// Copies n bytes. Most runs between two events are short (keys, numbers, short values): they
// take one fixed 32-byte copy, which may scribble on the room after `to` (OutputBuffer::kSlack)
// and, unless kNearEnd, reads past the run (the caller knows 32 more input bytes follow).
// Longer runs go in 32-byte pieces, the last overlapping the one before.
template <bool kNearEnd>
inline void copyRun(char* to, const char* from, std::size_t n) {
  if (n <= 32 && !kNearEnd) {
    std::memcpy(to, from, 32);
  } else if (n >= 32) {
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) std::memcpy(to + i, from + i, 32);
    if (i < n) std::memcpy(to + n - 32, from + n - 32, 32);
  } else {
    std::memcpy(to, from, n);
  }
}

// A block's events: structural bytes and the first of each run of whitespace, outside strings
// (bit i for byte i), and all its whitespace outside strings.
struct BlockEvents {
  std::uint64_t events;
  std::uint64_t spaces;
};

// Bits at or above `from`, of a 64-bit mask.
inline std::uint64_t bitsFrom(std::size_t from) {
  return from >= 64 ? 0 : ~std::uint64_t{0} << from;
}

inline bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// ",\n" followed by enough spaces for the deepest indentation seen so far: a comma's line break
// and every other line break are both a prefix of one text.
class Indent {
 public:
  Indent() : text_(",\n" + std::string(256, ' ')) {}

  // Writes LF and 2 × depth spaces at `to`, after a comma when asked, and returns the end. `to`
  // has room for them plus OutputBuffer::kSlack.
  char* write(char* to, std::size_t depth, bool comma) {
    std::size_t n = 1 + 2 * depth + (comma ? 1 : 0);
    if (n <= 32) {
      std::memcpy(to, text_.data() + (comma ? 0 : 1), 32);
    } else if (n <= OutputBuffer::kSlack) {
      std::memcpy(to, text_.data() + (comma ? 0 : 1), OutputBuffer::kSlack);
    } else {
      if (text_.size() < n + 1) text_.resize(2 * n, ' ');
      std::memcpy(to, text_.data() + (comma ? 0 : 1), n);
    }
    return to + n;
  }

  // ",\n" and at least 30 spaces.
  const char* commaLine() const { return text_.data(); }

 private:
  std::string text_;
};

// Walks the input's blocks in order. Between two events (structural bytes and runs of
// whitespace outside strings) every byte is written as it is, so string bodies and tokens are
// copied in bulk; whether they were fit to be (stray bytes, unterminated strings) is settled
// from the blocks' bits.
class Printer {
 public:
  Printer(std::string_view input, std::size_t budget, std::size_t limit)
      : budget_(budget),
        limit_(limit),
        begin_(input.data()),
        end_(input.data() + input.size()),
        pos_(begin_),
        out_(std::min({input.size() + input.size() / 4, budget, withRoomPastLimit(limit)})),
        closers_(64, '\0') {}

  // Hands the output out in pieces as it is printed instead of keeping it all: one piece each
  // time at least pieceSize bytes are waiting, and the rest at the end.
  Printer(std::string_view input, std::size_t pieceSize, const PrintedPiece& piece)
      : budget_(std::string::npos),
        limit_(std::string::npos),
        begin_(input.data()),
        end_(input.data() + input.size()),
        pos_(begin_),
        out_(pieceBufferSize(input.size(), pieceSize)),
        closers_(64, '\0'),
        pieceSize_(pieceSize),
        piece_(&piece),
        buffers_(kPiecesOut) {}

  // False when the input is not JSON-like; the output is then of no use. Once the output reaches
  // the limit the rest of the input is left unread.
  bool run();
  std::string take() { return out_.take(); }

 private:
  // Room for a piece and for the batch that takes it past pieceSize, or for the whole output
  // when it is smaller.
  static std::size_t pieceBufferSize(std::size_t inputSize, std::size_t pieceSize) {
    return std::min(inputSize + inputSize / 4, withRoomPastLimit(pieceSize));
  }
  void handOut();

  // kNearEnd: fewer than 32 input bytes follow the last block.
  void findEvents(const JsonBlockBits* bits, std::size_t blocks, BlockEvents* events);
  template <bool kNearEnd>
  bool walk(const char* block, const BlockEvents* events, std::size_t blocks);
  void copyRest();
  void foreseeOutput(const char* read);

  const std::size_t budget_;  // the output may be at most this long
  const std::size_t limit_;   // no more than this much of the output is wanted
  const char* const begin_;
  const char* const end_;
  const char* pos_;  // first input byte neither written nor dropped yet
  OutputBuffer out_;
  Indent indent_;
  std::string closers_;  // closers_[0, depth_) is the stack of expected closing brackets
  std::size_t depth_ = 0;
  JsonStringMask strings_;
  std::uint64_t stray_ = 0;  // any stray byte seen outside a string
  const std::size_t pieceSize_ = 0;
  const PrintedPiece* const piece_ = nullptr;  // when the output is handed out in pieces
  std::optional<PieceBuffers> buffers_;        // the pieces' buffers, when handed out in pieces
};

bool Printer::run() {
  const std::size_t wholeBlocks = static_cast<std::size_t>(end_ - begin_) / kJsonBlockSize;
  JsonBlockBits bits[kBatchBlocks];
  BlockEvents events[kBatchBlocks];
  const char* block = begin_;
  std::size_t nextEstimate = kFirstEstimate;
  for (std::size_t done = 0; done < wholeBlocks;) {
    const std::size_t n = std::min(kBatchBlocks, wholeBlocks - done);
    classifyJsonBlocks(block, n, bits);
    findEvents(bits, n, events);
    if (stray_ != 0) return false;
    const char* const batchEnd = block + n * kJsonBlockSize;
    if (!(end_ - batchEnd < 32 ? walk<true>(block, events, n) : walk<false>(block, events, n))) {
      return false;
    }
    block = batchEnd;
    done += n;
    if (out_.size() >= limit_) return out_.size() <= budget_;
    if (piece_ != nullptr) {
      if (out_.size() >= pieceSize_) handOut();
    } else if (static_cast<std::size_t>(block - begin_) >= nextEstimate) {
      foreseeOutput(block);
      nextEstimate *= 2;
    }
  }
  if (block < end_) {
    // The last, partial block, padded with spaces: dropped outside a string, and inside one the
    // string never ends, so the input is given back anyway.
    const std::size_t rest = static_cast<std::size_t>(end_ - block);
    char padded[kJsonBlockSize];
    JsonBlockBits last = classifyPartialJsonBlock(block, rest, padded);
    findEvents(&last, 1, events);
    if (!walk<true>(block, events, 1)) return false;
  }
  if (stray_ != 0 || depth_ != 0 || strings_.inString()) return false;
  copyRest();
  if (piece_ != nullptr && out_.size() > 0) (*piece_)(buffers_->share(out_.take()));
  return out_.size() <= budget_;
}

void Printer::handOut() {
  (*piece_)(buffers_->share(out_.take()));
  out_.restart(buffers_->take(), withRoomPastLimit(pieceSize_));
}

// Strings are resolved for the whole batch before it is walked: a stray byte then ends the work
// before anything of the batch is written, and the walk sees nothing but events.
void Printer::findEvents(const JsonBlockBits* bits, std::size_t blocks, BlockEvents* events) {
  JsonStringMask strings = strings_;
  std::uint64_t stray = 0;
  for (std::size_t b = 0; b < blocks; ++b) {
    const std::uint64_t outside = ~strings.next(bits[b].quote, bits[b].backslash);
    stray |= bits[b].stray & outside;
    const std::uint64_t spaces = bits[b].space & outside;
    events[b].events = (bits[b].structural & outside) | (spaces & ~(spaces << 1));
    events[b].spaces = spaces;
  }
  strings_ = strings;
  stray_ |= stray;
}

template <bool kNearEnd>
bool Printer::walk(const char* block, const BlockEvents* blockEvents, std::size_t blocks) {
  // The state lives in locals: every store through a char pointer may alias the members, so the
  // compiler would reload (and wait for) them after each byte written.
  const char* const end = end_;
  const char* pos = pos_;
  std::size_t depth = depth_;
  bool outsideBrackets = false;
  char* to = out_.cursor();
  char* limit = out_.limit();
  const char* commaLine = indent_.commaLine();

  for (std::size_t b = 0; b < blocks; ++b, block += kJsonBlockSize) {
    std::uint64_t events = blockEvents[b].events;
    const std::uint64_t spaces = blockEvents[b].spaces;
    // An empty pair's look-ahead may have taken the first bytes of this block.
    if (pos > block) events &= bitsFrom(static_cast<std::size_t>(pos - block));
    if (events == 0) continue;

    // Room for every event the block may hold: the bytes since the last one written, and for
    // each of up to 64 events at most LF, the indentation (at most one level deeper per event)
    // and one byte more. (Counting the events would cost more than the slack: x86-64 has no
    // popcount instruction by default.)
    const std::size_t need = static_cast<std::size_t>(block + kJsonBlockSize - pos) +
                             kJsonBlockSize * (2 * (depth + kJsonBlockSize) + 4);
    if (static_cast<std::size_t>(limit - to) < need + OutputBuffer::kSlack) {
      out_.commit(to);
      // Checked only here, where the buffer is about to grow: the bytes written since the last
      // check all fitted the room made then, so the buffer never grows far past the budget.
      if (out_.size() > budget_) return false;
      to = out_.room(need);
      limit = out_.limit();
    }

    do {
      const int at = std::countr_zero(events);
      events &= events - 1;
      const char* p = block + at;
      const std::size_t gap = static_cast<std::size_t>(p - pos);
      copyRun<kNearEnd>(to, pos, gap);
      to += gap;

      const char c = *p;
      // Colons and commas are nearly every event: each takes one store or one fixed copy.
      if (c == ':') {
        std::memcpy(to, ": ", 2);
        to += 2;
        pos = p + 1;
        continue;
      }
      if (c == ',') {
        const std::size_t n = 2 + 2 * depth;
        if (n <= 32) {
          std::memcpy(to, commaLine, 32);
          to += n;
        } else {
          to = indent_.write(to, depth, true);
          commaLine = indent_.commaLine();
        }
        // A comma outside any bracket: checked once per batch, not per comma.
        outsideBrackets |= depth == 0;
        pos = p + 1;
        continue;
      }
      switch (c) {
        case '[':
        case '{': {
          const char closer = static_cast<char>(c + 2);  // ']' and '}' follow their openers by two
          const char* next = p + 1;
          while (next < end && isSpace(*next)) ++next;
          *to++ = c;
          if (next < end && *next == closer) {
            *to++ = closer;
            pos = next + 1;
            events &= bitsFrom(static_cast<std::size_t>(pos - block));
            break;
          }
          if (depth + 1 >= closers_.size()) closers_.resize(2 * closers_.size());
          closers_[depth++] = closer;
          to = indent_.write(to, depth, false);
          commaLine = indent_.commaLine();
          pos = p + 1;
          break;
        }
        case ']':
        case '}':
          if (depth == 0 || closers_[depth - 1] != c) return false;
          --depth;
          to = indent_.write(to, depth, false);
          *to++ = c;
          pos = p + 1;
          break;
        default:  // the first of a run of whitespace, all of it dropped
          pos = p + std::countr_one(spaces >> at);
          break;
      }
    } while (events != 0);
  }
  if (outsideBrackets) return false;
  out_.commit(to);
  pos_ = pos;
  depth_ = depth;
  return true;
}

void Printer::copyRest() {
  const std::size_t n = static_cast<std::size_t>(end_ - pos_);
  char* to = out_.room(n);
  std::memcpy(to, pos_, n);
  out_.commit(to + n);
  pos_ = end_;
}

// Extends the output now, while it holds little, to what the whole input will need at the rate
// seen so far (with a margin), rather than moving it all once the end is near.
void Printer::foreseeOutput(const char* read) {
  const double rate = static_cast<double>(out_.size()) / static_cast<double>(read - begin_);
  const double total = std::min({rate * static_cast<double>(end_ - begin_) * 1.0625 + 4096,
                                 static_cast<double>(budget_) + 4096,
                                 static_cast<double>(withRoomPastLimit(limit_))});
  if (total > static_cast<double>(out_.capacity()))
    out_.expectTotal(static_cast<std::size_t>(total));
}

}  // namespace

std::size_t prettyPrintBudget(std::size_t inputSize) {
  constexpr std::size_t kAllowance = 16 * 1024 * 1024;
  constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
  return inputSize > (kMax - kAllowance) / 8 ? kMax : inputSize * 8 + kAllowance;
}

std::string prettyPrintJson(std::string_view input, std::size_t outputBudget) {
  Printer printer(input, outputBudget, std::string::npos);
  if (!printer.run()) return std::string(input);
  return printer.take();
}

std::string prettyPrintJsonPrefix(std::string_view input, std::size_t limit) {
  Printer printer(input, prettyPrintBudget(input.size()), limit);
  if (!printer.run()) return std::string(input.substr(0, limit));
  std::string printed = printer.take();
  if (printed.size() > limit) printed.resize(limit);
  return printed;
}

bool prettyPrintJsonInPieces(std::string_view input, std::size_t pieceSize,
                             const PrintedPiece& piece) {
  Printer printer(input, std::max<std::size_t>(pieceSize, 1), piece);
  return printer.run();
}

std::string prettyPrintJson(std::string_view input) {
  return prettyPrintJson(input, prettyPrintBudget(input.size()));
}

}  // namespace qd
