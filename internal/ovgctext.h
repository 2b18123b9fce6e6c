#ifndef OVGCTEXT_H
#define OVGCTEXT_H

// The pieces of reading text that the notation, the material files, the pictures and the
// program share. Private to the project, never installed; inline, so that each library
// compiles its own copy.

#include <string>
#include <string_view>

namespace ovgc::text {

/// A space, tab, line feed, vertical tab, form feed or carriage return; every other byte,
/// a printable one above all, is told apart by one comparison.
constexpr bool blank(char c) {
  constexpr unsigned long long kBlanks =
      1ull << ' ' | 1ull << '\t' | 1ull << '\n' | 1ull << '\v' | 1ull << '\f' | 1ull << '\r';
  const auto byte = static_cast<unsigned char>(c);
  return byte <= ' ' && (kBlanks >> byte & 1) != 0;
}

inline bool digit(char c) { return c >= '0' && c <= '9'; }

inline char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

/// Keywords compare without regard to case: people and exporters spell them both ways.
inline bool same_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

inline std::string_view skip_blanks(std::string_view s) {
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  return s;
}

inline std::string_view trim(std::string_view s) {
  s = skip_blanks(s);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

/// Takes the first blank-separated word off `rest`.
inline std::string_view next_word(std::string_view& rest) {
  rest = trim(rest);
  std::size_t end = 0;
  while (end < rest.size() && !blank(rest[end])) ++end;
  const std::string_view word = rest.substr(0, end);
  rest.remove_prefix(end);
  return word;
}

/// Appends " --name NAME" for a colour's name, without the blanks around it (line breaks
/// among them), which a reader would not keep, and with the line breaks inside it written
/// as blanks, so that the text stays on one line; nothing for a name of blanks.
inline void append_name(std::string& out, std::string_view name) {
  const std::string_view text = trim(name);
  if (text.empty()) return;
  const std::size_t start = out.size() + 8;
  out.append(" --name ").append(text);
  for (std::size_t i = start; i < out.size(); ++i)
    if (out[i] == '\n' || out[i] == '\r') out[i] = ' ';
}

/// Splits `text` at its first word "--name": the text before it stays in `text`, and the
/// rest, without the blanks around it, goes to `name`. False, both unchanged, without one.
inline bool split_name(std::string_view& text, std::string_view& name) {
  constexpr std::string_view kName = "--name";
  for (std::size_t at = text.find(kName); at != std::string_view::npos;
       at = text.find(kName, at + 1)) {
    const std::size_t end = at + kName.size();
    if ((at > 0 && !blank(text[at - 1])) || (end < text.size() && !blank(text[end]))) continue;
    name = trim(text.substr(end));
    text = text.substr(0, at);
    return true;
  }
  return false;
}

/// What follows the last '.' of a file name's last component; empty without one.
inline std::string_view extension(std::string_view path) {
  const std::size_t dot = path.find_last_of("./");
  return dot == std::string_view::npos || path[dot] != '.' ? std::string_view()
                                                           : path.substr(dot + 1);
}

/// How much of a text a message quotes.
constexpr std::size_t kQuotedBytes = 40;

/// The word in single quotes, for a message: whole up to kQuotedBytes bytes, else its
/// first ones, cut before a UTF-8 sequence that would not fit, and "...". A message stays
/// short whatever the input holds.
inline std::string quoted(std::string_view word) {
  if (word.size() <= kQuotedBytes) return "'" + std::string(word) + "'";
  std::size_t cut = kQuotedBytes;
  while (cut > 0 && (static_cast<unsigned char>(word[cut]) & 0xc0) == 0x80) --cut;
  return "'" + std::string(word.substr(0, cut)) + "...'";
}

}  // namespace ovgc::text

#endif
