// The second step of the audit: records merged into the report, duplicates found by keys
// and near duplicates by buckets, never by comparing every pair.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <numeric>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "ovgcaudit.h"
#include "ovgcauditprivate.h"
#include "ovgcmaterialfields.h"

namespace {

using Pbr = OvGcPBRMaterial;
using ovgc::audit::Measures;

/// One material of the merged records.
struct Entry {
  const OvGcAuditFile* file;
  const OvGcAuditMaterial* m;
  long index;
  OvGcAuditPlace place() const {
    return {file->path, std::string(m->material.get().get_name().view()), index};
  }
};

/// What identifies a texture: its content where it was read, else its name.
std::string texture_identity(const OvGcAuditMaterial& m, const std::string& file) {
  for (const OvGcAuditTexture& t : m.textures)
    if (t.file == file && !t.hash.empty()) return "#" + t.hash;
  return file;
}

void add_text(std::string& key, std::string_view text) {
  const std::size_t n = text.size();
  key.append(reinterpret_cast<const char*>(&n), sizeof n).append(text);
}

void add_number(std::string& key, double value, bool exact) {
  if (!exact) return;
  if (value == 0) value = 0;  // -0 is 0
  if (std::isnan(value)) value = std::nan("");
  key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

/// The key that equal materials share: every field but the name, the numbers only when
/// `exact`, each texture by its identity.
std::string key_of(const OvGcAuditMaterial& audit, bool exact) {
  std::string key;
  const OvGcAnyMaterial& any = audit.material;
  if (const Pbr* m = any.pbr()) {
    key += 'p';
    key += static_cast<char>(m->get_alpha_mode());
    key += static_cast<char>(m->is_double_sided());
    const std::uint32_t extensions = m->get_extensions();
    key.append(reinterpret_cast<const char*>(&extensions), sizeof extensions);
    for (std::uint32_t f = 0; f < Pbr::FACTOR_COUNT; ++f) add_number(key, m->get(f), exact);
    for (std::uint32_t t = 0; t < Pbr::TEXTURE_COUNT; ++t) {
      const OvGcTextureRef& ref = m->texture(static_cast<Pbr::Texture>(t));
      if (ref.empty()) {
        key += '-';
        continue;
      }
      add_text(key, texture_identity(audit, ref.uri));
      const int codes[] = {ref.tex_coord, ref.mag_filter,    ref.min_filter,         ref.wrap_s,
                           ref.wrap_t,    ref.has_transform, ref.transform_tex_coord};
      key.append(reinterpret_cast<const char*>(codes), sizeof codes);
      for (double v : {ref.scale, ref.offset[0], ref.offset[1], ref.rotation,
                       ref.transform_scale[0], ref.transform_scale[1]})
        add_number(key, v, exact);
    }
    return key;
  }
  key += 'c';
  const OvGcRGBAMaterial& m = *any.classic();
  ovgc::material::for_each([&](const auto& field) {
    using T = typename std::decay_t<decltype(field)>::Value;
    if constexpr (std::is_same_v<T, OvGcColor>) {
      const OvGcRGBAColor& c = (m.*field.get_rgba)();
      for (double v : {c.r(), c.g(), c.b(), c.a()}) add_number(key, v, exact);
    } else if constexpr (std::is_same_v<T, OvString>) {
      if (std::strcmp(field.label, "material Name") == 0) return;
      const std::string text((m.*field.get)().view());
      add_text(key, std::strstr(field.label, "filename") ? texture_identity(audit, text) : text);
    } else if constexpr (std::is_same_v<T, double>) {
      add_number(key, (m.*field.get)(), exact);
    } else {
      const long long v = static_cast<long long>((m.*field.get)());
      key.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
  });
  return key;
}

/// Union-find over the entries.
struct Sets {
  std::vector<std::size_t> parent;
  explicit Sets(std::size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
  std::size_t find(std::size_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  }
  void join(std::size_t a, std::size_t b) {
    a = find(a), b = find(b);
    if (a != b) parent[std::max(a, b)] = std::min(a, b);
  }
};

/// The groups of more than one member, each in entry order, in the order of their first.
std::vector<std::vector<std::size_t>> groups(Sets& sets, const std::vector<std::size_t>& members) {
  std::map<std::size_t, std::vector<std::size_t>> by_root;
  for (std::size_t i : members) by_root[sets.find(i)].push_back(i);
  std::vector<std::vector<std::size_t>> out;
  for (auto& [root, group] : by_root)
    if (group.size() > 1) out.push_back(std::move(group));
  std::sort(out.begin(), out.end());
  return out;
}

bool near_number(double a, double b, double relative) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  if (a == b) return true;
  return std::fabs(a - b) <= relative * std::max({std::fabs(a), std::fabs(b), 1.0});
}

/// What near duplicates compare, prepared once per material: the colours in CIE Lab.
struct Prepared {
  std::vector<OvGcColorValue> lab;
  std::vector<double> numbers;
  std::size_t spread = 0;
};

Prepared prepare(const OvGcAnyMaterial& material) {
  Measures measures = ovgc::audit::measures(material);
  Prepared out;
  for (const OvGcColorValue& c : measures.colors)
    out.lab.push_back(OvGc_to_space(c, OvGcSpace::LAB));
  out.numbers = std::move(measures.numbers);
  out.spread = measures.spread;
  return out;
}

/// The measures of materials laid out one after another, so that those of a cell of the
/// grid lie together in memory.
struct Flat {
  std::vector<double> numbers;
  std::vector<OvGcColorValue> lab;
  std::vector<std::size_t> number_at, lab_at;  // where each material's begin

  void add(const Prepared& p) {
    number_at.push_back(numbers.size());
    lab_at.push_back(lab.size());
    numbers.insert(numbers.end(), p.numbers.begin(), p.numbers.end());
    lab.insert(lab.end(), p.lab.begin(), p.lab.end());
  }
};

/// Whether `a` is near material `m` of `b`, which has as many measures (it is of the same
/// kind).
bool near(const Prepared& a, const Flat& b, std::size_t m, const OvGcAuditOptions& options) {
  const double* numbers = b.numbers.data() + b.number_at[m];
  for (std::size_t k = 0; k < a.numbers.size(); ++k)
    if (!near_number(a.numbers[k], numbers[k], options.relative)) return false;
  const OvGcColorValue* lab = b.lab.data() + b.lab_at[m];
  for (std::size_t k = 0; k < a.lab.size(); ++k)
    if ((a.lab[k].c[0] != lab[k].c[0] || a.lab[k].c[1] != lab[k].c[1] ||
         a.lab[k].c[2] != lab[k].c[2]) &&
        !(OvGc_delta_e(a.lab[k], lab[k], OvGcDeltaE::E2000) <= options.near))
      return false;
  return true;
}

/// Where a material lies in the grid that buckets near duplicates: its first colour in CIE
/// Lab with the chroma compressed as ΔE 2000 weighs it (ln(1 + 0.045 C) / 0.045, so that a
/// step of chroma counts less where chroma is high), in cells four times the threshold wide,
/// and the number that varies most, on a scale where the relative tolerance is one step, in
/// cells of two steps. A near duplicate lies within half a cell on each axis (twice the
/// threshold apart in colour), so in the cell or in the neighbour on the nearer side.
struct Cell {
  std::array<long, 4> at{};
  std::array<int, 4> toward{};    ///< the nearer neighbour on each axis, -1 or 1
  std::array<double, 3> point{};  ///< the colour, in cells
};

Cell cell_of(const Prepared& p, const OvGcAuditOptions& options) {
  const OvGcColorValue& lab = p.lab[0];
  const double chroma = std::hypot(lab.c[1], lab.c[2]);
  const double scale = chroma > 0 ? std::log1p(0.045 * chroma) / 0.045 / chroma : 1.0;
  const double side = 4 * options.near;
  const double x = p.spread < p.numbers.size() ? p.numbers[p.spread] : 0;
  const double steps =
      options.relative > 0
          ? (std::fabs(x) <= 1 ? x : std::copysign(1 + std::log(std::fabs(x)), x)) /
                options.relative
          : 0;
  const double point[4] = {lab.c[0] / side, lab.c[1] * scale / side, lab.c[2] * scale / side,
                           steps / 2};
  Cell cell;
  for (int k = 0; k < 3; ++k) cell.point[k] = point[k];
  for (int k = 0; k < 4; ++k) {
    if (!std::isfinite(point[k]) || std::fabs(point[k]) > 1e15) continue;
    const double floor = std::floor(point[k]);
    cell.at[k] = static_cast<long>(floor);
    cell.toward[k] = point[k] - floor < 0.5 ? -1 : 1;
  }
  return cell;
}

std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  h *= 0xff51afd7ed558ccdull;
  return h ^ h >> 33;
}

// The rules: each looks at one material, with what the merge knows of all of them.
struct Context {
  const std::vector<Entry>& entries;
  std::vector<std::size_t> name_reused;  // per entry: how many other files use its name otherwise
};

using Check = std::string (*)(const Context&, std::size_t);

const OvGcAuditTexture* texture_for(const OvGcAuditMaterial& m, const char* map) {
  for (const OvGcAuditTexture& t : m.textures)
    if (t.map == map) return &t;
  return nullptr;
}

std::string transparent(const Context& c, std::size_t i) {
  const OvGcAnyMaterial& any = c.entries[i].m->material;
  if (const Pbr* m = any.pbr()) {
    const double alpha = m->get(Pbr::BASE_COLOR + 3);
    if (m->get_alpha_mode() == Pbr::BLEND && alpha <= 0) return "alpha 0 and blended: invisible";
    if (m->get_alpha_mode() == Pbr::MASK && alpha < m->get(Pbr::ALPHA_CUTOFF) &&
        m->texture(Pbr::BASE_COLOR_TEXTURE).empty())
      return "alpha below the cutoff, with no texture: every pixel cut";
    return {};
  }
  return any.get().get_transparency() >= OvGcMaterial::TRANSPARENCY_MAX_
             ? "fully transparent: invisible"
             : std::string();
}

std::string emissive_above_one(const Context& c, std::size_t i) {
  const OvGcAnyMaterial& any = c.entries[i].m->material;
  double most = 0;
  if (const Pbr* m = any.pbr()) {
    if (m->has_extension(Pbr::EMISSIVE_STRENGTH)) return {};
    for (int k = 0; k < 3; ++k)
      most = std::max(most, m->get(Pbr::EMISSIVE + static_cast<std::uint32_t>(k)));
  } else {
    const OvGcColorValue e = OvGc_material_color(any.get().get_emissive_color());
    most = std::max({e.c[0], e.c[1], e.c[2]});
  }
  return most > 1
             ? "an emissive component of " + std::to_string(most) + " without an emissive strength"
             : std::string();
}

std::string metal_texture(const Context& c, std::size_t i) {
  const OvGcAuditMaterial& audit = *c.entries[i].m;
  const Pbr* m = audit.material.pbr();
  if (!m || m->get(Pbr::METALLIC) < ovgc::audit::kMetal) return {};
  const OvGcAuditTexture* t = texture_for(audit, Pbr::texture_info(Pbr::BASE_COLOR_TEXTURE).name);
  if (!t || t->luminance < 0) return {};
  const OvGcColorValue base = ovgc::audit::shown_color(audit.material);
  const double reflectance =
      t->luminance * (0.2126 * base.c[0] + 0.7152 * base.c[1] + 0.0722 * base.c[2]);
  // A metal's base colour is its reflectance: half or more of the light for real metals.
  constexpr double kDarkest = 0.2;
  return reflectance < kDarkest
             ? "a metal whose base colour texture reflects " + std::to_string(reflectance) +
                   " of the light, as a dielectric's albedo does"
             : std::string();
}

std::string name_reused(const Context& c, std::size_t i) {
  const std::size_t others = c.name_reused[i];
  return others ? "the name is used for other materials in " + std::to_string(others) +
                      (others == 1 ? " other file" : " other files")
                : std::string();
}

std::string black(const Context& c, std::size_t i) {
  const OvGcAuditMaterial& audit = *c.entries[i].m;
  const OvGcColorValue shown = ovgc::audit::shown_color(audit.material);
  const bool textured = audit.material.pbr()
                            ? !audit.material.pbr()->texture(Pbr::BASE_COLOR_TEXTURE).empty()
                            : audit.material.get().is_texture_enabled();
  const OvGcColorValue e = OvGc_material_color(audit.material.get().get_emissive_color());
  if (textured || shown.c[0] > 0 || shown.c[1] > 0 || shown.c[2] > 0 || e.c[0] > 0 || e.c[1] > 0 ||
      e.c[2] > 0)
    return {};
  return "black, with no texture and no emission: black under any light";
}

std::string default_name(const Context& c, std::size_t i) {
  const std::string_view name = c.entries[i].m->material.get().get_name().view();
  const char* const kDefaults[] = {"",     "material", "defaultmaterial", "default",
                                   "none", "lambert1", "01 - default",    "no name"};
  std::string lower(name);
  for (char& ch : lower) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
  const bool numbered = lower.rfind("material.", 0) == 0 && lower.size() > 9 &&
                        lower.find_first_not_of("0123456789", 9) == std::string::npos;
  bool is_default = lower.rfind("unnamed_", 0) == 0 || numbered;
  for (const char* d : kDefaults) is_default = is_default || lower == d;
  return is_default ? "a name a tool gives by default, which says nothing of the material"
                    : std::string();
}

std::string needless_blend(const Context& c, std::size_t i) {
  const Pbr* m = c.entries[i].m->material.pbr();
  if (!m || m->get_alpha_mode() != Pbr::BLEND || m->get(Pbr::BASE_COLOR + 3) < 1 ||
      !m->texture(Pbr::BASE_COLOR_TEXTURE).empty())
    return {};
  return "blended, but opaque with no texture: drawn as transparent for nothing";
}

struct RuleRow {
  OvGcAuditRule rule;
  Check check;
};

// clang-format off
const RuleRow kRules[] = {
  {{"transparent", "the material is fully transparent: nothing of it shows"}, transparent},
  {{"emissive-above-one", "an emissive colour above 1 without an emissive strength"}, emissive_above_one},
  {{"metal-dielectric-texture", "a metal whose base colour texture is as dark as a dielectric's albedo"}, metal_texture},
  {{"name-reused", "one name used in several files for materials that differ"}, name_reused},
  {{"black", "a black material with no texture and no emission"}, black},
  {{"default-name", "a name that a tool gives by default (\"Material.001\", \"unnamed_0\")"}, default_name},
  {{"needless-blend", "alpha blending on a material that is opaque"}, needless_blend},
};
// clang-format on

bool by_place(const OvGcAuditTextureFinding& a, const OvGcAuditTextureFinding& b) {
  return std::tie(a.place.file, a.place.index, a.texture.map) <
         std::tie(b.place.file, b.place.index, b.texture.map);
}

}  // namespace

const OvGcAuditRule* OvGcAudit_rules(std::size_t& count) {
  static const OvGcAuditRule* const rules = [] {
    static OvGcAuditRule table[std::size(kRules)];
    for (std::size_t r = 0; r < std::size(kRules); ++r) table[r] = kRules[r].rule;
    return table;
  }();
  count = std::size(kRules);
  return rules;
}

OvGcAuditReport OvGcAudit_merge(std::vector<OvGcAuditFile> records,
                                const OvGcAuditOptions& options) {
  OvGcAuditReport report;
  report.options = options;
  std::sort(records.begin(), records.end(),
            [](const OvGcAuditFile& a, const OvGcAuditFile& b) { return a.path < b.path; });
  report.files = std::move(records);
  std::vector<Entry> entries;
  for (const OvGcAuditFile& file : report.files) {
    report.unreadable_files += !file.error.empty();
    for (std::size_t k = 0; k < file.materials.size(); ++k)
      entries.push_back({&file, &file.materials[k], static_cast<long>(k)});
  }
  report.materials = static_cast<long>(entries.size());
  const std::size_t n = entries.size();
  const auto places = [&](const std::vector<std::vector<std::size_t>>& list) {
    std::vector<std::vector<OvGcAuditPlace>> out;
    for (const auto& group : list) {
      std::vector<OvGcAuditPlace> cluster;
      cluster.reserve(group.size());
      for (std::size_t i : group) cluster.push_back(entries[i].place());
      out.push_back(std::move(cluster));
    }
    return out;
  };

  // Exact duplicates: one key each, the name put before it when names count.
  std::vector<std::string> keys(n);
  Sets exact(n);
  {
    std::unordered_map<std::string_view, std::size_t> first;
    std::vector<std::string> named(options.by_name ? n : 0);
    for (std::size_t i = 0; i < n; ++i) {
      keys[i] = key_of(*entries[i].m, true);
      std::string_view key = keys[i];
      if (options.by_name) {
        add_text(named[i], entries[i].m->material.get().get_name().view());
        key = named[i] += keys[i];
      }
      const auto [at, added] = first.emplace(key, i);
      if (!added) exact.join(at->second, i);
    }
  }
  std::vector<std::size_t> all(n), representatives;
  std::iota(all.begin(), all.end(), 0);
  report.duplicates = places(groups(exact, all));
  for (std::size_t i = 0; i < n; ++i)
    if (exact.find(i) == i) representatives.push_back(i);

  // Near duplicates: among one representative of each exact group, those with the same
  // fields but numbers and colours, in neighbouring cells of the grid. The cells' members
  // are sorted by the cell's hash, with an open-addressed table from each hash to its run.
  if (options.near > 0 && options.relative >= 0 && !representatives.empty()) {
    Sets close(n);
    std::unordered_map<std::string, std::uint64_t> kinds;
    std::vector<Prepared> prepared(n);
    std::vector<std::uint64_t> kind_of(n);
    std::vector<Cell> cells(n);
    const auto hash = [&kind_of](std::size_t i, const std::array<long, 4>& at) {
      std::uint64_t h = mix(0, kind_of[i]);
      for (long c : at) h = mix(h, static_cast<std::uint64_t>(c));
      return h;
    };
    struct Member {
      std::uint64_t hash;
      std::size_t entry;
      // The number that varies most and the colour's place, to pass over most others at once.
      double number;
      std::array<double, 3> point;
      bool operator<(const Member& o) const {
        return std::tie(hash, entry) < std::tie(o.hash, o.entry);
      }
    };
    std::vector<Member> members;
    for (std::size_t i : representatives) {
      prepared[i] = prepare(entries[i].m->material);
      kind_of[i] = kinds.emplace(key_of(*entries[i].m, false), kinds.size()).first->second;
      cells[i] = cell_of(prepared[i], options);
      const std::size_t spread = prepared[i].spread;
      members.push_back({hash(i, cells[i].at), i,
                         spread < prepared[i].numbers.size() ? prepared[i].numbers[spread] : 0,
                         cells[i].point});
    }
    std::sort(members.begin(), members.end());
    Flat flat;
    for (const Member& member : members) flat.add(prepared[member.entry]);
    std::size_t size = 1;
    while (size < 2 * members.size()) size <<= 1;
    struct Run {
      std::uint64_t hash;
      std::size_t begin = 0, end = 0;
    };
    std::vector<Run> table(size);
    for (std::size_t at = 0; at < members.size();) {
      std::size_t end = at;
      while (end < members.size() && members[end].hash == members[at].hash) ++end;
      std::size_t slot = members[at].hash & (size - 1);
      while (table[slot].end != 0) slot = (slot + 1) & (size - 1);
      table[slot] = {members[at].hash, at, end};
      at = end;
    }
    for (std::size_t i : representatives) {
      const double number = members.empty() ? 0
                            : prepared[i].spread < prepared[i].numbers.size()
                                ? prepared[i].numbers[prepared[i].spread]
                                : 0;
      for (int step = 0; step < 16; ++step) {  // the cell and its nearer neighbours, 2^4
        std::array<long, 4> at = cells[i].at;
        for (int k = 0; k < 4; ++k)
          if (step >> k & 1) at[k] += cells[i].toward[k];
        const std::uint64_t h = hash(i, at);
        std::size_t slot = h & (size - 1);
        while (table[slot].end != 0 && table[slot].hash != h) slot = (slot + 1) & (size - 1);
        // Each pair once: the later entry looks for the earlier.
        for (std::size_t m = table[slot].begin; m < table[slot].end && members[m].entry < i; ++m) {
          const std::size_t j = members[m].entry;
          const std::array<double, 3>& p = members[m].point;
          const std::array<double, 3>& q = cells[i].point;
          if (!(std::fabs(p[0] - q[0]) <= 0.5 && std::fabs(p[1] - q[1]) <= 0.5 &&
                std::fabs(p[2] - q[2]) <= 0.5))
            continue;
          if (near_number(number, members[m].number, options.relative) &&
              kind_of[j] == kind_of[i] && close.find(i) != close.find(j) &&
              near(prepared[i], flat, m, options))
            close.join(i, j);
        }
      }
    }
    report.near_duplicates = places(groups(close, representatives));
  }

  // Textures: those not found, those found by a fallback, and the bytes that copies of one
  // content in several files take.
  std::map<std::string, std::map<std::string, std::uint64_t>> copies;  // hash: path, bytes
  for (const Entry& e : entries)
    for (const OvGcAuditTexture& t : e.m->textures) {
      if (t.how == OvGcAuditTexture::MISSING || t.how == OvGcAuditTexture::UNREADABLE)
        report.missing_textures.push_back({e.place(), t});
      else if (t.how != OvGcAuditTexture::AS_WRITTEN && t.how != OvGcAuditTexture::HELD)
        report.fallback_textures.push_back({e.place(), t});
      if (!t.hash.empty() && t.how != OvGcAuditTexture::HELD) copies[t.hash][t.path] = t.bytes;
    }
  std::stable_sort(report.missing_textures.begin(), report.missing_textures.end(), by_place);
  std::stable_sort(report.fallback_textures.begin(), report.fallback_textures.end(), by_place);
  for (const auto& [hash, paths] : copies)
    if (paths.size() > 1)
      report.duplicate_texture_bytes += (paths.size() - 1) * paths.begin()->second;

  // The rules, material by material.
  Context context{entries, std::vector<std::size_t>(n, 0)};
  {
    std::unordered_map<std::string, std::vector<std::size_t>> by_name;
    for (std::size_t i = 0; i < n; ++i)
      by_name[std::string(entries[i].m->material.get().get_name().view())].push_back(i);
    for (const auto& [name, members] : by_name) {
      std::map<std::string, std::map<std::string, bool>> kinds_in_files;  // file: keys
      for (std::size_t i : members) kinds_in_files[entries[i].file->path][keys[i]] = true;
      if (kinds_in_files.size() < 2) continue;
      for (std::size_t i : members) {
        const std::string& key = keys[i];
        std::size_t others = 0;
        for (const auto& [file, keys] : kinds_in_files)
          others += file != entries[i].file->path && (keys.size() > 1 || !keys.count(key));
        context.name_reused[i] = others;
      }
    }
  }
  for (std::size_t i = 0; i < n; ++i)
    for (const RuleRow& row : kRules) {
      std::string message = row.check(context, i);
      if (!message.empty())
        report.findings.push_back({row.rule.name, entries[i].place(), std::move(message)});
    }
  return report;
}
