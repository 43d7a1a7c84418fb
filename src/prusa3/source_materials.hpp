#pragma once

#include <functional>
#include <string>

#include "common/json_parse.hpp"

namespace zorvik {

// The material types a machine's catalog configurations load ("PLA, PETG"), which the refusal of
// a palette slot on a built-in configuration names; asked for only when a slot is refused.
using Prusa3LoadedTypes = std::function<std::string()>;

// Fills the first requested slots of a normalised project from the native slots the request
// picks (filament_source_slots, else the slots whose presets serve the palette's materials),
// recolours them and applies per-slot material overrides; the native slot capacity stays. With
// `loaded`, the configuration is a built-in one, and a slot no native preset serves is refused
// with the materials the machine loads and how to choose among them.
void apply_prusa3_source_materials(json& project, const json& request, const json& target,
                                   const Prusa3LoadedTypes& loaded = {});

// Refuses process or material preset names that differ from the native configuration's.
void check_prusa3_native_preset_names(const json& container, const json& request);

}  // namespace zorvik
