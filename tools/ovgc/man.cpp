#include "man.h"

#include <sstream>

#include "command.h"

namespace tool {
namespace {

/// `text` as lines that roff shows as they are: a backslash escaped, and a line that would
/// start a request guarded.
std::string literal(const std::string& text) {
  std::string out;
  bool line_start = true;
  for (const char c : text) {
    if (line_start && (c == '.' || c == '\'')) out += "\\&";
    if (c == '\\')
      out += "\\e";
    else
      out += c;
    line_start = c == '\n';
  }
  return out;
}

}  // namespace

std::string manual(const std::string& help) {
  std::ostringstream page;
  page << ".TH OVGC 1 \"\" \"ovgc " OVGC_VERSION "\" \"User Commands\"\n"
       << ".SH NAME\novgc \\- colours and materials on the command line\n"
       << ".SH DESCRIPTION\n.nf\n"
       << literal(help) << ".fi\n.SH COMMANDS\n";
  for (const Command* entry : commands()) {
    const Command& command = loaded(*entry);
    if (!command.run) continue;
    page << ".SS " << command.name << "\n.nf\n" << literal(command.usage) << ".fi\n";
  }
  return page.str();
}

}  // namespace tool
