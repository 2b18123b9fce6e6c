// Pictures: a material lit on a sphere and a colour as a swatch, as NumPy arrays of RGBA
// bytes, and sheets of pictures written as PNG, SVG or PDF.

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#ifdef OVGC_PYTHON_PREVIEW
#include <ovgcpreview.h>
#endif
#include <ovgcspace.h>

#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "materials.h"
#include "module.h"

namespace ovgc::python {

#ifdef OVGC_PYTHON_PREVIEW

namespace {

/// The image as an (H, W, 4) array of uint8 that owns its pixels, without a copy.
py::array_t<std::uint8_t> array_of(OvGcImage&& image) {
  // The vector moves to the heap so that its bytes outlive this call; moving it hands over the
  // buffer, and the pixels stay where the renderer put them.
  auto* pixels = new std::vector<std::uint8_t>(std::move(image.pixels));
  // The capsule becomes the array's base: NumPy holds a reference to it and its deleter runs when
  // the last array or view using the pixels is gone. Without a base, pybind11 would copy the data
  // and nothing would free this vector.
  const py::capsule owner(pixels,
                          [](void* p) { delete static_cast<std::vector<std::uint8_t>*>(p); });
  // Rows come first in NumPy's order, so an image 64 wide and 32 high has shape (32, 64, 4) over
  // 8192 bytes.
  const py::ssize_t h = image.height, w = image.width;
  return py::array_t<std::uint8_t>({h, w, py::ssize_t{4}}, pixels->data(), owner);
}

/// An (H, W, 4) array of uint8 as an image.
OvGcImage image_of(const py::handle& given) {
  // Conversion gives contiguous rows, copying a sliced or transposed array if it must. Other
  // number types are cast, not scaled: a float 0.5 becomes 0, not 128.
  const auto a =
      py::array_t<std::uint8_t, py::array::c_style | py::array::forcecast>::ensure(given);
  // ensure() returns a null array, with the Python error cleared, for an object it cannot convert,
  // so that test has to come before the shape is read.
  if (!a || a.ndim() != 3 || a.shape(2) != 4)
    throw py::value_error("an image is an array of shape (height, width, 4) of uint8");
  OvGcImage image;
  image.height = static_cast<int>(a.shape(0));
  image.width = static_cast<int>(a.shape(1));
  // Copying the whole range in one go relies on the C order asked for above. The image then shares
  // no memory with Python and can be used without the interpreter lock.
  image.pixels.assign(a.data(), a.data() + a.size());
  return image;
}

/// The value that `name` stands for among `names`; ValueError listing them for another.
template <class T, std::size_t N>
T named(const char* what, const std::string& name, const std::pair<const char*, T> (&names)[N]) {
  // The names passed over are gathered for the message, so a failed search for a shading ends with
  // "(expected physical, classic)". The comparison is exact, case included.
  std::string all;
  for (const auto& n : names) {
    if (name == n.first) return n.second;
    all += (all.empty() ? "" : ", ") + std::string(n.first);
  }
  throw py::value_error("'" + name + "' is not a " + what + " (expected " + all + ")");
}

/// The light around a physically shaded sphere: a Radiance HDR file's path, or an
/// (H, W, 3) array of linear radiance; the studio for None.
std::shared_ptr<const OvGcEnvironment> environment_of(const py::object& given) {
  // Null is a valid result here and stands for the studio; failures leave by an exception instead.
  if (given.is_none()) return nullptr;
  std::shared_ptr<const OvGcEnvironment> made;
  // Only a Python str is taken as a path. Every other object goes on to the array conversion and
  // gets a ValueError if that fails.
  if (PyUnicode_Check(given.ptr())) {
    std::string problem;
    made = OvGcEnvironment::read_hdr(bytes(given), problem);
    // The cause UNREADABLE is what makes raise() choose OSError, where an array of the wrong shape
    // gives ValueError.
    if (!made)
      raise(OvGcDiagnostic(OvGcDiagnostic::ERROR, 0, problem, OvGcDiagnostic::UNREADABLE),
            bytes(given));
    return made;
  }
  const auto a = py::array_t<float, py::array::c_style | py::array::forcecast>::ensure(given);
  if (!a || a.ndim() != 3 || a.shape(2) != 3)
    throw py::value_error("an environment is an .hdr file or an array of shape (height, width, 3)");
  // Width goes first in this call and height second, the reverse of the array's shape: (512, 1024,
  // 3) is passed as 1024, 512.
  made = OvGcEnvironment::from_pixels(a.data(), static_cast<int>(a.shape(1)),
                                      static_cast<int>(a.shape(0)));
  if (!made) throw py::value_error("an environment's sides are 1 to 16384 pixels");
  return made;
}

// All arguments are turned into C++ values while the interpreter lock is held, so an unknown name
// or a bad environment raises before anything is drawn. Only the rendering itself runs unlocked.
py::array_t<std::uint8_t> preview(const py::object& material, int size, double light,
                                  double ambient, const std::string& directory,
                                  const std::string& shading, const std::string& tone_map,
                                  double exposure, const std::string& backdrop,
                                  const py::object& environment) {
  const OvGcMaterial& m = material_of(material);
  OvGcPreviewScene scene;
  scene.light = light;
  scene.ambient = ambient;
  scene.directory = directory;
  scene.shading = named(
      "shading", shading,
      {std::pair{"physical", OvGcShading::PHYSICAL}, std::pair{"classic", OvGcShading::CLASSIC}});
  scene.tone_map =
      named("tone map", tone_map,
            {std::pair{"neutral", OvGcToneMap::NEUTRAL}, std::pair{"aces", OvGcToneMap::ACES},
             std::pair{"none", OvGcToneMap::NONE}});
  scene.exposure = exposure;
  scene.backdrop =
      named("backdrop", backdrop,
            {std::pair{"auto", OvGcBackdrop::AUTO}, std::pair{"checker", OvGcBackdrop::CHECKER},
             std::pair{"grey", OvGcBackdrop::GREY}, std::pair{"none", OvGcBackdrop::NONE},
             std::pair{"environment", OvGcBackdrop::ENVIRONMENT}});
  scene.environment = environment_of(environment);
  OvGcImage image;
  OvGcDiagnostic problem;
  {
    // Other Python threads run while the sphere is drawn, so nothing in this block may touch a
    // Python object. The texture cache belongs to this one call and, being declared after the
    // release, is destroyed before the lock is taken back.
    py::gil_scoped_release unlocked;
    OvGcTextureCache textures;
    OvGcPreview_render_sphere(m, size, image, problem, scene, textures);
  }
  // An error with a cause ends the call without a picture. Any other cause becomes a warning and
  // the picture is still returned, unless the warnings filter turns that warning into an
  // exception. NONE passes silently.
  if (problem.kind == OvGcDiagnostic::ERROR && problem.cause != OvGcDiagnostic::NONE)
    raise(problem, "");
  if (problem.cause != OvGcDiagnostic::NONE) warn({problem}, "");
  return array_of(std::move(image));
}

// An omitted height means a square: width 64 alone gives an array of shape (64, 64, 4).
py::array_t<std::uint8_t> swatch(const OvGcColor& color, int width, std::optional<int> height) {
  OvGcImage image;
  bool drawn = false;
  {
    py::gil_scoped_release unlocked;
    drawn = OvGcPreview_render_swatch(color, width, height.value_or(width), image);
  }
  if (drawn) return array_of(std::move(image));
  // The renderer reports only that it failed, so the reason is worked out afterwards. With width
  // 64 and height 0, the first side passes and the second raises ValueError; when both sides are
  // in range, lack of memory is taken as the cause and reaches Python as MemoryError.
  for (const int side : {width, height.value_or(width)})
    if (side < 1 || side > OVGC_PREVIEW_MAX_SIZE)
      throw py::value_error("a picture side of " + std::to_string(side) +
                            " pixels is outside 1 to " + std::to_string(OVGC_PREVIEW_MAX_SIZE));
  throw std::bad_alloc();
}

/// Raises the sheet's last failure.
[[noreturn]] void failed(const OvGcSheet& sheet) {
  // REFUSED is the starting cause and gives ValueError. A write failure is changed to UNREADABLE
  // for OSError, and exhausted memory to OUT_OF_MEMORY for MemoryError.
  OvGcDiagnostic d(OvGcDiagnostic::ERROR, 0, sheet.error(), OvGcDiagnostic::REFUSED);
  if (sheet.failure() == OvGcSheet::WRITE) d.cause = OvGcDiagnostic::UNREADABLE;
  if (sheet.failure() == OvGcSheet::OUT_OF_MEMORY) d.cause = OvGcDiagnostic::OUT_OF_MEMORY;
  raise(d, "");
}

}  // namespace

void bind_pictures(py::module_& m) {
  // The guard wraps the whole call, so its destructor runs after the function has taken the
  // interpreter lock back.
  m.def("preview", &preview, py::arg("material"), py::arg("size") = 256, py::arg("light") = 1.0,
        py::arg("ambient") = 0.2, py::arg("directory") = "", py::arg("shading") = "physical",
        py::arg("tone_map") = "neutral", py::arg("exposure") = 0.0, py::arg("backdrop") = "auto",
        py::arg("environment") = py::none(), guarded(),
        "The material lit on a sphere `size` pixels across, as a (size, size, 4) uint8 array "
        "of sRGB-encoded RGBA. 'physical' shading takes a PBRMaterial as it is and a Material "
        "through the default rule, under `environment` (an .hdr file or an (H, W, 3) array "
        "of linear radiance; the library's studio for None) and the key light `light`, tone "
        "mapped ('neutral', 'aces', 'none') after 2**`exposure`; 'classic' shading is the "
        "classic material's Blinn-Phong with `ambient`. `backdrop`: 'auto', 'checker', "
        "'grey', 'none' (alpha 0) or 'environment'. Textures are looked up under `directory`; "
        "one that cannot be read is marked in the corner and comes as a DiagnosticWarning. "
        "ValueError for a size outside 1 to 4096 or an unknown name.");
  m.def("swatch", &swatch, py::arg("color"), py::arg("width") = 64, py::arg("height") = py::none(),
        guarded(),
        "The colour filled into a (height, width, 4) uint8 array (height = width by "
        "default), taken as sRGB-encoded, its alpha over a checkerboard.");
  // A second overload under the same Python name, chosen by the type of `color`. The plain value
  // is turned into an RGBA colour for the length of the call, and the defaults are repeated
  // because each overload has its own.
  m.def(
      "swatch",
      [](const OvGcColorValue& color, int width, std::optional<int> height) {
        return swatch(OvGc_rgba_color(color), width, height);
      },
      py::arg("color"), py::arg("width") = 64, py::arg("height") = py::none(), guarded());

  py::class_<OvGcSheet>(m, "Sheet",
                        "A sheet of tiles in rows, each an image with lines of text, written to "
                        "a PNG, SVG or PDF file as its name's extension says. The file is "
                        "replaced whole by close(), or left as it was. As a context manager it "
                        "closes when the block ends without an exception.")
      .def(py::init([](const std::string& path, int count, int width, int height, int lines,
                       const std::string& captions) {
             // The word is checked before a sheet exists, so a misspelt one touches no file and
             // the choice below has just two cases left.
             if (captions != "below" && captions != "on_image")
               throw py::value_error("captions are 'below' or 'on_image', not '" + captions + "'");
             // Ownership stays here until the sheet is open: if failed() throws, the sheet is
             // destroyed and Python never receives a half-made object.
             auto sheet = std::make_unique<OvGcSheet>();
             if (!sheet->open(path, count, width, height, lines,
                              captions == "below" ? OvGcSheet::BELOW : OvGcSheet::ON_IMAGE))
               failed(*sheet);
             return sheet;
           }),
           py::arg("path"), py::arg("count"), py::arg("width"), py::arg("height"),
           py::arg("lines") = 1, py::arg("captions") = "below", guarded(),
           "A sheet for `path` of `count` tiles of width x height pixels with up to `lines` "
           "lines of text each. ValueError for a bad extension or size, OSError when the file "
           "cannot be made.")
      .def(
          "add",
          [](OvGcSheet& sheet, const py::handle& image, const std::vector<std::string>& lines) {
            // The pixels are copied while the lock is held, and `lines` is already a C++ vector,
            // so the sheet can work unlocked even if Python changes the array meanwhile.
            const OvGcImage tile = image_of(image);
            bool added = false;
            {
              py::gil_scoped_release unlocked;
              added = sheet.add(tile, lines);
            }
            if (!added) failed(sheet);
          },
          py::arg("image"), py::arg("lines") = std::vector<std::string>{}, guarded(),
          "Adds the next tile: an (height, width, 4) uint8 array of the sheet's size and its "
          "lines of text.")
      .def(
          "close",
          [](OvGcSheet& sheet) {
            bool closed = false;
            {
              py::gil_scoped_release unlocked;
              closed = sheet.close();
            }
            // Raising needs the interpreter lock, so the outcome is carried out of the unlocked
            // block and examined here.
            if (!closed) failed(sheet);
          },
          guarded(), "Writes what is left and puts the file in place.")
      .def("__enter__", [](const py::object& self) { return self; })
      .def("__exit__",
           [](OvGcSheet& sheet, const py::handle& type, const py::handle&, const py::handle&) {
             // `type` is None when the block ended normally. After an exception the sheet is not
             // closed, so the target file is not replaced, and since nothing true is returned the
             // exception carries on.
             if (type.is_none() && !sheet.close()) failed(sheet);
           });
}

#else

// The empty definition lets the module's entry call this function in every build; without
// OVGC_PYTHON_PREVIEW the module simply lacks these names.
void bind_pictures(py::module_&) {}

#endif

}  // namespace ovgc::python
