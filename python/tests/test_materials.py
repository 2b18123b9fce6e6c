"""The classic and the physically based material: a property for each field, conversions,
differences and JSON."""

import json
import math
import pickle

import pytest

import ovgc

CLASSIC_FIELDS = [
    "name", "emitting_light", "shininess", "transparency", "texture_enabled",
    "texture_filename", "texture_mode", "bumpmap_enabled", "bumpmap_filename",
    "bump_intensity", "bump_softness", "reflection", "reflectionmap_enabled",
    "reflectionmap_filename", "fresnel_reflection_enabled", "refraction", "backface",
    "casting_shadows", "receiving_shadows", "special_material_id", "diffuse_color",
    "specular_color", "ambient_color", "emissive_color",
]


def test_every_classic_field_is_a_property_in_json():
    m = ovgc.Material()
    assert list(json.loads(m.to_json()))[1:] == CLASSIC_FIELDS
    for field in CLASSIC_FIELDS:
        assert isinstance(getattr(ovgc.Material, field), property)


def test_classic_defaults_and_clamping():
    m = ovgc.Material(name="tile", shininess=300.0, transparency=-1.0, backface=0)
    assert (m.name, m.shininess, m.transparency, m.backface) == ("tile", 128.0, 0.0, 1)
    assert ovgc.Material().name == "OvGcMaterial_default"
    assert ovgc.Material().bump_softness == 0.1
    assert ovgc.Material().diffuse_color == ovgc.RGBAColor(0, 1, 0, 1)
    m.refraction = math.nan
    assert math.isnan(m.refraction)
    m.texture_filename = "wood.png"
    assert not m.texture_enabled  # a file name does not switch its map on
    m.texture_mode = ovgc.TextureMode.DECAL
    assert m.texture_mode == ovgc.TextureMode.DECAL


def test_colours_are_the_stored_colours_and_take_any_model():
    m = ovgc.Material()
    diffuse = m.diffuse_color
    diffuse.r = 0.5
    assert m.diffuse_color.r == 0.5
    del m
    assert diffuse.r == 0.5  # the colour keeps its material alive
    m = ovgc.Material()
    m.diffuse_color = ovgc.HLSColor(210, 0.5, 0.5, "sea")
    assert m.diffuse_color == ovgc.RGBAColor(0.25, 0.5, 0.75, 1, "sea")
    m.specular_color = [0.1, 0.2, 0.3, 0.4]
    assert m.specular_color.a == 0.4


@pytest.mark.parametrize(
    "call, error",
    [
        (lambda: ovgc.Material(shine=1), TypeError),
        (lambda: ovgc.Material(shininess="high"), ValueError),
        (lambda: ovgc.Material(backface=-1), TypeError),
        (lambda: ovgc.Material(diffuse_color=[1, 2]), ValueError),
        (lambda: ovgc.PBRMaterial(extensions=["KHR_materials_nothing"]), ValueError),
        (lambda: ovgc.PBRMaterial(alpha_mode="CLEAR"), ValueError),
        (lambda: ovgc.PBRMaterial(base_color_factor=[1, 1]), ValueError),
        (lambda: ovgc.Material().as_pbr("maya"), ValueError),
        (lambda: ovgc.Material.from_json('{"model": "pbr"}'), ValueError),
        (lambda: ovgc.Material.from_json("[1]"), ValueError),
        (lambda: ovgc.Material.from_json("{"), ValueError),
    ],
)
def test_bad_fields_raise(call, error):
    with pytest.raises(error):
        call()


def test_physically_based_fields_follow_the_tables():
    p = ovgc.PBRMaterial()
    assert p.name == "OvGcPBRMaterial_default"
    assert p.base_color_factor == (1.0, 1.0, 1.0, 1.0) and p.metallic_factor == 1.0
    assert p.attenuation_distance == math.inf and p.ior == 1.5
    assert p.base_color_texture is None and p.extensions == []
    p.metallic_factor = 2.0
    assert p.metallic_factor == 1.0  # clamped into its range
    p.extensions = ["KHR_materials_clearcoat", "KHR_materials_ior"]
    assert p.extensions == ["KHR_materials_ior", "KHR_materials_clearcoat"]
    p.base_color_texture = ovgc.TextureRef(uri="wood.png", tex_coord=1, offset=(0.5, 0.0))
    assert p.base_color_texture.uri == "wood.png" and p.base_color_texture.offset == (0.5, 0.0)
    p.normal_texture = "dents.png"
    assert p.normal_texture == ovgc.TextureRef(uri="dents.png")
    p.normal_texture = None
    assert p.normal_texture is None
    p.alpha_mode = "MASK"
    assert p.alpha_mode == ovgc.AlphaMode.MASK
    assert ovgc.PBRMaterial.EXTENSIONS[0] == "KHR_materials_emissive_strength"


@pytest.mark.parametrize("rule", [None, *ovgc.PBR_RULES])
def test_conversions_by_every_rule(rule):
    classic = ovgc.Material(name="red", diffuse_color=[0.8, 0.1, 0.1, 1.0], shininess=64)
    pbr = classic.as_pbr(rule)
    assert isinstance(pbr, ovgc.PBRMaterial) and pbr.name == "red"
    assert pbr.base_color_factor[0] > pbr.base_color_factor[1]
    back = pbr.as_classic(rule)
    assert isinstance(back, ovgc.Material) and back.name == "red"


def test_diff_lists_the_fields_that_differ():
    a = ovgc.Material(name="a", shininess=10)
    b = ovgc.Material(name="a", shininess=12, diffuse_color=[1, 0, 0, 1])
    assert ovgc.diff(a, a.copy()) == []
    records = ovgc.diff(a, b)
    assert [r.field for r in records] == ["shininess", "diffuse_color"]
    assert records[0] == ovgc.FieldDiff("shininess", 10.0, 12.0)
    assert [r.field for r in ovgc.diff(a, b, tolerance=1.5)] == ["shininess"]
    assert ovgc.diff(a, b, tolerance=3) == []
    classic = ovgc.Material(name="OvGcPBRMaterial_default")
    mixed = ovgc.diff(classic, ovgc.PBRMaterial())  # the classic fields of both
    assert mixed and all(hasattr(ovgc.Material, r.field) for r in mixed)
    assert all(r.b == getattr(ovgc.PBRMaterial().as_classic(), r.field) for r in mixed)
    p, q = ovgc.PBRMaterial(), ovgc.PBRMaterial(roughness_factor=0.5, extensions=["KHR_materials_sheen"])
    assert [(r.field, r.a, r.b) for r in ovgc.diff(p, q)] == [
        ("KHR_materials_sheen", False, True),
        ("roughness_factor", 1.0, 0.5),
    ]


def full_pbr():
    return ovgc.PBRMaterial(
        name="full", alpha_mode="BLEND", double_sided=True,
        extensions=list(ovgc.PBRMaterial.EXTENSIONS), base_color_factor=[0.5, 0.25, 0.125, 0.5],
        attenuation_distance=math.inf, anisotropy_rotation=-1.0,
        emissive_texture=ovgc.TextureRef(uri="glow.png", mime_type="image/png", has_transform=True,
                                         rotation=0.5, transform_scale=(2.0, 2.0)),
    )


@pytest.mark.parametrize(
    "material",
    [
        ovgc.Material(),
        ovgc.Material(name="n\u00e9e", texture_filename="a b.png", texture_enabled=True,
                      refraction=math.nan, ambient_color=ovgc.RGBAColor(0.1, 0.2, 0.3, 0.4, "amb")),
        ovgc.PBRMaterial(),
        full_pbr(),
    ],
)
def test_json_and_pickle_give_the_material_back(material):
    cls = type(material)
    text = material.to_json(indent=2)
    json.loads(text)  # strict JSON: no NaN or Infinity
    for back in (cls.from_json(text), pickle.loads(pickle.dumps(material)), material.copy()):
        assert type(back) is cls
        assert back.to_json() == material.to_json()
