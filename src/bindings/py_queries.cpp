// The query registrations: targets, project options and materials, native fields and machines.
#include <string>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "bindings/py_errors.hpp"
#include "bindings/py_glue.hpp"
#include "bindings/py_registrations.hpp"
#include "common/json_parse.hpp"
#include "project_settings/project_settings.hpp"
#include "targets/targets.hpp"
#include "targets/targets.hpp"

namespace py = pybind11;

namespace zorvik {
namespace {

// Reads application_version from a contract. at() throws when the key is absent and
// get<std::string> throws when it is not a string, so a malformed contract raises through the
// caller's policy.
std::string contract_version(const json& contract) { return contract.at("application_version").get<std::string>(); }

}  // namespace

// Each query resolves the data root with data_file_path("") inside its error wrapper, so a failure
// to locate the data is raised as the policy's error too.
void register_query_bindings(py::module_& m) {
    m.def(
        "list_targets",
        [] {
            // Hands document_to_dict both a json-document producer and a text producer of the same
            // listing.
            return translate_errors<ErrorPolicy::value_error>([] {
                const auto root = data_file_path("");
                return document_to_dict([&] { return list_targets_document(root); }, [&] { return list_targets(root); });
            });
        },
        reference_doc("list_targets", "List installed slicer/version identities. 查询已安装的软件与版本。").c_str());
    m.def(
        "list_project_options",
        [](const py::dict& request) {
            // The request dict goes to request_to_dict with a producer taking a parsed document
            // and one taking JSON text.
            return translate_errors<ErrorPolicy::value_error>([&] {
                const auto root = data_file_path("");
                return request_to_dict(
                    request, [&](const json& read) { return list_project_options_document(read, root); },
                    [&](const std::string& text) { return list_project_options(text, root); });
            });
        },
        py::arg("request"),
        reference_doc("list_project_options",
                      "List exact native choices and unavailable reasons. 查询原生候选及不可用原因。").c_str());
    m.def(
        "resolve_project_materials",
        [](const py::dict& request) {
            // Uses the project_validation policy, unlike the other queries here, which use
            // value_error.
            return translate_errors<ErrorPolicy::project_validation>([&] {
                const auto root = data_file_path("");
                return request_to_dict(
                    request, [&](const json& read) { return resolve_project_materials_document(read, root); },
                    [&](const std::string& text) { return resolve_project_materials(text, root); });
            });
        },
        py::arg("request"),
        reference_doc("resolve_project_materials",
                      "Resolve selected native materials and common compatible build plates. "
                      "解析原生耗材选择、共同兼容板型与结构化问题。")
            .c_str());
    m.def(
        "list_native_fields",
        [](const std::string& slicer_id, const std::string& application_version) {
            // application_version defaults to an empty string and reaches both producers
            // unchanged.
            return translate_errors<ErrorPolicy::value_error>([&] {
                const auto root = data_file_path("");
                return document_to_dict(
                    [&] { return list_native_fields_document(slicer_id, application_version, root); },
                    [&] { return list_native_fields(slicer_id, application_version, root); });
            });
        },
        py::arg("slicer_id"), py::arg("application_version") = "",
        reference_doc("list_native_fields",
                      "Query native field evidence and process coverage; absent keys remain unverified. "
                      "查询原生字段证据与工艺覆盖范围；清单外字段仍为待确认。")
            .c_str());
    m.def(
        "list_machines",
        [](const std::string& slicer_id, const std::string& application_version) {
            // The catalog version comes from the loaded contract, not from the argument, so an
            // empty argument still reads the catalog of the version the contract records.
            return translate_errors<ErrorPolicy::value_error>([&] {
                const auto root = data_file_path("");
                const json contract = load_packaged_target_contract(slicer_id, application_version, root);
                const auto native_root = data_file_path("native_project_sources");
                const std::string version = contract_version(contract);
                return document_to_dict(
                    [&] { return native_project_source_catalog_document(slicer_id, version, native_root); },
                    [&] { return native_project_source_catalog(slicer_id, version, native_root); });
            });
        },
        py::arg("slicer_id"), py::arg("application_version") = "",
        reference_doc("list_machines", "List exact machine/nozzle identities. 查询机型与喷嘴标识。").c_str());
    m.def(
        "native_project_source_catalog",
        [](const std::string& slicer_id) {
            // Loads the contract with an empty version, then returns the native catalog for its
            // recorded version as text rather than a dict.
            return translate_errors<ErrorPolicy::value_error>([&] {
                const std::string version =
                    contract_version(load_packaged_target_contract(slicer_id, "", data_file_path("")));
                return native_project_source_catalog(slicer_id, version, data_file_path("native_project_sources"));
            });
        },
        py::arg("slicer_id"),
        reference_doc("native_project_source_catalog",
                      "Read the installed native machine identities and hardware facts.").c_str());
}

}  // namespace zorvik
