#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <pybind11/pybind11.h>

#include "bindings/py_json_values.hpp"
#include "common/json_parse.hpp"

namespace zorvik {

using OptionalString = std::optional<std::string>;

// A view of an optional argument's text, absent when it is.
inline std::optional<std::string_view> view(const OptionalString& text) {
    if (!text) return std::nullopt;
    return std::string_view(*text);
}

// The data directory beside the module file, found anew on every call.
std::filesystem::path data_file_path(const char* name);

std::string load_target_for_request(std::string_view request_json);
std::array<std::string, 6> load_template_import_targets();

std::string dict_to_json_text(const pybind11::object& obj);
pybind11::dict json_text_to_dict(const std::string& text);
pybind11::dict json_text_to_dict_with_project_settings(const std::string& text);

// The dictionary of the document that `document` returns, read directly; `text` answers instead,
// its dump refusing in its own words, when the document holds a text that is not valid UTF-8.
template <typename Document, typename Text>
pybind11::dict document_to_dict(Document&& document, Text&& text) {
    pybind11::object converted = json_value_to_python(document());
    if (converted) return pybind11::dict(std::move(converted));
    return json_text_to_dict(text());
}

// The same for an operation on a request dictionary: `document` takes it read directly, `text` the
// text json.dumps writes of it when it holds more than plain JSON values (read_plain_json).
template <typename Document, typename Text>
pybind11::dict request_to_dict(const pybind11::dict& request, Document&& document, Text&& text) {
    const auto through_text = [&] { return text(dict_to_json_text(request)); };
    json read;
    if (!read_plain_json(request.ptr(), read)) return json_text_to_dict(through_text());
    return document_to_dict([&] { return document(read); }, through_text);
}

// What json_text_to_dict_with_project_settings gives for the result's compact text, read from the
// result itself; empty when the result is no object with project_settings_json or holds a text
// that is not valid UTF-8 (its text road then answers).
pybind11::object composition_result_to_dict(json result);

// A function's docstring: its one-line summary, then where the reference describes it in full.
std::string reference_doc(std::string_view function_name, std::string_view summary);

}  // namespace zorvik
