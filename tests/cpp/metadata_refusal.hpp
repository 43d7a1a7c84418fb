#pragma once

#include <string>

#include "metadata/metadata_components_error.hpp"

namespace zorvik::test {

// The MetadataComponentsError message of `work`, or "" when it passes.
template <typename Work>
std::string metadata_refusal(Work&& work) {
    try {
        work();
    } catch (const MetadataComponentsError& error) {
        return error.what();
    }
    return "";
}

}  // namespace zorvik::test
