#include "common/json_text_writer.hpp"

#include <algorithm>
#include <utility>

namespace zorvik {

// Appends what the serializer writes to the text, escaped while inside a string.
class CompactTextWriter::Output : public nlohmann::detail::output_adapter_protocol<char> {
public:
    explicit Output(std::string& out) : out_(out) {}

    void write_character(char c) override {
        if (escaping && (c == '"' || c == '\\')) out_.push_back('\\');
        out_.push_back(c);
    }

    void write_characters(const char* s, std::size_t length) override {
        if (escaping) {
            append_escaped(out_, std::string_view(s, length));
        } else {
            out_.append(s, length);
        }
    }

    static void append_escaped(std::string& out, std::string_view text) {
        const char* next = text.data();
        const char* const end = next + text.size();
        while (true) {
            const char* special = std::find_if(next, end, [](char c) { return c == '"' || c == '\\'; });
            out.append(next, special);
            if (special == end) return;
            const char pair[2] = {'\\', *special};
            out.append(pair, 2);
            next = special + 1;
        }
    }

    bool escaping = false;

private:
    std::string& out_;
};

CompactTextWriter::CompactTextWriter(std::string& out)
    : out_(out), output_(std::make_shared<Output>(out)), serializer_(output_, ' '), key_(std::string()) {}

CompactTextWriter::~CompactTextWriter() = default;

void CompactTextWriter::value(const json& value) { serializer_.dump(value, false, false, 0); }

void CompactTextWriter::key(const std::string& name) {
    // One key value reused, so that a key costs no allocation of its own.
    key_.get_ref<std::string&>() = name;
    value(key_);
    output_->write_character(':');
}

std::string CompactTextWriter::form(std::string_view written) const {
    if (!output_->escaping) return std::string(written);
    std::string formed;
    Output::append_escaped(formed, written);
    return formed;
}

void CompactTextWriter::begin_string() {
    out_.push_back('"');
    output_->escaping = true;
}

void CompactTextWriter::end_string() {
    output_->escaping = false;
    out_.push_back('"');
}

void CompactTextWriter::reserve(std::size_t more) {
    if (out_.capacity() - out_.size() < more) out_.reserve(std::max(out_.size() + more, 2 * out_.capacity()));
}

}  // namespace zorvik
