/*
 * Prints tinyxml2 documents in an indented form with its own escaping, either whole or streamed
 * piece by piece. It also offers helpers that add or update metadata elements and check whole
 * trees for XML 1.0 text. All printing shares an XmlPrintState: the current depth, whether the
 * last start tag is still open, whether anything has been printed, and text_depth, the depth of
 * the element whose children include a text, or -1. A stream is used in order: begin_streamed_xml,
 * then element calls that nest like the elements they print, then end_streamed_xml.
 */
#include "metadata/xml_text.hpp"

#include <utility>

#include "common/message_excerpt.hpp"
#include "metadata/text_checks.hpp"

namespace zorvik {
namespace {

// The library's indented printer (the form every member is written in), writing straight into the
// caller's text: line feeds, carriage returns and tabs inside attribute values become character
// references there, so no second pass over the printed text is needed. Documents are built with
// entity processing on, so attribute values and texts are escaped as the library escapes them.

// What an attribute value byte is written as: the library's entity escaping, then the references
// a reader needs to keep line breaks and tabs.
constexpr std::string_view attribute_reference(unsigned char c) {
    // Line feed, carriage return and tab become references because a reader normalises them to
    // spaces inside attribute values; a line feed between a and b prints as a&#xA;b.
    switch (c) {
        case '"': return "&quot;";
        case '&': return "&amp;";
        case '\'': return "&apos;";
        case '<': return "&lt;";
        case '>': return "&gt;";
        case '\n': return "&#xA;";
        case '\r': return "&#xD;";
        case '\t': return "&#x9;";
        default: return {};
    }
}

// Text content escapes only what could open or close markup.
constexpr std::string_view text_reference(unsigned char c) {
    switch (c) {
        case '&': return "&amp;";
        case '<': return "&lt;";
        case '>': return "&gt;";
        default: return {};
    }
}

template <std::string_view (*reference)(unsigned char)>
void append_escaped(std::string& out, const char* text) {
    // Unchanged runs are appended in one piece: for "a<b", the run "a" is flushed at '<', then
    // "&lt;" is added, then the tail "b" after the loop. Bytes from 0x80 up never match a case, so
    // UTF-8 passes through untouched.
    const char* run = text;
    const char* p = text;
    for (; *p != '\0'; ++p) {
        const std::string_view replacement = reference(static_cast<unsigned char>(*p));
        if (replacement.empty()) continue;
        out.append(run, static_cast<std::size_t>(p - run));
        out.append(replacement);
        run = p + 1;
    }
    out.append(run, static_cast<std::size_t>(p - run));
}

void append_indent(std::string& out, int depth) {
    out.append(static_cast<std::size_t>(depth) * 4, ' ');
}

// Closes a start tag left open for attributes or an immediate end.
void seal_element(XmlPrintState& state, std::string& out) {
    // An open start tag is one printed without '>', which lets close_element end an empty element
    // with "/>".
    if (!state.element_just_opened) return;
    state.element_just_opened = false;
    out += '>';
}

// A line of its own, unless a text sits among the siblings (it would change the text).
void start_line(XmlPrintState& state, std::string& out) {
    // No line break before the very first node, nor while text_depth shows a text among the
    // current siblings.
    if (state.text_depth < 0 && !state.first_element) {
        out += '\n';
        append_indent(out, state.depth);
    }
}

void open_element(XmlPrintState& state, std::string& out, const tinyxml2::XMLElement& element) {
    // The new element is a child of any still open start tag, so that tag is closed first.
    seal_element(state, out);
    start_line(state, out);
    out += '<';
    out += element.Name();
    for (const tinyxml2::XMLAttribute* attribute = element.FirstAttribute(); attribute != nullptr;
         attribute = attribute->Next()) {
        out += ' ';
        out += attribute->Name();
        out += "=\"";
        append_escaped<attribute_reference>(out, attribute->Value());
        out += '"';
    }
    state.element_just_opened = true;
    state.first_element = false;
    // Raised after the start tag so that children indent one level deeper.
    ++state.depth;
}

void close_element(XmlPrintState& state, std::string& out, const tinyxml2::XMLElement& element) {
    --state.depth;
    if (state.element_just_opened) {
        out += "/>";
    } else {
        if (state.text_depth < 0) {
            out += '\n';
            append_indent(out, state.depth);
        }
        out += "</";
        out += element.Name();
        out += '>';
    }
    // Leaving the element whose children held a text restores line breaks for what follows it.
    if (state.text_depth == state.depth) state.text_depth = -1;
    // A top-level element ends with a line feed; a declaration before it gets its break from the
    // next node's start_line.
    if (state.depth == 0) out += '\n';
    state.element_just_opened = false;
}

// Comments, declarations and other "<!" markup, copied as they are.
void print_markup(XmlPrintState& state, std::string& out, std::string_view open, const char* value,
                  std::string_view close) {
    seal_element(state, out);
    start_line(state, out);
    state.first_element = false;
    out += open;
    out += value;
    out += close;
}

void print_leaf(XmlPrintState& state, std::string& out, const tinyxml2::XMLNode& node) {
    if (const tinyxml2::XMLText* text = node.ToText()) {
        // depth was raised by the parent's open_element, so depth - 1 is the parent's level, which
        // close_element meets after its own decrement. For <a><b/>t</a>, this prints a line break
        // and indent before <b/> but none before </a>.
        state.text_depth = state.depth - 1;
        seal_element(state, out);
        if (text->CData()) {
            out += "<![CDATA[";
            out += text->Value();
            out += "]]>";
        } else {
            append_escaped<text_reference>(out, text->Value());
        }
    } else if (node.ToComment() != nullptr) {
        print_markup(state, out, "<!--", node.Value(), "-->");
    } else if (node.ToDeclaration() != nullptr) {
        print_markup(state, out, "<?", node.Value(), "?>");
    } else {
        // Any other node, such as a document type, is printed as <!value>.
        print_markup(state, out, "<!", node.Value(), ">");
    }
}

// Prints `top` and its descendants, depth first without recursion: source documents may be deep.
void print_node(XmlPrintState& state, std::string& out, const tinyxml2::XMLNode& top) {
    // Descends into an element's first child; after a leaf or childless element, it climbs while
    // there is no next sibling, closing each parent, and stops once back at top, so top's own
    // siblings are never printed.
    const tinyxml2::XMLNode* node = &top;
    while (true) {
        if (const tinyxml2::XMLElement* element = node->ToElement()) {
            open_element(state, out, *element);
            if (const tinyxml2::XMLNode* child = element->FirstChild()) {
                node = child;
                continue;
            }
            close_element(state, out, *element);
        } else {
            print_leaf(state, out, *node);
        }
        while (node != &top && node->NextSibling() == nullptr) {
            node = node->Parent();
            close_element(state, out, *node->ToElement());
        }
        if (node == &top) return;
        node = node->NextSibling();
    }
}

// Refuses `text` unless it is XML text; the label is built only for a refusal.
template <typename Label>
void require_xml_text_labelled(const char* text, Label&& label) {
    const std::string_view value = text != nullptr ? text : "";
    // The first scan needs no label; only on failure does require_xml_text scan again and throw
    // with the built label.
    if (find_invalid_xml_character(value) != std::string_view::npos) require_xml_text(value, label());
}

// "<name>", with the key a metadata or option element carries: "metadata 'name'".
std::string element_label(const tinyxml2::XMLElement& element) {
    std::string label = element.Name();
    const char* key = element.Attribute("key");
    // key is preferred over opt_key; the key is shown through quote_excerpt.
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
    // Texts, comments, declarations and other nodes are checked by their value and named after the
    // parent element; only comments are labelled as comments.
    require_xml_text_labelled(node.Value(), [&] {
        const tinyxml2::XMLElement* parent = node.Parent() ? node.Parent()->ToElement() : nullptr;
        const std::string owner = parent != nullptr ? " " + element_label(*parent) : std::string();
        return std::string(member) + owner + (node.ToComment() ? " comment" : " text");
    });
}

template <typename Element>
Element* first_metadata_with_key(Element& element, std::string_view key) {
    // Returns the first match in document order; later elements with the same key are ignored. The
    // template serves both the const and non-const lookups.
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
    // The document must have a root element. Nodes before it, such as the declaration, are printed
    // whole; the root is only opened, with its start tag left open and its children not printed.
    const tinyxml2::XMLElement* root = document.RootElement();
    for (const tinyxml2::XMLNode* node = document.FirstChild(); node != root; node = node->NextSibling()) {
        print_node(stream.state, stream.text, *node);
    }
    open_element(stream.state, stream.text, *root);
}

void stream_xml_element(StreamedXmlText& stream, const tinyxml2::XMLElement& element) {
    // Prints the whole subtree at the current depth; the element need not belong to the document
    // passed to begin_streamed_xml.
    print_node(stream.state, stream.text, element);
}

// Must be matched by end_streamed_element for the same element, with any streamed children in
// between.
void begin_streamed_element(StreamedXmlText& stream, const tinyxml2::XMLElement& element) {
    open_element(stream.state, stream.text, element);
}

void end_streamed_element(StreamedXmlText& stream, const tinyxml2::XMLElement& element) {
    close_element(stream.state, stream.text, element);
}

std::string end_streamed_xml(StreamedXmlText& stream, const tinyxml2::XMLDocument& document) {
    // Closes the root; nodes after it in the document are not printed. The text is moved out to
    // the caller.
    close_element(stream.state, stream.text, *document.RootElement());
    return std::move(stream.text);
}

std::string xml_document_to_text(const tinyxml2::XMLDocument& document) {
    XmlPrintState state;
    std::string text;
    for (const tinyxml2::XMLNode* node = document.FirstChild(); node != nullptr; node = node->NextSibling()) {
        print_node(state, text, *node);
    }
    return text;
}

tinyxml2::XMLElement* append_metadata_element(tinyxml2::XMLDocument& document, tinyxml2::XMLElement& parent,
                                              std::string_view key, std::string_view value,
                                              std::string_view label) {
    // An empty label falls back to the key; only the value is checked, not the key.
    require_xml_text(value, label.empty() ? key : label);
    tinyxml2::XMLElement* element = document.NewElement("metadata");
    element->SetAttribute("key", std::string(key).c_str());
    element->SetAttribute("value", std::string(value).c_str());
    parent.InsertEndChild(element);
    return element;
}

void set_metadata_value(tinyxml2::XMLDocument& document, tinyxml2::XMLElement& parent, std::string_view key,
                        std::string_view value, std::string_view label) {
    // Only the first metadata element with the key is updated; if there is none, a new one is
    // appended at the end of parent.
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
        // Reaching the starting element again ends the walk, so its siblings and ancestors are
        // never checked.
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
