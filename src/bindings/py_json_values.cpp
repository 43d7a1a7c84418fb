/*
 * Moves JSON values between nlohmann documents and Python objects without C++ recursion.
 * json_text_to_python parses text through PythonValueBuilder; json_value_to_python walks a
 * document with a stack of open containers, expanding compact matrices and sharing repeated list
 * texts; read_plain_json goes the other way, taking only exact dicts, lists, tuples and plain
 * scalars. Python API failures are thrown as py::error_already_set, while a false or empty result
 * tells the caller to use the text road instead.
 */
#include "bindings/py_json_values.hpp"

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/json_parse.hpp"
#include "slots/slots.hpp"

namespace py = pybind11;

namespace zorvik {
namespace {

// Takes ownership of a new reference; a null means the Python API has set an error, which is
// thrown here.
py::object checked(PyObject* created) {
    if (created == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(created);
}

py::object unicode(const std::string& text) {
    // Strict decoding: invalid UTF-8 raises UnicodeDecodeError here, unlike python_text, which
    // answers empty.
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
        // Keys wait on their own stack, so an outer object's pending key survives while a nested
        // object fills; add pops one key per dictionary insert.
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
        // Throwing carries the library's message out of sax_parse as std::invalid_argument.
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
        // With no container open, this is the outermost value.
        if (open_.empty()) {
            result_ = std::move(value);
        } else if (PyList_Check(open_.back().ptr())) {
            if (PyList_Append(open_.back().ptr(), value.ptr()) != 0) throw py::error_already_set();
        } else {
            // PyDict_SetItem takes its own reference, so `value` can drop its reference on return.
            if (PyDict_SetItem(open_.back().ptr(), keys_.back().ptr(), value.ptr()) != 0) throw py::error_already_set();
            keys_.pop_back();
        }
        return true;
    }

    std::vector<py::object> open_;
    std::vector<py::object> keys_;
    py::object result_;
};

// A plain JSON scalar into `slot`; false for any other value.
bool read_plain_scalar(PyObject* value, json& slot) {
    if (value == Py_None) {
        slot = nullptr;
    } else if (value == Py_True || value == Py_False) {
        slot = value == Py_True;
    } else if (PyLong_CheckExact(value)) {
        int overflow = 0;
        const long long number = PyLong_AsLongLongAndOverflow(value, &overflow);
        // A value below LLONG_MIN fits neither JSON integer type; one above LLONG_MAX is tried as
        // unsigned. 2**63 becomes 9223372036854775808 unsigned, while 2**64 raises OverflowError,
        // which is cleared here, and is refused.
        if (overflow < 0) return false;
        if (overflow > 0) {
            const unsigned long long large = PyLong_AsUnsignedLongLong(value);
            if (PyErr_Occurred() != nullptr) {
                PyErr_Clear();
                return false;
            }
            slot = static_cast<json::number_unsigned_t>(large);
        } else if (number < 0) {
            slot = static_cast<json::number_integer_t>(number);
        } else {
            // The parser reads a literal without a sign as unsigned.
            slot = static_cast<json::number_unsigned_t>(number);
        }
    } else if (PyFloat_CheckExact(value)) {
        const double number = PyFloat_AS_DOUBLE(value);
        // NaN and infinities are refused, as the text road's json.dumps with allow_nan=False
        // refuses them.
        if (!std::isfinite(number)) return false;
        slot = number;
    } else if (PyUnicode_CheckExact(value)) {
        Py_ssize_t size = 0;
        const char* data = PyUnicode_AsUTF8AndSize(value, &size);
        // A string with a lone surrogate has no UTF-8 form; its error is cleared so the caller can
        // fall back.
        if (data == nullptr) {
            PyErr_Clear();
            return false;
        }
        slot = std::string(data, static_cast<std::size_t>(size));
    } else {
        return false;
    }
    return true;
}

py::object python_text(const std::string& text) {
    PyObject* created = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "strict");
    // Only a decoding failure answers empty; any other failure, such as running out of memory,
    // still throws.
    if (created == nullptr && PyErr_ExceptionMatches(PyExc_UnicodeDecodeError)) {
        PyErr_Clear();
        return py::object();
    }
    return checked(created);
}

// A scalar's Python value; empty for a text that is not valid UTF-8 or a value the dump refuses.
py::object python_scalar(const json& value) {
    switch (value.type()) {
        case json::value_t::null:
            return py::none();
        case json::value_t::boolean:
            return py::bool_(value.get<bool>());
        case json::value_t::number_integer:
            return checked(PyLong_FromLongLong(value.get<json::number_integer_t>()));
        case json::value_t::number_unsigned:
            return checked(PyLong_FromUnsignedLongLong(value.get<json::number_unsigned_t>()));
        case json::value_t::number_float: {
            const double number = value.get<double>();
            // A non-finite number becomes None, matching the null the library's dump writes for
            // it.
            if (!std::isfinite(number)) return py::none();
            return checked(PyFloat_FromDouble(number));
        }
        case json::value_t::string:
            return python_text(value.get_ref<const std::string&>());
        default:
            return py::object();
    }
}

// The list a compact matrix stands for; equal cells share one Python value.
py::object compact_matrix_list(const json& matrix) {
    std::vector<py::object> values;
    // Each distinct text is parsed once; PyList_SET_ITEM steals a reference, so inc_ref gives
    // every cell its own reference to the shared value.
    for (const std::string_view text : compact_matrix_texts(matrix)) values.push_back(json_text_to_python(text));
    const std::vector<std::uint32_t> cells = compact_matrix_cells(matrix);
    py::object list = checked(PyList_New(static_cast<Py_ssize_t>(cells.size())));
    for (std::size_t cell = 0; cell < cells.size(); ++cell) {
        PyList_SET_ITEM(list.ptr(), static_cast<Py_ssize_t>(cell), values[cells[cell]].inc_ref().ptr());
    }
    return list;
}

// Per-slot arrays repeat a few texts, often alternating: an element equal to one of the two before
// it takes the same (immutable) Python text instead of one of its own.
PyObject* repeated_text(json::const_iterator element, PyObject* list, Py_ssize_t index) {
    if (!element->is_string()) return nullptr;
    const std::string& text = element->get_ref<const std::string&>();
    // Looks back at most two places and never before index 0; those slots are already set, since
    // the list fills in order. For ["a","b","a"] the third element takes the first one's object.
    for (Py_ssize_t back = 1; back <= 2 && back <= index; ++back) {
        const json& before = *(element - back);
        // PyList_GET_ITEM lends its reference; the caller adds one with Py_NewRef.
        if (before.is_string() && before.get_ref<const std::string&>() == text) return PyList_GET_ITEM(list, index - back);
    }
    return nullptr;
}

}  // namespace

// On false, `document` may hold a partial value.
bool read_plain_json(PyObject* value, json& document) {
    // An open container: its Python object, its document and how far it has been read.
    struct Open {
        PyObject* source;
        json* target;
        Py_ssize_t position;
    };
    std::vector<Open> open;
    const auto enter = [&open](PyObject* item, json& slot) {
        if (PyDict_CheckExact(item)) {
            slot = json::object();
        } else if (PyList_CheckExact(item) || PyTuple_CheckExact(item)) {
            slot = json::array();
            slot.get_ref<json::array_t&>().reserve(static_cast<std::size_t>(PySequence_Fast_GET_SIZE(item)));
        } else {
            return read_plain_scalar(item, slot);
        }
        // A cycle ends here too.
        if (open.size() == max_json_depth) return false;
        // The target points into its parent's container and is used only while this frame is on
        // top, before the parent gains another element.
        open.push_back({item, &slot, 0});
        return true;
    };
    if (!enter(value, document)) return false;
    while (!open.empty()) {
        Open& top = open.back();
        json* slot = nullptr;
        PyObject* item = nullptr;
        if (PyDict_CheckExact(top.source)) {
            PyObject* key = nullptr;
            if (!PyDict_Next(top.source, &top.position, &key, &item)) {
                open.pop_back();
                continue;
            }
            // Only exact str keys are plain JSON; any other key sends the caller to the text road.
            if (!PyUnicode_CheckExact(key)) return false;
            Py_ssize_t size = 0;
            const char* data = PyUnicode_AsUTF8AndSize(key, &size);
            if (data == nullptr) {
                PyErr_Clear();
                return false;
            }
            slot = &top.target->get_ref<json::object_t&>()[std::string(data, static_cast<std::size_t>(size))];
        } else {
            if (top.position == PySequence_Fast_GET_SIZE(top.source)) {
                open.pop_back();
                continue;
            }
            item = PySequence_Fast_GET_ITEM(top.source, top.position++);
            slot = &top.target->get_ref<json::array_t&>().emplace_back();
        }
        // A scalar is written into the slot here; a container pushes a frame and is filled on
        // later turns.
        if (!enter(item, *slot)) return false;
    }
    return true;
}

py::object json_value_to_python(const json& document) {
    // An open container: the document's members still to convert and the Python object they go into.
    struct Open {
        json::const_iterator next;
        json::const_iterator end;
        PyObject* target;
        Py_ssize_t index;
    };
    std::vector<Open> open;
    py::object result;
    // The value of `item` (made a new empty container to fill when it is one); empty when it has none.
    const auto convert = [&open](const json& item) -> py::object {
        if (item.is_object()) {
            py::object made = checked(PyDict_New());
            // The frame keeps a borrowed pointer; the reference `made` carries goes to the result
            // or into the parent before the loop reaches this frame.
            open.push_back({item.cbegin(), item.cend(), made.ptr(), 0});
            return made;
        }
        if (item.is_array()) {
            py::object made = checked(PyList_New(static_cast<Py_ssize_t>(item.size())));
            open.push_back({item.cbegin(), item.cend(), made.ptr(), 0});
            return made;
        }
        // Tested only on values that are neither an object nor an array.
        if (is_compact_matrix(item)) return compact_matrix_list(item);
        return python_scalar(item);
    };
    result = convert(document);
    if (!result) return result;
    while (!open.empty()) {
        Open& top = open.back();
        if (top.next == top.end) {
            open.pop_back();
            continue;
        }
        const json::const_iterator member = top.next++;
        PyObject* target = top.target;
        // Counted for dictionaries too, but used only as a list position.
        const Py_ssize_t index = top.index++;
        if (PyList_Check(target)) {
            if (PyObject* repeated = repeated_text(member, target, index)) {
                PyList_SET_ITEM(target, index, Py_NewRef(repeated));
                continue;
            }
        }
        py::object value = convert(*member);
        // An empty value abandons the whole conversion, and the partly built result is dropped
        // with it.
        if (!value) return value;
        if (PyList_Check(target)) {
            PyList_SET_ITEM(target, index, value.release().ptr());
        } else {
            // Keys are decoded like texts, so an invalid UTF-8 key also makes the result empty.
            const py::object key = python_text(member.key());
            if (!key) return key;
            if (PyDict_SetItem(target, key.ptr(), value.ptr()) != 0) throw py::error_already_set();
        }
    }
    return result;
}

py::object json_text_to_python(std::string_view text) {
    PythonValueBuilder builder;
    // Strict: the value must fill the text and comments are refused; parse errors leave through
    // the builder's parse_error.
    json::sax_parse(text.begin(), text.end(), &builder, json::input_format_t::json, true, false);
    return builder.result();
}

}  // namespace zorvik
