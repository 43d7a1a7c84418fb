#include "project_settings/result.hpp"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/input_readers.hpp"
#include "slots/compact_matrix.hpp"

namespace zorvik {
namespace {

// Project keys the host reads without parsing the project, in the order they are copied.
constexpr std::array<std::string_view, 39> effective_setting_keys = {
    "version",
    "printer_settings_id",
    "printer_model",
    "printer_variant",
    "nozzle_diameter",
    "printable_area",
    "printable_height",
    "print_settings_id",
    "curr_bed_type",
    "layer_height",
    "initial_layer_print_height",
    "initial_layer_height",
    "sparse_infill_density",
    "sparse_infill_pattern",
    "brim_type",
    "brim_width",
    "enable_prime_tower",
    "prime_tower_width",
    "prime_tower_brim_width",
    "prime_tower_rib_wall",
    "prime_tower_rib_width",
    "prime_tower_extra_rib_length",
    "prime_tower_fillet_wall",
    "prime_tower_infill_gap",
    "wipe_tower_wall_type",
    "wipe_tower_rib_width",
    "wipe_tower_extra_rib_length",
    "wipe_tower_fillet_wall",
    "wipe_tower_cone_angle",
    "wipe_tower_rotation_angle",
    "wipe_tower_x",
    "wipe_tower_y",
    "bed_exclude_area",
    "extruder_printable_area",
    "filament_prime_volume",
    "prime_volume",
    "flush_volumes_vector",
    "filament_change_length",
    "filament_diameter",
};

json metadata_defaults(const json& dialect, const json& binding, json& properties) {
    json defaults = {{"plate_value", require_text(binding, "plate_value", "build plate")},
                     {"sidecar_bed_value", require_text(binding, "sidecar_value", "build plate")},
                     {"identify_id", "1"},
                     {"plate_summary", false}};
    if (!dialect.is_object()) return defaults;
    const auto found = dialect.find("metadata_components");
    if (found == dialect.end() || !found->is_object()) return defaults;
    const json& components = *found;
    defaults["identify_id"] = components.value("identify_id", std::string("1"));
    defaults["plate_summary"] = components.contains("plate_summary");
    if (components.value("slice_uuid", false)) {
        defaults["slice_uuid_seed_prefix"] = require_text(components, "slice_uuid_seed_prefix", "metadata components");
    }
    const auto build_items = components.find("build_item_properties");
    if (build_items != components.end()) {
        if (!build_items->is_object()) {
            throw_project_settings_error_owned(
                "package dialect metadata_components.build_item_properties must be an object");
        }
        properties = *build_items;
    }
    return defaults;
}

// The bytes of an 8-byte word equal to `byte`, each marked by its top bit.
std::uint64_t bytes_equal(std::uint64_t word, unsigned char byte) {
    constexpr std::uint64_t low = 0x7F7F7F7F7F7F7F7Full;
    const std::uint64_t x = word ^ (0x0101010101010101ull * byte);
    return ~(((x & low) + low) | x | low);
}

// The project text is the JSON library's own compact writing: valid UTF-8 whose control
// characters are escaped already, so as a JSON string only its quotes and backslashes are. They
// are counted a word at a time, the text holding a quote every few bytes.
std::size_t project_text_escapes(std::string_view text) {
    std::size_t escapes = 0;
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + at, sizeof word);
        // One top bit per byte to count: gathered into the top byte by one multiplication.
        const std::uint64_t marks = (bytes_equal(word, '"') | bytes_equal(word, '\\')) >> 7;
        escapes += static_cast<std::size_t>((marks * 0x0101010101010101ull) >> 56);
    }
    for (; at < text.size(); ++at) escapes += static_cast<std::size_t>(text[at] == '"' || text[at] == '\\');
    return escapes;
}

void append_project_text(std::string& out, std::string_view text, std::size_t escapes) {
    const std::size_t start = out.size();
    out.resize(start + text.size() + escapes + 2);
    char* next = out.data() + start;
    *next++ = '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') *next++ = '\\';
        *next++ = c;
    }
    *next = '"';
}

}  // namespace

json build_effective_settings(const json& project, std::string_view material_mode, std::string_view machine_uid,
                              std::string_view nozzle_uid, std::string_view build_plate_uid) {
    json effective = {{"material_mode", material_mode},
                      {"machine_uid", machine_uid},
                      {"nozzle_uid", nozzle_uid},
                      {"build_plate_uid", build_plate_uid}};
    if (!project.is_object()) return effective;
    for (std::string_view key : effective_setting_keys) {
        const auto found = project.find(key);
        if (found != project.end()) effective[std::string(key)] = *found;
    }
    return effective;
}

json build_composition_result(json project, const json& dialect, const json& binding, json wipe_tower_dialect,
                              json effective_settings) {
    json properties = json::object();
    json defaults = metadata_defaults(dialect, binding, properties);
    return json{{"project_settings_json", std::move(project)},
                {"wipe_tower_dialect", std::move(wipe_tower_dialect)},
                {"build_item_properties", std::move(properties)},
                {"metadata_defaults", std::move(defaults)},
                {"effective_settings", std::move(effective_settings)}};
}

std::string write_composition_result_text(const json& result) {
    const auto project = result.is_object() ? result.find("project_settings_json") : result.end();
    if (project == result.end() || project->is_string()) return dump_compact(result);
    const std::string project_text = write_project_text(*project);
    const std::size_t escapes = project_text_escapes(project_text);
    // The other members are written first, so that the text is allocated once at its full size.
    std::vector<std::string> members;
    std::size_t size = 2 + project_text.size() + escapes + 2;
    for (auto member = result.begin(); member != result.end(); ++member) {
        std::string written = dump_compact(json(member.key())) + ':';
        if (member != project) written += dump_compact(*member);
        size += written.size() + 1;
        members.push_back(std::move(written));
    }
    std::string text;
    text.reserve(size);
    text.push_back('{');
    std::size_t position = 0;
    for (auto member = result.begin(); member != result.end(); ++member, ++position) {
        if (position != 0) text.push_back(',');
        text += members[position];
        if (member == project) append_project_text(text, project_text, escapes);
    }
    text.push_back('}');
    return text;
}

}  // namespace zorvik
