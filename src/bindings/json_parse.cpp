#include "bindings/json_parse.hpp"

#include <utility>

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
        --depth_;
        return base::end_object();
    }
    bool start_array(std::size_t size) {
        enter();
        return base::start_array(size);
    }
    bool end_array() {
        --depth_;
        return base::end_array();
    }

private:
    void enter() {
        if (++depth_ > max_json_depth) throw_too_deep();
    }
    std::size_t depth_ = 0;
};

}  // namespace

json parse_json(std::string_view text) {
    json result;
    DepthLimitedSax sax(result);
    json::sax_parse(text.data(), text.data() + text.size(), &sax, json::input_format_t::json, true, false);
    return result;
}

json parse_json(std::string_view text, const json::parser_callback_t& callback) {
    auto limited = [&callback](int depth, json::parse_event_t event, json& parsed) {
        if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
            static_cast<std::size_t>(depth) >= max_json_depth) {
            throw_too_deep();
        }
        return callback(depth, event, parsed);
    };
    return json::parse(text.data(), text.data() + text.size(), limited, true, false);
}

}  // namespace zorvik
