/*
 * Applies a request's process overrides to a native configuration through the target's process
 * contract. apply_prusa3_process_override maps the request key through "aliases" to a native
 * field. It rewrites the value through the field's "enum_aliases" and checks it against the field
 * spec. A field that already holds a different value fails; otherwise it records the checked value
 * in the shared context. route_prusa3_process_override then writes the value into print_settings
 * and, for fields overridable per tool, into every tool of toolprint_settings.
 */
#include "prusa3/process_override.hpp"

#include <algorithm>

#include "common/message_excerpt.hpp"
#include "prusa3/native_project.hpp"
#include "prusa3/override_value.hpp"

namespace zorvik {
namespace {

std::string native_field_name(const json& contract, const std::string& key) {
    const auto aliases = contract.find("aliases");
    // Aliases apply only when they form an object; an alias that is not text fails with the
    // library's type error, and a key without one is used as it is.
    if (aliases != contract.end() && aliases->is_object()) {
        if (const auto alias = aliases->find(key); alias != aliases->end()) return alias->get<std::string>();
    }
    return key;
}

const json* find_field(const json& contract, const std::string& name) {
    const auto fields = contract.find("fields");
    // A missing or non-object "fields" makes every name unknown.
    if (fields == contract.end() || !fields->is_object()) return nullptr;
    const auto field = fields->find(name);
    return field == fields->end() ? nullptr : &*field;
}

// An enum alias rewrites a request value, named by its text, before the check.
json apply_enum_alias(const json& contract, const std::string& field, const json& value) {
    const auto aliases = contract.find("enum_aliases");
    if (aliases == contract.end() || !aliases->is_object()) return value;
    const auto by_value = aliases->find(field);
    if (by_value == aliases->end() || !by_value->is_object()) return value;
    // A non-text value is looked up by its compact JSON text, so the number 1 matches an alias
    // keyed "1".
    const std::string text = value.is_string() ? value.get<std::string>() : dump_compact(value);
    const auto replacement = by_value->find(text);
    return replacement == by_value->end() ? value : *replacement;
}

std::size_t tool_count_of(const json& value) {
    if (value.is_array() || value.is_object()) return value.size();
    // Null holds no tools, any other scalar counts as one.
    return value.is_null() ? 0 : 1;
}

// Writes a checked value into print_settings, and per tool for fields set per tool.
void route_prusa3_process_override(json& configuration, const std::string& name, const json& value,
                                   const json& target) {
    const json& contract = target.at("process_settings_contract");
    // A name that is already a native field is not mapped again: aliases never chain.
    const std::string field = find_field(contract, name) ? name : native_field_name(contract, name);
    const json* spec = find_field(contract, field);
    // Fails before anything is written.
    if (!spec) throw_prusa3_error("unsupported process override '" + quote_excerpt(field) + "' [sdk_not_supported]");
    const json checked = check_native_override_value(value, *spec);
    configuration.at("print_settings")[field] = checked;
    const json& levels = spec->at("overrides_in");
    json& per_tool = configuration.at("toolprint_settings");
    // Nothing goes per tool unless the field lists "Tool" in overrides_in and toolprint_settings
    // has at least one member.
    if (std::find(levels.begin(), levels.end(), json("Tool")) == levels.end() || per_tool.empty()) return;
    // The tool count comes from the first per-tool member: if it holds three values, the field
    // gets three copies of the checked value.
    const std::size_t tools = tool_count_of(per_tool.begin().value());
    per_tool[field] = json(json::array_t(tools, checked));
}

}  // namespace

void apply_prusa3_process_override(Prusa3OverrideContext& context, const std::string& key, const json& value) {
    const json& contract = context.target.at("process_settings_contract");
    // Unlike the routing step, the key is always mapped through the aliases, even when it names a
    // field itself.
    const std::string field = native_field_name(contract, key);
    const json* spec = find_field(contract, field);
    if (!spec) throw_prusa3_error("unsupported process override '" + quote_excerpt(key) + "' [sdk_not_supported]");
    json checked;
    try {
        checked = check_native_override_value(apply_enum_alias(contract, field, value), *spec);
    } catch (const std::exception& error) {
        // Every failure from the alias or the check is rethrown with the native field name in
        // front.
        throw_prusa3_error("process field '" + field + "': " + error.what());
    }
    // Two request keys aliased to one field may repeat a value: 0.2 then 0.2 passes, while 0.2
    // then 0.3 fails.
    if (const auto earlier = context.applied.find(field); earlier != context.applied.end() && *earlier != checked) {
        throw_prusa3_error("conflicting aliases for native field '" + field + "'");
    }
    context.applied[field] = checked;
    route_prusa3_process_override(context.configuration, field, checked, context.target);
}

}  // namespace zorvik
