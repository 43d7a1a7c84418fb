/*
 * Fills a project's flush settings from a dialect's flush_volume_defaults: a load/unload vector
 * repeated for each slot, nozzle multiplier arrays padded to the nozzle count, and a flush matrix
 * that is then built or only checked. A number from the defaults is written as its text form when
 * every value already in the project is text. That choice is made at most once per call, through a
 * flag that is filled on the first number met. apply_project_flush_volumes runs the defaults with
 * matrix building on, and for a palette request may then call build_flush_matrix again with one
 * nozzle.
 */
#include "source_materials/flush_volumes.hpp"

#include <optional>
#include <string>

#include "common/input_readers.hpp"
#include "slots/slots.hpp"
#include "source_materials/palette_rules.hpp"
#include "source_materials/source_materials.hpp"

namespace zorvik {
namespace {

// An empty array passes because no element breaks the rule, while an array holding a number or a
// nested array fails.
bool is_text_or_text_array(const json& value) {
    // A compact matrix holds texts only (matrix_of_cells).
    if (value.is_string() || is_compact_matrix(value)) return true;
    if (!value.is_array()) return false;
    for (const json& element : value) {
        if (!element.is_string()) return false;
    }
    return true;
}

// Saved projects hold every value as text; a number from the defaults written into one would
// be the only number there, which slicers read as a broken setting.
bool holds_only_text(const json& project) {
    // A project with no members counts as all text, so defaults written into it become text.
    for (const auto& [key, value] : project.items()) {
        if (!is_text_or_text_array(value)) return false;
    }
    return true;
}

// The member pointer picks the kind test, for example &json::is_array. A missing key already fails
// in at(), before the kind is checked.
const json& defaults_member(const json& defaults, const char* key, bool (json::*is_kind)() const noexcept,
                            const char* kind) {
    const json& member = defaults.at(key);
    if (!(member.*is_kind)()) {
        throw_project_settings_error(std::string("package_dialect.flush_volume_defaults.") + key + " must be " + kind);
    }
    return member;
}

}  // namespace

void apply_flush_volume_defaults(json& project, const json& package_dialect, std::uint64_t slot_count,
                                 bool build_matrix, MatrixForm form) {
    // Without defaults, or with zero slots, nothing is written and no matrix is checked.
    if (!package_dialect.contains("flush_volume_defaults") || slot_count == 0) return;
    const json& defaults = package_dialect.at("flush_volume_defaults");
    const bool per_nozzle = defaults.value("matrix_per_nozzle", false);
    // With per-nozzle defaults the project must hold nozzle_diameter; for example two diameters
    // give every multiplier array two entries.
    const std::uint64_t nozzle_count = per_nozzle ? project.at("nozzle_diameter").size() : 1;
    check_flush_counts(slot_count, nozzle_count);
    std::optional<bool> only_text;  // looked at once, and only when the defaults hold a number
    // Non-numbers pass through unchanged. For a text-only project, 140 becomes "140". Because the
    // flag is filled on the first number, the test sees the project as it is at that point.
    const auto project_form = [&](const json& value) {
        if (!value.is_number()) return value;
        if (!only_text) only_text = holds_only_text(project);
        return *only_text ? json(value.dump()) : value;
    };

    // An existing vector is kept. A new one repeats the volumes once per slot: volumes [70, 70]
    // with 3 slots give 6 entries.
    if (!project.contains("flush_volumes_vector")) {
        const json& volumes = defaults_member(defaults, "load_unload_volumes", &json::is_array, "an array");
        check_slot_count(volumes.size(), "package_dialect.flush_volume_defaults.load_unload_volumes", "volumes");
        json vector = json::array();
        vector.get_ref<json::array_t&>().reserve(volumes.size() * slot_count);
        for (std::uint64_t slot = 0; slot < slot_count; ++slot) {
            for (const json& volume : volumes) vector.push_back(project_form(volume));
        }
        project["flush_volumes_vector"] = std::move(vector);
    }

    // The multipliers object is required even when the vector was already present.
    const json& multipliers = defaults_member(defaults, "nozzle_multipliers", &json::is_object, "an object");
    for (const auto& [key, value] : multipliers.items()) {
        const json per_nozzle_value = project_form(value);
        const auto existing = project.find(key);
        if (existing == project.end()) {
            // A missing key gets the default once per nozzle.
            project[key] = repeat_value(per_nozzle_value, nozzle_count);
            continue;
        }
        // Older saves hold a one-nozzle machine's multiplier as a plain text: that text is the first nozzle's value.
        if (existing->is_string()) *existing = json::array({std::move(*existing)});
        // After the text is wrapped, an array shorter than the nozzle count is padded with the
        // default, and a longer one is left as it is.
        if (!existing->is_array()) throw_project_settings_error("project." + key + " must be an array");
        while (existing->size() < nozzle_count) existing->push_back(per_nozzle_value);
    }

    // An existing matrix is neither rebuilt nor checked.
    if (project.contains("flush_volumes_matrix")) return;
    if (build_matrix) build_flush_matrix(project, slot_count, nozzle_count, form);
    // Either way, a matrix that could not be made from the vector is refused with the same
    // message.
    const bool built = build_matrix ? project.contains("flush_volumes_matrix")
                                    : flush_matrix_buildable(project, slot_count, nozzle_count);
    if (!built) {
        throw_project_settings_error("project.flush_volumes_vector must contain load/unload volumes for each material");
    }
}

void apply_project_flush_volumes(json& project, const json& request, const json& target, MatrixForm form) {
    apply_flush_volume_defaults(project, target.at("package_dialect"), project_slot_count(project), true, form);
    // Only a request with a palette that neither merges sources nor keeps the source material
    // settings takes the one-nozzle palette matrix.
    const bool palette = request.is_object() && request.contains("source_materials") &&
                         !request.contains("merge_sources") &&
                         !request.value("preserve_source_material_settings", false);
    if (!palette) return;
    if (read_palette_rules(target).palette_flush_matrix_one_nozzle) build_flush_matrix(project, project_slot_count(project), 1, form);
}

}  // namespace zorvik
