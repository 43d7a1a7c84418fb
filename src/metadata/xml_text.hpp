#pragma once

#include <string>
#include <string_view>

#include <tinyxml2.h>

namespace zorvik {

// Every metadata document is a tinyxml2::XMLDocument built with entity processing on and
// white space preserved (the library's defaults), given a declaration, then printed here.

// Gives an empty document its declaration (for example `xml version="1.0" encoding="UTF-8"`)
// and a root element of that name, and returns the root.
tinyxml2::XMLElement* start_xml_document(tinyxml2::XMLDocument& document, const char* declaration,
                                         const char* root_name);

// The library's indented printer, with line feeds, carriage returns and tabs inside
// attribute values written as character references so they survive a reader.
std::string xml_document_to_text(const tinyxml2::XMLDocument& document);

// Where the printer stands between two printed pieces of one document.
struct XmlPrintState {
    int depth = 0;
    int text_depth = -1;  // the depth of the element whose children include a text, or -1
    bool element_just_opened = false;
    bool first_element = true;
};

// A document printed one child of its root at a time, for documents too large to hold as one
// tree: the children may belong to other documents (a source document edited in place, for
// example) and are let go once printed. The text is the one xml_document_to_text gives for the
// document holding all those children in that order.
struct StreamedXmlText {
    XmlPrintState state;
    std::string text;
};

// Prints what precedes the root of `document` (as start_xml_document made it) and opens the root.
void begin_streamed_xml(StreamedXmlText& stream, const tinyxml2::XMLDocument& document);
// Prints `element` as the next child of the root, or of the element opened last.
void stream_xml_element(StreamedXmlText& stream, const tinyxml2::XMLElement& element);
// Opens `element` (its name and attributes) as the next child, for its children to be printed one
// at a time; end_streamed_element closes it.
void begin_streamed_element(StreamedXmlText& stream, const tinyxml2::XMLElement& element);
void end_streamed_element(StreamedXmlText& stream, const tinyxml2::XMLElement& element);
// Closes the root and gives the whole text.
std::string end_streamed_xml(StreamedXmlText& stream, const tinyxml2::XMLDocument& document);

// Appends <metadata key=".." value=".."/> to `parent`; the value must be XML text
// (checked under `label`, or under the key when the label is empty).
tinyxml2::XMLElement* append_metadata_element(tinyxml2::XMLDocument& document, tinyxml2::XMLElement& parent,
                                              std::string_view key, std::string_view value,
                                              std::string_view label);

// Replaces the value of the first metadata with `key`, or appends a new one; either value is checked.
void set_metadata_value(tinyxml2::XMLDocument& document, tinyxml2::XMLElement& parent, std::string_view key,
                        std::string_view value, std::string_view label);

// Refuses, under `member` (the package member it was read from, e.g. "request.objects[0] source
// Metadata/model_settings.config"), the first attribute value, text or comment in `element` and its
// descendants that is not XML text: a value copied from a source document is written as it was read,
// and a reference such as "&#1;" reads as a character no XML 1.0 document may hold.
void require_xml_tree_text(const tinyxml2::XMLElement& element, std::string_view member);

// The first child <metadata> whose key attribute equals `key`, or nullptr.
const tinyxml2::XMLElement* find_metadata_by_key(const tinyxml2::XMLElement& element, std::string_view key);
tinyxml2::XMLElement* find_metadata_by_key(tinyxml2::XMLElement& element, std::string_view key);

}  // namespace zorvik
