#include "common/json_text_writer.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

namespace zorvik {
namespace {

constexpr std::size_t room_ahead = 4096;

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

void CompactTextWriter::value(const json& value) { serializer_.dump(value, false, false, 0); }

void CompactTextWriter::key(const std::string& name) {
    // One key value reused, so that a key costs no allocation of its own.
    key_.get_ref<std::string&>() = name;
    value(key_);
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
