/*
 * Writes a patched project as compact text without building the whole document. Members of the
 * simdjson object that no patched member replaces are stably sorted by key, and each run of equal
 * keys keeps only its last entry. These are merged in a single pass with the patched members, and
 * each kept member is converted on its own just before it is written.
 */
#include "wipe_tower/patched_project_text.hpp"

#include <algorithm>
#include <string_view>
#include <vector>

#include "common/json_parse_dom.hpp"
#include "common/json_text_writer.hpp"

namespace zorvik {

std::string write_patched_project(simdjson::dom::object project, const json& patched, std::size_t size_hint) {
    const json::object_t& replacements = patched.get_ref<const json::object_t&>();
    std::vector<simdjson::dom::key_value_pair> members;
    members.reserve(project.size());
    for (const simdjson::dom::key_value_pair member : project) {
        // A replaced key is dropped in every occurrence, so none of its old values survive.
        if (!replacements.contains(member.key)) members.push_back(member);
    }
    // The library's order: keys by their bytes, a repeated key once, with its last value.
    std::stable_sort(members.begin(), members.end(),
                     [](const auto& a, const auto& b) { return a.key < b.key; });
    // True for the last entry of a run of equal keys; the stable sort keeps text order inside a
    // run, so for keys a, a, b only the second a is written.
    const auto last_of_key = [&](std::size_t at) {
        return at + 1 == members.size() || members[at + 1].key != members[at].key;
    };

    CompactTextWriter writer(size_hint + 4096);
    char separator = '{';
    std::string key;
    auto replacement = replacements.begin();
    const auto put = [&](const std::string& name, const json& value) {
        writer.verbatim(std::string_view(&separator, 1));
        separator = ',';
        writer.key(name);
        writer.value(value);
    };
    for (std::size_t at = 0; at < members.size(); ++at) {
        if (!last_of_key(at)) continue;
        // Patched members whose keys sort before this one are written first.
        for (; replacement != replacements.end() && std::string_view(replacement->first) < members[at].key;
             ++replacement) {
            put(replacement->first, replacement->second);
        }
        key.assign(members[at].key);
        put(key, build_json_part(members[at].value, "project settings"));
    }
    for (; replacement != replacements.end(); ++replacement) put(replacement->first, replacement->second);
    // A pending '{' means no member was written, so the object is emitted as "{}".
    writer.verbatim(separator == '{' ? "{}" : "}");
    return writer.take();
}

}  // namespace zorvik
