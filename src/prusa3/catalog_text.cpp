#include "prusa3/catalog_text.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/json_parse_dom.hpp"
#include "prusa3/prusa3.hpp"

namespace zorvik {

namespace dom = simdjson::dom;

// A source of the sources array as read, and its held-back patch once the source is built.
struct HeldSource {
    dom::element reading;
    std::optional<dom::element> patch;
};

struct Prusa3CatalogPatches {
    JsonParseScratch scratch;  // holds the parsed text the held-back values point into
    std::optional<dom::element> base;
    // By position in the catalog's sources array, whose first element is `first_source`.
    std::vector<HeldSource> sources;
    const json* first_source = nullptr;
};

namespace {

// The catalog's name in the library's refusals.
constexpr std::string_view catalog_label = "native source catalog";

constexpr std::array<std::string_view, 1> held_back_members = {"config_patch"};

// One source built in one pass without its config_patch; a repeated member keeps its last value,
// as the library's.
json build_source(dom::element source, std::optional<dom::element>& patch) {
    if (source.type() != dom::element_type::OBJECT) return build_json_part(source, catalog_label);
    patch = last_member(source.get_object().value_unsafe(), "config_patch");
    std::optional<json> built = build_json_document(source, nullptr, held_back_members);
    return built ? std::move(*built) : build_json_part(source, catalog_label);
}

// The array with each source unbuilt: a discarded value, which no reading gives, stands in its place.
json hold_sources(dom::element sources, Prusa3CatalogPatches& patches) {
    if (sources.type() != dom::element_type::ARRAY) return build_json_part(sources, catalog_label);
    const dom::array list = sources.get_array().value_unsafe();
    for (const dom::element source : list) patches.sources.push_back({source, std::nullopt});
    json held(json::value_t::array);
    held.get_ref<json::array_t&>().assign(patches.sources.size(), json(json::value_t::discarded));
    // Moving the array into the catalog keeps its elements where they are.
    if (!held.empty()) patches.first_source = &held.front();
    return held;
}

// The held reading of a source of the catalog's sources array, or null for any other value.
const HeldSource* held_source(const Prusa3CatalogPatches* patches, const json& source) {
    if (patches == nullptr || patches->first_source == nullptr) return nullptr;
    const std::less<const json*> before;
    const json* first = patches->first_source;
    if (before(&source, first) || !before(&source, first + patches->sources.size())) return nullptr;
    return &patches->sources[static_cast<std::size_t>(&source - first)];
}

// The held-back patch of a built source, if it has one.
const dom::element* held_patch(const Prusa3CatalogPatches* patches, const json& source) {
    const HeldSource* held = held_source(patches, source);
    return held != nullptr && held->patch ? &*held->patch : nullptr;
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
    // Most values are texts or numbers: they are told without a walk.
    if (value.type() != dom::element_type::OBJECT && value.type() != dom::element_type::ARRAY) return 0;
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

// An operation of a held-back patch as the built operation holds it: its op and path when texts,
// its value, and how many members it has.
struct HeldOperation {
    std::optional<std::string_view> op;
    std::optional<std::string_view> path;
    std::optional<dom::element> value;
    std::size_t members = 0;
};

// The operation an element of a held-back patch is, or nothing where it is no object.
std::optional<HeldOperation> held_operation(dom::element element) {
    if (element.type() != dom::element_type::OBJECT) return std::nullopt;
    const dom::object operation = element.get_object().value_unsafe();
    return HeldOperation{last_text_member(operation, "op"), last_text_member(operation, "path"),
                         last_member(operation, "value"), operation.size()};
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
    if (sources) catalog["sources"] = hold_sources(*sources, *patches);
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

namespace {

// A source without a patch of its own lacks it in the document too, so the library words the lookup.
json prusa3_source_patch(const Prusa3CatalogPatches* patches, const json& source) {
    const dom::element* patch = held_patch(patches, source);
    if (patch == nullptr) return source.at("config_patch");
    return build_json_part(*patch, catalog_label);
}

}  // namespace

Prusa3Patch prusa3_source_patch_to_apply(const Prusa3CatalogPatches* patches, const json& source) {
    const auto built_whole = [&]() -> Prusa3Patch { return {std::nullopt, prusa3_source_patch(patches, source)}; };
    const dom::element* patch = held_patch(patches, source);
    if (patch == nullptr || patch->type() != dom::element_type::ARRAY) return built_whole();
    std::vector<Prusa3PlainOperation> plain;
    std::vector<dom::element> values;
    const dom::array operations = patch->get_array().value_unsafe();
    for (const dom::element element : operations) {
        const std::optional<HeldOperation> operation = held_operation(element);
        // Any other member, a repeated one or one of another kind leaves the patch to be built whole.
        if (!operation || operation->members != 3 || !operation->op || !operation->path || !operation->value) {
            return built_whole();
        }
        plain.push_back({*operation->op, *operation->path, json()});
        values.push_back(*operation->value);
    }
    // Values are built once the patch is known to be plain.
    for (std::size_t index = 0; index < plain.size(); ++index) {
        plain[index].value = build_json_part(values[index], catalog_label);
    }
    return {std::move(plain), json()};
}

std::optional<std::vector<Prusa3PlainReplacement>> find_plain_replacements(const Prusa3CatalogPatches* patches,
                                                                          const json& source) {
    const dom::element* patch = held_patch(patches, source);
    if (patch == nullptr || patch->type() != dom::element_type::ARRAY) return std::nullopt;
    std::vector<Prusa3PlainReplacement> replacements;
    const dom::array operations = patch->get_array().value_unsafe();
    for (const dom::element element : operations) {
        const std::optional<HeldOperation> operation = held_operation(element);
        if (!operation || operation->op != "replace" || !operation->path || !is_plain_member_path(*operation->path) ||
            !operation->value) {
            return std::nullopt;
        }
        replacements.push_back({*operation->path, nesting_of(*operation->value)});
    }
    return replacements;
}

bool same_prusa3_source(const Prusa3CatalogPatches* patches, const json& first, const json& second) {
    // A parsed value holds no NaN, so each source equals itself.
    if (&first == &second) return true;
    // Equal without their held-back patches; a source built whole compared its own already.
    if (first != second) return false;
    const auto held_back = [&](const json& source) -> std::optional<json> {
        if (held_patch(patches, source) == nullptr) return std::nullopt;
        return prusa3_source_patch(patches, source);
    };
    return held_back(first) == held_back(second);
}

const json& build_prusa3_source(Prusa3CatalogPatches* patches, json& sources, std::size_t index) {
    json& stored = sources.at(index);
    if (!stored.is_discarded()) return stored;
    // Only a held array stands unbuilt, and its element's reading is held at its position.
    HeldSource& held = patches->sources[index];
    stored = build_source(held.reading, held.patch);
    return stored;
}

std::optional<Prusa3Hardware> unbuilt_source_hardware(const Prusa3CatalogPatches* patches, const json& source) {
    if (!source.is_discarded()) return std::nullopt;
    const HeldSource* held = held_source(patches, source);
    if (held == nullptr || held->reading.type() != dom::element_type::OBJECT) return std::nullopt;
    // Read in one pass; a repeated member keeps its last value, as the library's.
    std::optional<dom::element> machine, nozzle;
    const dom::object members = held->reading.get_object().value_unsafe();
    for (const dom::key_value_pair member : members) {
        if (member.key == "machine_uid") machine = member.value;
        if (member.key == "nozzle_uid") nozzle = member.value;
    }
    if (!machine || !nozzle || machine->type() != dom::element_type::STRING ||
        nozzle->type() != dom::element_type::STRING) {
        return std::nullopt;
    }
    return Prusa3Hardware{machine->get_string().value_unsafe(), nozzle->get_string().value_unsafe()};
}

}  // namespace zorvik
