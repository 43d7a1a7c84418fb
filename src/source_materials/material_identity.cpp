#include "source_materials/material_identity.hpp"

#include "project_settings/input_readers.hpp"
#include "source_import/value_readers.hpp"

namespace zorvik {
namespace {

std::string alphanumeric_bytes(std::string_view text) {
    std::string kept;
    for (const char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) kept.push_back(c);
    }
    return kept;
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace

std::string trim_text(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(blanks);
    return std::string(text.substr(first, last - first + 1));
}

std::string upper_ascii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

std::string source_material_type(const json& entry) {
    if (!entry.is_object()) throw_project_settings_error("each source_materials slot must be an object");
    const auto explicit_type = entry.find("material_type");
    if (explicit_type != entry.end() && !explicit_type->is_null()) {
        if (!explicit_type->is_string()) throw_project_settings_error("source_materials.material_type must be text");
        return trim_text(explicit_type->get_ref<const std::string&>());
    }
    const auto name_member = entry.find("name");
    const std::string name = name_member == entry.end() ? std::string() : json_value_text(*name_member);
    const std::string upper = upper_ascii(name);
    if (contains(upper, "PETG")) {
        const std::string letters = alphanumeric_bytes(upper);
        if (contains(letters, "PETGCF")) return "PETG-CF";
        if (contains(letters, "PETGHF")) return "PETG HF";
        if (contains(upper, "TRANSLUCENT") || contains(upper, "TRANSPARENT") || contains(name, "\xE9\x80\x8F\xE6\x98\x8E")) {
            return "PETG Translucent";
        }
        return "PETG Basic";
    }
    if (contains(upper, "PLA")) return "PLA Basic";
    return {};
}

}  // namespace zorvik
