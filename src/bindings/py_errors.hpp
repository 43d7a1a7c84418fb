#pragma once

namespace zorvik {

// How a registration hands its failures to Python. Every catching registration runs its work
// through translate_errors with one of these; raise_current_error is the one place that decides.
enum class ErrorPolicy {
    // pybind11's own translation; only a message that is not valid UTF-8 is replaced, by a
    // RuntimeError with a readable message. Python errors raised inside pass unchanged.
    readable,
    // A WipeTowerError becomes ValueError; everything else as `readable`.
    wipe_tower_value_error,
    // Every standard failure, a Python error raised inside included, becomes ValueError.
    value_error,
    // As `value_error`, but a ProjectSettingsError carrying a detail becomes
    // zorvik_metadata.ProjectValidationError with that detail read as its `detail` attribute.
    project_validation,
};

// Raises the Python exception `policy` gives for the exception being handled; anything that is
// no standard exception passes unchanged.
[[noreturn]] void raise_current_error(ErrorPolicy policy);

template <ErrorPolicy policy, typename Work>
auto translate_errors(Work&& work) -> decltype(work()) {
    try {
        return work();
    } catch (...) {
        raise_current_error(policy);
    }
}

}  // namespace zorvik
