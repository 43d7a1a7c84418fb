#include "common/json_text_writer.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace zorvik {
namespace {

constexpr std::size_t room_ahead = 4096;

// How the library writes a byte of a text that is all ASCII: as it is, as a backslash and a
// letter, or as a \u00XX escape. A byte from 0x80 on starts a UTF-8 sequence, left to the library,
// which checks it and words its refusal.
enum class ByteForm : std::uint8_t { plain, letter, unicode, outside_ascii };

struct ByteForms {
    std::array<ByteForm, 256> form{};
    std::array<char, 256> letter{};
};

constexpr ByteForms byte_forms = [] {
    ByteForms forms;
    for (std::size_t byte = 0; byte < 256; ++byte) {
        forms.form[byte] = byte < 0x20 ? ByteForm::unicode : byte < 0x80 ? ByteForm::plain : ByteForm::outside_ascii;
    }
    constexpr std::array<std::pair<char, char>, 7> letters = {
        {{'\b', 'b'}, {'\t', 't'}, {'\n', 'n'}, {'\f', 'f'}, {'\r', 'r'}, {'"', '"'}, {'\\', '\\'}}};
    for (const auto& [byte, letter] : letters) {
        forms.form[static_cast<unsigned char>(byte)] = ByteForm::letter;
        forms.letter[static_cast<unsigned char>(byte)] = letter;
    }
    return forms;
}();

// The most one byte of text becomes: \u00XX with its backslash escaped inside a string.
constexpr std::size_t most_per_byte = 7;
// Bytes of one text written per room made, so that a long text asks for room a part at a time,
// not for seven times its length at once.
constexpr std::size_t text_part = 512;

// The bytes of the eight not written as they are: below 0x20, a quote, a backslash, or from 0x80
// on, each marked by its high bit. The first byte marked is exact (the borrows run upwards), so
// the bytes before it are plain; later marks may be false.
constexpr std::uint64_t care_marks(std::uint64_t word) {
    constexpr std::uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;
    const auto has_zero = [](std::uint64_t bytes) { return (bytes - ones) & ~bytes & highs; };
    const std::uint64_t below_space = (word - 0x20 * ones) & ~word & highs;
    return (word & highs) | below_space | has_zero(word ^ ('"' * ones)) | has_zero(word ^ ('\\' * ones));
}

// How many of the eight bytes in text order come before the first one marked.
std::size_t plain_bytes_before(std::uint64_t marks) {
    const int bits = std::endian::native == std::endian::little ? std::countr_zero(marks) : std::countl_zero(marks);
    return static_cast<std::size_t>(bits) / 8;
}

// Writes one byte of a text as the library writes it inside a JSON string, escaped once more when
// `escaping`; nothing (a null end) for a byte outside ASCII.
inline char* write_text_byte(unsigned char byte, char* next, bool escaping) {
    const ByteForm form = byte_forms.form[byte];
    if (form == ByteForm::plain) {
        *next++ = static_cast<char>(byte);
        return next;
    }
    if (form == ByteForm::outside_ascii) return nullptr;
    if (escaping) *next++ = '\\';
    *next++ = '\\';
    if (form == ByteForm::letter) {
        const char letter = byte_forms.letter[byte];
        if (escaping && (letter == '"' || letter == '\\')) *next++ = '\\';
        *next++ = letter;
        return next;
    }
    constexpr std::string_view digits = "0123456789abcdef";
    *next++ = 'u';
    *next++ = '0';
    *next++ = '0';
    *next++ = digits[byte >> 4];
    *next++ = digits[byte & 0xF];
    return next;
}

// Writes a part of a text as the library writes it inside a JSON string, escaped once more when
// `escaping`; nothing (a null end) when the part holds a byte outside ASCII. Eight bytes at a time
// are copied as one up to the first that needs care, which is written alone.
char* write_text_part(std::string_view part, char* next, bool escaping) {
    const char* in = part.data();
    const char* const end = in + part.size();
    while (end - in >= 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, in, sizeof word);
        // The room holds the eight bytes whatever follows them.
        std::memcpy(next, in, sizeof word);
        const std::uint64_t marks = care_marks(word);
        if (marks == 0) {
            in += sizeof word;
            next += sizeof word;
            continue;
        }
        const std::size_t plain = plain_bytes_before(marks);
        in += plain;
        next = write_text_byte(static_cast<unsigned char>(*in++), next + plain, escaping);
        if (next == nullptr) return nullptr;
    }
    for (; in != end; ++in) {
        next = write_text_byte(static_cast<unsigned char>(*in), next, escaping);
        if (next == nullptr) return nullptr;
    }
    return next;
}

// Writes `text` escaped from `next` on (room for twice its length); returns where it ended.
char* write_escaped(std::string_view text, char* next) {
    for (const char c : text) {
        if (c == '"' || c == '\\') *next++ = '\\';
        *next++ = c;
    }
    return next;
}

}  // namespace

// The text and how far it is written: the text is kept longer than what is written, so that a
// write is a copy into room already there, not an append that checks and ends the string.
class CompactTextWriter::Output : public nlohmann::detail::output_adapter_protocol<char> {
public:
    explicit Output(std::size_t first_size) { text_.reserve(first_size); }

    void write_character(char c) override {
        char* next = room(2);
        if (escaping && (c == '"' || c == '\\')) *next++ = '\\';
        *next++ = c;
        end_at(next);
    }

    void write_characters(const char* s, std::size_t length) override {
        if (!escaping) {
            write_verbatim(s, length);
            return;
        }
        end_at(write_escaped(std::string_view(s, length), room(2 * length)));
    }

    // Writes a JSON string of `text` as the library would (each character escaped as its
    // serializer does), escaped again inside a string; writes nothing and answers false when the
    // text holds a byte outside ASCII.
    bool write_ascii_string(std::string_view text) {
        const std::size_t start = written_;
        // Room for a part of the text at its longest and both quotes.
        const auto part_room = [&](std::size_t from) {
            return room(most_per_byte * std::min(text.size() - from, text_part) + 4);
        };
        char* next = put_quote(part_room(0));
        for (std::size_t from = 0;;) {
            next = write_text_part(text.substr(from, text_part), next, escaping);
            if (next == nullptr) {
                written_ = start;
                return false;
            }
            from += text_part;
            if (from >= text.size()) break;
            end_at(next);
            next = part_room(from);
        }
        end_at(put_quote(next));
        return true;
    }

    char* put_quote(char* next) const {
        if (escaping) *next++ = '\\';
        *next++ = '"';
        return next;
    }

    void put(char c) {
        *room(1) = c;
        ++written_;
    }

    // Writes again the `length` characters written from `at` on.
    void repeat(std::size_t at, std::size_t length) {
        char* next = room(length);
        std::memcpy(next, text_.data() + at, length);
        written_ += length;
    }

    std::size_t written() const { return written_; }

    void write_verbatim(const char* s, std::size_t length) {
        std::memcpy(room(length), s, length);
        written_ += length;
    }

    char* room(std::size_t most) {
        // The string's capacity grows by doubling, so writing stays linear in the text; the room
        // is made a little at a time, so that no memory beyond the text is touched.
        if (text_.size() - written_ < most) text_.resize(written_ + std::max(most, room_ahead));
        return text_.data() + written_;
    }

    void end_at(const char* end) { written_ = static_cast<std::size_t>(end - text_.data()); }

    std::string take() {
        text_.resize(written_);
        written_ = 0;
        return std::move(text_);
    }

    bool escaping = false;

private:
    std::string text_;
    std::size_t written_ = 0;
};

CompactTextWriter::CompactTextWriter(std::size_t first_size)
    : output_(std::make_shared<Output>(first_size)), serializer_(output_, ' '), key_(std::string()) {}

CompactTextWriter::~CompactTextWriter() = default;

// Objects, arrays and ASCII texts are written here, in the library's order, so that the usual
// text costs one copy; numbers, literals and any other text are the library's to write, so that
// their text and the refusal of ill-formed UTF-8 stay its own.
void CompactTextWriter::value(const json& value) {
    switch (value.type()) {
        case json::value_t::object: {
            const json::object_t& members = value.get_ref<const json::object_t&>();
            if (members.empty()) {
                verbatim("{}");
                return;
            }
            char separator = '{';
            for (const auto& [name, member] : members) {
                output_->put(separator);
                separator = ',';
                key(name);
                this->value(member);
            }
            output_->put('}');
            return;
        }
        case json::value_t::array:
            elements(value.get_ref<const json::array_t&>());
            return;
        case json::value_t::string:
            if (output_->write_ascii_string(value.get_ref<const std::string&>())) return;
            break;
        default:
            break;
    }
    serializer_.dump(value, false, false, 0);
}

namespace {

// Texts at least this long are looked for among the last ones written before being written:
// shorter ones cost no more to write than to compare.
constexpr std::size_t repeated_text = 32;

// A long text of an array and where its written form lies in the text.
struct WrittenText {
    const std::string* text = nullptr;
    std::size_t at = 0;
    std::size_t length = 0;
};

}  // namespace

// A per-slot array repeats one or two values (a palette alternating two materials), so a long text
// equal to one of the last two written is copied from where it was written.
void CompactTextWriter::elements(const json::array_t& elements) {
    if (elements.empty()) {
        verbatim("[]");
        return;
    }
    std::array<WrittenText, 2> last;
    char separator = '[';
    for (const json& element : elements) {
        output_->put(separator);
        separator = ',';
        const std::string* text = element.get_ptr<const std::string*>();
        if (text == nullptr || text->size() < repeated_text) {
            value(element);
            continue;
        }
        const auto same = std::find_if(last.begin(), last.end(), [&](const WrittenText& written) {
            return written.text != nullptr && *written.text == *text;
        });
        if (same != last.end()) {
            output_->repeat(same->at, same->length);
            continue;
        }
        const std::size_t at = output_->written();
        value(element);
        last[1] = last[0];
        last[0] = {text, at, output_->written() - at};
    }
    output_->put(']');
}

void CompactTextWriter::key(const std::string& name) {
    if (!output_->write_ascii_string(name)) {
        // One key value reused, so that a key costs no allocation of its own.
        key_.get_ref<std::string&>() = name;
        serializer_.dump(key_, false, false, 0);
    }
    output_->write_verbatim(":", 1);
}

std::string CompactTextWriter::form(std::string_view written) const {
    if (!output_->escaping) return std::string(written);
    std::string formed(2 * written.size(), '\0');
    formed.resize(static_cast<std::size_t>(write_escaped(written, formed.data()) - formed.data()));
    return formed;
}

void CompactTextWriter::verbatim(std::string_view text) { output_->write_verbatim(text.data(), text.size()); }

void CompactTextWriter::begin_string() {
    verbatim("\"");
    output_->escaping = true;
}

void CompactTextWriter::end_string() {
    output_->escaping = false;
    verbatim("\"");
}

char* CompactTextWriter::extend(std::size_t most) { return output_->room(most); }

void CompactTextWriter::end_at(char* end) { output_->end_at(end); }

std::string CompactTextWriter::take() { return output_->take(); }

}  // namespace zorvik
