#include <cstdint>
#include <utility>

#include "prusa3/prusa3.hpp"
#include "source_import/source_import.hpp"
#include "source_import/template_hardware.hpp"
#include "source_import/template_inputs.hpp"

namespace zorvik {
namespace {

const json& native_hw_config(const json& project) {
    return project.at("config_containers").at(0).at("preset").at("hw_config");
}

// The member or null; a document that is not an object fails with the library's type error.
json member_or_null(const json& document, const char* key) { return document.value(key, json(nullptr)); }

// The member, or null when the object has none.
json optional_member(const json& object, const char* key) {
    const auto found = object.find(key);
    return found == object.end() ? json(nullptr) : *found;
}

}  // namespace

// Other members (loaded materials, sheet, names) may differ freely. Native tools carry only
// their features and feeder, so a tool's id and type count as null when absent.
json normalize_prusa_hw_config(const json& hw_config) {
    json tools = json::object();
    // Every counted tool must exist in `tools`, so the walk ends with the input's own tools.
    for (std::uint64_t index = 0; index < read_unsigned_count(hw_config.at("tool_count")); ++index) {
        const std::string key = std::to_string(index);
        const json& tool = hw_config.at("tools").at(key);
        const json& features = tool.at("features");
        tools[key] = json{{"id", optional_member(tool, "id")},
                          {"type", optional_member(tool, "type")},
                          {"features", features},
                          {"feeder", optional_member(tool, "feeder")}};
    }
    return json{{"model", hw_config.at("model")},
                {"tool_count", hw_config.at("tool_count")},
                {"tools", std::move(tools)}};
}

void validate_template_hardware(std::string_view template_json, std::string_view expected_project_json,
                                std::string_view source_slicer, std::string_view selected_slicer) {
    json template_document = parse_json_or_throw(template_json, "Custom 3MF template is invalid JSON");
    json expected = parse_json_or_throw(expected_project_json, "Expected project is invalid JSON");
    if (source_slicer != selected_slicer) {
        throw_template_import_error("Custom 3MF template slicer does not match the selected slicer");
    }
    if (source_slicer == "PrusaSlicer") {
        const json native_template = normalize_prusa3_project(std::move(template_document));
        const json native_expected = normalize_prusa3_project(std::move(expected));
        if (normalize_prusa_hw_config(native_hw_config(native_template)) !=
            normalize_prusa_hw_config(native_hw_config(native_expected))) {
            throw_template_import_error("Custom Prusa template hardware differs from selected native configuration");
        }
        return;
    }
    if (member_or_null(template_document, "printer_model") != member_or_null(expected, "printer_model")) {
        throw_template_import_error("Custom 3MF template printer does not match the selected printer");
    }
    if (member_or_null(template_document, "nozzle_diameter") != member_or_null(expected, "nozzle_diameter")) {
        throw_template_import_error("Custom 3MF template nozzles do not match the selected nozzles");
    }
}

}  // namespace zorvik
