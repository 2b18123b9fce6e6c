#ifndef OVGCJSON_H
#define OVGCJSON_H

// A JSON document as the glTF reader and writer hold it: a tree whose destruction never
// allocates (a parser's tree that does, such as nlohmann's, cannot unwind from a failed
// allocation), nested no deeper than kMostDepth, objects in their keys' order. Private to
// the asset library.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ovgc::json {

/// How deep a document may nest; deeper is a malformed document, so that no recursion over
/// the tree runs out of stack.
constexpr std::size_t kMostDepth = 256;

class Value {
 public:
  enum Kind : unsigned char { NONE, NIL, BOOLEAN, INTEGER, REAL, TEXT, ARRAY, OBJECT };

  Value() = default;
  Value(Kind kind) : kind_(kind) {}
  Value(bool value) : kind_(BOOLEAN), boolean_(value) {}
  Value(int value) : kind_(INTEGER), integer_(value), real_(value) {}
  Value(long long value) : kind_(INTEGER), integer_(value), real_(static_cast<double>(value)) {}
  Value(double value) : kind_(REAL), real_(value) {}
  Value(std::string value) : kind_(TEXT), text_(std::move(value)) {}
  Value(const char* value) : Value(std::string(value)) {}

  Kind kind() const { return kind_; }
  bool is_object() const { return kind_ == OBJECT; }
  bool is_array() const { return kind_ == ARRAY; }
  bool is_text() const { return kind_ == TEXT; }
  bool is_boolean() const { return kind_ == BOOLEAN; }
  bool is_number() const { return kind_ == INTEGER || kind_ == REAL; }
  bool is_integer() const { return kind_ == INTEGER; }

  bool boolean() const { return boolean_; }
  long long integer() const { return integer_; }
  double number() const { return real_; }
  const std::string& text() const { return text_; }
  /// An array's items or an object's members: how many.
  std::size_t size() const { return kind_ == ARRAY ? items_.size() : members_.size(); }
  const std::vector<Value>& items() const { return items_; }
  const std::vector<std::pair<std::string, Value>>& members() const { return members_; }

  /// The member `key` of an object, or null.
  const Value* get(std::string_view key) const;
  /// Item `i` of an array, or null.
  const Value* item(std::size_t i) const {
    return kind_ == ARRAY && i < items_.size() ? &items_[i] : nullptr;
  }

  /// The member `key`, added last (null) where missing; the value becomes an object.
  Value& operator[](std::string_view key);
  /// Adds the member `key` last (null), whether or not there is one; the value becomes an
  /// object.
  Value& append(std::string key);
  /// Adds an item; the value becomes an array.
  Value& push(Value item);
  /// Takes out the member `key` (a NONE value where there is none).
  Value take(std::string_view key);

 private:
  Kind kind_ = NONE;
  bool boolean_ = false;
  long long integer_ = 0;
  double real_ = 0;
  std::string text_;
  std::vector<Value> items_;
  std::vector<std::pair<std::string, Value>> members_;
};

/// Parses `text` into `root`; false with `why` set when it is not JSON or nests too deep.
/// An integer beyond 64 bits is kept as a real. Throws std::bad_alloc only.
bool parse(std::string_view text, Value& root, std::string& why);

/// Appends `value` to `out`: numbers as their shortest round-trip decimals, texts with
/// the escapes JSON needs (a byte not part of valid UTF-8 as U+FFFD), indented by `indent`
/// blanks a level (an array of numbers on one line), or with 0 on one line with ", " and
/// ": ".
void dump(std::string& out, const Value& value, int indent);

}  // namespace ovgc::json

#endif
