#ifndef OVGCCODING_H
#define OVGCCODING_H

// Bytes as base64 text and back, and text made safe inside markup: for data URIs, JSON
// records, SVG and HTML. Private to the project.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace ovgc::coding {

inline constexpr char kBase64Digits[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

/// `bytes` in base64, padded with '='.
inline std::string base64(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 3; ++k)
      group = group << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    for (std::size_t k = 0; k < 4; ++k)
      out += k <= n ? kBase64Digits[group >> (18 - 6 * k) & 63] : '=';
  }
  return out;
}

/// The bytes that base64 `text` stands for, into `bytes` (emptied first); false on a
/// character that is not base64, on one after the padding, or on more than two of padding.
inline bool unbase64(std::string_view text, std::string& bytes) {
  bytes.clear();
  std::uint32_t group = 0;
  int bits = 0;
  std::size_t padding = 0;
  for (const char c : text) {
    if (c == '=') {
      ++padding;
      continue;
    }
    const char* digit = c ? std::strchr(kBase64Digits, c) : nullptr;
    if (!digit || padding) return false;
    group = group << 6 | static_cast<std::uint32_t>(digit - kBase64Digits);
    if ((bits += 6) >= 8) bytes += static_cast<char>(group >> (bits -= 8) & 0xff);
  }
  return padding <= 2;
}

/// `text` with &, <, > and " written as entities, for XML and HTML text and attributes.
inline std::string markup_escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace ovgc::coding

#endif
