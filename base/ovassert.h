#ifndef OVASSERT_H
#define OVASSERT_H

#include "ovbase_export.h"

using QrvAssertionHandler = void (*)(const char* file, int line);

/// Called with the source file and line of each failed check; null (the start value)
/// lets failed checks pass in silence. Read at every check, without synchronisation.
extern OVBASE_API QrvAssertionHandler qrv_assertion_handler;

/// A ready handler: writes on standard error, and a line break, what the failed check
/// broke as Ov_BrokenRule gives it, or "FILE:LINE: check failed" for a check that names
/// no rule. Install it with `qrv_assertion_handler = Ov_StderrAssertionHandler;`.
OVBASE_API void Ov_StderrAssertionHandler(const char* file, int line);

/// Hands a failed check that names no rule to qrv_assertion_handler, when one is set.
OVBASE_API void Ov_ReportFailedCheck(const char* file, int line);

/// Hands a failed check to qrv_assertion_handler, when one is set; while the handler runs,
/// Ov_BrokenRule gives `rule` on this thread.
OVBASE_API void Ov_ReportBrokenRule(const char* rule, const char* file, int line);

/// What the check being reported on this thread requires, in the terms of the function its
/// caller called ("as_rgb: the result pointer must be null on entry; it was overwritten");
/// null outside a handler and for a check that names no rule.
OVBASE_API const char* Ov_BrokenRule();

/// The one form of a check: a false condition is reported with `rule`, a string literal,
/// and the caller goes on.
#define OV_CHECK(condition, rule) \
  ((condition) ? (void)0 : Ov_ReportBrokenRule(rule, __FILE__, __LINE__))

#endif
