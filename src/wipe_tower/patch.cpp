#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "common/json_parse_dom.hpp"
#include "common/message_excerpt.hpp"
#include "prusa3/prusa3.hpp"
#include "wipe_tower/decimal_text.hpp"
#include "wipe_tower/json_no_duplicates.hpp"
#include "wipe_tower/patch_text.hpp"
#include "wipe_tower/patched_project_text.hpp"
#include "wipe_tower/wipe_tower.hpp"
#include "wipe_tower/wipe_tower_error.hpp"
#include "wipe_tower/wipe_tower_inputs.hpp"

namespace zorvik {
namespace {

// Changed project keys, kept in byte order so the difference list grows in a fixed order.
using ChangedKeys = std::set<std::string>;

// The whole patch belongs to the PrusaSlicer 3 code; whatever it throws reaches the caller
// as a WipeTowerError with the same message.
json patch_prusa3(json project, const json& settings) {
    try {
        return apply_prusa3_wipe_tower(std::move(project), settings);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& error) {
        throw_wipe_tower_error(error.what());
    }
}

void write_positions(json& project, const WipeTowerDialect& dialect, const std::vector<WipeTowerPosition>& positions,
                     ChangedKeys& changed) {
    std::vector<json> xs = read_coordinate_array(project, dialect.x_key);
    std::vector<json> ys = read_coordinate_array(project, dialect.y_key);
    if (xs.size() != ys.size()) throw_wipe_tower_error("wipe tower x/y plate counts differ");
    std::unordered_set<std::uint64_t> seen;
    for (const auto& position : positions) {
        if (!seen.insert(position.plate_index).second) {
            throw_wipe_tower_error("wipe tower plate_index occurs more than once");
        }
        // A project without plate coordinates gets its first slot; no other slot is ever made.
        if (xs.empty() && position.plate_index == 0) {
            xs.emplace_back("");
            ys.emplace_back("");
        }
        if (position.plate_index >= xs.size()) {
            throw_wipe_tower_error("wipe tower plate_index " + std::to_string(position.plate_index) +
                                   " has no existing coordinate slot");
        }
        const auto slot = static_cast<std::size_t>(position.plate_index);
        xs[slot] = format_wipe_tower_number(position.x_mm, position.x_mm_negative_zero);
        ys[slot] = format_wipe_tower_number(position.y_mm, position.y_mm_negative_zero);
    }
    project[dialect.x_key] = std::move(xs);
    project[dialect.y_key] = std::move(ys);
    changed.insert(dialect.x_key);
    changed.insert(dialect.y_key);
}

// Adds the changed keys to element 0 of the process difference list; the other elements
// belong to other settings and stay as they are.
void record_differences(json& project, const std::string& key, const ChangedKeys& changed) {
    const auto list = project.find(key);
    if (list == project.end() || !list->is_array()) {
        throw_wipe_tower_error("wipe tower requires the existing process difference-list entry");
    }
    if (list->empty()) throw_wipe_tower_error("wipe tower process difference-list entry is missing");
    json& entry = list->at(0);
    if (!entry.is_string()) throw_wipe_tower_error("wipe tower process difference-list entry must be text");

    // Views of the list's pieces: a long list is neither copied piece by piece nor hashed.
    const auto& text = entry.get_ref<const std::string&>();
    std::vector<std::string_view> pieces;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find(';', start), text.size());
        if (end > start) pieces.emplace_back(text.data() + start, end - start);
        start = end + 1;
    }
    std::vector<std::string_view> added;
    for (const auto& changed_key : changed) {
        if (std::find(pieces.begin(), pieces.end(), changed_key) == pieces.end()) added.push_back(changed_key);
    }
    pieces.insert(pieces.end(), added.begin(), added.end());
    entry = join_strings_semicolon(pieces);
}

// The inputs beside the project, parsed in the order their faults are reported.
struct PatchInputs {
    json settings_document;
    json dialect_document;
    bool prusa3 = false;  // the dialect hands the whole patch to the PrusaSlicer 3 code
};

PatchInputs parse_patch_inputs(std::string_view settings_json, std::string_view dialect_json) {
    PatchInputs inputs{parse_json_no_duplicates(settings_json, true), parse_json_no_duplicates(dialect_json, true)};
    inputs.prusa3 = inputs.dialect_document.is_object() && is_prusa3_target(inputs.dialect_document);
    return inputs;
}

struct PatchPlan {
    WipeTowerDialect dialect;
    WipeTowerSettings settings;
};

// The dialect and settings read, once the project is known to be an object.
PatchPlan read_patch_plan(std::string_view settings_json, const PatchInputs& inputs) {
    // The JSON library reads "-0" as integer zero, so a negative-zero plate index is only
    // visible in the raw text.
    if (scan_plate_index_negative_zero(settings_json)) {
        throw_wipe_tower_error("wipe tower plate_index must be a nonnegative integer");
    }
    WipeTowerDialect dialect = parse_wipe_tower_dialect(inputs.dialect_document);
    WipeTowerSettings settings =
        parse_wipe_tower_settings(inputs.settings_document, scan_negative_zero_settings(settings_json));
    return {std::move(dialect), std::move(settings)};
}

// Every member the patch reads or writes: the rest of the project passes through unread.
std::array<std::string_view, 7> patched_keys(const WipeTowerDialect& dialect) {
    return {dialect.wall_type_key, dialect.enabled_key, dialect.width_key, dialect.rotation_key,
            dialect.x_key,         dialect.y_key,       dialect.process_difference_key};
}

void apply_patch(json& project, const PatchPlan& plan) {
    const WipeTowerDialect& dialect = plan.dialect;
    const WipeTowerSettings& settings = plan.settings;
    ChangedKeys changed;
    if (settings.wall_type) {
        const auto value = dialect.wall_type_values.find(*settings.wall_type);
        if (value == dialect.wall_type_values.end()) {
            throw_wipe_tower_error("wipe tower dialect does not support wall_type '" + quote_excerpt(*settings.wall_type) +
                                   "'");
        }
        project[dialect.wall_type_key] = value->second;
        changed.insert(dialect.wall_type_key);
    }
    if (settings.enabled) {
        project[dialect.enabled_key] = *settings.enabled ? "1" : "0";
        changed.insert(dialect.enabled_key);
    }
    if (settings.width_mm) {
        project[dialect.width_key] = format_wipe_tower_number(*settings.width_mm, false);
        changed.insert(dialect.width_key);
    }
    if (settings.rotation_deg) {
        project[dialect.rotation_key] =
            format_wipe_tower_number(*settings.rotation_deg, settings.rotation_deg_negative_zero);
        changed.insert(dialect.rotation_key);
    }
    if (!settings.positions.empty()) write_positions(project, dialect, settings.positions, changed);
    if (dialect.record_process_differences && !changed.empty()) {
        record_differences(project, dialect.process_difference_key, changed);
    }
}

}  // namespace

std::string patch_wipe_tower(std::string_view project_json, std::string_view settings_json,
                             std::string_view dialect_json) {
    // The project is read without building the library's document of it: only the members the
    // patch touches are built, and every other member is written from the reading one at a time.
    simdjson::dom::document reading;
    std::optional<simdjson::dom::element> root;
    {
        JsonParseScratch scratch;
        root = parse_json_dom_kept(project_json, scratch, reading);
    }
    if (!root) {
        return dump_compact(
            patch_wipe_tower_document(parse_json_no_duplicates(project_json, false), settings_json, dialect_json));
    }
    const PatchInputs inputs = parse_patch_inputs(settings_json, dialect_json);
    if (inputs.prusa3) {
        return dump_compact(patch_prusa3(build_json_part(*root, "project settings"), inputs.settings_document));
    }
    if (!root->is_object()) throw_wipe_tower_error("project settings must be an object");
    const PatchPlan plan = read_patch_plan(settings_json, inputs);
    const std::array<std::string_view, 7> keys = patched_keys(plan.dialect);
    std::optional<json> patched = build_json_document(*root, nullptr, keys, NamedMembers::only_built);
    if (!patched) {
        return dump_compact(
            patch_wipe_tower_document(build_json_part(*root, "project settings"), settings_json, dialect_json));
    }
    apply_patch(*patched, plan);
    return write_patched_project(root->get_object().value_unsafe(), *patched, project_json.size());
}

json patch_wipe_tower_document(json project, std::string_view settings_json, std::string_view dialect_json) {
    const PatchInputs inputs = parse_patch_inputs(settings_json, dialect_json);
    if (inputs.prusa3) return patch_prusa3(std::move(project), inputs.settings_document);
    if (!project.is_object()) throw_wipe_tower_error("project settings must be an object");
    apply_patch(project, read_patch_plan(settings_json, inputs));
    return project;
}

}  // namespace zorvik
