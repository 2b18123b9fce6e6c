// The number syntax that the program and the material reader share.

#include <ovgcnotation.h>

#include <climits>
#include <cstring>

#include "ovgctest.h"

TEST(OvGcNumber, OneSyntax) {
  using E = OvGcNumberError;
  const struct {
    const char* word;
    E error;
    double value;
  } rows[] = {
      {"0.5", E::NONE, 0.5},
      {"+0.5", E::NONE, 0.5},
      {"-.5", E::NONE, -0.5},
      {"+.5", E::NONE, 0.5},
      {"5.", E::NONE, 5.0},
      {"1e3", E::NONE, 1000.0},
      {"1E+3", E::NONE, 1000.0},
      {"2.5e-3", E::NONE, 0.0025},
      {"-0", E::NONE, -0.0},
      {"3e-320", E::NONE, 3e-320},  // subnormal
      {"1e-400", E::NONE, 0.0},     // rounds to 0, as strtod does
      {"-1e-400", E::NONE, -0.0},
      {"0.0000001e-330", E::NONE, 0.0},
      {"0e99999", E::NONE, 0.0},
      {"1e309", E::OUT_OF_RANGE, 0},
      {"-1e309", E::OUT_OF_RANGE, 0},
      {"12345678901234567890e300", E::OUT_OF_RANGE, 0},
      {"0.01e311", E::OUT_OF_RANGE, 0},
      {"0.001e311", E::NONE, 1e308},
      {"", E::NOT_A_NUMBER, 0},
      {"+", E::NOT_A_NUMBER, 0},
      {"-", E::NOT_A_NUMBER, 0},
      {".", E::NOT_A_NUMBER, 0},
      {"+-1", E::NOT_A_NUMBER, 0},
      {"++1", E::NOT_A_NUMBER, 0},
      {"--1", E::NOT_A_NUMBER, 0},
      {"1e", E::NOT_A_NUMBER, 0},
      {"1.5abc", E::NOT_A_NUMBER, 0},
      {" 1", E::NOT_A_NUMBER, 0},
      {"1 ", E::NOT_A_NUMBER, 0},
      {"inf", E::NOT_A_NUMBER, 0},
      {"-inf", E::NOT_A_NUMBER, 0},
      {"+nan", E::NOT_A_NUMBER, 0},
      {"infinity", E::NOT_A_NUMBER, 0},
      {"0x1p3", E::NOT_A_NUMBER, 0},
      {"1,5", E::NOT_A_NUMBER, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.word);
    double value = 42.0;
    EXPECT_EQ(OvGc_parse_number(r.word, value), r.error);
    const double want = r.error == E::NONE ? r.value : 42.0;  // untouched on failure
    EXPECT_EQ(std::memcmp(&value, &want, sizeof value), 0) << value;
  }
}

TEST(OvGcNumber, Integers) {
  using E = OvGcNumberError;
  const struct {
    const char* word;
    E error;
    long value;
  } rows[] = {
      {"5", E::NONE, 5},
      {"+5", E::NONE, 5},
      {"-7", E::NONE, -7},
      {"007", E::NONE, 7},
      {"10", E::OUT_OF_RANGE, 0},
      {"-11", E::OUT_OF_RANGE, 0},
      {"5.0", E::NOT_A_NUMBER, 0},
      {"+-5", E::NOT_A_NUMBER, 0},
      {"1e1", E::NOT_A_NUMBER, 0},
      {"", E::NOT_A_NUMBER, 0},
      {"99999999999999999999", E::OUT_OF_RANGE, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.word);
    long value = 42;
    EXPECT_EQ(OvGc_parse_integer(r.word, value, -10, 9), r.error);
    EXPECT_EQ(value, r.error == E::NONE ? r.value : 42);
  }
}
