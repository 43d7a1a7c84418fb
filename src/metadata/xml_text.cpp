#include "metadata/xml_text.hpp"

#include <utility>

#include "common/message_excerpt.hpp"
#include "common/xml_input.hpp"
#include "metadata/text_checks.hpp"

namespace zorvik {
namespace {

// Comments, CDATA sections and other "<!" markup (kept by the library as unknown nodes, which
// never hold ">") are copied as they are: a quotation mark in them opens no attribute value,
// and a reference written into them would change their content.
std::size_t end_of_unparsed_section(std::string_view printed, std::size_t pos) {
    return end_of_xml_section(printed, pos, {{"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<!", ">"}});
}

// A reader folds raw line breaks and tabs in attribute values into blanks; references keep them.
// The state carries over between pieces of one printed document that end between nodes.
void append_escaping_attribute_whitespace(std::string& text, std::string_view printed, AttributeEscapeState& state) {
    bool& in_tag = state.in_tag;
    char& quote = state.quote;
    for (std::size_t pos = 0; pos < printed.size(); ++pos) {
        const char c = printed[pos];
        if (quote != 0) {
            if (c == quote) {
                quote = 0;
            } else if (c == '\n') {
                text += "&#xA;";
                continue;
            } else if (c == '\r') {
                text += "&#xD;";
                continue;
            } else if (c == '\t') {
                text += "&#x9;";
                continue;
            }
        } else if (in_tag) {
            if (c == '"' || c == '\'') quote = c;
            else if (c == '>') in_tag = false;
        } else if (c == '<') {
            const std::size_t end = end_of_unparsed_section(printed, pos);
            if (end != pos) {
                text.append(printed.substr(pos, end - pos));
                pos = end - 1;
                continue;
            }
            in_tag = true;
        }
        text += c;
    }
}

std::string escape_attribute_whitespace(std::string_view printed) {
    std::string text;
    text.reserve(printed.size());
    AttributeEscapeState state;
    append_escaping_attribute_whitespace(text, printed, state);
    return text;
}

// Moves what the printer holds into the stream's text.
void flush_printed(StreamedXmlText& stream) {
    const std::string_view printed(stream.printer.CStr(), static_cast<std::size_t>(stream.printer.CStrSize() - 1));
    append_escaping_attribute_whitespace(stream.text, printed, stream.escape);
    stream.printer.ClearBuffer(false);
}

// Refuses `text` unless it is XML text; the label is built only for a refusal.
template <typename Label>
void require_xml_text_labelled(const char* text, Label&& label) {
    const std::string_view value = text != nullptr ? text : "";
    if (find_invalid_xml_character(value) != std::string_view::npos) require_xml_text(value, label());
}

// "<name>", with the key a metadata or option element carries: "metadata 'name'".
std::string element_label(const tinyxml2::XMLElement& element) {
    std::string label = element.Name();
    const char* key = element.Attribute("key");
    if (key == nullptr) key = element.Attribute("opt_key");
    if (key != nullptr) label += " '" + quote_excerpt(key) + "'";
    return label;
}

void require_node_text(const tinyxml2::XMLNode& node, std::string_view member) {
    if (const tinyxml2::XMLElement* element = node.ToElement()) {
        // The parser takes any byte from 0x80 up into a name, ill-formed UTF-8 included.
        require_xml_text_labelled(element->Name(), [&] { return std::string(member) + " element name"; });
        for (const tinyxml2::XMLAttribute* attribute = element->FirstAttribute(); attribute != nullptr;
             attribute = attribute->Next()) {
            const auto owner = [&] { return std::string(member) + " " + element_label(*element); };
            require_xml_text_labelled(attribute->Name(), [&] { return owner() + " attribute name"; });
            require_xml_text_labelled(attribute->Value(), [&] { return owner() + " " + quote_excerpt(attribute->Name()); });
        }
        return;
    }
    require_xml_text_labelled(node.Value(), [&] {
        const tinyxml2::XMLElement* parent = node.Parent() ? node.Parent()->ToElement() : nullptr;
        const std::string owner = parent != nullptr ? " " + element_label(*parent) : std::string();
        return std::string(member) + owner + (node.ToComment() ? " comment" : " text");
    });
}

template <typename Element>
Element* first_metadata_with_key(Element& element, std::string_view key) {
    for (Element* child = element.FirstChildElement("metadata"); child != nullptr;
         child = child->NextSiblingElement("metadata")) {
        const char* found = child->Attribute("key");
        if (found != nullptr && std::string_view(found) == key) return child;
    }
    return nullptr;
}

}  // namespace

tinyxml2::XMLElement* start_xml_document(tinyxml2::XMLDocument& document, const char* declaration,
                                         const char* root_name) {
    document.InsertEndChild(document.NewDeclaration(declaration));
    tinyxml2::XMLElement* root = document.NewElement(root_name);
    document.InsertEndChild(root);
    return root;
}

void begin_streamed_xml(StreamedXmlText& stream, const tinyxml2::XMLDocument& document) {
    stream.printer.VisitEnter(document);
    const tinyxml2::XMLElement* root = document.RootElement();
    for (const tinyxml2::XMLNode* node = document.FirstChild(); node != root; node = node->NextSibling()) {
        node->Accept(&stream.printer);
    }
    stream.printer.VisitEnter(*root, root->FirstAttribute());
    flush_printed(stream);
}

void stream_xml_element(StreamedXmlText& stream, const tinyxml2::XMLElement& element) {
    element.Accept(&stream.printer);
    flush_printed(stream);
}

std::string end_streamed_xml(StreamedXmlText& stream, const tinyxml2::XMLDocument& document) {
    stream.printer.VisitExit(*document.RootElement());
    stream.printer.VisitExit(document);
    flush_printed(stream);
    return std::move(stream.text);
}

std::string xml_document_to_text(const tinyxml2::XMLDocument& document) {
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    return escape_attribute_whitespace(std::string_view(printer.CStr(), static_cast<std::size_t>(printer.CStrSize() - 1)));
}

tinyxml2::XMLElement* append_metadata_element(tinyxml2::XMLDocument& document, tinyxml2::XMLElement& parent,
                                              std::string_view key, std::string_view value,
                                              std::string_view label) {
    require_xml_text(value, label.empty() ? key : label);
    tinyxml2::XMLElement* element = document.NewElement("metadata");
    element->SetAttribute("key", std::string(key).c_str());
    element->SetAttribute("value", std::string(value).c_str());
    parent.InsertEndChild(element);
    return element;
}

void set_metadata_value(tinyxml2::XMLDocument& document, tinyxml2::XMLElement& parent, std::string_view key,
                        std::string_view value, std::string_view label) {
    if (tinyxml2::XMLElement* existing = first_metadata_with_key(parent, key)) {
        require_xml_text(value, label);
        existing->SetAttribute("value", std::string(value).c_str());
    } else {
        append_metadata_element(document, parent, key, value, label);
    }
}

void require_xml_tree_text(const tinyxml2::XMLElement& element, std::string_view member) {
    // Depth first without recursion: source documents may be deep.
    const tinyxml2::XMLNode* node = &element;
    while (node != nullptr) {
        require_node_text(*node, member);
        if (const tinyxml2::XMLNode* child = node->FirstChild()) {
            node = child;
            continue;
        }
        while (node != nullptr && node != &element && node->NextSibling() == nullptr) node = node->Parent();
        node = node == nullptr || node == &element ? nullptr : node->NextSibling();
    }
}

const tinyxml2::XMLElement* find_metadata_by_key(const tinyxml2::XMLElement& element, std::string_view key) {
    return first_metadata_with_key(element, key);
}

tinyxml2::XMLElement* find_metadata_by_key(tinyxml2::XMLElement& element, std::string_view key) {
    return first_metadata_with_key(element, key);
}

}  // namespace zorvik
