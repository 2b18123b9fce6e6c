#ifndef OVSTRING_H
#define OVSTRING_H

#include <cstddef>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

#include "ovbase_export.h"

/// Text of names and file names, held by value. Short texts need no heap buffer.
class OVBASE_API OvString {
 public:
  OvString() noexcept = default;
  /// A null pointer gives the empty text; nothing is read through it.
  OvString(const char* text);
  /// The `length` bytes at `text`, zero bytes included.
  OvString(const char* text, std::size_t length) : text_(text, length) {}
  /// @{
  /// Every byte of `text`, zero bytes included.
  OvString(const std::string& text) : text_(text) {}
  explicit OvString(std::string_view text) : text_(text) {}
  /// @}
  ///@{
  /// Copies and moves the text; a moved-from string is empty.
  OvString(const OvString& other) : text_(other.text_.empty() ? std::string() : other.text_) {}
  OvString(OvString&& other) noexcept = default;
  ///@}
  virtual ~OvString();

  /// A null pointer gives the empty text; nothing is read through it.
  OvString& operator=(const char* text);
  ///@{
  /// Copies and moves the text; a moved-from string is empty.
  OvString& operator=(const OvString& other) {
    if (!(text_.empty() && other.text_.empty())) text_ = other.text_;
    return *this;
  }
  OvString& operator=(OvString&& other) noexcept = default;
  ///@}

  ///@{
  /// Byte by byte, zero bytes included.
  bool operator==(const OvString& other) const noexcept { return text_ == other.text_; }
  bool operator!=(const OvString& other) const noexcept { return text_ != other.text_; }
  ///@}

  /// The text with a terminating zero byte, valid until the string changes.
  const char* c_str() const noexcept { return text_.c_str(); }
  /// The number of bytes, zero bytes included.
  std::size_t length() const noexcept { return text_.size(); }
  /// @{
  /// The whole text, zero bytes included; the view is valid until the string changes.
  std::string_view view() const noexcept { return text_; }
  operator std::string_view() const noexcept { return text_; }
  const std::string& str() const noexcept { return text_; }
  /// @}

  /// @{
  /// Byte by byte, as the text of a std::string; a null pointer is the empty text.
  friend bool operator==(const OvString& a, std::string_view b) noexcept { return a.view() == b; }
  friend bool operator==(std::string_view a, const OvString& b) noexcept { return a == b.view(); }
  friend bool operator!=(const OvString& a, std::string_view b) noexcept { return a.view() != b; }
  friend bool operator!=(std::string_view a, const OvString& b) noexcept { return a != b.view(); }
  friend bool operator==(const OvString& a, const std::string& b) noexcept { return a.text_ == b; }
  friend bool operator==(const std::string& a, const OvString& b) noexcept { return a == b.text_; }
  friend bool operator!=(const OvString& a, const std::string& b) noexcept { return a.text_ != b; }
  friend bool operator!=(const std::string& a, const OvString& b) noexcept { return a != b.text_; }
  friend bool operator==(const OvString& a, const char* b) noexcept {
    return a.view() == text_of(b);
  }
  friend bool operator==(const char* a, const OvString& b) noexcept {
    return text_of(a) == b.view();
  }
  friend bool operator!=(const OvString& a, const char* b) noexcept {
    return a.view() != text_of(b);
  }
  friend bool operator!=(const char* a, const OvString& b) noexcept {
    return text_of(a) != b.view();
  }
  /// @}

 private:
  static std::string_view text_of(const char* text) noexcept {
    return text ? std::string_view(text, std::strlen(text)) : std::string_view();
  }

  std::string text_;
};

#ifdef OVBASE_INLINE_COPY
OVBASE_INLINE_COPY OvString::~OvString() = default;
#endif

/// Writes every byte of the text, zero bytes included.
inline std::ostream& operator<<(std::ostream& out, const OvString& text) {
  return out.write(text.c_str(), static_cast<std::streamsize>(text.length()));
}

#endif
