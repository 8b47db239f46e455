// Tests of the XML element: queries, deferred bodies, the parser's subset and the writer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "xml/SXmlTag.h"

namespace {

// A parsed root that owns its tree.
struct Parsed {
    explicit Parsed(const char* text) : root(nullptr, nullptr) { result = root.parse(text, 0); }
    SXmlTag root;
    int result;
};

std::string str(const SString& s)
{
    return std::string(s.getBuffer(), size_t(s.getLength()));
}

TEST(SXmlTagQueries, ChildrenByNameIndexAndAttribute)
{
    Parsed doc("<r><a id=\"1\"/><b id=\"2\"/><c id=\"3\"/><b id=\"4\"/></r>");
    ASSERT_GT(doc.result, 0);
    SXmlTag& r = doc.root;
    EXPECT_EQ(str(r.getChild("b", 2)->getAttribute("id")), "4");
    EXPECT_EQ(str(r.getChild("b", 0)->getAttribute("id")), "2");
    EXPECT_EQ(str(r.findChild("id", "3")->getName()), "c");
    EXPECT_EQ(r.countChildren("b"), 2);
    EXPECT_EQ(r.countChildren(""), 4);
    // Names and values are compared exactly.
    EXPECT_FALSE(r.getChild("B")->isValid());
    EXPECT_EQ(r.countChildren("B"), 0);
    EXPECT_FALSE(r.findChild("ID", "3")->isValid());
    EXPECT_TRUE(r.getFirstChild()->isFirst());
    EXPECT_TRUE(r.getChild("b", 2)->isLast());
    EXPECT_EQ(r.getChild("c")->getPreviousSibling(), r.getChild("b"));

    // Lookups that find nothing give the shared null tag, and chains stay on it.
    SXmlTag* missing = r.getChild("x");
    EXPECT_FALSE(missing->isValid());
    EXPECT_EQ(missing->getChild("y"), missing);
    EXPECT_EQ(missing->getParent(), missing);
    EXPECT_EQ(r.findChild("id", "9"), missing);
    EXPECT_EQ(r.getParent(), missing);
    EXPECT_EQ(str(missing->toString("")), "");
    EXPECT_EQ(str(missing->getAttribute("id")), "");
    EXPECT_EQ(str(missing->getContent()), "");
    EXPECT_EQ(missing->countChildren(""), 0);
}

TEST(SXmlTagParse, AttributesKeepBlanksQuotesAndEntities)
{
    Parsed doc("<r><x a=\"1\" b=\"2\"/><y path=\"/opt/AVR Tools/bin\" t='say \"hi\"'\n"
               " e=\"a&amp;b&lt;c&gt;&quot;&#228;&#x20AC;&bogus;\" flag/></r>");
    ASSERT_GT(doc.result, 0);
    SXmlTag* x = doc.root.getChild("x");
    EXPECT_EQ(str(x->getAttribute("a")), "1");
    EXPECT_EQ(str(x->getAttribute("b")), "2");
    SXmlTag* y = x->getNextSibling();
    EXPECT_EQ(str(y->getName()), "y");
    EXPECT_EQ(str(y->getAttribute("path")), "/opt/AVR Tools/bin");
    EXPECT_EQ(str(y->getAttribute("t")), "say \"hi\"");
    EXPECT_EQ(str(y->getAttribute("e")), "a&b<c>\"ä€&bogus;");
    EXPECT_EQ(str(y->getAttribute("flag")), "");
    EXPECT_EQ(str(y->getAttribute("")), "");

    // leading zeros make a reference as long as they like; a stray "&" stays as it is
    Parsed zeros("<r v=\"&#00000000000065;&#x000000000020AC;&#0000000001114112;& &;&amp\"/>");
    ASSERT_GT(zeros.result, 0);
    EXPECT_EQ(str(zeros.root.getAttribute("v")), "A€&#0000000001114112;& &;&amp");
}

TEST(SXmlTagParse, SameNameNestingAndEndTagsInAnyCase)
{
    Parsed doc("<a n=\"outer\"><a n=\"inner\">x</A><a n=\"empty\" /><b>y</B></a>");
    ASSERT_GT(doc.result, 0);
    EXPECT_EQ(doc.result, int(strlen("<a n=\"outer\"><a n=\"inner\">x</A><a n=\"empty\" /><b>y</B></a>")));
    SXmlTag& a = doc.root;
    EXPECT_EQ(a.countChildren(""), 3);
    EXPECT_EQ(str(a.getChild("a")->getContent()), "x");
    EXPECT_EQ(str(a.getChild("a", 2)->getAttribute("n")), "empty");
    EXPECT_EQ(str(a.getChild("b")->getContent()), "y");
}

TEST(SXmlTagParse, BrokenElementsFailWhole)
{
    const char* broken[] = {
        "no element at all",
        "<r><a>1</a>",            // the root has no end tag
        "<r><a><b>1</a></r>",     // a child deep inside has none
        "<r><a>1</r></a>",        // a child ends after its parent
        "<>",
    };
    for (const char* text : broken) {
        Parsed doc(text);
        EXPECT_EQ(doc.result, -1) << text;
    }
}

TEST(SXmlTagParse, CommentsCdataAndEndTagsWithBlanksAreRead)
{
    struct Case {
        const char* text;
        const char* child;
        const char* content;
        const char* written;
    } cases[] = {
        // Text beside a comment is the content, and stays beside it when written.
        {"<r><b>Text<!-- c --></b></r>", "b", "Text", "<r>\r\n\t<b>Text<!-- c --></b>\r\n</r>\r\n"},
        {"<r><b>x</b ></r>", "b", "x", "<r>\r\n\t<b>x</b>\r\n</r>\r\n"},
        // A comment may hold ">" and tags; it is kept whole and is no element.
        {"<r><!-- a > b <t>no</t> --><t>1</t></r>", "t", "1",
         "<r>\r\n\t<!-- a > b <t>no</t> -->\r\n\t<t>1</t>\r\n</r>\r\n"},
        {"<r><t><![CDATA[a<b & </t> c]]></t></r>", "t", "a<b & </t> c", "<r>\r\n\t<t>a&lt;b &amp; &lt;/t&gt; c</t>\r\n</r>\r\n"},
        {"<r><t>a <![CDATA[<x>]]> b</t></r>", "t", "a <x> b", "<r>\r\n\t<t>a &lt;x&gt; b</t>\r\n</r>\r\n"},
        {"<r><t>1 < 2</t><!DOCTYPE x [<!ELEMENT x ANY>]></r>", "t", "1 < 2",
         "<r>\r\n\t<t>1 &lt; 2</t>\r\n\t<!DOCTYPE x [<!ELEMENT x ANY>]>\r\n</r>\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Parsed doc(c.text);
        ASSERT_EQ(doc.result, int(strlen(c.text)));
        EXPECT_EQ(doc.root.countChildren(c.child), 1);
        EXPECT_EQ(str(doc.root.getChild(c.child)->getContent()), c.content);
        SString written = doc.root.toString("");
        EXPECT_EQ(str(written), c.written);
        // What is written reads back to the same tree.
        Parsed again(written.getBuffer());
        ASSERT_GT(again.result, 0);
        EXPECT_EQ(str(again.root.getChild(c.child)->getContent()), c.content);
        EXPECT_EQ(str(again.root.toString("")), str(written));
    }
}

TEST(SXmlTagParse, NestingIsBoundedAndBrokenMarkupFails)
{
    auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "<e>";
        text += "x";
        for (int i = 0; i < depth; ++i)
            text += "</e>";
        return text;
    };
    Parsed deep(nested(256).c_str());
    EXPECT_GT(deep.result, 0);
    Parsed tooDeep(nested(257).c_str());
    EXPECT_EQ(tooDeep.result, -1);
    Parsed veryDeep(nested(100000).c_str());
    EXPECT_EQ(veryDeep.result, -1);

    // Names that hold markup bytes could not be written back as the same name.
    for (const char* text : {"<r><!-- open</r>", "<r><![CDATA[x</r>", "<r><t a=\"1></r>", "<r></x></r>", "<r>x</r",
                             "<a/b>x</a/b>", "<r a\"b=\"1\">x</r>", "<<?x//>"}) {
        Parsed doc(text);
        EXPECT_EQ(doc.result, -1) << text;
    }
}

TEST(SXmlTagParse, TextsThatLookMarkedAreData)
{
    const std::string mark = "\xC2\xB3\xC2\xB3k\xC2\xB3\xC2\xB3Vorgabe";
    std::string text = "<r v=\"" + mark + "\"><t>" + mark + "</t></r>";
    Parsed doc(text.c_str());
    ASSERT_GT(doc.result, 0);
    EXPECT_EQ(str(doc.root.getAttribute("v")), mark);
    EXPECT_EQ(str(doc.root.getChild("t")->getContent()), mark);
    EXPECT_EQ(str(doc.root.toString("")), "<r v=\"" + mark + "\">\r\n\t<t>" + mark + "</t>\r\n</r>\r\n");
}

TEST(SXmlTagDeferred, BodyParsedOnFirstQueryAndWrittenAsRead)
{
    const char* text = "<db><mcu name=\"m8\" parseOnlyWhenUse=\"1\"><fuse id='lo'>E1</fuse><x>broken</mcu></db>";
    Parsed doc(text);
    // The broken body is not looked at while loading.
    ASSERT_GT(doc.result, 0);
    SXmlTag* mcu = doc.root.getChild("mcu");
    EXPECT_EQ(str(mcu->getAttribute("name")), "m8");
    EXPECT_EQ(str(mcu->toString("")),
              "<mcu name=\"m8\" parseOnlyWhenUse=\"1\"><fuse id='lo'>E1</fuse><x>broken</mcu>\r\n");

    // Written and read again, the body is still deferred and still whole.
    Parsed copy(doc.root.toString("").getBuffer());
    ASSERT_GT(copy.result, 0);
    EXPECT_EQ(str(copy.root.getChild("mcu")->getChild("fuse")->getContent()), "E1");

    EXPECT_TRUE(mcu->hasChildren());
    EXPECT_EQ(str(mcu->getChild("fuse")->getContent()), "E1");
    EXPECT_EQ(str(mcu->findChild("id", "lo")->getName()), "fuse");
    EXPECT_EQ(str(mcu->getContent()), "");
}

TEST(SXmlTagDeferred, LeafBodyBecomesContent)
{
    Parsed doc("<db><note parseOnlyWhenUse=\"1\">a &amp; b</note></db>");
    ASSERT_GT(doc.result, 0);
    SXmlTag* note = doc.root.getChild("note");
    EXPECT_EQ(str(note->getContent()), "a & b");
    EXPECT_FALSE(note->hasChildren());
}

TEST(SXmlTagWrite, IndentedTextWithTabsAndCrLf)
{
    Parsed doc("<r>\n  <c>text</c>\n  <e/>\n</r>");
    ASSERT_GT(doc.result, 0);
    EXPECT_EQ(str(doc.root.toString("")), "<r>\r\n\t<c>text</c>\r\n\t<e></e>\r\n</r>\r\n");
}

TEST(SXmlTagWrite, EscapedTextAndAttributesSurviveRoundTrip)
{
    Parsed first("<r v=\"a &quot;b&quot; &lt;c&gt; d&amp;e\">"
                 "<!-- a comment --><?pi data?><t>x &lt; y &amp;&amp; y &gt; z</t></r>");
    ASSERT_GT(first.result, 0);
    EXPECT_EQ(str(first.root.getAttribute("v")), "a \"b\" <c> d&e");
    EXPECT_EQ(str(first.root.getChild("t")->getContent()), "x < y && y > z");

    SString written = first.root.toString("");
    EXPECT_EQ(str(written),
              "<r v=\"a &quot;b&quot; &lt;c&gt; d&amp;e\">\r\n"
              "\t<!-- a comment -->\r\n"
              "\t<?pi data?>\r\n"
              "\t<t>x &lt; y &amp;&amp; y &gt; z</t>\r\n"
              "</r>\r\n");

    Parsed second(written.getBuffer());
    ASSERT_GT(second.result, 0);
    EXPECT_EQ(str(second.root.getAttribute("v")), "a \"b\" <c> d&e");
    EXPECT_EQ(str(second.root.getChild("t")->getContent()), "x < y && y > z");
    EXPECT_EQ(second.root.countChildren(""), 3);
    EXPECT_EQ(str(second.root.toString("")), str(written));
}

TEST(SXmlTagStructure, AddAndDestroyKeepLinksRight)
{
    SXmlTag root(nullptr, nullptr);
    SXmlTag* a = root.addChild(nullptr);
    SXmlTag* c = root.addChild(nullptr);
    SXmlTag* b = root.addChild(a);
    EXPECT_EQ(root.getFirstChild(), a);
    EXPECT_EQ(a->getNextSibling(), b);
    EXPECT_EQ(b->getNextSibling(), c);
    EXPECT_EQ(c->getPreviousSibling(), b);
    EXPECT_EQ(b->getParent(), &root);

    delete a;
    EXPECT_EQ(root.getFirstChild(), b);
    EXPECT_TRUE(b->isFirst());
    delete b;
    EXPECT_EQ(root.getFirstChild(), c);
    EXPECT_TRUE(c->isFirst());
    EXPECT_TRUE(c->isLast());
}

}  // namespace
