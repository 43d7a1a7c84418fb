#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/input_readers.hpp"
#include "common/json_parse_dom.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zorvik {

bool numbers_read_apart(std::string_view text) {
    const auto ends_number = [&](std::size_t at) {
        if (at + 2 == text.size()) return true;
        switch (text[at + 2]) {
            case ' ': case '\t': case '\n': case '\r': case ',': case ']': case '}': return true;
            default: return false;
        }
    };
    std::size_t at = 0;
#if defined(__SSE2__)
    // Versions and file names hold many a "-0" that ends no number: sixteen places are compared at
    // once, and only a "-0" found is looked at.
    const __m128i dash = _mm_set1_epi8('-');
    const __m128i zero = _mm_set1_epi8('0');
    for (; at + 16 < text.size(); at += 16) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at + 1));
        auto found = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(first, dash), _mm_cmpeq_epi8(second, zero))));
        for (; found != 0; found &= found - 1) {
            if (ends_number(at + static_cast<std::size_t>(std::countr_zero(found)))) return true;
        }
    }
#endif
    for (at = text.find("-0", at); at != std::string_view::npos; at = text.find("-0", at + 2)) {
        if (ends_number(at)) return true;
    }
    return false;
}

namespace {

namespace dom = simdjson::dom;

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// Texts the two readers could take apart, left to the library: unless the caller checks the
// numbers itself, a "-0" (see numbers_read_apart). A NUL byte needs no search: simdjson refuses
// it wherever it stands, and the library then words the refusal.
bool left_to_library(std::string_view text, bool numbers_checked_by_caller) {
    return text.empty() || (!numbers_checked_by_caller && numbers_read_apart(text));
}

// Builds the library's document from simdjson's, with the library's types: a non-negative
// integer is unsigned, a negative one signed, a number with a fraction or an exponent a float;
// a repeated key keeps its last value. Iterative: one open container per level. The unbuilt
// members of the top-level object are passed by unread: simdjson refuses a container holding
// anything at its depth limit, so no reading nests deeper than the library reads.
class DocumentBuilder {
public:
    DocumentBuilder(DuplicateKeys* duplicates, std::span<const std::string_view> members, NamedMembers named,
                    std::span<const std::string_view> kept)
        : duplicates_(duplicates), members_(members), named_(named), kept_(kept) {
        if (named != NamedMembers::unbuilt) return;
        for (std::string_view name : members) {
            if (name.find('/') == std::string_view::npos) continue;
            NamedPath& path = paths_.emplace_back();
            for (std::size_t end = 0; end != std::string_view::npos; ++path.count) {
                end = name.find('/');
                if (path.count < part_levels) path.parts[path.count] = name.substr(0, end);
                name.remove_prefix(end == std::string_view::npos ? name.size() : end + 1);
            }
        }
        parts_named_ = !paths_.empty();
    }

    // False when the document nests deeper than the library reads.
    bool build(dom::element root, json& result) {
        const auto at_root = [&](auto&&... value) -> json& { return result = json(value...); };
        // An array of plain values (most profile members) never opens a second level.
        if (root.type() == dom::element_type::OBJECT ||
            (root.type() == dom::element_type::ARRAY && holds_container(root.get_array().value_unsafe()))) {
            open_.reserve(levels_reserved);
        }
        if (!place(root, at_root)) return false;
        while (!open_.empty()) {
            // `place` may open a container and move the stack: nothing of `top` is used after it.
            Open& top = open_.back();
            if (top.is_object) {
                if (top.next_member == top.end_member) {
                    open_.pop_back();
                    continue;
                }
                const dom::key_value_pair member = *top.next_member;
                ++top.next_member;
                const std::size_t level = open_.size();
                if (level == 1 && is_unbuilt(member.key)) continue;
                if (parts_named_ && level <= part_levels) {
                    const bool below = level == 1 || parts_below_[level - 2];
                    path_[level - 1] = member.key;
                    if (below && level > 1 && names_path(level, true)) continue;
                    if (level < part_levels) parts_below_[level - 1] = below && names_path(level, false);
                }
                json::object_t& object = *top.object;
                const auto in_object = [&](auto&&... value) -> json& {
                    const std::size_t before = object.size();
                    // Packaged documents list their keys mostly in order: the hint makes each such
                    // insertion constant.
                    const auto slot = object.emplace_hint(object.end(), std::piecewise_construct,
                                                          std::forward_as_tuple(member.key),
                                                          std::forward_as_tuple(value...));
                    if (object.size() == before) {
                        if (duplicates_ != nullptr) {
                            duplicates_->repeated = true;
                            duplicates_->repeated_key = std::string(member.key);
                        }
                        slot->second = json(value...);
                    }
                    return slot->second;
                };
                if (!place(member.value, in_object)) return false;
            } else {
                if (top.next_element == top.end_element) {
                    open_.pop_back();
                    continue;
                }
                const dom::element element = *top.next_element;
                ++top.next_element;
                if (parts_named_ && open_.size() < part_levels) parts_below_[open_.size() - 1] = false;
                json::array_t& array = *top.array;
                const auto in_array = [&](auto&&... value) -> json& { return array.emplace_back(value...); };
                if (!place(element, in_array)) return false;
            }
        }
        return true;
    }

private:
    struct Open {
        bool is_object = false;
        json::object_t* object = nullptr;
        json::array_t* array = nullptr;
        dom::object::iterator next_member, end_member;
        dom::array::iterator next_element, end_element;
    };

    // Room for the levels most documents hold in one block, kept below 1 KiB: a larger request
    // makes the allocator first gather up every small block freed before it.
    static constexpr std::size_t levels_reserved = 1000 / sizeof(Open);

    static bool holds_container(dom::array elements) {
        return std::any_of(elements.begin(), elements.end(), [](dom::element element) {
            return element.type() == dom::element_type::OBJECT || element.type() == dom::element_type::ARRAY;
        });
    }

    bool is_unbuilt(std::string_view key) const {
        const bool named = std::find(members_.begin(), members_.end(), key) != members_.end();
        return named == (named_ == NamedMembers::unbuilt);
    }

    // Whether a name starts with the keys being built down to `level`: those keys alone when
    // `whole`, more after them when not; a key kept is not named by a last part "*".
    bool names_path(std::size_t level, bool whole) const {
        return std::any_of(paths_.begin(), paths_.end(), [&](const NamedPath& path) {
            if (whole ? path.count != level : path.count <= level) return false;
            for (std::size_t at = 0; at < level; ++at) {
                if (path.parts[at] != path_[at] && path.parts[at] != "*") return false;
            }
            return !whole || path.parts[level - 1] != "*" ||
                   std::find(kept_.begin(), kept_.end(), path_[level - 1]) == kept_.end();
        });
    }

    // Adds `value` through `add`, which constructs the library's value where it goes from what it
    // is given: a scalar, or an empty container whose members follow.
    template <typename Add>
    bool place(dom::element value, const Add& add) {
        switch (value.type()) {
            case dom::element_type::OBJECT: {
                if (open_.size() == max_json_depth) return false;
                const dom::object object = value.get_object().value_unsafe();
                json& slot = add(json::value_t::object);
                Open& open = open_.emplace_back();
                open.is_object = true;
                open.object = slot.get_ptr<json::object_t*>();
                open.next_member = object.begin();
                open.end_member = object.end();
                return true;
            }
            case dom::element_type::ARRAY: {
                if (open_.size() == max_json_depth) return false;
                const dom::array array = value.get_array().value_unsafe();
                json& slot = add(json::value_t::array);
                Open& open = open_.emplace_back();
                open.array = slot.get_ptr<json::array_t*>();
                open.array->reserve(array.size());
                open.next_element = array.begin();
                open.end_element = array.end();
                return true;
            }
            case dom::element_type::INT64: {
                const std::int64_t number = value.get_int64().value_unsafe();
                if (number < 0) {
                    add(static_cast<json::number_integer_t>(number));
                } else {
                    add(static_cast<json::number_unsigned_t>(number));
                }
                return true;
            }
            case dom::element_type::UINT64:
                add(static_cast<json::number_unsigned_t>(value.get_uint64().value_unsafe()));
                return true;
            case dom::element_type::DOUBLE:
                add(static_cast<json::number_float_t>(value.get_double().value_unsafe()));
                return true;
            case dom::element_type::STRING:
                add(value.get_string().value_unsafe());
                return true;
            case dom::element_type::BOOL:
                add(value.get_bool().value_unsafe());
                return true;
            case dom::element_type::NULL_VALUE:
                add(nullptr);
                return true;
        }
        return false;
    }

    DuplicateKeys* duplicates_;
    std::span<const std::string_view> members_;
    NamedMembers named_;
    std::span<const std::string_view> kept_;
    // Names may be paths of members below the top level, up to part_levels keys long: each is
    // kept split into its keys (those past part_levels uncounted).
    static constexpr std::size_t part_levels = 3;
    struct NamedPath {
        std::array<std::string_view, part_levels> parts;
        std::size_t count = 0;
    };
    std::vector<NamedPath> paths_;
    bool parts_named_ = false;
    std::array<std::string_view, part_levels> path_;  // the key of the member being built at each level
    // Whether some name is a path below the member or element being built at each level.
    std::array<bool, part_levels - 1> parts_below_{};
    std::vector<Open> open_;
};

}  // namespace

// The parser keeps its buffers between texts and grows them only for a longer one; the text is
// copied into a padded buffer kept as long, since simdjson reads a little past its end.
struct JsonParseBuffers {
    dom::parser parser;
    std::string padded;
};

namespace {

// How parse_into takes its text: copied into the scratch's padded buffer, or read where it lies
// (followed by json_dom_padding readable bytes) with its numbers left to the caller.
enum class TextPlace { copied, in_place };

// The parse of the text into `document` (null: the parser's own), or nothing on any refusal.
// `nesting` caps the levels of a scratch's parser when the scratch is first used; a parser
// allowing more than `nesting` reads nothing.
std::optional<dom::element> parse_into(std::string_view text, JsonParseScratch& scratch, dom::document* document,
                                       std::size_t nesting = max_json_depth, TextPlace place = TextPlace::copied) {
    if (left_to_library(text, place == TextPlace::in_place)) return std::nullopt;
    // The library skips one leading byte-order mark; simdjson reads none.
    if (text.starts_with(byte_order_mark)) text.remove_prefix(byte_order_mark.size());
    if (!scratch.buffers) {
        auto buffers = std::make_shared<JsonParseBuffers>();
        // simdjson does not count an empty innermost container against its limit, so a document
        // one level deeper than its limit may pass: with the library's limit none deeper passes.
        if (buffers->parser.allocate(text.size(), nesting) != simdjson::SUCCESS) return std::nullopt;
        scratch.buffers = std::move(buffers);
    }
    JsonParseBuffers& buffers = *scratch.buffers;
    if (buffers.parser.max_depth() > nesting) return std::nullopt;
    if (place == TextPlace::copied) {
        buffers.padded.reserve(text.size() + simdjson::SIMDJSON_PADDING);
        buffers.padded.assign(text);
        text = buffers.padded;
    }
    dom::element root;
    // Any refusal (ill-formed UTF-8, control characters in strings, integers beyond 64 bits,
    // numbers out of a double's range, deeper nesting, trailing text) is the library's to word.
    dom::document& into = document != nullptr ? *document : buffers.parser.doc;
    if (buffers.parser.parse_into_document(into, text.data(), text.size(), false).get(root) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    return root;
}

}  // namespace

std::optional<dom::element> parse_json_dom(std::string_view text, JsonParseScratch& scratch) {
    return parse_into(text, scratch, nullptr);
}

std::optional<dom::element> parse_json_dom_in_place(std::string_view text, JsonParseScratch& scratch) {
    return parse_into(text, scratch, nullptr, max_json_depth, TextPlace::in_place);
}

std::optional<dom::element> parse_json_dom_kept(std::string_view text, JsonParseScratch& scratch,
                                               dom::document& document) {
    // With an empty innermost container simdjson passes one level more than its limit: one below
    // the library's limit keeps every document the library refuses as too deep from being read.
    return parse_into(text, scratch, &document, max_json_depth - 1);
}

std::optional<json> build_json_document(dom::element root, DuplicateKeys* duplicates,
                                        std::span<const std::string_view> members, NamedMembers named,
                                        std::span<const std::string_view> kept) {
    DuplicateKeys seen;
    DocumentBuilder builder(duplicates != nullptr ? &seen : nullptr, members, named, kept);
    json result;
    if (!builder.build(root, result)) return std::nullopt;
    if (duplicates != nullptr && seen.repeated) *duplicates = std::move(seen);
    return result;
}

std::optional<json> parse_json_fast(std::string_view text, DuplicateKeys* duplicates, JsonParseScratch* scratch) {
    if (scratch != nullptr) {
        const std::optional<dom::element> root = parse_json_dom(text, *scratch);
        if (!root) return std::nullopt;
        return build_json_document(*root, duplicates);
    }
    // A text read once lands in a document of its own: the parser's buffers and the padded copy go
    // before the library's document is built, so a large text's peak holds little beyond the two documents.
    dom::document document;
    std::optional<dom::element> root;
    {
        JsonParseScratch own;
        root = parse_into(text, own, &document);
    }
    if (!root) return std::nullopt;
    return build_json_document(*root, duplicates);
}

json build_json_part(dom::element value, std::string_view label) {
    std::optional<json> built = build_json_document(value, nullptr);
    if (!built) {
        throw_project_settings_error("invalid " + std::string(label) +
                                     " JSON: [json.exception.parse_error.101] parse error: nesting exceeds 512 levels");
    }
    return std::move(*built);
}

namespace {

// Objects up to this size are searched for a repeat among their keys; larger ones through a set.
constexpr std::size_t small_object = 32;

// One open container of the search; an object's keys so far are those of `keys` from `keys_from` on,
// or, once it is large, `many`.
struct RepeatLevel {
    bool is_object = false;
    dom::object::iterator next_member, end_member;
    dom::array::iterator next_element, end_element;
    std::size_t keys_from = 0;
    std::unordered_set<std::string_view> many;
};

// Depth first in document order without recursion, as the build meets keys: a key before anything
// inside its value.
std::optional<std::string_view> last_repeat(dom::element root) {
    std::optional<std::string_view> last;
    std::vector<RepeatLevel> open;
    std::vector<std::string_view> keys;
    const auto enter = [&](dom::element value) {
        if (value.type() == dom::element_type::OBJECT) {
            const dom::object object = value.get_object().value_unsafe();
            RepeatLevel& level = open.emplace_back();
            level.is_object = true;
            level.next_member = object.begin();
            level.end_member = object.end();
            level.keys_from = keys.size();
        } else if (value.type() == dom::element_type::ARRAY) {
            const dom::array array = value.get_array().value_unsafe();
            RepeatLevel& level = open.emplace_back();
            level.next_element = array.begin();
            level.end_element = array.end();
        }
    };
    enter(root);
    while (!open.empty()) {
        RepeatLevel& top = open.back();
        if (!top.is_object) {
            if (top.next_element == top.end_element) {
                open.pop_back();
                continue;
            }
            const dom::element element = *top.next_element;
            ++top.next_element;
            enter(element);
            continue;
        }
        if (top.next_member == top.end_member) {
            keys.resize(top.keys_from);
            open.pop_back();
            continue;
        }
        const dom::key_value_pair member = *top.next_member;
        ++top.next_member;
        bool repeated = false;
        const auto first = keys.begin() + static_cast<std::ptrdiff_t>(top.keys_from);
        if (top.many.empty() && keys.size() - top.keys_from < small_object) {
            repeated = std::find(first, keys.end(), member.key) != keys.end();
            if (!repeated) keys.push_back(member.key);
        } else {
            if (top.many.empty()) top.many.insert(first, keys.end());
            repeated = !top.many.insert(member.key).second;
        }
        if (repeated) last = member.key;
        // `enter` may move the levels: nothing of `top` is used after it.
        enter(member.value);
    }
    return last;
}

}  // namespace

DuplicateKeys repeated_keys(dom::element root) {
    const std::optional<std::string_view> last = last_repeat(root);
    DuplicateKeys repeats;
    if (last) {
        repeats.repeated = true;
        repeats.repeated_key = std::string(*last);
    }
    return repeats;
}

std::optional<simdjson::dom::element> last_member(simdjson::dom::object object, std::string_view name) {
    std::optional<simdjson::dom::element> found;
    for (const simdjson::dom::key_value_pair member : object) {
        if (member.key == name) found = member.value;
    }
    return found;
}

std::optional<std::string_view> last_text_member(simdjson::dom::object object, std::string_view name) {
    const std::optional<simdjson::dom::element> member = last_member(object, name);
    if (!member || !member->is_string()) return std::nullopt;
    return member->get_string().value_unsafe();
}

}  // namespace zorvik
