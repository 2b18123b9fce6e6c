// Conversions, colour differences and gamut maps of seeded random colours by two independent
// implementations, colorjs.io and culori, one result a line, for the library's comparison
// test (ovgc_space_test, OVGC_SPACE_REFERENCE):
//   REF convert FROM c0 c1 c2 TO r0 r1 r2
//   REF delta METRIC FROM a0 a1 a2 b0 b1 b2 DIFFERENCE
//   REF gamut METHOD FROM c0 c1 c2 TO r0 r1 r2
// Spaces by CSS's names, components in the library's ranges (HSL and HWB 0 to 1), a hue
// that the reference finds powerless as `none`.
// Usage: node space_reference.mjs MODULES_DIR [COLOURS_PER_SPACE] > FILE
import { createRequire } from "node:module";
import path from "node:path";

const modules = process.argv[2];
const perSpace = Number(process.argv[3] || 500);
const require = createRequire(path.join(path.resolve(modules), "index.js"));
const Color = require("colorjs.io").default;
const culori = require("culori");

function mulberry32(seed) {
  return () => {
    seed = (seed + 0x6d2b79f5) | 0;
    let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}
const random = mulberry32(20240524);
const between = (lo, hi) => lo + (hi - lo) * random();

// name, colorjs id, culori mode and component keys, scale of colorjs components to ours,
// and how random components are drawn.
const rgb = () => [between(0, 1), between(0, 1), between(0, 1)];
const spaces = [
  ["srgb", "srgb", "rgb", ["r", "g", "b"], [1, 1, 1], rgb],
  ["srgb-linear", "srgb-linear", "lrgb", ["r", "g", "b"], [1, 1, 1], rgb],
  ["hsl", "hsl", "hsl", ["h", "s", "l"], [1, 100, 100], () => [between(0, 360), between(0, 1), between(0, 1)]],
  ["hwb", "hwb", "hwb", ["h", "w", "b"], [1, 100, 100], () => [between(0, 360), between(0, 0.6), between(0, 0.6)]],
  ["lab", "lab", "lab", ["l", "a", "b"], [1, 1, 1], () => [between(0, 100), between(-100, 100), between(-100, 100)]],
  ["lch", "lch", "lch", ["l", "c", "h"], [1, 1, 1], () => [between(0, 100), between(0, 120), between(0, 360)]],
  ["oklab", "oklab", "oklab", ["l", "a", "b"], [1, 1, 1], () => [between(0, 1), between(-0.3, 0.3), between(-0.3, 0.3)]],
  ["oklch", "oklch", "oklch", ["l", "c", "h"], [1, 1, 1], () => [between(0, 1), between(0, 0.3), between(0, 360)]],
  ["xyz-d65", "xyz-d65", "xyz65", ["x", "y", "z"], [1, 1, 1], rgb],
  ["xyz-d50", "xyz-d50", "xyz50", ["x", "y", "z"], [1, 1, 1], rgb],
  ["display-p3", "p3", "p3", ["r", "g", "b"], [1, 1, 1], rgb],
  ["a98-rgb", "a98rgb", "a98", ["r", "g", "b"], [1, 1, 1], rgb],
  ["prophoto-rgb", "prophoto", "prophoto", ["r", "g", "b"], [1, 1, 1], rgb],
  // culori's rec2020 has the piecewise transfer of the camera, not the pure 2.4 power.
  ["rec2020", "rec2020", null, ["r", "g", "b"], [1, 1, 1], rgb],
];

const text = (v) => (v === null || v === undefined || Number.isNaN(v) ? "none" : String(v));
const line = (...words) => process.stdout.write(words.join(" ") + "\n");

const colorjs = {
  make: (s, c) => new Color(s[1], c.map((v, i) => v * s[4][i])),
  coords: (s, color) => color.to(s[1]).coords.map((v, i) => (v === null ? null : v / s[4][i])),
};
const viaCulori = {
  make: (s, c) => Object.fromEntries([["mode", s[2]], ...s[3].map((k, i) => [k, c[i]])]),
  coords: (s, color) => {
    const out = culori.converter(s[2])(color);
    return s[3].map((k) => out[k]);
  },
};

const colours = [];
for (const s of spaces) for (let i = 0; i < perSpace; ++i) colours.push([s, s[5]()]);

for (const [s, c] of colours) {
  const cj = colorjs.make(s, c);
  for (const t of spaces) line("colorjs convert", s[0], ...c, t[0], ...colorjs.coords(t, cj).map(text));
  if (!s[2]) continue;
  const cu = viaCulori.make(s, c);
  // Beyond sRGB's gamut culori writes HSL and HWB without CSS's turn of the hue for a
  // negative saturation: there it follows another convention, not compared.
  const inSrgb = culori.inGamut("rgb")(cu);
  for (const t of spaces)
    if (t[2] && (inSrgb || (t[0] !== "hsl" && t[0] !== "hwb")))
      line("culori convert", s[0], ...c, t[0], ...viaCulori.coords(t, cu).map(text));
}

// culori's Lab-based differences work in its Lab D65: they are given the Lab D50 values
// as if they were those, so that the formulas are compared on the library's Lab.
const labD50 = culori.converter("lab");
const asD50 = (f) => (a, b) => f({ ...labD50(a), mode: "lab65" }, { ...labD50(b), mode: "lab65" });
const cuDelta = {
  76: culori.differenceEuclidean("lab"),
  94: asD50(culori.differenceCie94()),
  cmc: asD50(culori.differenceCmc(2, 1)),
  2000: asD50(culori.differenceCiede2000()),
  ok: culori.differenceEuclidean("oklab"),
};
for (let i = 0; i + 1 < colours.length; ++i) {
  const [s, a] = colours[i], [t, b] = colours[i + 1];
  const ca = colorjs.make(s, a), cb = colorjs.make(t, b);
  const words = [s[0], ...a, t[0], ...b];
  line("colorjs delta 76", ...words, ca.deltaE76(cb));
  line("colorjs delta cmc", ...words, ca.deltaECMC(cb));
  line("colorjs delta 2000", ...words, ca.deltaE2000(cb));
  line("colorjs delta ok", ...words, ca.deltaEOK(cb));
  if (!s[2] || !t[2]) continue;
  const ua = viaCulori.make(s, a), ub = viaCulori.make(t, b);
  for (const [metric, f] of Object.entries(cuDelta)) line("culori delta", metric, ...words, f(ua, ub));
}

for (const [s, c] of colours) {
  for (const [target, cuMode] of [["srgb", "rgb"], ["display-p3", "p3"]]) {
    const t = spaces.find((x) => x[0] === target);
    const mapped = colorjs.make(s, c).toGamut({ space: t[1], method: "css" });
    line("colorjs gamut css", s[0], ...c, target, ...colorjs.coords(t, mapped).map(text));
    if (!s[2]) continue;
    const cu = culori.toGamut(cuMode, "oklch")(viaCulori.make(s, c));
    line("culori gamut css", s[0], ...c, target, ...t[3].map((k) => text(cu[k])));
    const clipped = culori.clampGamut(cuMode)(culori.converter(cuMode)(viaCulori.make(s, c)));
    line("culori gamut clip", s[0], ...c, target, ...t[3].map((k) => text(clipped[k])));
  }
}
