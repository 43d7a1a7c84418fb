// The four compose_project_settings overloads: two text roads and two dictionary roads.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "bindings/py_errors.hpp"
#include "bindings/py_glue.hpp"
#include "bindings/py_json_values.hpp"
#include "bindings/py_registrations.hpp"
#include "common/json_parse.hpp"
#include "common/project_settings_error.hpp"
#include "project_settings/project_settings.hpp"

namespace py = pybind11;

namespace zorvik {
namespace {

void refuse_project_source(const json& request) {
    if (request.is_object() && request.contains("project_source")) {
        throw_project_settings_error("project_source requires project_json=None or the one-argument built-in overload");
    }
}

// The texts are read where Python holds them: a copy of a large request would only add to the peak.
std::string compose_builtin_project_settings_text(std::string_view request_json) {
    return translate_errors<ErrorPolicy::project_validation>([&] { return compose_builtin_project_settings(request_json, data_file_path("")); });
}

std::string compose_project_settings(std::optional<std::string_view> project_json, std::string_view request_json) {
    if (!project_json) return compose_builtin_project_settings_text(request_json);
    return translate_errors<ErrorPolicy::project_validation>([&] {
        json request = parse_json(request_json);
        refuse_project_source(request);
        return compose_explicit_project_settings(*project_json, std::move(request), data_file_path(""));
    });
}

// The dictionary roads through the texts json.dumps writes: what the direct reading leaves.
py::dict compose_through_texts(const std::optional<py::dict>& project, const py::dict& request) {
    std::optional<std::string> project_text;
    if (project) project_text = dict_to_json_text(*project);
    const std::string request_text = dict_to_json_text(request);
    std::optional<std::string_view> project_view;
    if (project_text) project_view = *project_text;
    return json_text_to_dict_with_project_settings(compose_project_settings(project_view, request_text));
}

// The dictionary roads on documents read straight from the dictionaries, with the result read back
// the same way; anything the direct reading does not take goes through the texts, whose writer and
// parser word every refusal.
py::dict compose_dictionaries(const std::optional<py::dict>& project, const py::dict& request) {
    json project_document;
    json request_document;
    if ((!project || read_plain_json(project->ptr(), project_document)) &&
        read_plain_json(request.ptr(), request_document)) {
        json result = translate_errors<ErrorPolicy::project_validation>([&] {
            if (!project) return compose_builtin_project_settings_document(request_document, data_file_path(""));
            refuse_project_source(request_document);
            return compose_explicit_project_settings_document(std::move(project_document), std::move(request_document),
                                                              data_file_path(""));
        });
        py::object converted = composition_result_to_dict(std::move(result));
        if (converted) return py::reinterpret_steal<py::dict>(converted.release());
    }
    return compose_through_texts(project, request);
}

}  // namespace

void register_composition_bindings(py::module_& m) {
    m.def("compose_project_settings", &compose_builtin_project_settings_text, py::arg("request_json"),
          reference_doc("compose_project_settings",
                        "Compose a selected Zorvik built-in native source without project JSON.").c_str());
    m.def("compose_project_settings", &compose_project_settings, py::arg("project_json"), py::arg("request_json"),
          reference_doc("compose_project_settings",
                        "Compose project settings from explicit project JSON or a built-in source.").c_str());
    m.def(
        "compose_project_settings", [](const py::dict& request) { return compose_dictionaries(std::nullopt, request); },
        py::arg("request"),
        reference_doc("compose_project_settings",
                      "Compose a built-in source from a dictionary; return project_settings as a dictionary.").c_str());
    m.def("compose_project_settings", &compose_dictionaries, py::arg("project"), py::arg("request"),
          reference_doc("compose_project_settings",
                        "Compose an explicit source dictionary or None through the same C++20 composer as the "
                        "text overloads.")
              .c_str());
}

}  // namespace zorvik
