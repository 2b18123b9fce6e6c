"""Colour arrays against the scalar functions, bit for bit, in every dtype and layout."""

import threading

import numpy as np
import pytest

import ovgc

RANDOM = np.random.default_rng(27)


def scalar_convert(row, src, dst):
    return ovgc.Color(src, tuple(float(x) for x in row[:3])).to(dst).components


LAYOUTS = {
    "packed": lambda a: a,
    "reversed": lambda a: a[::-1],
    "strided": lambda a: a[::2],
    "fortran": lambda a: np.asfortranarray(a),
}


@pytest.mark.parametrize("dtype", [np.float64, np.float32])
@pytest.mark.parametrize("components", [3, 4])
@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("src, dst", [("srgb", "oklab"), ("srgb", "hsl"), ("lab", "srgb"), ("display-p3", "oklch")])
def test_convert_matches_the_scalar_conversion(dtype, components, layout, src, dst):
    base = RANDOM.random((40, components)).astype(dtype)
    if src == "lab":
        base[:, :3] = base[:, :3] * [100, 200, 200] - [0, 100, 100]
    colours = LAYOUTS[layout](base)
    out = ovgc.convert(colours, src, dst)
    assert out.dtype == dtype and out.shape == colours.shape
    want = np.array([scalar_convert(row, src, dst) for row in colours]).astype(dtype)
    np.testing.assert_array_equal(out[:, :3], want)
    if components == 4:
        np.testing.assert_array_equal(out[:, 3], colours[:, 3])


@pytest.mark.parametrize("shape", [(3,), (2, 3, 3), (4, 1, 2, 4), (0, 3)])
def test_any_leading_shape(shape):
    colours = RANDOM.random(shape)
    out = ovgc.convert(colours, "srgb", "lab")
    assert out.shape == shape
    flat = ovgc.convert(colours.reshape(-1, shape[-1]), "srgb", "lab")
    np.testing.assert_array_equal(out.reshape(-1, shape[-1]), flat)


def test_packed_colours_are_read_in_place_and_may_be_written_in_place():
    colours = RANDOM.random((100, 3))
    want = ovgc.convert(colours, "srgb", "oklab")
    same = ovgc.convert(colours, "srgb", "oklab", out=colours)
    assert same is colours
    np.testing.assert_array_equal(colours, want)
    target = np.empty((100, 4))
    rgba = np.concatenate([RANDOM.random((100, 3)), np.full((100, 1), 0.5)], axis=1)
    ovgc.convert(rgba, "srgb", "xyz-d65", out=target)
    assert (target[:, 3] == 0.5).all()


def test_gamut_map_matches_the_scalar_mapping():
    colours = RANDOM.random((50, 3)) * [1, 0.4, 360]
    for method in ("css", "clip"):
        out = ovgc.gamut_map(colours, "oklch", "srgb", method=method)
        want = [ovgc.Color("oklch", tuple(row)).to_gamut("srgb", method).components for row in colours]
        np.testing.assert_array_equal(out, want)
    p3 = np.array([[1.0, 0.0, 0.0]])
    assert ((ovgc.gamut_map(p3 * 1.2, "srgb") >= 0) & (ovgc.gamut_map(p3 * 1.2, "srgb") <= 1)).all()


@pytest.mark.parametrize("metric", ["76", "94", "cmc", "2000", "ok"])
@pytest.mark.parametrize("dtype", [np.float64, np.float32])
def test_delta_e_matches_the_scalar_difference(metric, dtype):
    a = RANDOM.random((30, 3)).astype(dtype)
    b = RANDOM.random((30, 4)).astype(dtype)[::-1]
    out = ovgc.delta_e(a, b, metric=metric)
    assert out.dtype == np.float64 and out.shape == (30,)
    want = [
        ovgc.delta_e(ovgc.Color("srgb", tuple(map(float, x))), ovgc.Color("srgb", tuple(map(float, y[:3]))), metric)
        for x, y in zip(a, b)
    ]
    np.testing.assert_array_equal(out, want)


def test_delta_e_in_another_space_and_broadcast():
    lab = ovgc.convert(RANDOM.random((5, 6, 3)), "srgb", "lab")
    reference = lab[0, 0]
    out = ovgc.delta_e(reference, lab, space="lab")
    assert out.shape == (5, 6) and out[0, 0] == 0.0
    assert out[2, 3] == ovgc.delta_e(ovgc.Color("lab", tuple(reference)), ovgc.Color("lab", tuple(lab[2, 3])))


@pytest.mark.parametrize(
    "call, error",
    [
        (lambda: ovgc.convert(np.zeros((4, 2)), "srgb", "lab"), ValueError),
        (lambda: ovgc.convert(np.zeros(()), "srgb", "lab"), ValueError),
        (lambda: ovgc.convert(np.zeros((4, 3), dtype=np.int32), "srgb", "lab"), TypeError),
        (lambda: ovgc.convert(np.zeros((4, 3)), "srgb", "cmyk"), ValueError),
        (lambda: ovgc.convert(np.zeros((4, 3)), "srgb", "lab", out=np.zeros((3, 3))), ValueError),
        (lambda: ovgc.convert(np.zeros((4, 3)), "srgb", "lab", out=np.zeros((4, 3), np.float32)), ValueError),
        (lambda: ovgc.delta_e(np.zeros((4, 3)), np.zeros((5, 3))), ValueError),
        (lambda: ovgc.gamut_map(np.zeros((4, 3)), "srgb", method="squash"), ValueError),
    ],
)
def test_bad_arrays_raise(call, error):
    with pytest.raises(error):
        call()


def test_read_only_out_is_refused():
    out = np.zeros((4, 3))
    out.setflags(write=False)
    with pytest.raises(ValueError):
        ovgc.convert(np.zeros((4, 3)), "srgb", "lab", out=out)


def test_threads_convert_at_once_with_the_same_results():
    colours = [RANDOM.random((200_000, 3)) for _ in range(4)]
    want = [ovgc.convert(c, "srgb", "oklab") for c in colours]
    got = [None] * len(colours)

    def work(i):
        for _ in range(3):
            got[i] = ovgc.convert(colours[i], "srgb", "oklab")

    threads = [threading.Thread(target=work, args=(i,)) for i in range(len(colours))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for g, w in zip(got, want):
        np.testing.assert_array_equal(g, w)


def test_the_interpreter_lock_is_released_during_the_work():
    # While one thread converts a large array, another runs Python code.
    colours = RANDOM.random((2_000_000, 3))
    ticks = []
    done = threading.Event()

    def count():
        while not done.is_set():
            ticks.append(1)

    counter = threading.Thread(target=count)
    counter.start()
    before = len(ticks)
    ovgc.convert(colours, "srgb", "lab", out=colours)
    during = len(ticks) - before
    done.set()
    counter.join()
    assert during > 0
