#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "common/json_parse.hpp"

namespace zorvik {

// Compact JSON texts written one after another straight into one text: what dump_compact writes
// for each value, without a string per value to join afterwards. Objects, arrays and ASCII texts
// are written by the writer itself, every other value by the library's serializer. Between
// begin_string and end_string everything goes in as the contents of one JSON string: the
// library's compact text escapes every control character itself, so the library writing that
// text as a string escapes only its quotes and backslashes, and so does the writer.
class CompactTextWriter {
public:
    // `first_size`: the room the text starts with; it grows as needed.
    explicit CompactTextWriter(std::size_t first_size);
    CompactTextWriter(const CompactTextWriter&) = delete;
    CompactTextWriter& operator=(const CompactTextWriter&) = delete;
    ~CompactTextWriter();

    void value(const json& value);
    // A member's key and its colon.
    void key(const std::string& name);
    // Text the library wrote (as dump_compact returns it) as the writer would put it in now:
    // escaped inside a string.
    std::string form(std::string_view written) const;
    // Text put in as it is: punctuation, or what form() gave.
    void verbatim(std::string_view text);
    void begin_string();
    void end_string();
    // Room for at most `most` characters written straight into the text from the pointer
    // returned; end_at then continues the text where that writing ended.
    char* extend(std::size_t most);
    void end_at(char* end);
    // The text written.
    std::string take();

private:
    class Output;

    void elements(const json::array_t& elements);

    std::shared_ptr<Output> output_;
    nlohmann::detail::serializer<json> serializer_;
    json key_;
};

}  // namespace zorvik
