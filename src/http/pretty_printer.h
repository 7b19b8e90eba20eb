#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "lib/shared_bytes.h"

namespace qd {

// Re-indents JSON-like text in one pass (two spaces, one member per line, "key: value") without
// parsing numbers or checking the grammar. Text that does not look like JSON (unbalanced
// brackets, an unterminated string, stray bytes) comes back unchanged, and so does text whose
// printed form would outgrow outputBudget bytes: indentation grows with depth on every line, so
// deeply nested text could otherwise ask for gigabytes.
std::string prettyPrintJson(std::string_view input, std::size_t outputBudget);
// With prettyPrintBudget(input.size()).
std::string prettyPrintJson(std::string_view input);

// At most the first `limit` bytes of prettyPrintJson(input): printing stops once that many are
// written, so a look at the top of a huge body costs what the look shows. Only the input read so
// far is judged: text that stops looking like JSON further on still comes back printed (the whole
// would come back unchanged).
std::string prettyPrintJsonPrefix(std::string_view input, std::size_t limit);

// Takes each piece of a print handed out in pieces.
using PrintedPiece = std::function<void(SharedBytes piece)>;

// Pieces of one print out at a time: printing waits while this many are still held.
inline constexpr std::size_t kPiecesOut = 4;

// prettyPrintJson(input) handed to `piece` in order while it is printed, in pieces of at least
// pieceSize bytes (the last may be shorter), so the first ones can be sent while the rest is
// being printed. The pieces take turns in a few buffers: printing waits while kPiecesOut of them
// are still held, so a holder must let go of each (once it is sent) without waiting for the
// next. Meant for input prettyPrintedSize has judged: the pieces are the printed form. False
// when the input turns out not to be JSON-like after all, and the pieces handed out so far are
// then of no use; no budget applies.
bool prettyPrintJsonInPieces(std::string_view input, std::size_t pieceSize,
                             const PrintedPiece& piece);

// Eight times the input plus 16 MiB: far above what real documents print to (about twice their
// size), and still well inside memory for the largest body a send keeps.
std::size_t prettyPrintBudget(std::size_t inputSize);

}  // namespace qd
