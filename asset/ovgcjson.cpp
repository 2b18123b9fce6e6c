/*
 * Holds a JSON value tree, fills it from text and writes it back as text. Parsing runs nlohmann's
 * event parser into a Builder, which places each value straight into the tree, so member order and
 * repeated keys survive. Writing walks the tree recursively, and repairs what JSON cannot carry:
 * malformed UTF-8 becomes U+FFFD and non-finite numbers become null.
 */
#include "ovgcjson.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include <nlohmann/json.hpp>

namespace ovgc::json {

// Gives the first match when a key is repeated, and null both for a missing key and for a value
// that is not an object.
const Value* Value::get(std::string_view key) const {
  if (kind_ != OBJECT) return nullptr;
  for (const auto& [name, value] : members_)
    if (name == key) return &value;
  return nullptr;
}

// Turns a value of another kind into an empty object, dropping what it held. A missing key is
// added at the end as NIL.
Value& Value::operator[](std::string_view key) {
  if (kind_ != OBJECT) *this = Value(OBJECT);
  for (auto& [name, value] : members_)
    if (name == key) return value;
  members_.emplace_back(std::string(key), Value(NIL));
  return members_.back().second;
}

// Adds without looking for the key, so a repeated one gets a second member; operator[] would
// return the first instead.
Value& Value::append(std::string key) {
  if (kind_ != OBJECT) *this = Value(OBJECT);
  members_.emplace_back(std::move(key), Value(NIL));
  return members_.back().second;
}

Value& Value::push(Value item) {
  if (kind_ != ARRAY) *this = Value(ARRAY);
  items_.push_back(std::move(item));
  return items_.back();
}

// Removes only the first member of that name and keeps the order of the rest; a default Value
// means there was none.
Value Value::take(std::string_view key) {
  for (auto it = members_.begin(); it != members_.end(); ++it) {
    if (it->first != key) continue;
    Value taken = std::move(it->second);
    members_.erase(it);
    return taken;
  }
  return Value();
}

namespace {

/// Builds the tree from the parser's events, each value in its place as it comes: the
/// open arrays and objects on a stack, the innermost last.
class Builder : public nlohmann::json_sax<nlohmann::json> {
 public:
  explicit Builder(Value& root) : root_(root) {}

  bool null() override { return put(Value(Value::NIL)); }
  bool boolean(bool value) override { return put(Value(value)); }
  bool number_integer(number_integer_t value) override {
    return put(Value(static_cast<long long>(value)));
  }
  bool number_unsigned(number_unsigned_t value) override {
    // Above INT64_MAX the integer kind cannot hold the number, so 9223372036854775808 becomes a
    // REAL, and larger ones may be rounded.
    if (value <= static_cast<number_unsigned_t>(INT64_MAX))
      return put(Value(static_cast<long long>(value)));
    return put(Value(static_cast<double>(value)));
  }
  bool number_float(number_float_t value, const string_t&) override { return put(Value(value)); }
  bool string(string_t& value) override { return put(Value(std::move(value))); }
  bool binary(binary_t&) override { return fail("binary values are not JSON"); }
  bool start_object(std::size_t) override { return open(Value::OBJECT); }
  bool key(string_t& name) override {
    member_ = &open_.back()->append(std::move(name));  // null until its value comes
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Value::ARRAY); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    return fail(e.what());
  }

  const std::string& why() const { return why_; }

 private:
  /// Where the next value goes.
  Value* slot() {
    // With nothing open the value is the document itself. An array grows by one place for it,
    // while an object already had its place made by key().
    if (open_.empty()) return &root_;
    Value& top = *open_.back();
    return top.is_array() ? &top.push(Value()) : member_;
  }
  bool put(Value value) {
    *slot() = std::move(value);
    return true;
  }
  bool open(Value::Kind kind) {
    // Also bounds the recursion of dump() over a parsed tree.
    if (open_.size() >= kMostDepth)
      return fail("it nests deeper than " + std::to_string(kMostDepth) + " levels");
    Value* at = slot();
    *at = Value(kind);
    // The pointer stays good while it is on the stack, since only the innermost container grows
    // and its parents wait until it closes.
    open_.push_back(at);
    return true;
  }
  bool close() {
    // member_ may now point into the closed object, but the next value in an enclosing object is
    // preceded by key(), which sets it again.
    open_.pop_back();
    return true;
  }
  bool fail(std::string why) {
    // Returning false makes sax_parse stop and report failure.
    why_ = std::move(why);
    return false;
  }

  Value& root_;
  std::vector<Value*> open_;
  Value* member_ = nullptr;  // the member of the innermost object whose key came last
  std::string why_;
};

/// The length of the valid UTF-8 sequence at `s[i]`, or 0.
std::size_t sequence(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  // Continuation bytes, 0xc0 and 0xc1 (overlong forms only) and anything above 0xf4 cannot lead a
  // sequence.
  const std::size_t n = lead >= 0xc2 && lead <= 0xdf   ? 2
                        : lead >= 0xe0 && lead <= 0xef ? 3
                        : lead >= 0xf0 && lead <= 0xf4 ? 4
                                                       : 0;
  if (n == 0 || i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k)
    if ((byte(k) & 0xc0) != 0x80) return 0;
  const unsigned char second = byte(1);
  // The second byte rules out overlong forms, surrogates and code points above U+10FFFF: ed a0 80
  // would be U+D800, so it gives 0.
  if ((lead == 0xe0 && second < 0xa0) || (lead == 0xed && second > 0x9f) ||
      (lead == 0xf0 && second < 0x90) || (lead == 0xf4 && second > 0x8f))
    return 0;
  return n;
}

void text(std::string& out, std::string_view s) {
  out += '"';
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const std::size_t n = sequence(s, i);
    if (c == '"' || c == '\\') {
      out.append(1, '\\').append(1, static_cast<char>(c));
    } else if (c < 0x20) {
      char hex[7];
      hex[0] = '\\', hex[1] = 'u', hex[2] = '0', hex[3] = '0';
      hex[4] = "0123456789abcdef"[c >> 4], hex[5] = "0123456789abcdef"[c & 15], hex[6] = 0;
      out += hex;
    } else if (n == 0) {
      out += "\xef\xbf\xbd";
    } else {
      out.append(s.substr(i, n));
    }
    // After a bad byte only that byte is passed over, so a valid character right behind it is
    // kept.
    i += n ? n : 1;
  }
  out += '"';
}

void dump(std::string& out, const Value& value, int indent, int depth) {
  // An array of numbers stays on one line even when indenting: with indent 2, {"a": [1, 2]} breaks
  // around the member but not inside the array.
  const bool row = value.is_array() && std::all_of(value.items().begin(), value.items().end(),
                                                   [](const Value& v) { return v.is_number(); });
  const auto line = [&](int level) {
    if (indent && !row)
      out.append(1, '\n').append(static_cast<std::size_t>(indent) * static_cast<std::size_t>(level),
                                 ' ');
  };
  char digits[32];
  switch (value.kind()) {
    case Value::NONE:
    case Value::NIL:
      out += "null";
      return;
    case Value::BOOLEAN:
      out += value.boolean() ? "true" : "false";
      return;
    case Value::INTEGER:
      out.append(digits, std::to_chars(digits, digits + sizeof digits, value.integer()).ptr);
      return;
    case Value::REAL:
      if (!std::isfinite(value.number())) {
        out += "null";
        return;
      }
      // The shortest form that reads back to the same double; 1.0 is written as 1, so parsing it
      // again gives an INTEGER.
      out.append(digits, std::to_chars(digits, digits + sizeof digits, value.number()).ptr);
      return;
    case Value::TEXT:
      text(out, value.text());
      return;
    case Value::ARRAY:
    case Value::OBJECT:
      break;
  }
  const bool object = value.is_object();
  out += object ? '{' : '[';
  for (std::size_t i = 0; i < value.size(); ++i) {
    out += i == 0 ? "" : indent && !row ? "," : ", ";
    line(depth + 1);
    if (object) {
      text(out, value.members()[i].first);
      out += ": ";
    }
    dump(out, object ? value.members()[i].second : value.items()[i], indent, depth + 1);
  }
  // Empty containers skip the break and come out as {} or [].
  if (value.size()) line(depth);
  out += object ? '}' : ']';
}

}  // namespace

bool parse(std::string_view text, Value& root, std::string& why) {
  root = Value();
  Builder builder(root);
  if (nlohmann::json::sax_parse(text.begin(), text.end(), &builder)) return true;
  why = builder.why();
  // Values placed before the error are dropped, so a failed parse never leaves half a tree.
  root = Value();
  return false;
}

void dump(std::string& out, const Value& value, int indent) { dump(out, value, indent, 0); }

}  // namespace ovgc::json
