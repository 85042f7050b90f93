// XML from outside: parsed within its bounds, and printed again.
#include "wire/xml.h"

#include <gtest/gtest.h>

#include "core/limits.h"

namespace Vellumcore::ZEM::test {
namespace {

using namespace std::string_view_literals;

std::string repeated(std::string_view text, int count) {
    std::string all;
    while (count-- > 0) all += text;
    return all;
}

TEST(xml, parses_a_copy_and_prints_it_again) {
    xml_document document;
    ASSERT_TRUE(try_parse_xml(std::string("<?xml version='1.0'?> <a b='x &amp; &#65;'><c>1 &lt; 2</c> <d/></a>\0<"sv),
                              document));
    const xml_node& root = *document.first_node();
    EXPECT_EQ(xml_name(root), "a");
    EXPECT_EQ(xml_attribute(root, "b"), "x & A");
    EXPECT_FALSE(xml_attribute(root, "B"));
    EXPECT_EQ(xml_value(*root.first_node()), "1 < 2");
    EXPECT_EQ(print_xml(document), "<a b=\"x &amp; A\"><c>1 &lt; 2</c><d/></a>");
}

TEST(xml, a_refused_text_leaves_the_document_empty) {
    xml_document document;
    const std::string too_long = "<a/>" + std::string(limits::text_bytes - 3, ' ');
    for (const std::string_view text : {""sv, "text"sv, "<!-- -->"sv, "<a/><b"sv, "<a/>"sv.substr(0, 3), {too_long}}) {
        ASSERT_TRUE(try_parse_xml("<a/>", document));
        EXPECT_FALSE(try_parse_xml(text, document)) << text.substr(0, 20);
        EXPECT_EQ(document.first_node(), nullptr);
    }
}

TEST(xml, no_markup_hides_depth_or_adds_to_it) {
    // Each opens exactly one element.
    for (const char* level :
         {"<a>", "<a b='/>'>", "<a b = \"'></a>\" c='\"'>", "<a'>", "<a='>", "<a b'='/>'>", "<!--></a><b>--><a>",
          "<![CDATA[></a><b>]]><a>", "<?p ></a><b>?><a>", "<!DOCTYPE d [[]></a><b>]><a>", "<!DOCTYPE[><a>",
          "<!x </a><a>", "<b/><b c='1' /><b></b><a>"}) {
        const auto nested = [&](int depth) { return repeated(level, depth) + repeated("</a>", depth); };
        xml_document document;
        EXPECT_TRUE(try_parse_xml(nested(limits::xml_depth), document)) << level;
        EXPECT_FALSE(try_parse_xml(nested(limits::xml_depth + 1), document)) << level;
    }
}

TEST(xml, the_nodes_of_a_document_are_limited_whatever_their_kind) {
    constexpr int most = limits::xml_nodes;
    // The start and end of a text, the nodes in them, and what is repeated between them with the nodes in that.
    const std::tuple<const char*, const char*, int, const char*, int> shapes[] = {
        {"<r>", "</r>", 1, "\n<a/>", 1},
        {"<r", "/>", 1, " a='='", 1},
        {"<r>", "</r>", 1, "x<!--<a/>-->", 1},
        {"<r a=''>", "</r>", 2, "x<![CDATA[<]]>", 2}};
    for (const auto& [start, end, outer, piece, inner] : shapes) {
        const int fitting = (most - outer) / inner;
        xml_document document;
        EXPECT_TRUE(try_parse_xml(start + repeated(piece, fitting) + end, document)) << piece;
        EXPECT_FALSE(try_parse_xml(start + repeated(piece, fitting + 1) + end, document)) << piece;
    }
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
