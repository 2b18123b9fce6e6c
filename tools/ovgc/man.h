#ifndef OVGC_TOOL_MAN_H
#define OVGC_TOOL_MAN_H

// The program's manual page, made from the same texts as its help.

#include <string>

namespace tool {

/// The page ovgc(1) in roff: `help`, the program's help, then each command's help text,
/// for the commands that were built.
std::string manual(const std::string& help);

}  // namespace tool

#endif
