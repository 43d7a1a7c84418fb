/*
 * Decides which native material slot feeds each requested palette slot. prusa3_material_type maps
 * a palette type through the target's type_aliases. prusa3_slot_serves_type then compares the
 * result with a slot's filament_type and, where type_presets names a preset for the type, with
 * that slot's preset name. plan_prusa3_palette_slots starts every slot on itself. It then tries a
 * slot loading the entry's named profile, then any slot serving its type, each time preferring the
 * slot's own index.
 */
#include "prusa3/palette_slots.hpp"

#include <optional>

#include "common/value_readers.hpp"
#include "prusa3/prusa3.hpp"

namespace zorvik {
namespace {

// The preset name of a native slot, or null where its entry is no object or names none.
const json& preset_name(const json& materials, std::size_t slot) {
    // A function-local static, so the reference returned for a non-object entry stays valid after
    // the call.
    static const json none;
    const json& material = materials.at(slot);
    return material.is_object() ? value_or_null(material, "name") : none;
}

// The first slot that `fits`, its own first.
template <typename Fits>
std::optional<std::uint64_t> first_fitting(std::size_t own, std::size_t count, Fits fits) {
    // Own slot first, then ascending without it: with own 2, a fit at 0 and 2 gives 2, and a fit
    // at 0 and 3 gives 0.
    if (fits(own)) return own;
    for (std::size_t slot = 0; slot < count; ++slot) {
        if (slot != own && fits(slot)) return slot;
    }
    return std::nullopt;
}

}  // namespace

std::string prusa3_material_type(const json& type, const json& target) {
    static const json no_aliases = json::object();
    const json& aliases = member_or(target.at("material_settings_contract"), "type_aliases", no_aliases);
    // A non-text type is refused here, so callers past this point may take the type as a string.
    if (!type.is_string()) return type.get<std::string>();  // the library's refusal
    const std::string& text = type.get_ref<const std::string&>();
    const auto alias = aliases.find(text);
    // A type with no alias passes through unchanged.
    return alias == aliases.end() ? text : alias->get<std::string>();
}

bool prusa3_slot_serves_type(const json& type, const json& materials, const json& filament, std::size_t slot,
                             const json& target) {
    const std::string native = prusa3_material_type(type, target);
    const auto types = filament.find("filament_type");
    // A missing or non-array filament_type, a slot past its end or another native type all mean
    // the slot does not serve.
    if (types == filament.end() || !types->is_array() || slot >= types->size() || types->at(slot) != native) {
        return false;
    }
    static const json no_presets = json::object();
    const json& presets = member_or(target.at("material_settings_contract"), "type_presets", no_presets);
    // The preset lookup uses the palette's own type, not the aliased one, so a type aliased to
    // another native type can still ask for its own preset.
    const auto preset = presets.find(type.get_ref<const std::string&>());
    // With no preset for the type, a matching filament_type is enough; otherwise the slot must
    // exist in materials and load exactly that preset.
    return preset == presets.end() || (slot < materials.size() && preset_name(materials, slot) == *preset);
}

std::vector<std::uint64_t> plan_prusa3_palette_slots(const json& palette, std::size_t requested, const json& materials,
                                                     const json& filament, const json& target) {
    std::vector<std::uint64_t> sources;
    sources.reserve(requested);
    for (std::size_t slot = 0; slot < requested; ++slot) {
        // The own slot is pushed first and only replaced when a better one is found, so every
        // early continue leaves it in place.
        sources.push_back(slot);
        if (slot >= palette.size() || !palette.at(slot).is_object()) continue;
        const json& entry = palette.at(slot);
        const auto type = entry.find("material_type");
        const bool typed = type != entry.end() && !type->is_null();
        // A null or absent type serves everywhere, while a non-text type keeps the own slot for
        // the application to refuse.
        if (typed && !type->is_string()) continue;
        const auto serves = [&](std::size_t native) {
            return !typed || prusa3_slot_serves_type(*type, materials, filament, native, target);
        };
        std::optional<std::uint64_t> chosen;
        if (const auto name = entry.find("native_filament_profile_name"); name != entry.end()) {
            chosen = first_fitting(slot, materials.size(), [&](std::size_t native) {
                return preset_name(materials, native) == *name && serves(native);
            });
        }
        // Without a type, serves is always true and the own slot is chosen; a named profile no
        // serving slot loads falls back to this type search.
        if (!chosen) chosen = first_fitting(slot, materials.size(), serves);
        if (chosen) sources.back() = *chosen;
    }
    return sources;
}

}  // namespace zorvik
