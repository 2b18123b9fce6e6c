#ifndef OVGC_PYTHON_MATERIALS_H
#define OVGC_PYTHON_MATERIALS_H

// Materials as the other parts of the module take and give them.

#include <pybind11/pybind11.h>

#include <ovgcpbrmaterial.h>
#include <ovgcrgbamaterial_i.h>

namespace ovgc::python {

/// The material a Python Material or PBRMaterial holds; TypeError for anything else.
const OvGcMaterial& material_of(const pybind11::handle& material);

/// A copy of a Material or a PBRMaterial, of its model; TypeError for anything else.
OvGcAnyMaterial any_of(const pybind11::handle& material);

}  // namespace ovgc::python

#endif
