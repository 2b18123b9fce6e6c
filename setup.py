"""Builds and installs the Python module `ovgc` with `pip install .`, offline, on setuptools:
the project's CMake builds the libraries and the module, and the wheel holds the module, its
stubs and the libraries it loads, in ovgc.libs/ beside it (with the asset importer, which
the asset library runs from its own place). There is no pyproject.toml, so that pip builds
with the setuptools installed instead of fetching one for an isolated build."""

import os
import pathlib
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).resolve().parent
VERSION = re.search(
    r"project\(OvGc VERSION ([0-9.]+)", (ROOT / "CMakeLists.txt").read_text()
).group(1)


class CMakeBuild(build_ext):
    """Configures, builds and installs the project into a staging folder, then copies what
    the module needs into the wheel."""

    def build_extension(self, ext):
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        stage = pathlib.Path(self.build_temp).resolve() / "stage"
        shutil.rmtree(stage, ignore_errors=True)
        configure = [
            "cmake", "-S", str(ROOT), "-B", str(build),
            "-DCMAKE_BUILD_TYPE=Release",
            "-DOVGC_BUILD_TESTS=OFF", "-DOVGC_BUILD_BENCH=OFF", "-DOVGC_BUILD_DOCS=OFF",
            f"-DPython_EXECUTABLE={sys.executable}",
            f"-DCMAKE_INSTALL_PREFIX={stage}",
            "-DCMAKE_INSTALL_LIBDIR=lib", "-DCMAKE_INSTALL_LIBEXECDIR=libexec",
            "-DOVGC_PYTHON_INSTALL_DIR=python",
            "-DOVGC_PYTHON_RPATH=$ORIGIN/ovgc.libs/lib",
        ]
        subprocess.run(configure, check=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", "4")
        subprocess.run(["cmake", "--build", str(build), "-j", jobs], check=True)
        subprocess.run(["cmake", "--install", str(build)], check=True, stdout=subprocess.DEVNULL)

        target = pathlib.Path(self.get_ext_fullpath(ext.name)).resolve()
        target.parent.mkdir(parents=True, exist_ok=True)
        [module] = (stage / "python").glob("ovgc.*.so")
        shutil.copy2(module, target)
        shutil.copy2(stage / "python" / "ovgc.pyi", target.parent / "ovgc.pyi")
        libs = target.parent / "ovgc.libs"
        shutil.rmtree(libs, ignore_errors=True)
        (libs / "lib").mkdir(parents=True)
        for library in (stage / "lib").glob("lib*.so.*"):
            # Each library once, under the name the loader asks for (its SONAME).
            if library.is_symlink() and re.fullmatch(r"lib\w+\.so\.\d+", library.name):
                shutil.copy2(library.resolve(), libs / "lib" / library.name)
        importer = stage / "libexec" / "ovgc" / "ovgc-import"
        if importer.exists():
            (libs / "libexec" / "ovgc").mkdir(parents=True)
            shutil.copy2(importer, libs / "libexec" / "ovgc" / "ovgc-import")


setup(
    name="ovgc",
    version=VERSION,
    description="Graphics attributes: colours, colour arrays, materials, material files and pictures",
    license="MIT",
    python_requires=">=3.8",
    install_requires=["numpy"],
    ext_modules=[Extension("ovgc", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    zip_safe=False,
)
