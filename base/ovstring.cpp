/*
 * Replaces a null pointer with "" because std::string must not be given null.
 */
#include "ovstring.h"

OvString::OvString(const char* text) : text_(text ? text : "") {}

OvString::~OvString() = default;

OvString& OvString::operator=(const char* text) {
  text_.assign(text ? text : "");
  return *this;
}
