/*
 * Reads the target's package_dialect.source_palette object into a PaletteRules, keeping every
 * default when either object is absent or not an object. Each boolean member comes from read_flag.
 * first_variant_per_slot comes from a string member: "always" or "compact" picks that mode, and
 * any other text or type leaves never.
 */
#include "source_materials/palette_rules.hpp"

#include <string_view>

#include "common/value_readers.hpp"

namespace zorvik {
namespace {

bool read_flag(const json& flags, std::string_view key) {
    const auto flag = flags.find(key);
    // Only a present boolean true turns a flag on: a string "true" or the number 1 reads as off.
    return flag != flags.end() && flag->is_boolean() && flag->get<bool>();
}

}  // namespace

PaletteRules read_palette_rules(const json& target) {
    PaletteRules rules;
    const json* dialect = find_member_of_kind(target, "package_dialect", MemberKind::object);
    const json* flags = dialect == nullptr ? nullptr : find_member_of_kind(*dialect, "source_palette", MemberKind::object);
    if (flags == nullptr) return rules;
    rules.registry_source_compacts = read_flag(*flags, "registry_source_compacts");
    rules.normalised_difference_list = read_flag(*flags, "normalised_difference_list");
    // The match is exact, so "compact" selects compact while "Compact" or a number leaves the
    // default never.
    if (const auto variant = flags->find("first_variant_per_slot"); variant != flags->end() && variant->is_string()) {
        const std::string& text = variant->get_ref<const std::string&>();
        if (text == "always") rules.first_variant_per_slot = PaletteRules::FirstVariant::always;
        if (text == "compact") rules.first_variant_per_slot = PaletteRules::FirstVariant::compact;
    }
    rules.compact_per_extruder_groups = read_flag(*flags, "compact_per_extruder_groups");
    rules.native_slot_fields = read_flag(*flags, "native_slot_fields");
    rules.untyped_slots_take_default_profile = read_flag(*flags, "untyped_slots_take_default_profile");
    rules.palette_flush_matrix_one_nozzle = read_flag(*flags, "palette_flush_matrix_one_nozzle");
    return rules;
}

}  // namespace zorvik
