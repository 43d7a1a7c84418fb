/*
 * Writes the cut information member as an objects root with one object per record. Each object
 * holds a cut_id element whose three attributes come from the descriptor and are the same for
 * every object. Only the object id varies, and the merged flag chooses how it is found.
 */
#include <tinyxml2.h>

#include "metadata/component_writers.hpp"
#include "metadata/field_checks.hpp"
#include "metadata/text_checks.hpp"
#include "metadata/xml_elements.hpp"
#include "metadata/xml_text.hpp"

namespace zorvik {

std::string write_cut_information_xml(const std::vector<MetadataObjectRecord>& records, bool merged,
                                      const json& descriptor) {
    constexpr std::string_view label = "target cut information";
    const std::string cut_id = require_metadata_text(descriptor, "cut_id", label, false);
    const std::string check_sum = require_metadata_text(descriptor, "check_sum", label, false);
    const std::string connectors_cnt = require_metadata_text(descriptor, "connectors_cnt", label, false);
    require_xml_text(cut_id, "target cut information.cut_id");
    require_xml_text(check_sum, "target cut information.check_sum");
    require_xml_text(connectors_cnt, "target cut information.connectors_cnt");

    tinyxml2::XMLDocument document;
    tinyxml2::XMLElement* objects = start_xml_document(document, xml_declaration_lower_utf8, "objects");
    for (const MetadataObjectRecord& record : records) {
        // Merged records use their model index. Otherwise a descriptor single_object_id, when
        // present, replaces each record's assembly id; for example, with single_object_id 7, every
        // unmerged object gets id "7".
        std::uint64_t id = record.model_index;
        if (!merged) {
            id = descriptor.contains("single_object_id") ? require_integer_id(descriptor, "single_object_id", label)
                                                         : record.assembly_id;
        }
        tinyxml2::XMLElement* object = append_element(document, *objects, "object");
        object->SetAttribute("id", std::to_string(id).c_str());
        tinyxml2::XMLElement* cut = append_element(document, *object, "cut_id");
        cut->SetAttribute("id", cut_id.c_str());
        cut->SetAttribute("check_sum", check_sum.c_str());
        cut->SetAttribute("connectors_cnt", connectors_cnt.c_str());
    }
    return xml_document_to_text(document);
}

}  // namespace zorvik
