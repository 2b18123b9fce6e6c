#include "ovassert.h"

QrvAssertionHandler qrv_assertion_handler = nullptr;

void Ov_ReportFailedCheck(const char* file, int line) {
  if (const QrvAssertionHandler handler = qrv_assertion_handler) handler(file, line);
}
