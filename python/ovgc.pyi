# Type stubs of the extension module ovgc; tests/test_stubs.py checks them against what the
# module exports.

from typing import Any, ClassVar, Iterable, NamedTuple, Optional, Sequence, Union, overload

import numpy
import numpy.typing

__version__: str

SPACES: tuple[str, ...]
PBR_RULES: tuple[str, ...]

ArrayLike = numpy.typing.ArrayLike
ColorLike = Union["Color", str]

class CheckFailed(RuntimeWarning):
    """A check of the library failed: the call broke a rule, and went on."""

class Diagnostic(UserWarning):
    """What a reader or a renderer said about its input."""

    path: str
    line: int
    material: int
    name: str
    cause: str

class DiagnosticWarning(Diagnostic): ...
class DiagnosticError(Diagnostic): ...

class BaseColor:
    """A named colour in one of the library's three models."""

    name: str
    def as_hls(self) -> HLSColor: ...
    def as_rgb(self) -> RGBColor: ...
    def as_rgba(self) -> RGBAColor: ...
    def assign(self, other: BaseColor) -> BaseColor: ...
    def is_equal_to(self, other: BaseColor, tolerance: float) -> bool: ...
    def is_color_model_superset_of(self, other: BaseColor) -> bool: ...
    def copy(self) -> BaseColor: ...
    def __eq__(self, other: object) -> bool: ...
    def __ne__(self, other: object) -> bool: ...

class RGBColor(BaseColor):
    """An opaque colour of red, green and blue, each clamped into [0, 1]."""

    RGB_PARAMETER_MIN_: ClassVar[float]
    RGB_PARAMETER_MAX_: ClassVar[float]
    r: float
    g: float
    b: float
    @overload
    def __init__(self, r: float = 0.0, g: float = 0.0, b: float = 0.0, name: str = "") -> None: ...
    @overload
    def __init__(self, rgb: Sequence[float], name: str = "") -> None: ...
    @overload
    def __init__(self, other: RGBColor) -> None: ...
    def set_rgb(self, r: float, g: float, b: float) -> None: ...

class RGBAColor(BaseColor):
    """A colour of red, green, blue and alpha, components premultiplied by alpha."""

    RGBA_PARAMETER_MIN_: ClassVar[float]
    RGBA_PARAMETER_MAX_: ClassVar[float]
    r: float
    g: float
    b: float
    a: float
    @overload
    def __init__(
        self, r: float = 0.0, g: float = 0.0, b: float = 0.0, a: float = 0.0, name: str = ""
    ) -> None: ...
    @overload
    def __init__(self, rgba: Sequence[float], name: str = "") -> None: ...
    @overload
    def __init__(self, other: RGBAColor) -> None: ...
    @overload
    def __init__(self, rgb: RGBColor) -> None: ...
    def set_rgba(self, r: float, g: float, b: float, a: float) -> None: ...

class HLSColor(BaseColor):
    """An opaque colour of hue in degrees, lightness and saturation."""

    H_PARAMETER_MIN_: ClassVar[float]
    H_PARAMETER_MAX_: ClassVar[float]
    LS_PARAMETER_MIN_: ClassVar[float]
    LS_PARAMETER_MAX_: ClassVar[float]
    h: float
    l: float
    s: float
    @overload
    def __init__(self, h: float = 0.0, l: float = 0.0, s: float = 0.0, name: str = "") -> None: ...
    @overload
    def __init__(self, hls: Sequence[float], name: str = "") -> None: ...
    @overload
    def __init__(self, other: HLSColor) -> None: ...
    def set_hls(self, h: float, l: float, s: float) -> None: ...

class Color:
    """A colour value in one of the CSS Color 4 spaces."""

    space: str
    components: tuple[float, float, float]
    alpha: float
    missing: tuple[bool, bool, bool, bool]
    @overload
    def __init__(self, text: str) -> None: ...
    @overload
    def __init__(
        self,
        space: str,
        components: Sequence[float],
        alpha: float = 1.0,
        missing: Sequence[bool] = ...,
    ) -> None: ...
    @staticmethod
    def parse(text: str) -> Color: ...
    @staticmethod
    def of(color: BaseColor) -> Color: ...
    def to(self, space: str) -> Color: ...
    def to_gamut(self, space: str, method: str = "css") -> Color: ...
    def in_gamut(self, space: Optional[str] = None, epsilon: float = 0.0) -> bool: ...
    def css(self) -> str: ...
    def hex(self) -> str: ...
    def nearest_named(self) -> tuple[str, float]: ...
    def rgb_color(self, method: str = "css") -> RGBColor: ...
    def rgba_color(self, method: str = "css") -> RGBAColor: ...
    def hls_color(self, method: str = "css") -> HLSColor: ...
    def __eq__(self, other: object) -> bool: ...

@overload
def delta_e(reference: ColorLike, sample: ColorLike, metric: str = "2000") -> float: ...
@overload
def delta_e(
    references: ArrayLike, samples: ArrayLike, metric: str = "2000", space: str = "srgb"
) -> numpy.ndarray: ...
def mix(
    a: ColorLike, b: ColorLike, amount: float = 0.5, space: str = "oklab", hue: str = "shorter"
) -> Color: ...
def contrast(a: ColorLike, b: ColorLike) -> float: ...
def relative_luminance(color: ColorLike) -> float: ...
def convert(
    colours: ArrayLike, src: str, dst: str, out: Optional[numpy.ndarray] = None
) -> numpy.ndarray: ...
def gamut_map(
    colours: ArrayLike,
    src: str,
    dst: Optional[str] = None,
    method: str = "css",
    out: Optional[numpy.ndarray] = None,
) -> numpy.ndarray: ...

class TextureMode:
    MODULATE: ClassVar[TextureMode]
    DECAL: ClassVar[TextureMode]
    BLEND: ClassVar[TextureMode]
    REPLACE: ClassVar[TextureMode]
    name: str
    value: int
    def __init__(self, value: int) -> None: ...

class AlphaMode:
    OPAQUE: ClassVar[AlphaMode]
    MASK: ClassVar[AlphaMode]
    BLEND: ClassVar[AlphaMode]
    name: str
    value: int
    def __init__(self, value: int) -> None: ...

class TextureRef:
    """A texture of a physically based material as glTF refers to it."""

    uri: str
    mime_type: str
    tex_coord: int
    scale: float
    mag_filter: int
    min_filter: int
    wrap_s: int
    wrap_t: int
    has_transform: bool
    offset: tuple[float, float]
    rotation: float
    transform_scale: tuple[float, float]
    transform_tex_coord: int
    def __init__(self, **fields: Any) -> None: ...
    def __eq__(self, other: object) -> bool: ...

ColorValue = Union[BaseColor, Sequence[float], dict[str, Any]]
TextureValue = Union[TextureRef, str, dict[str, Any], None]

class BaseMaterial:
    """A material of either model."""

    name: str
    def is_equal_to(self, other: BaseMaterial, tolerance: float) -> bool: ...
    def copy(self) -> BaseMaterial: ...
    def to_json(self, indent: Optional[int] = None) -> str: ...
    def __eq__(self, other: object) -> bool: ...
    def __ne__(self, other: object) -> bool: ...

class Material(BaseMaterial):
    """The classic material."""

    SHININESS_MIN_: ClassVar[float]
    SHININESS_MAX_: ClassVar[float]
    TRANSPARENCY_MIN_: ClassVar[float]
    TRANSPARENCY_MAX_: ClassVar[float]
    BUMP_INTENSITY_MIN_: ClassVar[float]
    BUMP_INTENSITY_MAX_: ClassVar[float]
    BUMP_SOFTNESS_MIN_: ClassVar[float]
    BUMP_SOFTNESS_MAX_: ClassVar[float]
    REFLECTION_MIN_: ClassVar[float]
    REFLECTION_MAX_: ClassVar[float]
    REFRACTION_MIN_: ClassVar[float]
    REFRACTION_MAX_: ClassVar[float]
    MATERIAL_ID_MIN_: ClassVar[int]
    BACKFACE_MIN_: ClassVar[int]
    emitting_light: bool
    shininess: float
    transparency: float
    texture_enabled: bool
    texture_filename: str
    texture_mode: TextureMode
    bumpmap_enabled: bool
    bumpmap_filename: str
    bump_intensity: float
    bump_softness: float
    reflection: float
    reflectionmap_enabled: bool
    reflectionmap_filename: str
    fresnel_reflection_enabled: bool
    refraction: float
    backface: int
    casting_shadows: bool
    receiving_shadows: bool
    special_material_id: int
    @property
    def diffuse_color(self) -> RGBAColor: ...
    @diffuse_color.setter
    def diffuse_color(self, value: ColorValue) -> None: ...
    @property
    def specular_color(self) -> RGBAColor: ...
    @specular_color.setter
    def specular_color(self, value: ColorValue) -> None: ...
    @property
    def ambient_color(self) -> RGBAColor: ...
    @ambient_color.setter
    def ambient_color(self, value: ColorValue) -> None: ...
    @property
    def emissive_color(self) -> RGBAColor: ...
    @emissive_color.setter
    def emissive_color(self, value: ColorValue) -> None: ...
    def __init__(self, **fields: Any) -> None: ...
    @staticmethod
    def from_json(json: str) -> Material: ...
    def as_pbr(self, rule: Optional[str] = None) -> PBRMaterial: ...

class PBRMaterial(BaseMaterial):
    """The physically based material of glTF 2.0 with the Khronos material extensions."""

    EXTENSIONS: ClassVar[tuple[str, ...]]
    @property
    def alpha_mode(self) -> AlphaMode: ...
    @alpha_mode.setter
    def alpha_mode(self, value: Union[AlphaMode, str]) -> None: ...
    double_sided: bool
    @property
    def extensions(self) -> list[str]: ...
    @extensions.setter
    def extensions(self, value: Iterable[str]) -> None: ...
    @property
    def base_color_factor(self) -> tuple[float, float, float, float]: ...
    @base_color_factor.setter
    def base_color_factor(self, value: Sequence[float]) -> None: ...
    metallic_factor: float
    roughness_factor: float
    @property
    def emissive_factor(self) -> tuple[float, float, float]: ...
    @emissive_factor.setter
    def emissive_factor(self, value: Sequence[float]) -> None: ...
    alpha_cutoff: float
    emissive_strength: float
    ior: float
    specular_factor: float
    @property
    def specular_color_factor(self) -> tuple[float, float, float]: ...
    @specular_color_factor.setter
    def specular_color_factor(self, value: Sequence[float]) -> None: ...
    clearcoat_factor: float
    clearcoat_roughness_factor: float
    @property
    def sheen_color_factor(self) -> tuple[float, float, float]: ...
    @sheen_color_factor.setter
    def sheen_color_factor(self, value: Sequence[float]) -> None: ...
    sheen_roughness_factor: float
    transmission_factor: float
    thickness_factor: float
    attenuation_distance: float
    @property
    def attenuation_color(self) -> tuple[float, float, float]: ...
    @attenuation_color.setter
    def attenuation_color(self, value: Sequence[float]) -> None: ...
    iridescence_factor: float
    iridescence_ior: float
    iridescence_thickness_minimum: float
    iridescence_thickness_maximum: float
    anisotropy_strength: float
    anisotropy_rotation: float
    dispersion: float
    @property
    def base_color_texture(self) -> Optional[TextureRef]: ...
    @base_color_texture.setter
    def base_color_texture(self, value: TextureValue) -> None: ...
    @property
    def metallic_roughness_texture(self) -> Optional[TextureRef]: ...
    @metallic_roughness_texture.setter
    def metallic_roughness_texture(self, value: TextureValue) -> None: ...
    @property
    def normal_texture(self) -> Optional[TextureRef]: ...
    @normal_texture.setter
    def normal_texture(self, value: TextureValue) -> None: ...
    @property
    def occlusion_texture(self) -> Optional[TextureRef]: ...
    @occlusion_texture.setter
    def occlusion_texture(self, value: TextureValue) -> None: ...
    @property
    def emissive_texture(self) -> Optional[TextureRef]: ...
    @emissive_texture.setter
    def emissive_texture(self, value: TextureValue) -> None: ...
    @property
    def specular_texture(self) -> Optional[TextureRef]: ...
    @specular_texture.setter
    def specular_texture(self, value: TextureValue) -> None: ...
    @property
    def specular_color_texture(self) -> Optional[TextureRef]: ...
    @specular_color_texture.setter
    def specular_color_texture(self, value: TextureValue) -> None: ...
    @property
    def clearcoat_texture(self) -> Optional[TextureRef]: ...
    @clearcoat_texture.setter
    def clearcoat_texture(self, value: TextureValue) -> None: ...
    @property
    def clearcoat_roughness_texture(self) -> Optional[TextureRef]: ...
    @clearcoat_roughness_texture.setter
    def clearcoat_roughness_texture(self, value: TextureValue) -> None: ...
    @property
    def clearcoat_normal_texture(self) -> Optional[TextureRef]: ...
    @clearcoat_normal_texture.setter
    def clearcoat_normal_texture(self, value: TextureValue) -> None: ...
    @property
    def sheen_color_texture(self) -> Optional[TextureRef]: ...
    @sheen_color_texture.setter
    def sheen_color_texture(self, value: TextureValue) -> None: ...
    @property
    def sheen_roughness_texture(self) -> Optional[TextureRef]: ...
    @sheen_roughness_texture.setter
    def sheen_roughness_texture(self, value: TextureValue) -> None: ...
    @property
    def transmission_texture(self) -> Optional[TextureRef]: ...
    @transmission_texture.setter
    def transmission_texture(self, value: TextureValue) -> None: ...
    @property
    def thickness_texture(self) -> Optional[TextureRef]: ...
    @thickness_texture.setter
    def thickness_texture(self, value: TextureValue) -> None: ...
    @property
    def iridescence_texture(self) -> Optional[TextureRef]: ...
    @iridescence_texture.setter
    def iridescence_texture(self, value: TextureValue) -> None: ...
    @property
    def iridescence_thickness_texture(self) -> Optional[TextureRef]: ...
    @iridescence_thickness_texture.setter
    def iridescence_thickness_texture(self, value: TextureValue) -> None: ...
    @property
    def anisotropy_texture(self) -> Optional[TextureRef]: ...
    @anisotropy_texture.setter
    def anisotropy_texture(self, value: TextureValue) -> None: ...
    @property
    def metallic_texture(self) -> Optional[TextureRef]: ...
    @metallic_texture.setter
    def metallic_texture(self, value: TextureValue) -> None: ...
    @property
    def roughness_texture(self) -> Optional[TextureRef]: ...
    @roughness_texture.setter
    def roughness_texture(self, value: TextureValue) -> None: ...
    def __init__(self, **fields: Any) -> None: ...
    @staticmethod
    def from_json(json: str) -> PBRMaterial: ...
    def as_classic(self, rule: Optional[str] = None) -> Material: ...

class FieldDiff(NamedTuple):
    field: str
    a: Any
    b: Any

def diff(a: BaseMaterial, b: BaseMaterial, tolerance: float = 1e-12) -> list[FieldDiff]: ...
def read_mtl(path: str, colors: str = "linear") -> list[BaseMaterial]: ...
def read_materials(
    path: str,
    isolated: bool = True,
    all_materials: bool = False,
    import_seconds: float = 0.0,
    import_megabytes: int = 0,
) -> list[BaseMaterial]: ...
def write_gltf(path: str, materials: Iterable[BaseMaterial]) -> None: ...
def audit_walk(paths: Sequence[str]) -> list[str]: ...
def audit_read(
    path: str, thumbnail_size: int = 0, import_seconds: float = 0.0, mtl_colors: str = "linear"
) -> str: ...
def audit_merge(
    records: Sequence[str],
    near: float = 2.0,
    relative: float = 0.02,
    by_name: bool = False,
    mtl_colors: str = "linear",
    html: bool = False,
) -> str: ...
def write_mtl(path: str, materials: Iterable[BaseMaterial], colors: str = "linear") -> None: ...
def preview(
    material: BaseMaterial,
    size: int = 256,
    light: float = 1.0,
    ambient: float = 0.2,
    directory: str = "",
    shading: str = "physical",
    tone_map: str = "neutral",
    exposure: float = 0.0,
    backdrop: str = "auto",
    environment: Union[str, ArrayLike, None] = None,
) -> numpy.ndarray: ...
@overload
def swatch(color: BaseColor, width: int = 64, height: Optional[int] = None) -> numpy.ndarray: ...
@overload
def swatch(color: ColorLike, width: int = 64, height: Optional[int] = None) -> numpy.ndarray: ...

class Sheet:
    """A sheet of tiles written to a PNG, SVG or PDF file."""

    def __init__(
        self,
        path: str,
        count: int,
        width: int,
        height: int,
        lines: int = 1,
        captions: str = "below",
    ) -> None: ...
    def add(self, image: numpy.ndarray, lines: Sequence[str] = ...) -> None: ...
    def close(self) -> None: ...
    def __enter__(self) -> Sheet: ...
    def __exit__(self, *args: object) -> None: ...
