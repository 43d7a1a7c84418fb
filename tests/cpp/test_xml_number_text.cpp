// Printing metadata XML, number texts and the project's layer height.
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include "metadata/number_text.hpp"
#include "metadata/xml_text.hpp"
#include "metadata_refusal.hpp"

namespace zorvik {
namespace {

using test::metadata_refusal;

// The document is made with entity processing on and whitespace preserved. The output indents each
// level by four spaces and ends each element line with a newline.
TEST(XmlDocumentToText, EscapesLineBreaksAndTabsOnlyInsideAttributeValues) {
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    tinyxml2::XMLElement* root = start_xml_document(document, "xml version=\"1.0\" encoding=\"UTF-8\"", "config");
    // Line breaks, carriage returns and tabs in an attribute value become character references,
    // and quotes, apostrophes and <&> become entities. The text child below keeps its line break
    // and quotes raw.
    append_metadata_element(document, *root, "k", "a\nb\r\tc \"q\" 'p' <&>", "");
    tinyxml2::XMLElement* text = document.NewElement("t");
    text->SetText("line\nbreak 'x' \"y\"");
    root->InsertEndChild(text);
    EXPECT_EQ(xml_document_to_text(document),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<config>\n"
              "    <metadata key=\"k\" value=\"a&#xA;b&#xD;&#x9;c &quot;q&quot; &apos;p&apos; &lt;&amp;&gt;\"/>\n"
              "    <t>line\nbreak 'x' \"y\"</t>\n"
              "</config>\n");
}

// Quotation marks in comments and CDATA open no attribute value; their content is kept.
TEST(XmlDocumentToText, LeavesCommentsAndCdataAlone) {
    tinyxml2::XMLDocument source;
    ASSERT_EQ(source.Parse("<r><!-- don't\n--><a v=\"x\"/><![CDATA[<\"b\n]]><c v='1\t2'/></r>"), tinyxml2::XML_SUCCESS);
    tinyxml2::XMLDocument document;
    // The parsed root is deep-cloned into a fresh document, so only the printing of that document
    // is tested.
    document.InsertEndChild(source.RootElement()->DeepClone(&document));
    // After the CDATA node the rest of the element stays on one line. The single-quoted attribute
    // is written with double quotes and its tab as &#x9;.
    EXPECT_EQ(xml_document_to_text(document),
              "<r>\n"
              "    <!-- don't\n-->\n"
              "    <a v=\"x\"/><![CDATA[<\"b\n]]><c v=\"1&#x9;2\"/></r>\n");
}

// Other "<!" markup (the library's unknown nodes) likewise: an unmatched quotation mark in it
// must not leave later attribute values unescaped or write references into a comment.
TEST(XmlDocumentToText, LeavesUnknownMarkupAlone) {
    tinyxml2::XMLDocument source;
    ASSERT_EQ(source.Parse("<r><!x \"y><a v=\"1&#xA;2\"/><!z 'w><!--c\nd--><b v=\"3&#xA;4\"/></r>"),
              tinyxml2::XML_SUCCESS);
    tinyxml2::XMLDocument document;
    document.InsertEndChild(source.RootElement()->DeepClone(&document));
    // The unmatched quotes inside <!x and <!z are written as they are. The parsed line breaks in
    // later attribute values are escaped back to &#xA;, while the comment keeps its raw line
    // break.
    EXPECT_EQ(xml_document_to_text(document),
              "<r>\n"
              "    <!x \"y>\n"
              "    <a v=\"1&#xA;2\"/>\n"
              "    <!z 'w>\n"
              "    <!--c\nd-->\n"
              "    <b v=\"3&#xA;4\"/>\n"
              "</r>\n");
}

// A refusal names the label when one is given and the key otherwise, followed by the zero-based
// byte offset of the bad character.
TEST(MetadataElements, AppendChecksTheValueUnderLabelOrKey) {
    tinyxml2::XMLDocument document;
    tinyxml2::XMLElement* root = document.NewElement("object");
    document.InsertEndChild(root);
    EXPECT_EQ(metadata_refusal([&] { append_metadata_element(document, *root, "name", "a\x01", ""); }),
              "name contains an invalid XML 1.0 character at byte 1");
    EXPECT_EQ(metadata_refusal([&] { append_metadata_element(document, *root, "name", "\x01", "object name"); }),
              "object name contains an invalid XML 1.0 character at byte 0");
    // Refused values leave the root with no child elements.
    EXPECT_EQ(root->FirstChildElement(), nullptr);

    const tinyxml2::XMLElement* first = append_metadata_element(document, *root, "name", "one", "");
    // A non-metadata element with the same key attribute is skipped by the lookups below.
    root->InsertEndChild(document.NewElement("other"))->ToElement()->SetAttribute("key", "extruder");
    const tinyxml2::XMLElement* second = append_metadata_element(document, *root, "extruder", "1", "");
    append_metadata_element(document, *root, "extruder", "2", "");
    EXPECT_STREQ(first->Attribute("value"), "one");
    // Lookups through both const and non-const roots return the first metadata element with the
    // key, so the later extruder entry is not returned.
    EXPECT_EQ(find_metadata_by_key(static_cast<const tinyxml2::XMLElement&>(*root), "extruder"), second);
    EXPECT_EQ(find_metadata_by_key(*root, "name"), first);
    // Keys must match in full, so a prefix of name finds nothing.
    EXPECT_EQ(find_metadata_by_key(*root, "nam"), nullptr);
}

// Numbers print with up to seventeen significant digits and no trailing zeros, so 0.1 shows its
// binary error and 100.0 prints as 100. Small values switch to exponent form, negative zero keeps
// its sign, and infinity and NaN are refused under the given label.
TEST(NumberText, SeventeenSignificantDigits) {
    EXPECT_EQ(format_finite_number(0.1, "x"), "0.10000000000000001");
    EXPECT_EQ(format_finite_number(100.0, "x"), "100");
    EXPECT_EQ(format_finite_number(1e16, "x"), "10000000000000000");
    EXPECT_EQ(format_finite_number(1e-5, "x"), "1.0000000000000001e-05");
    EXPECT_EQ(format_finite_number(-0.0, "x"), "-0");
    EXPECT_EQ(metadata_refusal([] { format_finite_number(std::numeric_limits<double>::infinity(), "x"); }),
              "x must be finite");
    EXPECT_EQ(metadata_refusal([] { format_finite_number(std::nan(""), "x"); }), "x must be finite");
}

TEST(NumberText, NumericArrays) {
    EXPECT_EQ(format_numeric_array(json::parse("[1,0,0,0,0,1,0,0,0,0,1,-7]"), 12, "T"), "1 0 0 0 0 1 0 0 0 0 1 -7");
    // Elements are joined by single spaces, and UINT64_MAX is printed through double precision as
    // 1.8446744073709552e+19.
    EXPECT_EQ(format_numeric_array(json::parse("[0.5,18446744073709551615,-2]"), 3, "O"), "0.5 1.8446744073709552e+19 -2");
    const std::string count = "T must contain exactly 12 numeric values";
    // A wrong count and a non-array share one message; strings and booleans are refused as
    // non-numeric, and an infinity as non-finite.
    EXPECT_EQ(metadata_refusal([] { format_numeric_array(json::array({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}), 12, "T"); }), count);
    EXPECT_EQ(metadata_refusal([] { format_numeric_array(json::object(), 12, "T"); }), count);
    EXPECT_EQ(metadata_refusal([] { format_numeric_array(json::array({1, "2", 3}), 3, "O"); }),
              "O must contain only numeric values");
    EXPECT_EQ(metadata_refusal([] { format_numeric_array(json::array({1, true, 3}), 3, "O"); }),
              "O must contain only numeric values");
    EXPECT_EQ(metadata_refusal([] { format_numeric_array(json::array({1, std::numeric_limits<double>::infinity(), 3}), 3, "O"); }),
              "O must contain only finite values");
}

TEST(NumberText, NumericTexts) {
    const std::string matrix = "1 0 0 0\n0 1 0 0\n  0 0 1 0\r\n\t0 0 0 1.5e+2  ";
    // An empty refusal text means parsing succeeded. Spaces, tabs and both kinds of line ending
    // separate values, and a number written as -.5 is accepted.
    EXPECT_EQ(metadata_refusal([&] { parse_numeric_text(matrix, 16, "M"); }), "");
    EXPECT_EQ(metadata_refusal([] { parse_numeric_text(" -.5 ", 1, "X"); }), "");
    EXPECT_EQ(metadata_refusal([] { parse_numeric_text("1 2 3 4 5 6 7 8 9 10 11 12 13 14 15", 16, "M"); }),
              "M must contain exactly 16 finite numeric values");
    EXPECT_EQ(metadata_refusal([] { parse_numeric_text("", 1, "X"); }), "X must contain exactly 1 finite numeric values");
    EXPECT_EQ(metadata_refusal([] { parse_numeric_text("1 2", 1, "X"); }), "X must contain exactly 1 finite numeric values");
    // The message gives the zero-based position of the first bad value, so 2e at position 1 is
    // reported ahead of 0x1.
    EXPECT_EQ(metadata_refusal([] { parse_numeric_text("1 2e 0x1", 3, "X"); }),
              "X contains an invalid finite numeric value at 1");
    EXPECT_EQ(metadata_refusal([] { parse_numeric_text("1 2 0x1", 3, "X"); }),
              "X contains an invalid finite numeric value at 2");
    // A vertical tab is not taken as a separator, and a value that overflows, such as 1e999, is
    // also invalid.
    EXPECT_EQ(metadata_refusal([] { parse_numeric_text("1\v", 1, "X"); }), "X contains an invalid finite numeric value at 0");
    EXPECT_EQ(metadata_refusal([] { parse_numeric_text("1e999", 1, "X"); }), "X contains an invalid finite numeric value at 0");
}

// Integers, and number texts with surrounding whitespace, are both read as doubles.
TEST(FinalLayerHeight, NumbersAndNumberTexts) {
    EXPECT_EQ(read_final_layer_height(json{{"layer_height", 0.2}}), 0.2);
    EXPECT_EQ(read_final_layer_height(json{{"layer_height", 1}}), 1.0);
    EXPECT_EQ(read_final_layer_height(json{{"layer_height", " 0.2\n"}}), 0.2);
    const std::string refused = "final project settings.layer_height must be a positive number";
    // Units, zero, empty or multiple values, overflow, negative numbers and non-numeric kinds all
    // get the same refusal.
    for (const json& height : {json("0.2mm"), json("0"), json(""), json("0.2 0.3"), json("1e999"), json(-0.1), json(0),
                               json(true), json(nullptr), json::array({0.2})}) {
        EXPECT_EQ(metadata_refusal([&] { read_final_layer_height(json{{"layer_height", height}}); }), refused) << height;
    }
    // A missing key gets its own message naming the field.
    EXPECT_EQ(metadata_refusal([] { read_final_layer_height(json::object()); }),
              "final project settings is missing required field 'layer_height'");
}

}  // namespace
}  // namespace zorvik
