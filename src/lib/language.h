#pragma once

#include <mutex>
#include <string>
#include <string_view>

namespace qd {

enum class Lang { En, Ru };

// "ru" selects Russian; every other code, "en" and "RU" included, English.
Lang langFromCode(std::string_view code);

// The back-end language behind its own mutex. Never held together with the database lock:
// readers copy the value out and release it at once.
class Language {
 public:
  explicit Language(Lang initial) : value_(initial) {}
  Lang get() const;
  // Returns whether the value changed.
  bool set(Lang lang);

 private:
  mutable std::mutex mutex_;
  Lang value_;
};

// A bilingual back-end text with at most one {key} placeholder.
struct LocalizedText {
  std::string_view en;
  std::string_view ru;
};

std::string render(const LocalizedText& text, Lang lang);
// Replaces every occurrence of "{key}" with value.
std::string render(const LocalizedText& text, Lang lang, std::string_view key,
                   std::string_view value);

}  // namespace qd
