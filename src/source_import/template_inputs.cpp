/*
 * Shared readers for the template operations that turn each failure into a TemplateImportError:
 * JSON text, required object or text members of a target, and optional package XML members.
 */
#include "source_import/template_inputs.hpp"

#include "common/value_readers.hpp"
#include "source_import/template_import_error.hpp"
#include "source_import/xml_documents.hpp"

namespace zorvik {

json parse_json_or_throw(std::string_view text, const std::string& message) {
    // Only the JSON library's own exceptions become TemplateImportError; anything else thrown
    // while parsing passes through unchanged.
    try {
        return parse_json(text);
    } catch (const json::exception&) {
        throw_template_import_error(message);
    }
}

const json& require_target_object(const json& value, const std::string& key) {
    if (const json* member = find_member_of_kind(value, key, MemberKind::object)) return *member;
    throw_template_import_error("Zorvik target is missing " + key);
}

std::string require_target_string(const json& value, const std::string& key) {
    if (const json* member = find_member_of_kind(value, key, MemberKind::text)) return member->get<std::string>();
    throw_template_import_error("Zorvik target is missing " + key);
}

const tinyxml2::XMLElement* parse_package_xml(tinyxml2::XMLDocument& document, std::optional<std::string_view> xml) {
    if (!xml) return nullptr;
    const tinyxml2::XMLElement* root = parse_xml_root(document, *xml);
    if (!root) throw_template_import_error("The 3MF project contains invalid XML");
    return root;
}

}  // namespace zorvik
