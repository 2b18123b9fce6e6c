#include "ovassert.h"

#include <cstdio>

QrvAssertionHandler qrv_assertion_handler = nullptr;

void Ov_ReportFailedCheck(const char* file, int line) {
  if (const QrvAssertionHandler handler = qrv_assertion_handler) handler(file, line);
}

void Ov_StderrAssertionHandler(const char* file, int line) {
  std::fprintf(stderr, "%s:%d: check failed\n", file ? file : "?", line);
}
