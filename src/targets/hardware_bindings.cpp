/*
 * Picks and checks the target's bindings for one print. It chooses the build plate from the
 * request or the project's bed type. It finds the machine binding for a machine and nozzle and the
 * plate binding that machine allows. It also checks that the canonical data knows the
 * machine/nozzle pair and that the target binds it to the expected native preset. Failures are
 * raised through throw_project_settings_error.
 */
#include "targets/targets.hpp"

#include <string>

#include "common/input_readers.hpp"
#include "common/message_excerpt.hpp"

namespace zorvik {
namespace {

// Fallback bed name when the project names no bed, or names one the target does not bind.
constexpr std::string_view textured_plate = "Textured PEI Plate";

// A member that is absent reads as ""; one that is not text is the library's type error.
bool text_member_equals(const json& entry, std::string_view key, std::string_view expected) {
    // So an empty `expected` also matches an entry that lacks the member.
    return entry.value(key, std::string()) == expected;
}

}  // namespace

json resolve_build_plate_binding(const json& project, const json& request, const json& target) {
    // An explicit request uid wins: it is looked up among the plate bindings, and the project's
    // bed type is not read.
    if (request.is_object() && request.contains("build_plate_uid")) {
        const std::string uid = require_text(request, "build_plate_uid", "request");
        return find_target_binding(target, "build_plate_bindings", "build_plate_uid", uid, {}, {}, false);
    }
    const std::string bed = project.value("curr_bed_type", std::string());
    const json& bindings = target.at("build_plate_bindings");
    const json* textured = nullptr;
    for (const json& entry : bindings) {
        // An empty or absent curr_bed_type matches a binding whose project_value is empty or
        // absent, before the textured fallback is tried.
        if (entry.value("project_value", std::string()) == bed) return entry;
    }
    for (const json& entry : bindings) {
        if (entry.value("project_value", std::string()) == textured_plate) {
            textured = &entry;
            break;
        }
    }
    // Example: curr_bed_type "Cool Plate" with no such binding gives a new object with uid "",
    // both values "Cool Plate", and the textured binding's sidecar_value, or "textured_plate" when
    // the target binds no textured plate.
    if (bed.empty() && textured != nullptr) return *textured;
    const std::string plate = bed.empty() ? std::string(textured_plate) : bed;
    return json{{"build_plate_uid", ""},
                {"plate_value", plate},
                {"project_value", plate},
                {"sidecar_value", textured != nullptr ? textured->at("sidecar_value") : json("textured_plate")}};
}

const json& select_machine_binding(const json& target, std::string_view machine_uid, std::string_view nozzle_uid) {
    const BindingFilter nozzle{true, "nozzle_uid", std::string(nozzle_uid)};
    return find_target_binding(target, "machine_bindings", "machine_uid", machine_uid, nozzle, {}, true);
}

const json& select_build_plate_binding(const json& target, const json& machine_binding,
                                       std::string_view build_plate_uid) {
    const json& binding = find_target_binding(target, "build_plate_bindings", "build_plate_uid", build_plate_uid, {},
                                              {}, false);
    // The plate lookup runs first; a machine binding that is not an object, or has no
    // supported_build_plate_uids, allows any plate.
    if (machine_binding.is_object() && machine_binding.contains("supported_build_plate_uids") &&
        !json_array_contains_text(machine_binding.at("supported_build_plate_uids"), build_plate_uid)) {
        throw_project_settings_error("target machine/nozzle does not support the requested build plate '" +
                                           quote_excerpt(build_plate_uid) + "'");
    }
    return binding;
}

void check_canonical_machine_binding(const json& canonical, const json& target, std::string_view slicer_id,
                                     std::string_view application_version, std::string_view machine_uid,
                                     std::string_view nozzle_uid, std::string_view machine_profile_name) {
    const std::string label = std::string(slicer_id) + " " + std::string(application_version) + " " +
                              std::string(machine_uid) + " " + std::string(nozzle_uid);
    const json* machine = nullptr;
    const auto machines = canonical.is_object() ? canonical.find("machines") : canonical.end();
    if (machines != canonical.end() && machines->is_array()) {
        // The first object entry whose machine_uid equals the request is taken; entries that are
        // not objects, or that carry other uids, are passed over.
        for (const json& entry : *machines) {
            // A machine_uid that is not text breaks the identity list: no machine is taken.
            if (entry.is_object() && entry.contains("machine_uid") && !entry.at("machine_uid").is_string()) break;
            if (entry.is_object() && text_member_equals(entry, "machine_uid", machine_uid)) {
                machine = &entry;
                break;
            }
        }
    }
    // A missing canonical document, machines list or machine ends here too, as does a nozzle
    // absent from an array supported_nozzle_uids.
    const bool canonical_pair =
        machine != nullptr && machine->contains("supported_nozzle_uids") &&
        machine->at("supported_nozzle_uids").is_array() &&
        json_array_contains_text(machine->at("supported_nozzle_uids"), nozzle_uid);
    if (!canonical_pair) throw_project_settings_error("no Zorvik canonical machine/nozzle identity for " + label);

    const auto bindings = target.is_object() ? target.find("machine_bindings") : target.end();
    if (bindings != target.end() && bindings->is_array()) {
        for (const json& entry : *bindings) {
            // All three texts must match within one entry; when machine_profile_name is empty, an
            // entry lacking source_profile_name matches.
            if (entry.is_object() && text_member_equals(entry, "machine_uid", machine_uid) &&
                text_member_equals(entry, "nozzle_uid", nozzle_uid) &&
                text_member_equals(entry, "source_profile_name", machine_profile_name)) {
                return;
            }
        }
    }
    throw_project_settings_error("no Zorvik target machine binding for " + label + " (native profile '" +
                                 std::string(machine_profile_name) + "')");
}

}  // namespace zorvik
