#include "bindings/py_json_values.hpp"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/json_parse.hpp"

namespace py = pybind11;

namespace zorvik {
namespace {

py::object checked(PyObject* created) {
    if (created == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(created);
}

py::object unicode(const std::string& text) {
    return checked(PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "strict"));
}

// Builds the value from the reader's events with an explicit stack, so depth costs no C++ recursion.
class PythonValueBuilder {
public:
    bool null() { return add(py::none()); }
    bool boolean(bool value) { return add(py::bool_(value)); }
    bool number_integer(json::number_integer_t value) { return add(checked(PyLong_FromLongLong(value))); }
    bool number_unsigned(json::number_unsigned_t value) { return add(checked(PyLong_FromUnsignedLongLong(value))); }
    bool number_float(json::number_float_t value, const json::string_t&) {
        return add(checked(PyFloat_FromDouble(value)));
    }
    bool string(json::string_t& value) { return add(unicode(value)); }
    bool binary(json::binary_t&) { throw std::invalid_argument("JSON text holds a binary value"); }
    bool start_object(std::size_t) {
        open_.push_back(checked(PyDict_New()));
        return true;
    }
    bool key(json::string_t& name) {
        keys_.push_back(unicode(name));
        return true;
    }
    bool start_array(std::size_t) {
        open_.push_back(checked(PyList_New(0)));
        return true;
    }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
        throw std::invalid_argument(error.what());
    }

    py::object result() { return std::move(result_); }

private:
    bool close() {
        py::object done = std::move(open_.back());
        open_.pop_back();
        return add(std::move(done));
    }

    bool add(py::object value) {
        if (open_.empty()) {
            result_ = std::move(value);
        } else if (PyList_Check(open_.back().ptr())) {
            if (PyList_Append(open_.back().ptr(), value.ptr()) != 0) throw py::error_already_set();
        } else {
            if (PyDict_SetItem(open_.back().ptr(), keys_.back().ptr(), value.ptr()) != 0) throw py::error_already_set();
            keys_.pop_back();
        }
        return true;
    }

    std::vector<py::object> open_;
    std::vector<py::object> keys_;
    py::object result_;
};

}  // namespace

py::object json_text_to_python(std::string_view text) {
    PythonValueBuilder builder;
    json::sax_parse(text.begin(), text.end(), &builder, json::input_format_t::json, true, false);
    return builder.result();
}

}  // namespace zorvik
