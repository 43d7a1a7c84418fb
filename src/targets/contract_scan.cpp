#include "targets/contract_scan.hpp"

namespace zorvik {
namespace {

// The only member of `object` named `name`: none when it is absent or repeated (a repeated
// member keeps its last value in the library, its first here).
std::optional<simdjson::dom::element> only_member(simdjson::dom::object object, std::string_view name) {
    std::optional<simdjson::dom::element> found;
    for (const simdjson::dom::key_value_pair field : object) {
        if (field.key != name) continue;
        if (found) return std::nullopt;
        found = field.value;
    }
    return found;
}

std::optional<std::string_view> text_of(simdjson::dom::element value) {
    std::string_view text;
    if (value.get_string().get(text)) return std::nullopt;
    return text;
}

}  // namespace

std::optional<ContractKeys> scan_target_contract(simdjson::dom::element root) {
    simdjson::dom::object document;
    if (root.get_object().get(document)) return std::nullopt;
    const std::optional<simdjson::dom::element> contract_value = only_member(document, "target_contract");
    simdjson::dom::object contract;
    if (!contract_value || contract_value->get_object().get(contract)) return std::nullopt;
    const std::optional<simdjson::dom::element> slicer = only_member(contract, "slicer_id");
    const std::optional<simdjson::dom::element> version = only_member(contract, "application_version");
    if (!slicer || !version) return std::nullopt;
    return ContractKeys{text_of(*slicer), text_of(*version)};
}

}  // namespace zorvik
