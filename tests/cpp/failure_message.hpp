#pragma once

#include <exception>
#include <string>

namespace zorvik::test {

// The message of whatever `work` throws, or "" when it passes.
template <typename Work>
std::string failure_message(Work&& work) {
    try {
        work();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

}  // namespace zorvik::test
