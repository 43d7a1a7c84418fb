// The wipe-tower registration.
#include <string_view>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "bindings/py_errors.hpp"
#include "bindings/py_glue.hpp"
#include "bindings/py_registrations.hpp"
#include "wipe_tower/wipe_tower.hpp"

namespace py = pybind11;

namespace zorvik {

void register_wipe_tower_bindings(py::module_& m) {
    m.def(
        "patch_wipe_tower",
        // Views of the callers' texts: a large project is read where it lies, not copied first.
        [](std::string_view project_json, std::string_view settings_json, std::string_view dialect_json) {
            return translate_errors<ErrorPolicy::wipe_tower_value_error>(
                [&] { return patch_wipe_tower(project_json, settings_json, dialect_json); });
        },
        py::arg("project_json"), py::arg("settings_json"), py::arg("dialect_json"),
        reference_doc("patch_wipe_tower", "Patch caller-computed wipe-tower settings in project JSON text.").c_str());
}

}  // namespace zorvik
