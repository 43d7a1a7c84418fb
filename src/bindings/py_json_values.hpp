#pragma once

#include <string_view>

#include <pybind11/pybind11.h>

#include "common/json_parse.hpp"

namespace zorvik {

// An owned reference (taken from a C API call that returns a new one, or null) that is released only by
// a thread holding a thread state. During finalization CPython ends a daemon thread waiting for the
// interpreter inside Python code by unwinding its C++ frames without a thread state; releasing a Python
// object then aborts the process, so the reference is left to the exiting interpreter instead.
class OwnedReference {
public:
    explicit OwnedReference(PyObject* object) noexcept : object_(object) {}
    OwnedReference(const OwnedReference&) = delete;
    OwnedReference& operator=(const OwnedReference&) = delete;
    ~OwnedReference() {
        if (object_ != nullptr && PyThreadState_GetUnchecked() != nullptr) Py_DECREF(object_);
    }

    PyObject* get() const noexcept { return object_; }
    explicit operator bool() const noexcept { return object_ != nullptr; }

private:
    PyObject* object_;
};

// The Python value of a JSON text written by this module, built without running Python code (json.loads
// would run it mid-call): objects become dicts in text order, a repeated key keeping its first place and
// last value, as json.loads does.
pybind11::object json_text_to_python(std::string_view text);

// The document of a Python value that holds only plain JSON values: dict (str keys), list, tuple,
// str, int within 64 bits, finite float, bool and None, exactly those types, at most max_json_depth
// containers deep. It equals the parse of the text json.dumps writes for the value (keys in
// order, non-negative integers unsigned). False for anything else, which the caller hands to the
// text road so that json.dumps and the parser word every refusal; runs no Python code.
bool read_plain_json(PyObject* value, json& document);

// The Python value of a document, equal to json_text_to_python of its compact dump: a non-finite
// number becomes None, as the dump writes null. An empty object when a text in it is not valid
// UTF-8, where the dump would fail.
pybind11::object json_value_to_python(const json& document);

}  // namespace zorvik
