"""The three colour models, colour values in every space, and the scalar functions."""

import copy
import ctypes
import math
import pickle
import warnings

import pytest

import ovgc


MODELS = [
    (ovgc.RGBColor, ("r", "g", "b"), (0.25, 0.5, 0.75)),
    (ovgc.RGBAColor, ("r", "g", "b", "a"), (0.25, 0.5, 0.75, 0.5)),
    (ovgc.HLSColor, ("h", "l", "s"), (210.0, 0.5, 0.25)),
]


@pytest.mark.parametrize("cls, names, values", MODELS)
def test_construction_as_in_cpp(cls, names, values):
    by_components = cls(*values, name="sea")
    by_sequence = cls(list(values), "sea")
    copied = cls(by_components)
    for c in (by_components, by_sequence, copied):
        assert tuple(getattr(c, n) for n in names) == values
        assert c.name == "sea"
    assert by_components == by_sequence == copied
    assert cls().name == ""


@pytest.mark.parametrize(
    "cls, attribute, given, stored",
    [
        (ovgc.RGBColor, "r", 1.5, 1.0),
        (ovgc.RGBColor, "g", -0.5, 0.0),
        (ovgc.RGBAColor, "a", 2.0, 1.0),
        (ovgc.HLSColor, "h", 400.0, 360.0),
        (ovgc.HLSColor, "s", -1.0, 0.0),
    ],
)
def test_setters_clamp_and_keep_nan(cls, attribute, given, stored):
    c = cls()
    setattr(c, attribute, given)
    assert getattr(c, attribute) == stored
    setattr(c, attribute, math.nan)
    assert math.isnan(getattr(c, attribute))


def test_conversions_return_owned_colours_of_the_target_model():
    sea = ovgc.RGBColor(0.25, 0.5, 0.75, "sea")
    hls = sea.as_hls()
    assert type(hls) is ovgc.HLSColor and (hls.h, hls.l, hls.s, hls.name) == (210.0, 0.5, 0.5, "sea")
    assert type(sea.as_rgba()) is ovgc.RGBAColor and sea.as_rgba().a == 1.0
    del sea  # the conversion owns its colour
    assert hls.as_rgb() == ovgc.RGBColor(0.25, 0.5, 0.75, "sea")
    # Premultiplied: an RGBA colour is divided by its alpha; a transparent one is unnamed white.
    assert ovgc.RGBAColor(0.25, 0.125, 0.0, 0.5, "clay").as_rgb() == ovgc.RGBColor(0.5, 0.25, 0, "clay")
    assert ovgc.RGBAColor(0.3, 0.3, 0.3, 0.0, "glass").as_rgb() == ovgc.RGBColor(1, 1, 1)


def test_assignment_and_comparison_across_models():
    rgb = ovgc.RGBColor()
    assert rgb.assign(ovgc.HLSColor(0, 0.5, 1, "red")) is rgb
    assert (rgb.r, rgb.g, rgb.b, rgb.name) == (1.0, 0.0, 0.0, "red")
    assert rgb == ovgc.HLSColor(0, 0.5, 1, "red")
    assert rgb != ovgc.HLSColor(0, 0.5, 1, "other")
    assert not rgb.is_equal_to(rgb.copy(), 0.0)  # strict
    assert rgb.is_equal_to(ovgc.RGBColor(1, 0, 0.05, "red"), -0.1)  # the magnitude counts
    assert ovgc.RGBAColor().is_color_model_superset_of(rgb)


@pytest.mark.parametrize("cls, names, values", MODELS)
def test_repr_pickle_and_copy_give_equal_colours(cls, names, values):
    c = cls(*values, name="n\u00e9e")
    assert eval(repr(c), {cls.__name__: cls}) == c
    for other in (pickle.loads(pickle.dumps(c)), copy.copy(c), copy.deepcopy(c)):
        assert other == c and other is not c


def test_names_keep_every_byte():
    c = ovgc.RGBColor(name="a\x00b\udcff")  # a zero byte and a byte that is not UTF-8
    assert c.name == "a\x00b\udcff"
    assert pickle.loads(pickle.dumps(c)).name == c.name


@pytest.mark.parametrize(
    "text, space, components, alpha",
    [
        ("oklch(70% 0.1 150)", "oklch", (0.7, 0.1, 150.0), 1.0),
        ("#ff8000", "srgb", (1.0, 128 / 255, 0.0), 1.0),
        ("rgba(0, 255, 0, 0)", "srgb", (0.0, 1.0, 0.0), 0.0),
        ("color(display-p3 1 0 0 / 50%)", "display-p3", (1.0, 0.0, 0.0), 0.5),
        ("hsl(30 100% 50%)", "hsl", (30.0, 1.0, 0.5), 1.0),
    ],
)
def test_values_parse_in_their_own_space(text, space, components, alpha):
    v = ovgc.Color.parse(text)
    assert (v.space, v.components, v.alpha) == (space, components, alpha)
    assert ovgc.Color(text) == v


def test_value_conversions_and_notations():
    red = ovgc.Color("red")
    assert red.to("lab").css() == "lab(54.2905 80.8049 69.891)"
    assert ovgc.Color.parse("hsl(120 30% 50%)").css() == "rgb(89, 166, 89)"
    assert ovgc.Color("rgba(0, 255, 0, 0)").hex() == "#00ff0000"
    p3 = ovgc.Color("color(display-p3 1 0 0)")
    assert not p3.in_gamut("srgb") and p3.to_gamut("srgb").in_gamut("srgb", 1e-9)
    assert p3.to_gamut("srgb", "clip").components == (1.0, 0.0, 0.0)
    assert ovgc.Color("#fe0000").nearest_named()[0] == "red"
    assert ovgc.Color.of(ovgc.HLSColor(30, 0.5, 1)).space == "hsl"
    assert ovgc.Color("#4080bf").rgb_color() == ovgc.RGBColor(64 / 255, 128 / 255, 191 / 255)


def test_missing_components_and_powerless_hues():
    v = ovgc.Color("oklch(0.5 none 30 / none)")
    assert v.missing == (False, True, False, True)
    grey = ovgc.Color("#808080").to("oklch")
    assert grey.missing[2] and grey.components[2] == 0.0
    assert eval(repr(v), {"Color": ovgc.Color}) == v
    assert pickle.loads(pickle.dumps(v)) == v


def test_every_space_named_as_css_names_it():
    assert ovgc.SPACES == (
        "srgb", "srgb-linear", "hsl", "hwb", "lab", "lch", "oklab", "oklch",
        "xyz-d65", "xyz-d50", "display-p3", "a98-rgb", "prophoto-rgb", "rec2020",
    )
    for space in ovgc.SPACES:
        back = ovgc.Color("#336699").to(space).to("srgb")
        assert back.components == pytest.approx(ovgc.Color("#336699").components, abs=1e-9)


def test_delta_e_mix_and_contrast():
    assert ovgc.delta_e("red", "red") == 0.0
    assert 0 < ovgc.delta_e("#ff0000", "#fe0000") < 1
    metrics = {m: ovgc.delta_e("red", "orange", metric=m) for m in ("76", "94", "cmc", "2000", "ok")}
    assert len(set(metrics.values())) == 5
    assert ovgc.delta_e("red", "orange", "94") != ovgc.delta_e("orange", "red", "94")
    assert ovgc.mix("red", "blue", space="lch").css() == "lch(41.9294 119.019 351.111)"
    assert ovgc.mix("red", "blue", 0.0) == ovgc.Color("red").to("oklab")
    assert ovgc.contrast("white", "#767676") == pytest.approx(4.542224959605253, abs=0)
    assert ovgc.contrast("black", "white") == 21.0
    assert ovgc.relative_luminance("white") == 1.0


@pytest.mark.parametrize(
    "call, error",
    [
        (lambda: ovgc.Color.parse("not a colour"), ValueError),
        (lambda: ovgc.Color("cmyk", (0, 0, 0)), ValueError),
        (lambda: ovgc.Color("red").to("cmyk"), ValueError),
        (lambda: ovgc.delta_e("red", "blue", metric="1994"), ValueError),
        (lambda: ovgc.mix("red", "blue", hue="sideways"), ValueError),
        (lambda: ovgc.Color("red").to_gamut("srgb", "squash"), ValueError),
        (lambda: ovgc.RGBColor("red"), TypeError),
        (lambda: ovgc.RGBColor().assign("red"), TypeError),
    ],
)
def test_bad_input_raises(call, error):
    with pytest.raises(error):
        call()


def broken_rule(rule):
    """Reports a broken rule through the base library, as a check of the library does."""
    base = ctypes.CDLL(_loaded("libovbase"))
    report = getattr(base, "_Z19Ov_ReportBrokenRulePKcS0_i")
    report.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int]
    report(rule.encode(), b"here.cpp", 1)


def _loaded(name):
    """The file of a library this process has loaded."""
    with open("/proc/self/maps") as maps:
        for line in maps:
            path = line.split()[-1]
            if f"/{name}.so" in path:
                return path
    raise LookupError(name)


def test_failed_checks_reach_python_as_warnings_or_exceptions():
    broken_rule("as_rgb: the result pointer must be null on entry")
    with pytest.warns(ovgc.CheckFailed, match="the result pointer must be null"):
        ovgc.RGBColor().as_hls()  # the next call of the module reports it
    broken_rule("a rule")
    with warnings.catch_warnings():
        warnings.simplefilter("error", ovgc.CheckFailed)
        with pytest.raises(ovgc.CheckFailed, match="a rule"):
            ovgc.RGBColor().as_hls()
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        ovgc.RGBColor().as_hls()  # reported once
