#ifndef OVJOURNAL_H
#define OVJOURNAL_H

#include <climits>
#include <cstddef>
#include <iosfwd>

#include "ovbase_export.h"

class OvString;

/// Dump levels. Any integer cast to OvDebug is a valid level: dumps compare it with
/// thresholds only.
enum OvDebug : int { OV_DEBUG_NONE = 0, OV_DEBUG_BRIEF = 1, OV_DEBUG_FIELDS = 2, OV_DEBUG_ALL = 3 };

/// A piece of journal syntax rather than data: writing it writes its text.
class OVBASE_API OvToken {
 public:
  ///@{
  /// The text is not copied: it must outlive the token.
  constexpr explicit OvToken(const char* text) noexcept : text_(text) {}
  constexpr const char* text() const noexcept { return text_; }
  ///@}

 private:
  const char* text_;
};

/// The token that ends a journal line.
class OVBASE_API OvEndExprToken : public OvToken {
 public:
  constexpr OvEndExprToken() noexcept : OvToken("\n") {}
};

/// Ends the journal's line: `journal << "text" << ovEndExpr`.
extern OVBASE_API OvEndExprToken ovEndExpr;

/// Diagnostic output over a caller's stream, which must outlive the journal. Numbers are
/// written in decimal; a double in the shortest form that reads back to the same value
/// ("0.5", "20", "1e-12"), NaN as "nan" and infinities as "inf" and "-inf".
class OVBASE_API OvJournal {
 public:
  /// Writes into `out`, which must outlive the journal.
  explicit OvJournal(std::ostream& out) noexcept : out_(out) {}

  ///@{
  /// Writes the value as the class describes and returns the journal.
  OvJournal& operator<<(int value);
  OvJournal& operator<<(unsigned int value);
  OvJournal& operator<<(double value);
  ///@}
  /// A null pointer writes nothing.
  OvJournal& operator<<(const char* text);
  ///@{
  /// Writes the text, zero bytes included, or the token's text.
  OvJournal& operator<<(const OvString& text);
  OvJournal& operator<<(const OvToken& token);
  ///@}

 private:
  OvJournal& write(const char* text, std::size_t length);

  std::ostream& out_;
};

/// Writes `width` blanks, nothing for a width of 0 or below.
OVBASE_API void Ov_DebugIndentation(OvJournal& journal, int width);

/// The width by which each nesting level of a dump goes further in.
OVBASE_API int Ov_DebugIndentStep();

/// `indent` one nesting level further in; it stops at INT_MAX rather than overflow.
inline int Ov_DebugIndentNext(int indent) {
  const int step = Ov_DebugIndentStep();
  return indent > INT_MAX - step ? INT_MAX : indent + step;
}

/// Writes one dump line: the indentation, each item in turn, then ovEndExpr.
template <class... Items>
void Ov_DebugLine(OvJournal& journal, int indent, const Items&... items) {
  Ov_DebugIndentation(journal, indent);
  (journal << ... << items) << ovEndExpr;
}

#endif
