// Every 24-bit colour, written in hex, read and written again, comes back the same.

#include <ovgcnotation.h>

#include <cstdio>
#include <memory>
#include <string>

#include <gtest/gtest.h>

TEST(OvGcNotationExhaustive, EveryHexColourRoundTrips) {
  long wrong = 0;
  char hex[8];
  for (unsigned value = 0; value < (1u << 24); ++value) {
    std::snprintf(hex, sizeof hex, "#%06x", value);
    const std::unique_ptr<OvGcColor> color = OvGc_parse_color(hex);
    if (!color || OvGc_format_color(*color, OvGcNotation::HEX) != hex) {
      if (++wrong <= 5) ADD_FAILURE() << hex;
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(OvGcNotationExhaustive, EveryHexColourRoundTripsThroughValuesAlsoTransparent) {
  long wrong = 0;
  char hex[10];
  std::string out;
  for (unsigned value = 0; value < (1u << 24); ++value) {
    // Opaque, and at alpha 0, where a premultiplied colour would lose the channels.
    for (const char* alpha : {"", "00"}) {
      std::snprintf(hex, sizeof hex, "#%06x%s", value, alpha);
      OvGcColorValue v;
      if (!OvGc_parse_value(hex, v) || !OvGc_format_value(v, OvGcNotation::HEX, out) ||
          out != hex) {
        if (++wrong <= 5) ADD_FAILURE() << hex;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}
