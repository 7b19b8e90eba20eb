/*
 * Maps a language code to Lang, guards the current language with a mutex, and picks a text's
 * English or Russian variant, optionally filling in a placeholder.
 */
#include "lib/language.h"

namespace qd {

Lang langFromCode(std::string_view code) {
  return code == "ru" ? Lang::Ru : Lang::En;
}

Lang Language::get() const {
  std::lock_guard lock(mutex_);
  return value_;
}

bool Language::set(Lang lang) {
  std::lock_guard lock(mutex_);
  // False when nothing changed, so callers can skip follow-up work.
  if (value_ == lang) return false;
  value_ = lang;
  return true;
}

std::string render(const LocalizedText& text, Lang lang) {
  return std::string(lang == Lang::Ru ? text.ru : text.en);
}

// For example, with "Open {name}", key "name" and value "a", the result is "Open a".
std::string render(const LocalizedText& text, Lang lang, std::string_view key,
                   std::string_view value) {
  // Built by appends: GCC 12 reports a false -Wrestrict on `"{" + std::string(key)` in Release.
  std::string pattern;
  pattern.reserve(key.size() + 2);
  pattern.append("{").append(key).append("}");
  std::string_view source = lang == Lang::Ru ? text.ru : text.en;
  std::string out;
  out.reserve(source.size() + value.size());
  std::size_t pos = 0;
  while (true) {
    // The search resumes in source after the match, so a value containing "{key}" is never
    // expanded again.
    std::size_t hit = source.find(pattern, pos);
    if (hit == std::string_view::npos) break;
    out.append(source, pos, hit - pos);
    out.append(value);
    pos = hit + pattern.size();
  }
  out.append(source, pos);
  return out;
}

}  // namespace qd
