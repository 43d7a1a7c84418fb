#include "common/json_parse.hpp"

#include <algorithm>
#include <functional>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/message_excerpt.hpp"

namespace zorvik {
namespace {

[[noreturn]] void throw_too_deep() {
    throw json::parse_error::create(101, 0, "nesting exceeds 512 levels", nullptr);
}

// Counts open containers and hands every event on to the library's DOM builder.
using TextAdapter = decltype(nlohmann::detail::input_adapter(std::declval<const char*>(), std::declval<const char*>()));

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
        if (depth() == 1) skip_ = name != wanted_;
        return skipped(depth()) || dom::key(name);
    }
    bool start_object(std::size_t size) {
        const bool skip = skipped(depth());
        enter();
        return skip || dom::start_object(size);
    }
    bool end_object() {
        leave();
        return skipped(depth()) || dom::end_object();
    }
    bool start_array(std::size_t size) {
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

// The keys of every open object, innermost last, held flat: once its buffers have grown, the parse
// allocates and frees nothing per key (a node-based set per object freed every node at the object's
// end). An object's keys are compared one by one while it has few, through a hash index once it
// has many, so a wide object stays linear.
class OpenObjectKeys {
public:
    void open() { frames_.push_back(Frame{entries_.size(), text_.size(), nullptr}); }

    void close() {
        const Frame& frame = frames_.back();
        entries_.resize(frame.first_entry);
        text_.resize(frame.first_byte);
        frames_.pop_back();
    }

    // Adds `key` to the innermost object; false when the object already holds it.
    bool insert(std::string_view key) {
        Frame& frame = frames_.back();
        const std::size_t hash = std::hash<std::string_view>{}(key);
        if (frame.index == nullptr) {
            for (std::size_t i = frame.first_entry; i < entries_.size(); ++i) {
                if (entries_[i].hash == hash && text_of(i) == key) return false;
            }
        }
        entries_.push_back(Entry{hash, text_.size(), key.size()});
        text_.append(key);
        const std::size_t added = entries_.size() - 1;
        if (frame.index != nullptr) {
            if (!frame.index->insert(added).second) {
                entries_.pop_back();
                text_.resize(text_.size() - key.size());
                return false;
            }
        } else if (added - frame.first_entry + 1 > max_scanned_keys) {
            frame.index = std::make_unique<Index>(0, EntryHash{this}, EntryEqual{this});
            for (std::size_t i = frame.first_entry; i < entries_.size(); ++i) frame.index->insert(i);
        }
        return true;
    }

private:
    static constexpr std::size_t max_scanned_keys = 16;

    struct Entry {
        std::size_t hash;
        std::size_t first_byte;
        std::size_t length;
    };
    struct EntryHash {
        const OpenObjectKeys* keys;
        std::size_t operator()(std::size_t entry) const { return keys->entries_[entry].hash; }
    };
    struct EntryEqual {
        const OpenObjectKeys* keys;
        bool operator()(std::size_t a, std::size_t b) const { return keys->text_of(a) == keys->text_of(b); }
    };
    using Index = std::unordered_set<std::size_t, EntryHash, EntryEqual>;
    struct Frame {
        std::size_t first_entry;
        std::size_t first_byte;
        std::unique_ptr<Index> index;
    };

    std::string_view text_of(std::size_t entry) const {
        return std::string_view(text_).substr(entries_[entry].first_byte, entries_[entry].length);
    }

    std::vector<Entry> entries_;
    std::string text_;
    std::vector<Frame> frames_;
};

// Every object reports its end here (the DOM builder discards nothing), so the key lists
// form a true stack of the open objects.
class DuplicateRecordingSax : public DepthLimitedSax {
public:
    DuplicateRecordingSax(json& result, DuplicateKeys& state) : DepthLimitedSax(result), state_(state) {}

    bool start_object(std::size_t size) {
        const bool kept = DepthLimitedSax::start_object(size);
        open_objects_.open();
        return kept;
    }
    bool end_object() {
        open_objects_.close();
        return DepthLimitedSax::end_object();
    }
    bool key(json::string_t& name) {
        if (!open_objects_.insert(name)) {
            state_.repeated = true;
            state_.repeated_key = name;
        }
        return DepthLimitedSax::key(name);
    }

private:
    DuplicateKeys& state_;
    OpenObjectKeys open_objects_;
};

// Where the library places an error after it has read `consumed` characters of `text`.
nlohmann::detail::position_t position_after(std::string_view text, std::size_t consumed) {
    const std::string_view read = text.substr(0, consumed);
    const std::size_t last_break = read.rfind('\n');
    nlohmann::detail::position_t position;
    position.chars_read_total = consumed;
    position.chars_read_current_line = consumed - (last_break == std::string_view::npos ? 0 : last_break + 1);
    position.lines_read = static_cast<std::size_t>(std::count(read.begin(), read.end(), '\n'));
    return position;
}

// The refusal of a NUL byte at `nul`, placed as the library places its own errors.
[[noreturn]] void throw_nul_byte(std::string_view text, std::size_t nul) {
    throw json::parse_error::create(101, position_after(text, nul + 1),
                                    "syntax error while parsing value - invalid literal; last read: '<U+0000>'", nullptr);
}

// The library quotes the whole token it was reading, which may be a string of any length: the quote
// keeps its last max_quoted_bytes bytes, where the reader stopped.
[[noreturn]] void throw_with_short_quote(std::string_view text, const json::parse_error& error) {
    const std::string_view message = error.what();
    constexpr std::string_view header_end = ": ";
    constexpr std::string_view quote_start = "; last read: '";
    const std::size_t detail = message.find(header_end);
    const std::size_t token = message.find(quote_start);
    if (detail == std::string_view::npos || token == std::string_view::npos) throw error;
    const std::size_t token_begin = token + quote_start.size();
    std::size_t token_end = message.rfind("'; expected ");
    if (token_end == std::string_view::npos || token_end < token_begin) token_end = message.size() - 1;
    if (token_end - token_begin <= max_quoted_bytes) throw error;
    std::string shortened(message.substr(detail + header_end.size(), token_begin - detail - header_end.size()));
    shortened += quote_excerpt_end(message.substr(token_begin, token_end - token_begin));
    shortened += message.substr(token_end);
    throw json::parse_error::create(error.id, position_after(text, error.byte), shortened, nullptr);
}

template <typename Sax>
void sax_parse_strict(std::string_view text, Sax& sax) {
    const auto parse = [&] {
        json::sax_parse(text.data(), text.data() + text.size(), &sax, json::input_format_t::json, true, false);
    };
    // The library takes a NUL byte outside a string for the end of the text, so a value followed by a
    // NUL would be read as the whole text; the NUL is refused where it stands. A NUL inside a string
    // keeps the library's own refusal.
    const std::size_t nul = text.find('\0');
    try {
        parse();
    } catch (const json::parse_error& error) {
        const bool ends_at_nul = nul != std::string_view::npos && error.byte == nul + 1 &&
                                 std::string_view(error.what()).find("unexpected end of input") != std::string_view::npos;
        if (!ends_at_nul) throw_with_short_quote(text, error);
    }
    if (nul != std::string_view::npos) throw_nul_byte(text, nul);
}

}  // namespace

json parse_json(std::string_view text, JsonParseScratch* scratch) {
    if (std::optional<json> fast = parse_json_fast(text, nullptr, scratch)) return std::move(*fast);
    return parse_json_library(text, nullptr);
}

json parse_json_library(std::string_view text, DuplicateKeys* duplicates) {
    json result;
    if (duplicates != nullptr) {
        DuplicateRecordingSax sax(result, *duplicates);
        sax_parse_strict(text, sax);
    } else {
        DepthLimitedSax sax(result);
        sax_parse_strict(text, sax);
    }
    return result;
}

json parse_json_member(std::string_view text, std::string_view name) {
    json result;
    MemberSax sax(result, name);
    sax_parse_strict(text, sax);
    return result;
}

namespace {

// Length of the well-formed UTF-8 sequence at `pos`, or 0.
std::size_t utf8_sequence_length(std::string_view text, std::size_t pos) {
    const auto byte = [&](std::size_t i) {
        return pos + i < text.size() ? static_cast<unsigned char>(text[pos + i]) : 0u;
    };
    const auto in = [](unsigned value, unsigned low, unsigned high) { return value >= low && value <= high; };
    const unsigned lead = byte(0);
    if (lead < 0x80) return 1;
    if (in(lead, 0xC2, 0xDF)) return in(byte(1), 0x80, 0xBF) ? 2 : 0;
    if (in(lead, 0xE0, 0xEF)) {
        const unsigned low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned high = lead == 0xED ? 0x9F : 0xBF;
        return in(byte(1), low, high) && in(byte(2), 0x80, 0xBF) ? 3 : 0;
    }
    if (in(lead, 0xF0, 0xF4)) {
        const unsigned low = lead == 0xF0 ? 0x90 : 0x80;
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


json parse_json_recording_duplicates(std::string_view text, DuplicateKeys& state) {
    if (std::optional<json> fast = parse_json_fast(text, &state)) return std::move(*fast);
    return parse_json_library(text, &state);
}


}  // namespace zorvik
