#pragma once

#include <pybind11/pybind11.h>

namespace zorvik {

// One registration per group of the module's functions; the module calls them in this order,
// which is the order of its attributes.
void register_module_attributes(pybind11::module_& m);
void register_metadata_target_bindings(pybind11::module_& m);
void register_template_bindings(pybind11::module_& m);
void register_source_import_bindings(pybind11::module_& m);
void register_wipe_tower_bindings(pybind11::module_& m);
void register_composition_bindings(pybind11::module_& m);
void register_query_bindings(pybind11::module_& m);
void register_model_metadata_bindings(pybind11::module_& m);

}  // namespace zorvik
