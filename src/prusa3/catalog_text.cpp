#include "prusa3/catalog_text.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/json_parse_dom.hpp"

namespace zorvik {

namespace dom = simdjson::dom;

struct Prusa3CatalogPatches {
    JsonParseScratch scratch;  // holds the parsed text the held-back values point into
    std::optional<dom::element> base;
    std::map<const json*, dom::element> by_source;
};

namespace {

// The catalog's name in the library's refusals.
constexpr std::string_view catalog_label = "native source catalog";

constexpr std::array<std::string_view, 1> held_back_members = {"config_patch"};

// One source built in one pass without its config_patch; a repeated member keeps its last value,
// as the library's.
json build_source(dom::element source, std::optional<dom::element>& patch) {
    patch = last_member(source.get_object().value_unsafe(), "config_patch");
    std::optional<json> built = build_json_document(source, nullptr, held_back_members);
    return built ? std::move(*built) : build_json_part(source, catalog_label);
}

json build_sources(dom::element sources, Prusa3CatalogPatches& patches) {
    if (sources.type() != dom::element_type::ARRAY) return build_json_part(sources, catalog_label);
    json built = json::array();
    std::vector<std::optional<dom::element>> held_back;
    const dom::array list = sources.get_array().value_unsafe();
    for (const dom::element source : list) {
        std::optional<dom::element>& patch = held_back.emplace_back();
        const bool object = source.type() == dom::element_type::OBJECT;
        built.push_back(object ? build_source(source, patch) : build_json_part(source, catalog_label));
    }
    // Keyed once the array is complete, when its elements no longer move.
    for (std::size_t index = 0; index < held_back.size(); ++index) {
        if (!held_back[index]) continue;
        patches.by_source.emplace(&built.at(index), *held_back[index]);
    }
    return built;
}

// A part built as build_json_part builds it, its replaced members null; a repeated member keeps
// its last value, as the library's.
json build_unreplaced(dom::element value, const Prusa3ReplacedMembers& replaced) {
    if (replaced.members.empty() || value.type() != dom::element_type::OBJECT) {
        return build_json_part(value, catalog_label);
    }
    json built = json::object();
    const dom::object members = value.get_object().value_unsafe();
    for (const dom::key_value_pair member : members) {
        const Prusa3ReplacedMembers* inner = find_replaced_member(replaced, member.key);
        json& slot = built[std::string(member.key)];
        if (inner == nullptr) {
            slot = build_json_part(member.value, catalog_label);
        } else if (!inner->replaced) {
            slot = build_unreplaced(member.value, *inner);
        } else {
            slot = nullptr;
        }
    }
    return built;
}

// Levels of arrays and objects in a value, counted as the patch's checks count them (an empty
// one counts), walked without recursion.
std::size_t nesting_of(dom::element value) {
    std::size_t deepest = 0;
    std::vector<std::pair<dom::element, std::size_t>> pending{{value, 0}};
    while (!pending.empty()) {
        const auto [node, level] = pending.back();
        pending.pop_back();
        if (node.type() == dom::element_type::OBJECT) {
            deepest = std::max(deepest, level + 1);
            const dom::object members = node.get_object().value_unsafe();
            for (const dom::key_value_pair member : members) pending.emplace_back(member.value, level + 1);
        } else if (node.type() == dom::element_type::ARRAY) {
            deepest = std::max(deepest, level + 1);
            const dom::array elements = node.get_array().value_unsafe();
            for (const dom::element element : elements) pending.emplace_back(element, level + 1);
        }
    }
    return deepest;
}

// The text of an operation's member as the built operation holds it (its last value), when a text.
std::optional<std::string_view> text_member(dom::object operation, std::string_view name) {
    const std::optional<dom::element> member = last_member(operation, name);
    if (!member || member->type() != dom::element_type::STRING) return std::nullopt;
    return member->get_string().value_unsafe();
}

}  // namespace

json parse_prusa3_catalog(std::string_view text, std::shared_ptr<Prusa3CatalogPatches>& patches) {
    patches = std::make_shared<Prusa3CatalogPatches>();
    // Read where it lies: a copy would be one more large block for the call to take and give back.
    const std::optional<dom::element> root =
        numbers_read_apart(text) ? std::nullopt : parse_json_dom_in_place(text, patches->scratch);
    if (!root || root->type() != dom::element_type::OBJECT) {
        patches.reset();
        return parse_json(text);
    }
    json catalog = json::object();
    // Only the last `sources` and `base` count, as the library keeps a repeated member's last value.
    std::optional<dom::element> sources;
    const dom::object members = root->get_object().value_unsafe();
    for (const dom::key_value_pair member : members) {
        if (member.key == "sources") {
            sources = member.value;
        } else if (member.key == "base") {
            patches->base = member.value;
        } else {
            catalog[std::string(member.key)] = build_json_part(member.value, catalog_label);
        }
    }
    // Moving the array into the catalog keeps its elements where they are.
    if (sources) catalog["sources"] = build_sources(*sources, *patches);
    return catalog;
}

void check_prusa3_catalog_base(const Prusa3CatalogPatches* patches, const json& catalog) {
    if (patches == nullptr || !patches->base) static_cast<void>(catalog.at("base"));
}

json prusa3_catalog_base(const Prusa3CatalogPatches* patches, const json& catalog,
                         const Prusa3ReplacedMembers& replaced) {
    return patches != nullptr && patches->base ? build_unreplaced(*patches->base, replaced)
                                               : copy_unreplaced(catalog.at("base"), replaced);
}

// A source without a patch of its own lacks it in the document too, so the library words the lookup.
json prusa3_source_patch(const Prusa3CatalogPatches* patches, const json& source) {
    if (patches == nullptr) return source.at("config_patch");
    const auto found = patches->by_source.find(&source);
    if (found == patches->by_source.end()) return source.at("config_patch");
    return build_json_part(found->second, catalog_label);
}

std::optional<std::vector<Prusa3PlainReplacement>> find_plain_replacements(const Prusa3CatalogPatches* patches,
                                                                          const json& source) {
    if (patches == nullptr) return std::nullopt;
    const auto found = patches->by_source.find(&source);
    if (found == patches->by_source.end() || found->second.type() != dom::element_type::ARRAY) return std::nullopt;
    std::vector<Prusa3PlainReplacement> replacements;
    const dom::array operations = found->second.get_array().value_unsafe();
    for (const dom::element element : operations) {
        if (element.type() != dom::element_type::OBJECT) return std::nullopt;
        const dom::object operation = element.get_object().value_unsafe();
        const std::optional<std::string_view> op = text_member(operation, "op");
        const std::optional<std::string_view> path = text_member(operation, "path");
        const std::optional<dom::element> value = last_member(operation, "value");
        const bool plain = path && path->starts_with('/') && path->find('~') == std::string_view::npos;
        if (op != "replace" || !plain || !value) {
            return std::nullopt;
        }
        replacements.push_back({*path, nesting_of(*value)});
    }
    return replacements;
}

bool same_prusa3_source(const Prusa3CatalogPatches* patches, const json& first, const json& second) {
    // A parsed value holds no NaN, so each source equals itself.
    if (&first == &second) return true;
    // Equal without their held-back patches; a source built whole compared its own already.
    if (first != second) return false;
    const auto held_back = [&](const json& source) -> std::optional<json> {
        if (patches == nullptr || !patches->by_source.contains(&source)) return std::nullopt;
        return prusa3_source_patch(patches, source);
    };
    return held_back(first) == held_back(second);
}

}  // namespace zorvik
