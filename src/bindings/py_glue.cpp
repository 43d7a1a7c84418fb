#include "bindings/py_glue.hpp"

#include "bindings/py_json_values.hpp"

#include "common/builtin_targets.hpp"
#include "common/json_parse.hpp"
#include "targets/targets.hpp"

namespace py = pybind11;

namespace zorvik {

namespace {

// `name` below the data directory beside the module file `file`, joined once: each appended path
// is split into its elements again.
std::filesystem::path beside_module(std::string_view file, const char* name) {
    const std::filesystem::path module_path(
        std::u8string_view(reinterpret_cast<const char8_t*>(file.data()), file.size()));
    return module_path.parent_path() / (std::string("zorvik_metadata_data/") + name);
}

}  // namespace

std::filesystem::path data_file_path(const char* name) {
    // The module is looked up where an import would find it first, and imported only when missing;
    // a None there is left to the import, which refuses it in its own words.
    py::object module = py::reinterpret_steal<py::object>(PyImport_GetModule(py::str("zorvik_metadata").ptr()));
    if (!module || module.is_none()) {
        if (PyErr_Occurred()) throw py::error_already_set();
        module = py::module_::import("zorvik_metadata");
    }
    const py::object file = module.attr("__file__");
    // The text is read where the module holds it; any other value is read as the cast reads it.
    Py_ssize_t size = 0;
    const char* text = PyUnicode_Check(file.ptr()) ? PyUnicode_AsUTF8AndSize(file.ptr(), &size) : nullptr;
    if (text != nullptr) return beside_module(std::string_view(text, static_cast<std::size_t>(size)), name);
    PyErr_Clear();
    return beside_module(file.cast<std::string>(), name);
}

std::string load_target_for_request(std::string_view request_json) {
    const json request = parse_json(request_json);
    const std::string slicer_id = request.at("slicer_id").get<std::string>();
    const std::filesystem::path root = data_file_path("");
    std::string version;
    if (request.contains("application_version")) version = request.at("application_version").get<std::string>();
    return load_packaged_target(slicer_id, version, root);
}

std::array<std::string, 6> load_template_import_targets() {
    std::vector<std::string> slicer_ids;
    for (const json& entry : builtin_target_list()) {
        if (!entry.at("template_import").get<bool>()) continue;
        if (!entry.value("legacy_import_slot", true)) continue;
        slicer_ids.push_back(entry.at("slicer_id").get<std::string>());
    }
    // One pass over the target documents for all six instead of one pass each.
    std::vector<std::string> found = load_packaged_targets(slicer_ids, data_file_path(""));
    std::array<std::string, 6> texts;
    for (std::size_t i = 0; i < found.size(); ++i) texts.at(i) = std::move(found[i]);
    return texts;
}

std::string dict_to_json_text(const py::object& obj) {
    const OwnedReference json_module(PyImport_ImportModule("json"));
    const OwnedReference dumps(json_module ? PyObject_GetAttrString(json_module.get(), "dumps") : nullptr);
    const OwnedReference args(dumps ? PyTuple_Pack(1, obj.ptr()) : nullptr);
    const OwnedReference kwargs(args ? Py_BuildValue("{s:(ss),s:O,s:O,s:O}", "separators", ",", ":", "sort_keys",
                                                     Py_True, "allow_nan", Py_False, "ensure_ascii", Py_False)
                                     : nullptr);
    // Python code runs here: a daemon thread may end inside this call while the host exits.
    const OwnedReference text(kwargs ? PyObject_Call(dumps.get(), args.get(), kwargs.get()) : nullptr);
    if (!text) throw py::error_already_set();
    Py_ssize_t size = 0;
    const char* data = PyUnicode_AsUTF8AndSize(text.get(), &size);
    if (data == nullptr) throw py::error_already_set();
    return std::string(data, static_cast<std::size_t>(size));
}

py::dict json_text_to_dict(const std::string& text) { return py::dict(json_text_to_python(text)); }

py::dict json_text_to_dict_with_project_settings(const std::string& text) {
    py::dict result(json_text_to_python(text));
    const py::str settings_text(result.attr("pop")("project_settings_json"));
    result["project_settings"] = json_text_to_python(settings_text.cast<std::string>());
    return result;
}

py::object composition_result_to_dict(json result) {
    const auto found = result.find("project_settings_json");
    if (found == result.end()) return py::object();
    const json project = std::move(*found);
    result.erase(found);
    py::object converted = json_value_to_python(result);
    if (!converted) return converted;
    py::object settings = project.is_string() ? json_text_to_python(project.get_ref<const std::string&>())
                                              : json_value_to_python(project);
    if (!settings) return settings;
    if (PyDict_SetItemString(converted.ptr(), "project_settings", settings.ptr()) != 0) throw py::error_already_set();
    return converted;
}

std::string reference_doc(std::string_view function_name, std::string_view summary) {
    return std::string(summary) + "\n\nSee docs/reference.md#" + std::string(function_name) + ".";
}

}  // namespace zorvik
