#ifndef OVASSERT_H
#define OVASSERT_H

#include "ovbase_export.h"

using QrvAssertionHandler = void (*)(const char* file, int line);

/// Called with the source file and line of each failed check; null (the start value)
/// lets failed checks pass in silence. Read at every check, without synchronisation.
extern OVBASE_API QrvAssertionHandler qrv_assertion_handler;

/// A ready handler: writes "FILE:LINE: check failed" and a line break on standard error.
/// Install it with `qrv_assertion_handler = Ov_StderrAssertionHandler;`.
OVBASE_API void Ov_StderrAssertionHandler(const char* file, int line);

/// Hands a failed check to qrv_assertion_handler, when one is set.
OVBASE_API void Ov_ReportFailedCheck(const char* file, int line);

/// The one form of a check: a false condition is reported and the caller goes on.
#define OV_CHECK(condition) ((condition) ? (void)0 : Ov_ReportFailedCheck(__FILE__, __LINE__))

#endif
