/*
 * Builds a report of the native settings of one packaged target and whether the process override
 * contract (and, for Prusa 3 targets, the material contract) accepts each one.
 * list_native_fields_document loads only the contract members and project format, then branches.
 * Prusa 3 targets read a schema file and list its print, printer and filament items. Other targets
 * read the field inventory named in the supported-targets list, require its provenance to match
 * the process contract, and stamp each field with a status. Both paths count statuses with
 * count_status over the finished fields, and list_native_fields returns the document serialised.
 */
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "common/input_readers.hpp"
#include "prusa3/prusa3.hpp"
#include "targets/data_files.hpp"
#include "targets/targets.hpp"

namespace fs = std::filesystem;

namespace zorvik {
namespace {

// The report reads the target's contracts and its project format, nothing else of it.
constexpr std::array<std::string_view, 4> read_target_members = {"target_contract", "process_settings_contract",
                                                                 "material_settings_contract", "project_format"};

// Built once on the first call; the keys are the status values the reports write, and the ordinary
// report attaches this object verbatim.
const json& status_definitions() {
    static const json definitions = {
        {"converted", "Reviewed input alias or value mapping in process_settings_contract"},
        {"sdk_not_supported",
         "Native evidence exists, but this process override API does not accept the field; other Zorvik APIs may "
         "own it"},
        {"supported", "Accepted native field in Zorvik's explicit process override API"},
        {"target_not_supported",
         "Used only for a canonical enum token excluded by an exact native parse map; legacy replacements and "
         "feature interactions remain outside scope"},
        {"unverified", "Native support is not established for this version; absent keys have this status too"},
    };
    return definitions;
}

// Counts fields whose member equals status exactly; a field lacking the member is not counted, so
// three fields with two "supported" give 2.
std::int64_t count_status(const json& fields, std::string_view member, std::string_view status) {
    std::int64_t count = 0;
    for (const json& field : fields) {
        if (const auto found = field.find(member); found != field.end() && *found == status) ++count;
    }
    return count;
}

// Takes the first entry whose slicer_id and application_version both equal the contract's and
// reads the inventory file it names; with no such entry it raises.
json read_field_inventory(const json& contract, const fs::path& data_root) {
    const json list =
        parse_json_object_text(read_native_source_text(data_root, "translations/supported-targets.json"), "supported targets");
    const json& slicer_id = contract.at("slicer_id");
    const json& version = contract.at("application_version");
    for (const json& entry : list.at("targets")) {
        const json& entry_slicer = entry.at("slicer_id");
        const json& entry_version = entry.at("application_version");
        if (entry_slicer != slicer_id || entry_version != version) continue;
        const std::string filename = require_text_field(entry, "filename", "target");
        return parse_json_object_text(read_native_source_text(data_root, "translations/native-fields/" + filename),
                                      "native field inventory");
    }
    throw_project_settings_error("native field inventory is unavailable for selected target");
}

// A native_export_shape always counts as evidence. Otherwise the field needs an unconditional
// definition, and the contract source must declare exact application definitions. That flag is
// read once per report and cached in exact_definitions.
bool has_native_evidence(const json& field, const json& process_contract, std::optional<bool>& exact_definitions) {
    if (field.contains("native_export_shape")) return true;
    if (!exact_definitions) {
        exact_definitions = process_contract.at("source").value("exact_application_definitions", false);
    }
    if (!*exact_definitions || !field.contains("definitions")) return false;
    for (const json& definition : field.at("definitions")) {
        if (!definition.contains("conditions")) return true;
    }
    return false;
}

// True only when profile_groups lists the exact value "process"; an absent member gives false.
bool lists_process_group(const json& field) {
    const auto groups = field.find("profile_groups");
    if (groups == field.end()) return false;
    for (const json& group : *groups) {
        if (group == "process") return true;
    }
    return false;
}

json ordinary_field_report(const json& contract, const json& process_contract,
                                  const fs::path& data_root) {
    json inventory = read_field_inventory(contract, data_root);
    // Slicer, version and source must all match the process contract, else the report raises
    // before any field is stamped.
    if (inventory.at("slicer_id") != contract.at("slicer_id") ||
        inventory.at("application_version") != contract.at("application_version") ||
        inventory.at("source") != process_contract.at("source")) {
        throw_project_settings_error(
            "native field inventory provenance differs from process contract; refresh both together");
    }
    json& fields = inventory.at("fields");
    auto& field_map = fields.get_ref<json::object_t&>();
    std::optional<bool> exact_definitions;
    std::int64_t process_observed = 0;
    std::int64_t process_supported = 0;
    for (auto& [name, field] : field_map) {
        // Evidence is weighed for accepted fields too, so a malformed contract source fails alike.
        const bool evidence = has_native_evidence(field, process_contract, exact_definitions);
        const bool supported = process_contract.at("fields").contains(name);
        // Contract acceptance outranks evidence: a field with evidence that the contract lacks is
        // sdk_not_supported, and one with neither is unverified.
        const char* status = supported ? "supported" : evidence ? "sdk_not_supported" : "unverified";
        field["process_override_status"] = status;
        // Only fields listing the process group feed the process counts, so a supported field
        // outside that group raises supported but not process_profile_supported_fields.
        if (lists_process_group(field)) {
            ++process_observed;
            if (supported) ++process_supported;
        }
    }
    // The status counts run after every field is stamped, so they match the statuses in the
    // output.
    inventory["summary"] = {{"observed_native_fields", field_map.size()},
                            {"process_profile_observed_fields", process_observed},
                            {"process_profile_supported_fields", process_supported},
                            {"sdk_not_supported", count_status(fields, "process_override_status", "sdk_not_supported")},
                            {"supported", count_status(fields, "process_override_status", "supported")},
                            {"unverified", count_status(fields, "process_override_status", "unverified")}};
    inventory["process_settings_contract"] = process_contract;
    json aliases = json::object();
    // Each contract alias is reported with its native field and the converted status; aliases do
    // not enter the summary counts.
    for (const auto& [alias, native_field] : process_contract.at("aliases").get_ref<const json::object_t&>()) {
        aliases[alias] = {{"native_field", native_field}, {"status", "converted"}};
    }
    inventory["input_aliases"] = std::move(aliases);
    inventory["status_definitions"] = status_definitions();
    return inventory;
}

json prusa3_field_report(const json& target, const json& contract, const json& process_contract,
                                const fs::path& data_root) {
    const json schema = read_json_object_file(data_root / "native_project_sources" / "prusa-3" / "schema.json",
                                              "Prusa native schema");
    json fields = json::object();
    // Keys take the form group.name, so one name in two groups yields two entries.
    for (const char* group : {"print", "printer", "filament"}) {
        const std::string group_name(group);
        for (const json& item : schema.at(group).at("items")) {
            const std::string name = item.at("name").get<std::string>();
            // Only process (print) settings can be overridden through the process contract.
            const bool supported = group_name == "print" && process_contract.at("fields").is_object() &&
                                   process_contract.at("fields").contains(name);
            json entry = {{"definitions", json::array({item})},
                          {"process_override_status", supported ? "supported" : "sdk_not_supported"},
                          {"profile_groups", json::array({group_name})}};
            // Only filament items get a material status, decided by the material settings contract
            // in the same way.
            if (group_name == "filament") {
                const json& material_fields = target.at("material_settings_contract").at("fields");
                const bool material_supported = material_fields.is_object() && material_fields.contains(name);
                entry["material_override_status"] = material_supported ? "supported" : "sdk_not_supported";
            }
            // A repeated name replaces the earlier entry; the counts below read only what stays.
            fields[group_name + "." + name] = std::move(entry);
        }
    }
    // Every entry here is supported or sdk_not_supported, so the unverified count is zero.
    json summary = {{"observed_native_fields", fields.size()},
                    {"sdk_not_supported", count_status(fields, "process_override_status", "sdk_not_supported")},
                    {"supported", count_status(fields, "process_override_status", "supported")},
                    {"unverified", count_status(fields, "process_override_status", "unverified")}};
    return json{{"application_version", contract.at("application_version")},
                {"fields", std::move(fields)},
                {"material_settings_contract", target.at("material_settings_contract")},
                {"process_settings_contract", process_contract},
                {"slicer_id", contract.at("slicer_id")},
                {"source", process_contract.at("source")},
                {"summary", std::move(summary)}};
}

}  // namespace

json list_native_fields_document(std::string_view slicer_id, std::string_view application_version,
                                 const fs::path& data_root) {
    const json target = load_packaged_target_members(slicer_id, application_version, data_root, read_target_members);
    const json& contract = target.at("target_contract");
    const json& process_contract = target.at("process_settings_contract");
    // The Prusa 3 path reads the schema file and not the supported-targets list or any field
    // inventory.
    if (is_prusa3_target(target)) return prusa3_field_report(target, contract, process_contract, data_root);
    return ordinary_field_report(contract, process_contract, data_root);
}

std::string list_native_fields(std::string_view slicer_id, std::string_view application_version,
                               const fs::path& data_root) {
    // dump() without arguments serialises compactly, with no indentation.
    return list_native_fields_document(slicer_id, application_version, data_root).dump();
}

}  // namespace zorvik
