/*
 * Maps the exception being handled to the Python exception an ErrorPolicy asks for:
 * raise_current_error rethrows it, picks a handler by type, and each message it rewrites passes
 * through printable_message first. It must run inside a catch block, as translate_errors arranges,
 * since its bare throw needs an exception in flight.
 */
#include "bindings/py_errors.hpp"

#include <stdexcept>
#include <string>
#include <string_view>

#include <pybind11/pybind11.h>

#include "bindings/py_json_values.hpp"
#include "common/json_parse.hpp"
#include "common/project_settings_error.hpp"
#include "wipe_tower/wipe_tower.hpp"

namespace py = pybind11;

namespace zorvik {
namespace {

bool every_failure_a_value_error(ErrorPolicy policy) {
    return policy == ErrorPolicy::value_error || policy == ErrorPolicy::project_validation;
}

// ValueError with the error's message (ill-formed UTF-8 in it replaced, so Python can hold it).
[[noreturn]] void throw_value_error(const std::exception& error) {
    throw py::value_error(printable_message(error.what()));
}

// The exception being handled, left to pybind11 unless its message is not valid UTF-8.
[[noreturn]] void pass_readable(const std::exception& error) {
    const std::string_view message = error.what();
    std::string printable = printable_message(message);
    // A valid message rethrows the original exception untouched, so pybind11 translates it as its
    // own type.
    if (printable == message) throw;
    throw std::runtime_error(printable);
}

[[noreturn]] void raise_project_validation_error(const ProjectSettingsError& error) {
    py::object type = py::module_::import("zorvik_metadata").attr("ProjectValidationError");
    py::object instance = type(py::str(printable_message(error.what())));
    py::object detail = json_text_to_python(error.detail());
    instance.attr("detail") = detail;
    // Setting the instance as the pending Python error and throwing error_already_set lets
    // pybind11 raise it as it is, detail attached.
    PyErr_SetObject(type.ptr(), instance.ptr());
    throw py::error_already_set();
}

}  // namespace

void raise_current_error(ErrorPolicy policy) {
    try {
        throw;
    } catch (const ProjectSettingsError& error) {
        // An empty detail falls through to the plain ValueError below.
        if (policy == ErrorPolicy::project_validation && !error.detail().empty()) raise_project_validation_error(error);
        if (every_failure_a_value_error(policy)) throw_value_error(error);
        pass_readable(error);
    } catch (const WipeTowerError& error) {
        if (policy != ErrorPolicy::readable) throw_value_error(error);
        pass_readable(error);
    } catch (const py::error_already_set& error) {
        if (every_failure_a_value_error(policy)) throw_value_error(error);
        // Other policies rethrow it, so the original Python exception reaches the caller.
        throw;
    } catch (const std::exception& error) {
        if (every_failure_a_value_error(policy)) throw_value_error(error);
        pass_readable(error);
    }
}

}  // namespace zorvik
