"""Material files and assets: the readers' diagnostics as warnings, failures as exceptions,
files replaced whole, and nothing on standard error."""

import os
import pathlib
import subprocess
import sys

import pytest

import ovgc


def test_read_mtl(data, caught):
    materials = ovgc.read_mtl(str(data / "mtl" / "CornellBox-Original.mtl"))
    assert len(materials) == 8 and all(isinstance(m, ovgc.Material) for m in materials)
    assert materials[0].name == "leftWall"


def test_statements_the_material_cannot_hold_are_warnings(data, caught):
    [m] = ovgc.read_mtl(str(data / "mtl" / "box-texture-options.mtl"))
    assert m.texture_filename == "diffuse.png" and m.texture_enabled
    kinds = {type(w.message) for w in caught}
    assert kinds == {ovgc.DiagnosticWarning}
    first = caught[0].message
    assert first.line > 0 and first.cause == "none" and "box-texture-options.mtl" in first.path


def test_malformed_lines_are_error_warnings(tmp_path, caught):
    path = tmp_path / "bad.mtl"
    path.write_text("newmtl a\nKd 1 zero 0\nNs 10\n")
    [m] = ovgc.read_mtl(str(path))
    assert m.shininess > 0
    [w] = [w.message for w in caught if isinstance(w.message, ovgc.DiagnosticError)]
    assert w.line == 2 and w.cause == "malformed" and str(w).startswith(f"{path}:2: ")


def test_a_file_that_cannot_be_read_is_an_os_error(tmp_path):
    with pytest.raises(FileNotFoundError):
        ovgc.read_mtl(str(tmp_path / "missing.mtl"))
    with pytest.raises(OSError):
        ovgc.read_mtl(str(tmp_path))  # a directory


def test_write_mtl_round_trips_and_replaces_the_file_whole(tmp_path, data, caught):
    materials = ovgc.read_mtl(str(data / "mtl" / "sponza.mtl"))
    target = tmp_path / "out.mtl"
    target.write_text("old")
    ovgc.write_mtl(str(target), materials + [ovgc.PBRMaterial(name="metal")])
    back = ovgc.read_mtl(str(target))
    assert [m.name for m in back] == [m.name for m in materials] + ["metal"]
    assert all(a == b for a, b in zip(back, materials))
    assert sorted(os.listdir(tmp_path)) == ["out.mtl"]  # no temporary file left


def test_what_the_format_cannot_carry_is_a_warning(tmp_path, caught):
    ovgc.write_mtl(str(tmp_path / "a.mtl"), [ovgc.Material(name="a", backface=3)])
    [w] = [w.message for w in caught]
    assert isinstance(w, ovgc.DiagnosticWarning) and w.material == 0 and w.name == "a"


def test_write_mtl_into_a_missing_folder_is_an_os_error(tmp_path):
    with pytest.raises(FileNotFoundError):
        ovgc.write_mtl(str(tmp_path / "no" / "a.mtl"), [ovgc.Material()])
    with pytest.raises(TypeError):
        ovgc.write_mtl(str(tmp_path / "a.mtl"), [ovgc.RGBColor()])


@pytest.mark.parametrize("isolated", [True, False])
def test_read_materials_of_an_asset(data, isolated, caught):
    materials = ovgc.read_materials(str(data / "asset" / "glossiness.gltf"), isolated=isolated)
    assert materials and all(isinstance(m, ovgc.Material) for m in materials)
    held = ovgc.read_materials(str(data / "asset" / "held.gltf"), isolated=isolated)
    assert [(type(m), m.name) for m in held] == [(ovgc.PBRMaterial, "held"), (ovgc.PBRMaterial, "beside")]
    assert ovgc.read_materials(str(data / "mtl" / "monkey.mtl"))[0].name == ovgc.read_mtl(
        str(data / "mtl" / "monkey.mtl"))[0].name


@pytest.mark.parametrize(
    "name, error",
    [("truncated.ply", ValueError), ("missing.gltf", OSError)],
)
def test_assets_that_cannot_be_read_raise(data, name, error):
    with pytest.raises(error):
        ovgc.read_materials(str(data / "asset" / name), import_seconds=0.5)


OUT_OF_MEMORY = pathlib.Path("/usr/share/assimp/models/invalid/OutOfMemory.off")


@pytest.mark.skipif(not OUT_OF_MEMORY.exists(), reason="needs assimp-testmodels")
def test_memory_running_out_is_a_memory_error_and_the_process_goes_on():
    # Assimp asks for 15.8 GB for these 309 bytes; in a process limited to 256 MB more than
    # it has, the allocation fails in the caller.
    script = f"""
import resource, ovgc
size = int(open("/proc/self/statm").read().split()[0]) * resource.getpagesize()
resource.setrlimit(resource.RLIMIT_AS, (size + (256 << 20),) * 2)
try:
    ovgc.read_materials({str(OUT_OF_MEMORY)!r}, isolated=False)
except MemoryError as error:
    print("MemoryError:", error)
print(ovgc.RGBColor(1, 0, 0).as_hls())
"""
    run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=120)
    assert run.returncode == 0, run.stderr
    assert run.stdout.splitlines() == [
        f"MemoryError: {OUT_OF_MEMORY}: out of memory",
        "HLSColor(0.0, 0.5, 1.0)",
    ]
    assert run.stderr == ""


def test_an_import_beyond_its_memory_limit_is_the_file_s_error(data):
    with pytest.raises(ValueError, match="the importer"):
        ovgc.read_materials(str(data / "asset" / "glossiness.gltf"), import_megabytes=1)


def test_nothing_on_standard_error(data, tmp_path, capfd, caught):
    ovgc.read_mtl(str(data / "mtl" / "box-texture-options.mtl"))
    ovgc.read_materials(str(data / "asset" / "glossiness.gltf"))
    for call in (
        lambda: ovgc.read_materials(str(data / "asset" / "truncated.ply"), import_seconds=0.5),
        lambda: ovgc.read_materials(str(data / "asset" / "mutated.md5mesh")),
        lambda: ovgc.read_mtl(str(tmp_path / "missing.mtl")),
    ):
        with pytest.raises((OSError, ValueError)):
            call()
    captured = capfd.readouterr()
    assert captured.err == "" and captured.out == ""


def test_write_gltf_round_trips_both_models(tmp_path, caught):
    pbr = ovgc.PBRMaterial(name="metal", metallic_factor=0.25, extensions=["KHR_materials_ior"], ior=1.7,
                           base_color_texture=ovgc.TextureRef(uri="wood.png", tex_coord=1))
    classic = ovgc.Material(name="classic", diffuse_color=[0.5, 0.25, 0.125, 1.0])
    target = tmp_path / "out.gltf"
    target.write_text("old")
    ovgc.write_gltf(str(target), [pbr, classic])
    back = ovgc.read_materials(str(target))
    assert os.listdir(tmp_path) == ["out.gltf"]
    assert back[0] == pbr
    assert isinstance(back[1], ovgc.PBRMaterial) and back[1] == classic.as_pbr()
    assert caught == []


def test_write_gltf_failures(data, tmp_path, caught):
    held = ovgc.read_materials(str(data / "asset" / "held.gltf"))
    caught.clear()
    ovgc.write_gltf(str(tmp_path / "a.gltf"), held)  # the image the file held is not at hand
    assert caught and all(isinstance(w.message, ovgc.DiagnosticWarning) for w in caught)
    with pytest.raises(OSError, match="no/a.gltf"):
        ovgc.write_gltf(str(tmp_path / "no" / "a.gltf"), held)
    with pytest.raises(TypeError):
        ovgc.write_gltf(str(tmp_path / "a.gltf"), ["red"])


def test_physically_based_blocks_read_and_written_as_such(tmp_path, caught):
    path = tmp_path / "pbr.mtl"
    path.write_text("newmtl classic\nKd 0.5 0.5 0.5\nnewmtl metal\nKd 0.8 0.6 0.2\nPm 1\nPr 0.25\n")
    classic, metal = ovgc.read_mtl(str(path))
    assert type(classic) is ovgc.Material and type(metal) is ovgc.PBRMaterial
    assert (metal.metallic_factor, metal.roughness_factor) == (1.0, 0.25)
    assert metal.base_color_factor[:3] == (0.8, 0.6, 0.2)
    out = tmp_path / "out.mtl"
    ovgc.write_mtl(str(out), [classic, metal])
    assert ovgc.read_mtl(str(out)) == [classic, metal]


def test_srgb_encoded_colours_are_decoded_and_encoded(tmp_path):
    path = tmp_path / "srgb.mtl"
    path.write_text("newmtl grey\nKd 0.5 0.5 0.5\n")
    [linear] = ovgc.read_mtl(str(path))
    [decoded] = ovgc.read_mtl(str(path), colors="srgb")
    assert linear.diffuse_color.r == 0.5
    assert decoded.diffuse_color.r == ovgc.Color("srgb", (0.5, 0.5, 0.5)).to("srgb-linear").components[0]
    ovgc.write_mtl(str(tmp_path / "back.mtl"), [decoded], colors="srgb")
    assert "Kd 0.5 0.5 0.5" in (tmp_path / "back.mtl").read_text()
    with pytest.raises(ValueError):
        ovgc.read_mtl(str(path), colors="gamma")
