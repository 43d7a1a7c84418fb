#include "prusa3/catalog_patch.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "prusa3/native_project.hpp"

namespace zorvik {
namespace {

struct Extent {
    std::size_t depth = 0;   // levels of arrays and objects; a scalar has none
    std::size_t values = 0;  // every value, the containers included
};

// Walks without recursion; stops counting once `value_limit` is passed.
Extent measure(const json& value, std::size_t value_limit) {
    // Most values are texts or numbers: they are told without a walk.
    if (!value.is_structured()) return {0, 1};
    Extent extent;
    std::vector<std::pair<const json*, std::size_t>> pending{{&value, 0}};
    while (!pending.empty()) {
        const auto [node, level] = pending.back();
        pending.pop_back();
        if (++extent.values > value_limit) break;
        if (!node->is_structured()) continue;
        extent.depth = std::max(extent.depth, level + 1);
        for (const json& child : *node) pending.emplace_back(&child, level + 1);
    }
    return extent;
}

const std::string* text_member(const json& operation, const char* key) {
    const auto found = operation.find(key);
    return found != operation.end() && found->is_string() ? &found->get_ref<const std::string&>() : nullptr;
}

// The value an add, replace or copy would place in the document, when it can be found; an
// operation that cannot run is left to the JSON library to refuse.
const json* inserted_value(const json& document, const json& operation, const std::string& op) {
    if (op == "add" || op == "replace") {
        const auto value = operation.find("value");
        return value == operation.end() ? nullptr : &*value;
    }
    if (op != "copy") return nullptr;
    const std::string* from = text_member(operation, "from");
    if (from == nullptr) return nullptr;
    try {
        const json::json_pointer pointer(*from);
        return document.contains(pointer) ? &document.at(pointer) : nullptr;
    } catch (const json::exception&) {
        return nullptr;
    }
}

// A path as the library reads it, or nothing for a malformed one: the library reports that
// when the operation runs.
std::optional<json::json_pointer> read_pointer(const std::string& path) {
    try {
        return json::json_pointer(path);
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

// The library takes for granted that an existing parent holds members; below a scalar it
// would silently do nothing, so such a destination is refused with its own lookup error.
void check_parent(const json& document, const json::json_pointer* pointer) {
    if (pointer == nullptr || pointer->empty()) return;
    try {
        const json::json_pointer parent = pointer->parent_pointer();
        if (document.contains(parent)) {
            const json& held = document.at(parent);
            if (!held.is_structured() && !held.is_null()) static_cast<void>(document.at(*pointer));
        }
    } catch (const json::out_of_range&) {
        throw;
    } catch (const json::exception&) {
        // An ill-formed array index is the library's to report when the operation runs.
    }
}

// Refused before `value` is placed at `path` (read as `pointer`, null where malformed): a
// destination below a plain value, a document nested deeper than max_json_depth, and copies
// beyond the budget.
void check_insertion(const json& document, std::string_view path, const json::json_pointer* pointer,
                     const json& value, bool copies, std::size_t& copy_budget) {
    check_parent(document, pointer);
    const Extent extent = measure(value, copies ? copy_budget : std::numeric_limits<std::size_t>::max());
    if (copies) {
        if (extent.values > copy_budget) {
            throw_prusa3_error("native configuration patch copies more than " +
                               std::to_string(max_patch_copied_values) + " values");
        }
        copy_budget -= extent.values;
    }
    if (prusa3_patch_nests_too_deep(path, extent.depth)) {
        throw_prusa3_error("native configuration patch nests deeper than " + std::to_string(max_json_depth) +
                           " levels");
    }
}

void run_single(json& document, json operation) {
    json single = json::array();
    single.push_back(std::move(operation));
    document.patch_inplace(single);
}

// The library moves by removing the value and then adding it; array elements shift in
// between, so the destination's parent is only known after the removal. The move runs here
// as those two steps, with the library's own lookups and errors in its order.
void run_move(json& document, const std::string& path, const std::string& from, std::size_t& copy_budget) {
    const json::json_pointer pointer(path);
    json value = document.at(json::json_pointer(from));
    run_single(document, {{"op", "remove"}, {"path", from}});
    check_insertion(document, path, &pointer, value, false, copy_budget);
    run_single(document, {{"op", "add"}, {"path", path}, {"value", std::move(value)}});
}

// The object whose member a plain path names, when the document's objects reach it.
json* find_plain_parent_object(json& document, std::string_view path) {
    if (!is_plain_member_path(path)) return nullptr;
    const std::size_t slash = path.rfind('/');
    json* parent = slash == 0 ? &document : find_plain_member(document, path.substr(0, slash));
    return parent != nullptr && parent->is_object() ? parent : nullptr;
}

// A replacement of a member, or an addition to an object, that a plain path reaches needs none of
// the pointer lookups: the library places the value there as this does. False where neither applies.
bool place_at_plain_path(json& document, std::string_view op, std::string_view path, json& value,
                         std::size_t& copy_budget) {
    if (json* member = op == "replace" ? find_plain_member(document, path) : nullptr) {
        check_insertion(document, path, nullptr, value, false, copy_budget);
        *member = std::move(value);
        return true;
    }
    if (json* object = op == "add" ? find_plain_parent_object(document, path) : nullptr) {
        check_insertion(document, path, nullptr, value, false, copy_budget);
        (*object)[std::string(path.substr(path.rfind('/') + 1))] = std::move(value);
        return true;
    }
    return false;
}

void run_operation(json& document, json& operation, std::size_t& copy_budget) {
    const std::string* op = operation.is_object() ? text_member(operation, "op") : nullptr;
    const std::string* path = operation.is_object() ? text_member(operation, "path") : nullptr;
    if (op != nullptr && path != nullptr) {
        if (const std::string* from = text_member(operation, "from"); *op == "move" && from != nullptr) {
            run_move(document, *path, *from, copy_budget);
            return;
        }
        if (const auto value = operation.find("value");
            value != operation.end() && place_at_plain_path(document, *op, *path, *value, copy_budget)) {
            return;
        }
        if (const json* value = inserted_value(document, operation, *op); value != nullptr) {
            const std::optional<json::json_pointer> pointer = read_pointer(*path);
            check_insertion(document, *path, pointer ? &*pointer : nullptr, *value, *op == "copy", copy_budget);
            if (*op == "replace") {
                // What the library runs for a replace with its members present, the value moved
                // rather than copied: the same pointer, lookup and errors.
                if (!pointer) static_cast<void>(json::json_pointer(*path));
                document.at(*pointer) = std::move(operation.at("value"));
                return;
            }
        }
    }
    run_single(document, std::move(operation));
}

// A plain operation runs as run_operation runs the object it stands for, which is built only
// where neither plain placement applies.
void run_plain_operation(json& document, Prusa3PlainOperation& operation, std::size_t& copy_budget) {
    if (place_at_plain_path(document, operation.op, operation.path, operation.value, copy_budget)) return;
    json built(json::value_t::object);
    built["op"] = operation.op;
    built["path"] = operation.path;
    built["value"] = std::move(operation.value);
    run_operation(document, built, copy_budget);
}

// The search for replaced members serves the few plain operations of catalog sources: it stops
// at any operation it would have to read more closely (an escaped or malformed path, an unknown
// operation) and after a bound that a crafted patch cannot make it pass.
constexpr std::size_t max_searched_operations = 64;

// A path the search can compare as text: empty (the whole document) or "/"-separated names
// without escapes, which the library reads as the text shows them.
std::optional<std::string_view> plain_path(std::optional<std::string_view> path) {
    if (!path || (!path->empty() && !is_plain_member_path(*path))) return std::nullopt;
    return path;
}

std::optional<std::string_view> text_view(const json& operation, const char* key) {
    const std::string* text = text_member(operation, key);
    return text == nullptr ? std::nullopt : std::optional<std::string_view>(*text);
}

// What the search reads of an operation: its texts (where they are texts) and whether it has a value.
struct OperationFacts {
    std::optional<std::string_view> op, path, from;
    bool has_value = false;
};

void add_replaced_member(Prusa3ReplacedMembers& replaced, std::string_view path) {
    Prusa3ReplacedMembers* node = &replaced;
    while (!path.empty()) {
        path.remove_prefix(1);
        const std::string_view name = path.substr(0, path.find('/'));
        path.remove_prefix(name.size());
        auto member = std::find_if(node->members.begin(), node->members.end(),
                                   [&](const auto& entry) { return entry.first == name; });
        if (member == node->members.end()) member = node->members.insert(member, {name, {}});
        node = &member->second;
    }
    node->replaced = true;
}

}  // namespace

Prusa3ReplacedMembers find_replaced_members(const std::vector<Prusa3Patch>& patches) {
    Prusa3ReplacedMembers replaced;
    // Every path an operation has read or written so far; a replacement overlapping none is the first.
    std::vector<std::string_view> touched;
    // False where the search stops.
    const auto search = [&](const OperationFacts& operation) {
        const std::optional<std::string_view> path = plain_path(operation.path);
        if (!operation.op || !path) return false;
        if (*operation.op == "move" || *operation.op == "copy") {
            const std::optional<std::string_view> from = plain_path(operation.from);
            if (!from) return false;
            touched.push_back(*from);
        } else if (*operation.op == "replace") {
            const bool first = std::none_of(touched.begin(), touched.end(), [&](std::string_view earlier) {
                return prusa3_paths_overlap(earlier, *path);
            });
            if (first && !path->empty() && operation.has_value) add_replaced_member(replaced, *path);
        } else if (*operation.op != "add" && *operation.op != "remove" && *operation.op != "test") {
            return false;
        }
        touched.push_back(*path);
        return true;
    };
    for (const Prusa3Patch& patch : patches) {
        if (patch.plain) {
            for (const Prusa3PlainOperation& operation : *patch.plain) {
                if (touched.size() >= max_searched_operations) return replaced;
                if (!search({operation.op, operation.path, std::nullopt, true})) return replaced;
            }
            continue;
        }
        if (!patch.built.is_array()) return replaced;
        for (const json& operation : patch.built) {
            if (touched.size() >= max_searched_operations || !operation.is_object()) return replaced;
            if (!search({text_view(operation, "op"), text_view(operation, "path"), text_view(operation, "from"),
                         operation.contains("value")})) {
                return replaced;
            }
        }
    }
    return replaced;
}

bool prusa3_patch_nests_too_deep(std::string_view path, std::size_t depth) {
    const auto levels = static_cast<std::size_t>(std::count(path.begin(), path.end(), '/'));
    return levels + depth > max_json_depth;
}

bool is_plain_member_path(std::string_view path) {
    return path.starts_with('/') && path.find('~') == std::string_view::npos;
}

const json* find_plain_member(const json& document, std::string_view path) {
    if (!is_plain_member_path(path)) return nullptr;
    const json* node = &document;
    while (!path.empty()) {
        path.remove_prefix(1);
        const std::string_view name = path.substr(0, path.find('/'));
        path.remove_prefix(name.size());
        if (!node->is_object()) return nullptr;
        const auto& members = node->get_ref<const json::object_t&>();
        const auto found = members.find(name);
        if (found == members.end()) return nullptr;
        node = &found->second;
    }
    return node;
}

json* find_plain_member(json& document, std::string_view path) {
    return const_cast<json*>(find_plain_member(std::as_const(document), path));
}

bool prusa3_paths_overlap(std::string_view first, std::string_view second) {
    if (first.size() > second.size()) std::swap(first, second);
    return second.starts_with(first) && (second.size() == first.size() || second[first.size()] == '/');
}

const Prusa3ReplacedMembers* find_replaced_member(const Prusa3ReplacedMembers& replaced, std::string_view key) {
    for (const auto& [name, member] : replaced.members) {
        if (name == key) return &member;
    }
    return nullptr;
}

json copy_unreplaced(const json& document, const Prusa3ReplacedMembers& replaced) {
    if (replaced.members.empty() || !document.is_object()) return document;
    json copy = json::object();
    auto& members = copy.get_ref<json::object_t&>();
    for (const auto& [key, value] : document.get_ref<const json::object_t&>()) {
        const Prusa3ReplacedMembers* member = find_replaced_member(replaced, key);
        if (member == nullptr) {
            members.emplace_hint(members.end(), key, value);
        } else {
            members.emplace_hint(members.end(), key, member->replaced ? json() : copy_unreplaced(value, *member));
        }
    }
    return copy;
}

void apply_bounded_json_patch(json& document, Prusa3Patch patch, std::size_t& copy_budget) {
    if (patch.plain) {
        for (Prusa3PlainOperation& operation : *patch.plain) run_plain_operation(document, operation, copy_budget);
        return;
    }
    if (!patch.built.is_array()) {
        document.patch_inplace(patch.built);  // the library's own refusal
        return;
    }
    for (json& operation : patch.built) run_operation(document, operation, copy_budget);
}

}  // namespace zorvik
