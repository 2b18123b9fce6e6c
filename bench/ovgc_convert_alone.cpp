// The yardstick of the program's start-up: one colour, given as the program's arguments,
// converted into HLS and written, by a program linked to the colour library alone. Time it
// beside `ovgc convert --to hls` on the same colour, the whole process each (docs/performance.md).

#include <cstdio>
#include <string>

#include <ovgccolor_i.h>
#include <ovgcnotation.h>

int main(int argc, char** argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) text.append(i > 1 ? " " : "").append(argv[i]);
  const std::unique_ptr<OvGcColor> color = OvGc_parse_color(text);
  if (!color) return 2;
  OvGcColor* hls = nullptr;
  color->as_hls(hls);
  const std::unique_ptr<OvGcColor> owned(hls);
  if (!owned) return 4;
  const std::string line = OvGc_format_color(*owned, OvGcNotation::OWN) + '\n';
  return std::fputs(line.c_str(), stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 3;
}
