#include "ovassert.h"

#include <cstdio>

QrvAssertionHandler qrv_assertion_handler = nullptr;

namespace {
thread_local const char* broken_rule = nullptr;
}

void Ov_ReportFailedCheck(const char* file, int line) { Ov_ReportBrokenRule(nullptr, file, line); }

void Ov_ReportBrokenRule(const char* rule, const char* file, int line) {
  const QrvAssertionHandler handler = qrv_assertion_handler;
  if (!handler) return;
  // A handler may itself run a check that fails, or throw: the outer rule comes back as
  // it returns either way.
  struct Scope {
    const char* const outer = broken_rule;
    explicit Scope(const char* rule) { broken_rule = rule; }
    ~Scope() { broken_rule = outer; }
  } scope(rule);
  handler(file, line);
}

const char* Ov_BrokenRule() { return broken_rule; }

void Ov_StderrAssertionHandler(const char* file, int line) {
  if (const char* rule = broken_rule)
    std::fprintf(stderr, "%s\n", rule);
  else
    std::fprintf(stderr, "%s:%d: check failed\n", file ? file : "?", line);
}
