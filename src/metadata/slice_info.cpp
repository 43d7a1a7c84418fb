/*
 * Writes the slice information XML: a config root holding a header element with one header_item
 * per dialect slice header, in input order, plus a uuid element when the metadata components ask
 * for one. The uuid comes from the config/header/uuid value attribute of
 * request.source_slice_info_xml when that member is present, otherwise from request.slice_uuid.
 * Every name, value and uuid is checked as XML 1.0 text before it is set, and header names must be
 * distinct.
 */
#include <set>

#include <tinyxml2.h>

#include "metadata/component_writers.hpp"
#include "common/xml_input.hpp"
#include "metadata/field_checks.hpp"
#include "metadata/strict_input.hpp"
#include "metadata/text_checks.hpp"
#include "metadata/xml_elements.hpp"
#include "metadata/xml_text.hpp"

namespace zorvik {
namespace {

// The slice id of the source project: config / header / uuid, attribute value.
std::string source_slice_uuid(const std::string& source_xml) {
    tinyxml2::XMLDocument source;
    if (parse_xml_whole(source, source_xml) != tinyxml2::XML_SUCCESS) {
        throw_metadata_components_error("metadata request.source_slice_info_xml is invalid XML");
    }
    const tinyxml2::XMLElement* config = source.FirstChildElement("config");
    const tinyxml2::XMLElement* header = config != nullptr ? config->FirstChildElement("header") : nullptr;
    const tinyxml2::XMLElement* uuid = header != nullptr ? header->FirstChildElement("uuid") : nullptr;
    const char* value = uuid != nullptr ? uuid->Attribute("value") : nullptr;
    if (value == nullptr || *value == '\0') {
        throw_metadata_components_error("metadata request.source_slice_info_xml has no uuid");
    }
    // Written back as an attribute value, so it must stay XML text whatever the source held.
    require_xml_text(value, "metadata request.source_slice_info_xml uuid");
    // Converted to std::string on return because the attribute text belongs to `source`, which is
    // destroyed when the function returns.
    return value;
}

std::string slice_uuid(const json& request) {
    // A present source_slice_info_xml wins; slice_uuid is then not read at all.
    if (request.contains("source_slice_info_xml")) {
        return source_slice_uuid(require_metadata_text(request, "source_slice_info_xml", "metadata request", false));
    }
    std::string uuid = require_metadata_text(request, "slice_uuid", "metadata request", false);
    require_xml_text(uuid, "metadata request.slice_uuid");
    return uuid;
}

}  // namespace

std::string write_slice_info_xml(const json& package_dialect, const json& request, const json& metadata_components) {
    const json& headers = require_array(package_dialect, "slice_headers", "package dialect", false);
    tinyxml2::XMLDocument document;
    tinyxml2::XMLElement* header =
        append_element(document, *start_xml_document(document, xml_declaration_utf8, "config"), "header");

    std::set<std::string, std::less<>> names;
    // Indexed so that the error label names the entry, e.g.
    // "target.package_dialect.slice_headers[2].value" for the third header's value.
    for (std::size_t j = 0; j < headers.size(); ++j) {
        const json& entry = headers.at(j);
        if (!entry.is_object()) throw_metadata_components_error("package dialect.slice_headers entries must be objects");
        const std::string name = require_metadata_text(entry, "name", "slice header", false);
        const std::string value = require_metadata_text(entry, "value", "slice header", true);
        const std::string prefix = "target.package_dialect.slice_headers[" + std::to_string(j) + "]";
        require_xml_text(name, prefix + ".name");
        require_xml_text(value, prefix + ".value");
        // The XML text checks come first, so an entry that is both invalid and repeated is
        // reported as invalid.
        if (!names.insert(name).second) {
            throw_metadata_components_error("package dialect.slice_headers contains duplicate names");
        }
        tinyxml2::XMLElement* item = append_element(document, *header, "header_item");
        item->SetAttribute("key", name.c_str());
        item->SetAttribute("value", value.c_str());
    }

    // An absent slice_uuid member means no uuid element; when one is written, it follows all
    // header items.
    if (metadata_components.value("slice_uuid", false)) {
        append_element(document, *header, "uuid")->SetAttribute("value", slice_uuid(request).c_str());
    }
    return xml_document_to_text(document);
}

}  // namespace zorvik
