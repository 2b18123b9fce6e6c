// The report as one HTML page.

#include <algorithm>
#include <map>
#include <string>

#include "ovgcaudit.h"
#include "ovgcauditprivate.h"
#include "ovgccoding.h"

namespace {

using ovgc::coding::markup_escaped;

// The page's style and script: the tables sort by a click on a column's head (numbers as
// numbers) and keep the rows that hold the text of their filter. With "#selftest" in the
// address, the script sorts every table both ways by each column and says in the body's
// data-selftest whether each order held.
constexpr const char* kHead = R"(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; img-src data:; style-src 'unsafe-inline'; script-src 'unsafe-inline'">
<title>Material audit</title>
<style>
body{font:14px/1.4 system-ui,sans-serif;margin:1.5em;color:#222;background:#fafafa}
h1{font-size:1.5em}h2{font-size:1.2em;margin-top:1.6em;border-bottom:1px solid #ccc}
table{border-collapse:collapse;margin:.4em 0;background:#fff}
th,td{border:1px solid #ddd;padding:3px 8px;text-align:left;vertical-align:middle}
th{background:#eee;cursor:pointer;user-select:none}th[data-dir=asc]::after{content:" \25B2"}
th[data-dir=desc]::after{content:" \25BC"}
input.filter{margin:.3em 0;padding:3px;width:20em}
.swatch{display:inline-block;width:1.1em;height:1.1em;border:1px solid #999;vertical-align:middle;margin-right:.3em}
.cluster{display:flex;flex-wrap:wrap;gap:8px;margin:.5em 0;padding:6px;border:1px solid #ccc;background:#fff}
.card{width:150px;font-size:12px;text-align:center;overflow-wrap:anywhere}
.card img,.thumb{width:64px;height:64px;image-rendering:auto}
.summary td:first-child{font-weight:bold}
</style></head><body>
)";

// The script relies on the markup that Page::table writes: class "sortable", one head row, one
// body, and an input whose data-table is the table's id. Number("") is 0 in JavaScript, so
// compareValues tests for empty texts first; otherwise an empty cell would sort as a zero. "10"
// and "9" compare as numbers, but "10" and "9a" as texts. Appending a row that is already in the
// body moves it, so sorting makes no copies and a filtered row stays hidden.
constexpr const char* kScript = R"(<script>
"use strict";
function cellValue(row, column) {
  const cell = row.cells[column];
  return cell ? (cell.dataset.value !== undefined ? cell.dataset.value : cell.textContent.trim()) : "";
}
function compareValues(a, b) {
  const x = Number(a), y = Number(b);
  if (a !== "" && b !== "" && !isNaN(x) && !isNaN(y)) return x - y;
  return a < b ? -1 : a > b ? 1 : 0;
}
function sortTable(table, column, ascending) {
  const body = table.tBodies[0];
  const rows = Array.from(body.rows);
  rows.sort((r, s) => (ascending ? 1 : -1) * compareValues(cellValue(r, column), cellValue(s, column)));
  for (const row of rows) body.appendChild(row);
  for (const th of table.tHead.rows[0].cells) delete th.dataset.dir;
  table.tHead.rows[0].cells[column].dataset.dir = ascending ? "asc" : "desc";
}
for (const table of document.querySelectorAll("table.sortable")) {
  Array.from(table.tHead.rows[0].cells).forEach((th, column) => {
    th.addEventListener("click", () => sortTable(table, column, th.dataset.dir !== "asc"));
  });
  const filter = document.querySelector('input[data-table="' + table.id + '"]');
  if (filter) filter.addEventListener("input", () => {
    const text = filter.value.toLowerCase();
    for (const row of table.tBodies[0].rows)
      row.style.display = row.textContent.toLowerCase().includes(text) ? "" : "none";
  });
}
if (location.hash === "#selftest") {
  const problems = [];
  let sorted = 0;
  for (const table of document.querySelectorAll("table.sortable")) {
    const columns = table.tHead.rows[0].cells.length;
    for (let column = 0; column < columns; ++column)
      for (const ascending of [true, false]) {
        table.tHead.rows[0].cells[column].dataset.dir = ascending ? "desc" : "asc";
        table.tHead.rows[0].cells[column].click();
        const values = Array.from(table.tBodies[0].rows).map(r => cellValue(r, column));
        for (let i = 1; i < values.length; ++i)
          if ((ascending ? 1 : -1) * compareValues(values[i - 1], values[i]) > 0)
            problems.push(table.id + " column " + column);
        ++sorted;
      }
  }
  document.body.dataset.selftest = problems.length ? "failed: " + problems.join(", ") : "sorted " + sorted;
}
</script>
)";

// Gathers the page in `out` while reading from `report`, which it holds by reference, so the
// report must outlive the page. Methods that append to `out` must be called in the order the page
// is read.
struct Page {
  const OvGcAuditReport& report;
  std::string out;

  /// The picture of a material, or its colour where it has none.
  /// The material at `place`; null for none.
  const OvGcAuditMaterial* material(const OvGcAuditPlace& place) const {
    // The binary search needs report.files sorted by path, as the merge leaves them. An unsorted
    // report would make clusters lose cards without any error.
    const auto file = std::lower_bound(
        report.files.begin(), report.files.end(), place.file,
        [](const OvGcAuditFile& f, const std::string& path) { return f.path < path; });
    // lower_bound gives the first path not less than the one sought, so the path itself must still
    // be compared. With files "a" and "c", a search for "b" lands on "c" and gives null.
    if (file == report.files.end() || file->path != place.file || place.index < 0 ||
        place.index >= static_cast<long>(file->materials.size()))
      return nullptr;
    // The pointer leads into the report's own vector and holds only while the report is left
    // unchanged.
    return &file->materials[static_cast<std::size_t>(place.index)];
  }

  /// The picture of a material, or its colour where it has none.
  static std::string thumbnail(const OvGcAuditMaterial& m) {
    // Without a picture the swatch stands in, so a card in a cluster shows something for each
    // material.
    if (m.thumbnail.empty()) return swatch(m);
    // The picture is embedded as a data: address, the one source of images that the
    // Content-Security-Policy in kHead admits. A linked file would not be shown.
    return "<img class=\"thumb\" alt=\"\" src=\"data:image/png;base64," +
           ovgc::coding::base64(m.thumbnail) + "\">";
  }
  // The hex text serves twice, as the CSS background and as the label beside it. ovgc::audit::hex
  // sets alpha to 1, so a transparent material still gets a solid swatch.
  static std::string swatch(const OvGcAuditMaterial& m) {
    const std::string hex = ovgc::audit::hex(ovgc::audit::shown_color(m.material));
    return "<span class=\"swatch\" style=\"background:" + hex + "\"></span>" + hex;
  }

  // Opens a table and leaves its body open: the calls to row come next, then end_table. The id
  // goes into the filter's data-table as well, which is how the script pairs the two, so each
  // table of the page needs an id of its own.
  void table(const char* id, std::initializer_list<const char*> heads) {
    out += "<input class=\"filter\" placeholder=\"filter\" data-table=\"";
    out += id;
    out += "\"><table class=\"sortable\" id=\"";
    out += id;
    out += "\"><thead><tr>";
    // The heads are written as they are, so they must be literals without markup characters.
    for (const char* h : heads) out.append("<th>").append(h).append("</th>");
    out += "</tr></thead><tbody>\n";
  }
  // Cells are written unescaped because some hold markup, such as a picture or a swatch. Text from
  // a file or a material must therefore go through markup_escaped before it gets here.
  void row(std::initializer_list<std::string> cells) {
    out += "<tr>";
    for (const std::string& c : cells) out.append("<td>").append(c).append("</td>");
    out += "</tr>\n";
  }
  void end_table() { out += "</tbody></table>\n"; }

  // Writes one box per cluster and one card per material in it. The number in the title counts
  // clusters, not materials: two clusters of three materials each give "(2)". An empty list leaves
  // just the title with "(0)".
  void clusters(const char* title, const std::vector<std::vector<OvGcAuditPlace>>& list) {
    out.append("<h2>")
        .append(title)
        .append(" (")
        .append(std::to_string(list.size()))
        .append(")</h2>\n");
    for (const auto& cluster : list) {
      out += "<div class=\"cluster\">";
      // A place that leads to no material in the report is passed over, and the rest of its
      // cluster is still drawn.
      for (const OvGcAuditPlace& p : cluster)
        if (const OvGcAuditMaterial* m = material(p))
          out += "<div class=\"card\">" + thumbnail(*m) + "<br><b>" + markup_escaped(p.material) +
                 "</b><br>" + markup_escaped(p.file) + "<br>" + swatch(*m) + "</div>";
      out += "</div>\n";
    }
  }

  // Serves both lists of texture findings, which differ only in id and title. The last cell needs
  // no escaping, since how_name returns one of a fixed set of plain texts.
  void textures(const char* id, const char* title,
                const std::vector<OvGcAuditTextureFinding>& list) {
    out.append("<h2>")
        .append(title)
        .append(" (")
        .append(std::to_string(list.size()))
        .append(")</h2>\n");
    table(id, {"file", "material", "map", "texture", "path", "found"});
    for (const OvGcAuditTextureFinding& t : list)
      row({markup_escaped(t.place.file), markup_escaped(t.place.material),
           markup_escaped(t.texture.map), markup_escaped(t.texture.file),
           markup_escaped(t.texture.path), ovgc::audit::how_name(t.texture.how)});
    end_table();
  }
};

}  // namespace

std::string OvGcAudit_report_html(const OvGcAuditReport& report) {
  // kHead becomes the initial value of `out`, so the doctype and the style come before anything
  // the methods append.
  Page page{report, kHead};
  // An alias of page.out: direct appends here and those made through the page's methods land in
  // one string, in the order of the calls.
  std::string& out = page.out;
  out += "<h1>Material audit</h1>\n<table class=\"summary\"><tbody>\n";
  // Writes one row of the summary, unescaped; the values passed below are all numbers turned into
  // text.
  const auto line = [&](const char* what, const std::string& value) {
    out.append("<tr><td>").append(what).append("</td><td>").append(value).append("</td></tr>\n");
  };
  line("files", std::to_string(report.files.size()));
  line("unreadable files", std::to_string(report.unreadable_files));
  line("materials", std::to_string(report.materials));
  line("duplicate clusters", std::to_string(report.duplicates.size()));
  line("near-duplicate clusters", std::to_string(report.near_duplicates.size()));
  line("missing textures", std::to_string(report.missing_textures.size()));
  line("textures found by a fallback", std::to_string(report.fallback_textures.size()));
  line("findings", std::to_string(report.findings.size()));
  line("bytes saved by keeping one copy of each texture",
       std::to_string(report.duplicate_texture_bytes));
  out += "</tbody></table>\n";

  page.clusters("Near duplicates", report.near_duplicates);
  page.clusters("Exact duplicates", report.duplicates);

  out += "<h2>Findings (" + std::to_string(report.findings.size()) + ")</h2>\n";
  page.table("findings", {"rule", "file", "material", "message"});
  for (const OvGcAuditFinding& f : report.findings)
    page.row({markup_escaped(f.rule), markup_escaped(f.place.file),
              markup_escaped(f.place.material), markup_escaped(f.message)});
  page.end_table();

  page.textures("missing", "Missing and unreadable textures", report.missing_textures);
  page.textures("fallback", "Textures found only by a fallback", report.fallback_textures);

  out += "<h2>Materials (" + std::to_string(report.materials) + ")</h2>\n";
  page.table("materials", {"picture", "file", "#", "material", "model", "colour"});
  for (const OvGcAuditFile& f : report.files)
    for (std::size_t k = 0; k < f.materials.size(); ++k) {
      const OvGcAuditMaterial& m = f.materials[k];
      // The picture cell stays empty where there is no thumbnail, because the colour column
      // already shows the swatch that thumbnail() would fall back to. The "#" cell is k, counted
      // from 0, the same number that OvGcAuditPlace::index holds.
      page.row({m.thumbnail.empty() ? std::string() : Page::thumbnail(m), markup_escaped(f.path),
                std::to_string(k), markup_escaped(m.material.get().get_name().view()),
                m.material.pbr() ? "pbr" : "classic", Page::swatch(m)});
    }
  page.end_table();

  out += "<h2>Files (" + std::to_string(report.files.size()) + ")</h2>\n";
  page.table("files", {"file", "format", "materials", "error"});
  // A file that could not be read gets a row too, with its error and a count of 0 materials.
  for (const OvGcAuditFile& f : report.files)
    page.row({markup_escaped(f.path), markup_escaped(f.format), std::to_string(f.materials.size()),
              markup_escaped(f.error)});
  page.end_table();
  // The script must come after the last table: it looks the tables up as soon as it runs, and one
  // written later would get neither sorting nor a filter.
  out += kScript;
  out += "</body></html>\n";
  return out;
}
