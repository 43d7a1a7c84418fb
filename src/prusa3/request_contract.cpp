/*
 * Refuses a request unless its slicer_id and application_version equal, as JSON values, those in
 * the target's target_contract; a missing member throws from at().
 */
#include "prusa3/request_contract.hpp"

#include "prusa3/native_project.hpp"

namespace zorvik {

void check_request_matches_target_contract(const json& request, const json& target) {
    const json& contract = target.at("target_contract");
    if (contract.at("slicer_id") != request.at("slicer_id") ||
        contract.at("application_version") != request.at("application_version")) {
        throw_prusa3_error("request slicer/version differs from target");
    }
}

}  // namespace zorvik
