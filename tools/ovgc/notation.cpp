#include "notation.h"

#include <charconv>

#include <ovgchlscolor_i.h>
#include <ovgcnotation.h>
#include <ovgcrgbacolor_i.h>
#include <ovgcrgbcolor_i.h>

namespace tool {
namespace {

struct Model {
  const char* name;
  int components;
};
constexpr Model kModels[] = {{"rgb", 3}, {"rgba", 4}, {"hls", 3}};

const Model* find_model(std::string_view name) {
  for (const Model& m : kModels)
    if (name == m.name) return &m;
  return nullptr;
}

void append_number(std::string& out, double value) {
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  out.append(buffer, end);
}

}  // namespace

bool parse_number(std::string_view word, double& value, std::string& error) {
  if (word.empty()) {
    error = "an empty word where a number belongs";
    return false;
  }
  switch (OvGc_parse_number(word, value)) {
    case OvGcNumberError::NONE:
      return true;
    case OvGcNumberError::OUT_OF_RANGE:
      error = "'" + std::string(word) + "' is out of the range of a double";
      return false;
    default:
      error = "'" + std::string(word) + "' is not a number";
      return false;
  }
}

std::unique_ptr<OvGcColor> parse_color(const std::vector<std::string>& words, std::string& error) {
  if (words.empty()) {
    error = "no colour given (expected MODEL C1 C2 C3 [C4] [--name NAME])";
    return nullptr;
  }
  const Model* model = find_model(words[0]);
  if (!model) {
    error = "unknown model '" + words[0] + "' (expected rgb, rgba or hls)";
    return nullptr;
  }
  std::size_t at = 1;
  double c[4] = {};
  for (; at < words.size() && words[at] != "--name"; ++at) {
    if (static_cast<int>(at) > model->components) {
      error = std::string(model->name) + " takes " + std::to_string(model->components) +
              " components; cannot place '" + words[at] + "'";
      return nullptr;
    }
    if (!parse_number(words[at], c[at - 1], error)) return nullptr;
  }
  if (static_cast<int>(at) - 1 != model->components) {
    error = std::string(model->name) + " takes " + std::to_string(model->components) +
            " components, got " + std::to_string(at - 1);
    return nullptr;
  }
  OvString name;
  if (at < words.size()) {
    if (at + 2 != words.size()) {
      error = at + 1 == words.size() ? "--name needs a name" : "--name takes one name";
      return nullptr;
    }
    name = OvString(words[at + 1].data(), words[at + 1].size());  // zero bytes too
  }
  if (model->components == 4) return std::make_unique<OvGcRGBAColor>(c[0], c[1], c[2], c[3], name);
  if (model == &kModels[0]) return std::make_unique<OvGcRGBColor>(c[0], c[1], c[2], name);
  return std::make_unique<OvGcHLSColor>(c[0], c[1], c[2], name);
}

std::vector<std::string> split_line(std::string_view line) {
  constexpr std::string_view blanks = " \t\r\n\v\f";
  std::vector<std::string> words;
  std::size_t at = line.find_first_not_of(blanks);
  while (at != std::string_view::npos) {
    const std::size_t end = std::min(line.find_first_of(blanks, at), line.size());
    words.emplace_back(line.substr(at, end - at));
    at = line.find_first_not_of(blanks, end);
    if (words.back() == "--name" && at != std::string_view::npos) {
      const std::size_t last = line.find_last_not_of(blanks);
      words.emplace_back(line.substr(at, last + 1 - at));
      break;
    }
  }
  return words;
}

std::unique_ptr<OvGcColor> convert(const OvGcColor& color, std::string_view model) {
  OvGcColor* result = nullptr;
  if (model == "rgb")
    color.as_rgb(result);
  else if (model == "rgba")
    color.as_rgba(result);
  else
    color.as_hls(result);
  return std::unique_ptr<OvGcColor>(result);
}

std::string format(const OvGcColor& color) {
  std::string out;
  const auto add = [&out](double v) {
    out += ' ';
    append_number(out, v);
  };
  if (const auto* rgb = OvGcRGBColor::cast(&color)) {
    out = "rgb";
    add(rgb->r()), add(rgb->g()), add(rgb->b());
  } else if (const auto* rgba = OvGcRGBAColor::cast(&color)) {
    out = "rgba";
    add(rgba->r()), add(rgba->g()), add(rgba->b()), add(rgba->a());
  } else if (const auto* hls = OvGcHLSColor::cast(&color)) {
    out = "hls";
    add(hls->h()), add(hls->l()), add(hls->s());
  }
  const OvString& name = color.get_name();
  if (name.length() == 0) return out;
  // A line break would end the colour's line: it is written as a blank.
  out.append(" --name ");
  for (std::size_t i = 0; i < name.length(); ++i) {
    const char c = name.c_str()[i];
    out += c == '\n' || c == '\r' ? ' ' : c;
  }
  return out;
}

}  // namespace tool
