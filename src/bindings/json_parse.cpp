/*
 * Parses JSON text strictly with a cap of max_json_depth open containers. The SAX roads feed the
 * library's reader into DepthLimitedSax, which counts containers and forwards each event to the
 * library's DOM builder; MemberSax narrows the building to one member of a top-level object while
 * the whole text is still checked. The callback overload puts the same cap into a wrapping
 * callback, and duplicate_key_callback is one such callback, tracking keys per depth in a
 * caller-owned DuplicateKeys.
 */
#include "bindings/json_parse.hpp"

#include <utility>

namespace zorvik {
namespace {

// Error id 101 at byte position 0 with a fixed message; both the SAX road and the callback road
// throw it, so a too-deep document fails the same way on each.
[[noreturn]] void throw_too_deep() {
    throw json::parse_error::create(101, 0, "nesting exceeds 512 levels", nullptr);
}

// Counts open containers and hands every event on to the library's DOM builder.
using TextAdapter = decltype(nlohmann::detail::input_adapter(std::declval<const char*>(), std::declval<const char*>()));

// These hooks hide the base's functions rather than override them; sax_parse calls them through
// the exact type sax_parse_strict hands it, which is what routes events here first.
class DepthLimitedSax : public nlohmann::detail::json_sax_dom_parser<json, TextAdapter> {
    using base = nlohmann::detail::json_sax_dom_parser<json, TextAdapter>;

public:
    explicit DepthLimitedSax(json& result) : base(result, true) {}

    bool start_object(std::size_t size) {
        enter();
        return base::start_object(size);
    }
    bool end_object() {
        leave();
        return base::end_object();
    }
    bool start_array(std::size_t size) {
        enter();
        return base::start_array(size);
    }
    bool end_array() {
        leave();
        return base::end_array();
    }

protected:
    using dom = base;
    // Counted before the check: with 512 containers open, the next one makes 513 and throws, so
    // 512 nested containers are the most accepted.
    void enter() {
        if (++depth_ > max_json_depth) throw_too_deep();
    }
    void leave() { --depth_; }
    std::size_t depth() const { return depth_; }

private:
    std::size_t depth_ = 0;
};

// Hands on only the events of a top-level object's `wanted` member (and of the object itself);
// the other members, and the elements of a top-level array, are read and checked but not built.
class MemberSax : public DepthLimitedSax {
public:
    MemberSax(json& result, std::string_view wanted) : DepthLimitedSax(result), wanted_(wanted) {}

    bool null() { return skipped(depth()) || dom::null(); }
    bool boolean(bool value) { return skipped(depth()) || dom::boolean(value); }
    bool number_integer(json::number_integer_t value) { return skipped(depth()) || dom::number_integer(value); }
    bool number_unsigned(json::number_unsigned_t value) { return skipped(depth()) || dom::number_unsigned(value); }
    bool number_float(json::number_float_t value, const json::string_t& text) {
        return skipped(depth()) || dom::number_float(value, text);
    }
    bool string(json::string_t& value) { return skipped(depth()) || dom::string(value); }
    bool binary(json::binary_t& value) { return skipped(depth()) || dom::binary(value); }
    bool key(json::string_t& name) {
        // Each key of the top-level object alone decides whether its value is built. For
        // {"a":1,"b":[2]} with wanted "b", key a sets skip_ and 1 is dropped, key b clears it, and
        // the result is {"b":[2]}.
        if (depth() == 1) skip_ = name != wanted_;
        return skipped(depth()) || dom::key(name);
    }
    bool start_object(std::size_t size) {
        // Judged before enter, at the parent's level, so the top-level object at level 0 is always
        // built and a container inside a skipped member is dropped with all it holds.
        const bool skip = skipped(depth());
        enter();
        return skip || dom::start_object(size);
    }
    bool end_object() {
        // Leaving first puts the end event back at the level its start was judged at.
        leave();
        return skipped(depth()) || dom::end_object();
    }
    bool start_array(std::size_t size) {
        // A top-level array is built but stays empty: skip_ is set here, and no key can clear it,
        // since keys of objects inside the array arrive at level 2.
        if (depth() == 0) skip_ = true;
        const bool skip = skipped(depth());
        enter();
        return skip || dom::start_array(size);
    }
    bool end_array() {
        leave();
        return skipped(depth()) || dom::end_array();
    }

private:
    // Whether an event at `level` open containers belongs to a value that is not built.
    bool skipped(std::size_t level) const { return level > 0 && skip_; }

    std::string_view wanted_;
    bool skip_ = false;
};

template <typename Sax>
void sax_parse_strict(std::string_view text, Sax& sax) {
    // The strict flag refuses anything after the value; the last false keeps comments an error.
    json::sax_parse(text.data(), text.data() + text.size(), &sax, json::input_format_t::json, true, false);
}

}  // namespace

json parse_json(std::string_view text) {
    json result;
    DepthLimitedSax sax(result);
    sax_parse_strict(text, sax);
    return result;
}

json parse_json_member(std::string_view text, std::string_view name) {
    json result;
    MemberSax sax(result, name);
    sax_parse_strict(text, sax);
    return result;
}

json::parser_callback_t duplicate_key_callback(DuplicateKeys& state, bool discard_repeats) {
    return [&state, discard_repeats](int depth, json::parse_event_t event, json& parsed) {
        const auto level = static_cast<std::size_t>(depth);
        if (event == json::parse_event_t::object_start) {
            // Resizing to level + 1 drops the sets of deeper objects already closed, and clearing
            // reuses the slot an earlier sibling left. For {"a":{"x":1},"b":{"x":2}} the second
            // inner object clears set 1, so its x is no repeat.
            state.key_sets.resize(level + 1);
            state.key_sets[level].clear();
        } else if (event == json::parse_event_t::key && level > 0 && level <= state.key_sets.size()) {
            // A key event carries the depth inside its object, one more than the object's own.
            if (!state.key_sets[level - 1].insert(parsed.get_ref<const std::string&>()).second) {
                state.repeated = true;
                state.repeated_key = parsed.get_ref<const std::string&>();
                // False makes the library drop this member's value; true keeps it.
                return !discard_repeats;
            }
        }
        return true;
    };
}

namespace {

// Length of the well-formed UTF-8 sequence at `pos`, or 0.
std::size_t utf8_sequence_length(std::string_view text, std::size_t pos) {
    const auto byte = [&](std::size_t i) {
        // Reading past the end gives 0, outside every continuation range, so a sequence cut short
        // by the end of the text is ill-formed.
        return pos + i < text.size() ? static_cast<unsigned char>(text[pos + i]) : 0u;
    };
    const auto in = [](unsigned value, unsigned low, unsigned high) { return value >= low && value <= high; };
    const unsigned lead = byte(0);
    if (lead < 0x80) return 1;
    if (in(lead, 0xC2, 0xDF)) return in(byte(1), 0x80, 0xBF) ? 2 : 0;
    if (in(lead, 0xE0, 0xEF)) {
        // E0 needs A0 or more, refusing overlong forms; ED stops at 9F, refusing the surrogates
        // U+D800 to U+DFFF.
        const unsigned low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned high = lead == 0xED ? 0x9F : 0xBF;
        return in(byte(1), low, high) && in(byte(2), 0x80, 0xBF) ? 3 : 0;
    }
    if (in(lead, 0xF0, 0xF4)) {
        const unsigned low = lead == 0xF0 ? 0x90 : 0x80;
        // F4 stopping at 8F keeps everything at or below U+10FFFF.
        const unsigned high = lead == 0xF4 ? 0x8F : 0xBF;
        return in(byte(1), low, high) && in(byte(2), 0x80, 0xBF) && in(byte(3), 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

}  // namespace

std::string printable_message(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = utf8_sequence_length(text, pos);
        // Only the lead byte is replaced and the scan resumes at the next byte, so "a\xE2\x82b"
        // becomes a, two U+FFFD and b.
        if (length == 0) {
            result += "\xEF\xBF\xBD";
            ++pos;
        } else {
            result.append(text, pos, length);
            pos += length;
        }
    }
    return result;
}

json parse_json(std::string_view text, const json::parser_callback_t& callback) {
    auto limited = [&callback](int depth, json::parse_event_t event, json& parsed) {
        // Checked before the caller's callback, so the cap holds whatever it would keep; a start
        // event at depth 512 is the 513th container, the same one DepthLimitedSax refuses.
        if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
            static_cast<std::size_t>(depth) >= max_json_depth) {
            throw_too_deep();
        }
        return callback(depth, event, parsed);
    };
    return json::parse(text.data(), text.data() + text.size(), limited, true, false);
}

}  // namespace zorvik
