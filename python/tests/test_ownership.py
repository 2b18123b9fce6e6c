"""Ownership: a million conversions and material reads leave the process's memory flat,
the library's objects freed when Python drops them."""

import gc

import pytest

import ovgc

MIB = 1 << 20


def resident():
    """The process's resident memory, in bytes."""
    import resource

    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * resource.getpagesize()


def growth(step, count=1_000_000):
    """How much the resident memory grew over `count` calls of `step`, after a warm-up."""
    for _ in range(count // 10):
        step()
    gc.collect()
    before = resident()
    for _ in range(count):
        step()
    gc.collect()
    return resident() - before


def convert():
    ovgc.RGBColor(0.25, 0.5, 0.75, "sea").as_hls().as_rgba().as_rgb()


def read_material():
    m = ovgc.Material(name="tile")
    m.diffuse_color.r  # a colour that refers into its material
    m.shininess
    m.texture_filename


def values():
    ovgc.Color("oklch(70% 0.1 150)").to("srgb").hex()


@pytest.mark.parametrize("step", [convert, read_material, values], ids=lambda s: s.__name__)
def test_a_million_calls_leave_memory_flat(step):
    # A leak of one block a call would be 16 MB or more.
    assert growth(step) < 4 * MIB


def test_a_colour_that_refers_into_its_material_keeps_it_alive_then_frees_it():
    def refer():
        colour = ovgc.Material(name="x" * 1000).diffuse_color
        assert colour.a == 1.0

    assert growth(refer, 200_000) < 4 * MIB


def test_the_measure_sees_colours_that_are_kept():
    kept = []
    assert growth(lambda: kept.append(ovgc.RGBColor().as_hls()), 100_000) > 4 * MIB
