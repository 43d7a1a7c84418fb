// The module: its attributes, then each group's registrations, in their fixed order.
#include <pybind11/pybind11.h>

#include "bindings/py_registrations.hpp"

#if !defined(ZORVIK_VERSION) || !defined(ZORVIK_SOURCE_REVISION)
#error "ZORVIK_VERSION and ZORVIK_SOURCE_REVISION must be defined by the build"
#endif

namespace py = pybind11;

namespace zorvik {

void register_module_attributes(py::module_& m) {
    m.attr("__doc__") = "C++20: core for Zorvik 3MF project and slicer metadata components.";
    m.attr("__version__") = ZORVIK_VERSION;
    PyObject* error_type = PyErr_NewException("zorvik_metadata.ProjectValidationError", PyExc_ValueError, nullptr);
    if (error_type == nullptr) throw py::error_already_set();
    m.attr("ProjectValidationError") = py::reinterpret_steal<py::object>(error_type);
    m.attr("__source_revision__") = ZORVIK_SOURCE_REVISION;
    m.attr("__source_dirty__") = false;
    m.attr("__zorvik_cpp_extension__") = true;
    m.attr("__zorvik_project_settings__") = true;
}

}  // namespace zorvik

PYBIND11_MODULE(zorvik_metadata, m) {
    zorvik::register_module_attributes(m);
    zorvik::register_metadata_target_bindings(m);
    zorvik::register_template_bindings(m);
    zorvik::register_source_import_bindings(m);
    zorvik::register_wipe_tower_bindings(m);
    zorvik::register_composition_bindings(m);
    zorvik::register_query_bindings(m);
    zorvik::register_model_metadata_bindings(m);
}
