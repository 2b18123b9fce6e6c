#ifndef OVSTRING_H
#define OVSTRING_H

#include <cstddef>
#include <string>

#include "ovbase_export.h"

/// Text of names and file names, held by value. Short texts need no heap buffer.
class OVBASE_API OvString {
 public:
  OvString() noexcept = default;
  /// A null pointer gives the empty text; nothing is read through it.
  OvString(const char* text);
  /// The `length` bytes at `text`, zero bytes included.
  OvString(const char* text, std::size_t length) : text_(text, length) {}
  ///@{
  /// Copies and moves the text; a moved-from string is empty.
  OvString(const OvString& other) = default;
  OvString(OvString&& other) noexcept = default;
  ///@}
  virtual ~OvString();

  /// A null pointer gives the empty text; nothing is read through it.
  OvString& operator=(const char* text);
  ///@{
  /// Copies and moves the text; a moved-from string is empty.
  OvString& operator=(const OvString& other) = default;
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

 private:
  std::string text_;
};

#endif
