#ifndef OVGCPREVIEW_H
#define OVGCPREVIEW_H

// Pictures of materials and colours: a lit sphere for a material, a filled swatch for a
// colour, and sheets of them with their names, written as PNG, SVG or PDF.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <ovgccolor_i.h>
#include <ovgcdiagnostic.h>
#include <ovgcmaterial_i.h>

#include "ovgcpreview_export.h"

/// The largest side, in pixels, of a picture the renderers draw.
constexpr int OVGC_PREVIEW_MAX_SIZE = 4096;

/// An image of 8-bit sRGB-encoded pixels, row by row from the top, four bytes a pixel:
/// red, green, blue and alpha, not premultiplied.
struct OvGcImage {
  int width = 0;                     ///< in pixels
  int height = 0;                    ///< in pixels
  std::vector<std::uint8_t> pixels;  ///< width × height × 4 bytes

  /// The four bytes of the pixel in column `x` of row `y`, unchecked.
  const std::uint8_t* at(int x, int y) const {
    return &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                    static_cast<std::size_t>(x)) *
                   4];
  }
};

/// The light around a physically shaded sphere: an equirectangular image of linear RGB
/// radiance (its middle column straight ahead of the viewer, its top row straight up),
/// prefiltered once as it is made: its diffuse light as spherical harmonics, its
/// reflections for six roughnesses from 0 to 1 by GGX importance sampling (the split sum;
/// the table of its second half is computed once a process). Immutable, so one serves
/// any number of threads.
class OVGCPREVIEW_API OvGcEnvironment {
 public:
  /// The studio the library makes itself: a dim floor, a brighter ceiling fading into it
  /// at the horizon, a large softbox at the upper left in front, a strip light at the right
  /// and one above behind the sphere. Made at the first call and kept; null only when
  /// memory runs out.
  static std::shared_ptr<const OvGcEnvironment> studio() noexcept;
  /// From `width` × `height` linear RGB triples, row by row from the top; a NaN or
  /// negative value counts as 0, an infinite one as the largest float. Null when a side is
  /// not in [1, 16384] or memory runs out.
  static std::shared_ptr<const OvGcEnvironment> from_pixels(const float* rgb, int width,
                                                            int height) noexcept;
  /// Reads a Radiance HDR (.hdr) file through stb_image. Null, with `problem` set, when it
  /// cannot be opened or read, or is not such an image.
  static std::shared_ptr<const OvGcEnvironment> read_hdr(const std::string& path,
                                                         std::string& problem) noexcept;
  struct Maps;  ///< the prefiltered maps, as the renderer reads them
  explicit OvGcEnvironment(std::unique_ptr<Maps> maps) noexcept;
  ~OvGcEnvironment();
  const Maps& maps() const { return *maps_; }  ///< the renderer's view of them

 private:
  std::unique_ptr<Maps> maps_;
};

/// How a sphere is shaded.
enum class OvGcShading {
  PHYSICAL,  ///< the glTF BRDF under the environment and the key light, tone mapped
  CLASSIC,   ///< the classic material's Blinn-Phong equation, as OvGcPreview_render_sphere says
};

/// The curve that brings physically shaded light into the displayable range.
enum class OvGcToneMap {
  NEUTRAL,  ///< Khronos PBR Neutral
  ACES,     ///< the ACES filmic fit (Hill's, of the reference and output transforms)
  NONE,     ///< clamped
};

/// What fills the picture around the sphere, and what a transparent sphere shows through.
enum class OvGcBackdrop {
  /// The checkerboard behind a material that is transparent by its alpha, the environment
  /// behind one that transmits light, else GREY.
  AUTO,
  CHECKER,      ///< light and dark grey squares
  GREY,         ///< a neutral grey
  NONE,         ///< nothing: alpha 0 around the sphere
  ENVIRONMENT,  ///< the environment as a lens of about 53° sees it (PHYSICAL shading)
};

/// Brings the linear `rgb`, multiplied by 2^`exposure`, into [0, 1] with `curve`.
OVGCPREVIEW_API void OvGcPreview_tone_map(OvGcToneMap curve, double exposure,
                                          double rgb[3]) noexcept;

/// The light of a sphere preview, and where its textures are found.
struct OvGcPreviewScene {
  double light = 1;      ///< the white directional light from the upper left of the viewer
  double ambient = 0.2;  ///< the white ambient light of CLASSIC shading
  OvGcShading shading = OvGcShading::PHYSICAL;  ///< the model of the shading
  /// The light around a PHYSICAL sphere; null: OvGcEnvironment::studio().
  std::shared_ptr<const OvGcEnvironment> environment;
  OvGcToneMap tone_map = OvGcToneMap::NEUTRAL;  ///< of PHYSICAL shading
  double exposure = 0;                          ///< in stops, of PHYSICAL shading
  OvGcBackdrop backdrop = OvGcBackdrop::AUTO;   ///< around the sphere, and behind it
  std::string directory;  ///< where a relative texture file name is looked up; empty: here
  /// The bytes of the image file that a texture name stands for when an asset holds the
  /// image itself, or an empty view when the name is a file's; read during the call that
  /// asked, never kept. A texture cache keeps what it decoded by the name, so one cache
  /// serves one asset. Empty: every name is a file's.
  std::function<std::string_view(std::string_view name)> embedded;
};

/// Where a material's texture is read from.
struct OvGcTextureSource {
  /// How the texture was found, or that it was not.
  enum How {
    OFF,         ///< the texture map is off or names no file
    EMBEDDED,    ///< the image the asset holds under that name
    AS_WRITTEN,  ///< the file as named, backslashes read as separators
    BESIDE,      ///< by its file name beside the file the material comes from
    IN_FOLDER,   ///< by its file name in a textures/ or maps/ folder beside it
    ABOVE,       ///< by the end of its path under a folder above ("../OBJ/wood.jpg")
    ANY_CASE,    ///< one of the above, in another case
    MISSING,     ///< nowhere: `path` is where it was first looked for
  };
  How how = OFF;     ///< how it was found
  std::string path;  ///< the file, or for EMBEDDED the texture name
};

/// Textures read for sphere previews, kept so that the materials of one sheet that share a
/// file read it once. One is kept for each file or embedded image (as
/// OvGcPreview_find_texture finds it) and picture size, reduced as OvGcPreview_render_sphere
/// says, as the file was when first read, or the problem met reading it; a file changed
/// since is not read again. A cache is for one thread at a time.
class OVGCPREVIEW_API OvGcTextureCache {
 public:
  OvGcTextureCache() noexcept;
  OvGcTextureCache(const OvGcTextureCache&) = delete;
  OvGcTextureCache& operator=(const OvGcTextureCache&) = delete;
  ~OvGcTextureCache();

  /// Forgets every texture, so that the files are read again.
  void clear() noexcept;

 private:
  struct Store;
  friend struct OvGcTextureCacheReader;  // the renderers' reads
  std::unique_ptr<Store> store_;         // made at the first use
};

/// Where a material's texture is read from in `scene`: the image `scene.embedded` gives
/// for its name; else the file of that name, under `scene.directory` unless it is absolute,
/// with backslashes read as separators; else, for a name that is not found (a Windows drive
/// path among them), its file name in `scene.directory`, then in a textures/ or maps/
/// folder there, then the end of its path (up to three folders) under the folders up to
/// three levels above, then the file name in the first places in any case. Nothing is
/// written. OFF, with an empty
/// path, when the texture map is off, names no file, or memory runs out.
OVGCPREVIEW_API OvGcTextureSource OvGcPreview_find_texture(const OvGcMaterial& material,
                                                           const OvGcPreviewScene& scene) noexcept;

/// The path of OvGcPreview_find_texture, empty unless it names a file.
OVGCPREVIEW_API std::string OvGcPreview_texture_path(const OvGcMaterial& material,
                                                     const OvGcPreviewScene& scene) noexcept;

/// Renders `material` on a sphere `size` pixels across, in a `size` × `size` image, seen
/// from straight in front, the backdrop around it as `scene.backdrop` says (alpha 0 for
/// NONE, else opaque). PHYSICAL shading (the default) takes a physically based material as
/// it is and any other through the default rule (OvGc_pbr_rule(nullptr)): glTF's BRDF
/// (Lambert, GGX with Smith's height-correlated term, Schlick's Fresnel) with clear coat,
/// sheen, emissive strength, transmission and IOR, specular and unlit, under
/// `scene.environment` (the studio where null) and the key light `scene.light` from
/// (−1, 1, 1)/√3, tone mapped after 2^`scene.exposure` (an unlit material is shown as it
/// is); its base colour, metallic-roughness, normal, occlusion and emissive textures are
/// drawn. CLASSIC shading takes the material's colours as linear values:
///
///     ambient × scene.ambient + diffuse × texture × scene.light × max(0, N·L)
///       + specular × scene.light × max(0, N·H)^shininess + emissive
///
/// with H the half-way vector of L and the direction to the viewer and the shininess
/// (0 to 128) as the Blinn-Phong exponent, the specular term left out where N·L is 0, the
/// sum blended by the transparency over the backdrop and clamped. Either is encoded to
/// sRGB. A pixel the sphere covers whole is shaded at its centre; four stratified samples
/// shade a pixel at the rim, and physically one where reflections or the key light's
/// highlight are sharp. Textures wrap the sphere by longitude and latitude, colour ones
/// decoded from sRGB, and are read from where OvGcPreview_find_texture (for a classic
/// material's map) or the same lookup of the texture's URI says, an embedded image from
/// memory with the same decoder, limits and checks as a file. The sphere shows at most
/// 2 × `size` texels around and `size` down, so a larger texture is reduced as it is read:
/// its width is halved (rounding down) while the half is at least 2 × `size`, its height
/// while the half is at least `size`, each texel then the mean (in linear light for colours)
/// of the box of pixels that falls on it; it is then sampled bilinearly from its halvings.
/// A texture that cannot be read shows as a magenta and black marker in the top right
/// corner, and `problem` says why: missing, not a regular file, not an image, cut short, or
/// more than 16384 texels a side or 64 megapixels. A NaN shininess, transparency, factor,
/// exposure or light counts as 0; a NaN colour component is what the colour's conversion to
/// RGB makes of it. False, with `problem` set and `image` empty, when `size` is not in
/// [1, OVGC_PREVIEW_MAX_SIZE] or memory runs out; nothing is thrown. docs/preview.md gives
/// the details.
OVGCPREVIEW_API bool OvGcPreview_render_sphere(const OvGcMaterial& material, int size,
                                               OvGcImage& image, std::string& problem,
                                               const OvGcPreviewScene& scene = {}) noexcept;
/// As above, with the texture taken from `textures`, and read into it at its first use.
OVGCPREVIEW_API bool OvGcPreview_render_sphere(const OvGcMaterial& material, int size,
                                               OvGcImage& image, std::string& problem,
                                               const OvGcPreviewScene& scene,
                                               OvGcTextureCache& textures) noexcept;
/// As above, with the problem as a diagnostic: on a texture that cannot be shown, a
/// WARNING whose cause is UNREADABLE (missing, not a regular file, a read failed) or
/// MALFORMED (the map names no file; not an image, cut short, too large); on failure, an
/// ERROR whose cause is REFUSED (the size) or OUT_OF_MEMORY. Cause NONE when there is none.
OVGCPREVIEW_API bool OvGcPreview_render_sphere(const OvGcMaterial& material, int size,
                                               OvGcImage& image, OvGcDiagnostic& problem,
                                               const OvGcPreviewScene& scene,
                                               OvGcTextureCache& textures) noexcept;

/// Draws the colour texture of `material` (its base colour texture, or the texture map of a
/// classic material) flat in a `size` × `size` image, its aspect kept and centred, filtered
/// from its halvings in linear light, the rest of the image as `scene.backdrop` says (GREY
/// for AUTO); a material without one gives false with `problem` cause NONE and an empty
/// image. A texture that cannot be read gives the marker and the warning, as above.
OVGCPREVIEW_API bool OvGcPreview_render_texture(const OvGcMaterial& material, int size,
                                                OvGcImage& image, OvGcDiagnostic& problem,
                                                const OvGcPreviewScene& scene,
                                                OvGcTextureCache& textures) noexcept;

/// Writes `image` to `path` as an 8-bit RGBA PNG, through a hidden file beside it renamed
/// over it when complete (a device or a FIFO is written directly). False, with `problem`
/// naming the file and the reason, when the image is empty or not its size, or the file
/// cannot be written; the file is then as it was.
OVGCPREVIEW_API bool OvGcPreview_save_png(const OvGcImage& image, const std::string& path,
                                          std::string& problem) noexcept;

/// Fills a `width` × `height` image with `color`, taken as sRGB-encoded as CSS and hex
/// colours are, its alpha blended over the same checkerboard (its name is not drawn).
/// False, with `image` empty, when a side is not in [1, OVGC_PREVIEW_MAX_SIZE] or memory
/// runs out.
OVGCPREVIEW_API bool OvGcPreview_render_swatch(const OvGcColor& color, int width, int height,
                                               OvGcImage& image) noexcept;

/// A sheet of tiles in rows, written to a PNG, SVG or PDF file as its name's extension
/// says. Each tile is an image with lines of UTF-8 text under it, or on it in black or
/// white, whichever reads better there. A line too long for its tile ends in an
/// ellipsis; bytes that are not UTF-8 or are control characters show as U+FFFD. In SVG
/// and PDF the text is real text, which can be selected and searched. Nothing is thrown:
/// when memory runs out, a call fails with the error "out of memory". Memory: an SVG sheet
/// writes each tile as it is added; PNG and PDF sheets hold the whole page until they are
/// closed, at most MAX_PIXELS pixels. The file is replaced whole or not at all: the sheet
/// is written to a hidden file beside it, which close() renames over it, so that until
/// then, and after any failure, a file of that name is as it was (a device or a FIFO is
/// written directly).
class OVGCPREVIEW_API OvGcSheet {
 public:
  /// Where the lines of text go.
  enum Captions { BELOW, ON_IMAGE };
  /// What kind of failure the last call met. Not an OvGcDiagnostic: a sheet's failure is
  /// about no line or material, only the call, whose error() says it.
  enum Failure {
    NONE,           ///< the last call succeeded
    REFUSED,        ///< a bad request: the name's extension, a size, a count, a tile
    WRITE,          ///< the file could not be created or written
    OUT_OF_MEMORY,  ///< memory ran out, in the library or in Cairo
  };

  ///@{
  /// The largest sheet, in pixels, and the largest side.
  static constexpr long MAX_PIXELS = 64L << 20;
  static constexpr int MAX_SIDE = 32767;
  ///@}
  /// The space around the sheet and between tiles, in pixels; the first tile's image has
  /// its top left corner at (MARGIN, MARGIN).
  static constexpr int MARGIN = 12;

  /// True when `path` ends in an extension the sheet writes.
  static bool writes(const std::string& path);

  OvGcSheet();
  OvGcSheet(const OvGcSheet&) = delete;
  OvGcSheet& operator=(const OvGcSheet&) = delete;
  /// A sheet that was not closed leaves its file as it was.
  ~OvGcSheet();

  /// Starts a sheet for `path` of `count` tiles, each an image of `width` × `height`
  /// pixels with up to `lines` lines of text; the hidden file is made now, the file itself
  /// only by close(). False, with error(), when the extension is not .png, .svg or .pdf
  /// (in any case), the sizes are outside the renderers' range, the sheet would be larger
  /// than MAX_PIXELS or MAX_SIDE, or the file cannot be created.
  bool open(const std::string& path, int count, int width, int height, int lines,
            Captions captions);
  /// The most threads that compress a PNG sheet at close(); 0, the default, is the
  /// machine's cores, at most 8.
  void set_threads(int most);
  /// Adds the next tile; false, with error(), when it is not of the size given to open, or
  /// more tiles come than were announced, or writing failed.
  bool add(const OvGcImage& image, const std::vector<std::string>& lines);
  /// Writes what is left and puts the file in place; false, with error(), when anything
  /// could not be written, the file then as it was.
  bool close();
  /// What went wrong, naming the file and the system's reason.
  const std::string& error() const { return error_; }
  /// The kind of what went wrong in the last call; NONE when it succeeded.
  Failure failure() const;

 private:
  struct Writer;
  bool failed(const std::string& message);  // REFUSED
  bool failed(Failure failure, const std::string& message);
  template <class Step>
  bool guarded(Step step);
  bool open_file(const std::string& path, int count, int width, int height, int lines,
                 Captions captions);
  bool add_tile(const OvGcImage& image, const std::vector<std::string>& lines);
  bool finish();

  std::unique_ptr<Writer> writer_;
  std::string error_;
};

#endif
