"""Pictures as NumPy arrays, and sheets."""

import os

import numpy as np
import pytest

import ovgc


def test_preview_is_an_rgba_byte_array():
    image = ovgc.preview(ovgc.Material(diffuse_color=[1, 0, 0, 1]), size=48)
    assert image.shape == (48, 48, 4) and image.dtype == np.uint8
    centre = image[24, 24]
    assert centre[0] > centre[1] and centre[3] == 255
    assert ovgc.preview(ovgc.PBRMaterial(), 16).shape == (16, 16, 4)


def test_a_texture_that_cannot_be_read_is_a_warning(tmp_path, caught):
    m = ovgc.Material(texture_filename="missing.png", texture_enabled=True)
    image = ovgc.preview(m, size=32, directory=str(tmp_path))
    [w] = [w.message for w in caught]
    assert isinstance(w, ovgc.DiagnosticWarning) and w.cause == "unreadable"
    side = max(4, 32 // 5) & ~1  # the marker: magenta and black quarters, top right
    assert tuple(image[0, 32 - side, :3]) == (255, 0, 255) and tuple(image[0, 31, :3]) == (0, 0, 0)


@pytest.mark.parametrize("size", [0, 4097])
def test_sizes_out_of_range_are_value_errors(size):
    with pytest.raises(ValueError):
        ovgc.preview(ovgc.Material(), size=size)
    with pytest.raises(ValueError):
        ovgc.swatch("red", size)


def test_swatch_of_either_kind_of_colour():
    red = ovgc.swatch("red", 4, 2)
    assert red.shape == (2, 4, 4) and tuple(red[0, 0]) == (255, 0, 0, 255)
    np.testing.assert_array_equal(ovgc.swatch(ovgc.RGBColor(1, 0, 0), 4, 2), red)


@pytest.mark.parametrize("extension", ["png", "svg", "pdf"])
def test_sheet_writes_each_format(tmp_path, extension):
    path = tmp_path / f"sheet.{extension}"
    with ovgc.Sheet(str(path), count=2, width=16, height=16) as sheet:
        sheet.add(ovgc.swatch("teal", 16), ["teal"])
        sheet.add(ovgc.preview(ovgc.Material(), 16), ["default"])
    assert path.stat().st_size > 0
    assert os.listdir(tmp_path) == [path.name]


def test_sheet_failures(tmp_path):
    with pytest.raises(ValueError):
        ovgc.Sheet(str(tmp_path / "sheet.gif"), 1, 16, 16)
    with pytest.raises(OSError):
        ovgc.Sheet(str(tmp_path / "no" / "sheet.png"), 1, 16, 16)
    sheet = ovgc.Sheet(str(tmp_path / "sheet.png"), 1, 16, 16)
    with pytest.raises(ValueError):
        sheet.add(np.zeros((8, 8, 4), np.uint8))
    with pytest.raises(ValueError):
        sheet.add(np.zeros((16, 16, 3), np.uint8))
    with pytest.raises(ValueError):
        with ovgc.Sheet(str(tmp_path / "kept.png"), 1, 16, 16):
            raise ValueError("the block failed")
    assert not (tmp_path / "kept.png").exists()  # not closed: nothing written


def test_shading_and_its_options():
    metal = ovgc.PBRMaterial(metallic_factor=1.0, roughness_factor=0.2)
    physical = ovgc.preview(metal, 32)
    classic = ovgc.preview(metal, 32, shading="classic")
    assert not np.array_equal(physical, classic)
    around = ovgc.preview(metal, 32, backdrop="none")
    assert around[0, 0, 3] == 0 and around[16, 16, 3] == 255
    bright = ovgc.preview(metal, 32, exposure=2.0, tone_map="aces")
    assert bright[16, 16, :3].astype(int).sum() >= physical[16, 16, :3].astype(int).sum()
    red_sky = np.zeros((8, 16, 3), np.float32)
    red_sky[..., 0] = 1.0
    lit = ovgc.preview(metal, 32, environment=red_sky, light=0.0)
    assert lit[16, 16, 0] > lit[16, 16, 1]


@pytest.mark.parametrize(
    "options, error",
    [
        ({"shading": "toon"}, ValueError),
        ({"tone_map": "filmic"}, ValueError),
        ({"backdrop": "sky"}, ValueError),
        ({"environment": np.zeros((8, 16, 4), np.float32)}, ValueError),
        ({"environment": "missing.hdr"}, OSError),
    ],
)
def test_bad_shading_options_raise(options, error):
    with pytest.raises(error):
        ovgc.preview(ovgc.PBRMaterial(), 16, **options)
