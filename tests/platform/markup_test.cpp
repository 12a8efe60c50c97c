/*
 * Checks an XML document that is read, walked and edited through a cursor, which has a current
 * element and a current child of it. Find calls move forward among siblings and stay put on a
 * miss, IntoElem and OutOfElem change the level, and edits act where the cursor stands. SetDoc
 * takes text and SetDocBytes takes bytes in several encodings; both refuse a faulty document,
 * leave nothing to find and keep a reason for GetError. The later tests are largely tables of
 * refused input with the reason and byte offset expected, for which Encoded and BigEndian build
 * the bytes.
 */
#include "platform/markup.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/encoding.h"
#include "support/printers.h"
#include "support/temporary_folder.h"

namespace velto {
namespace {

TEST(Markup, SearchesForwardAndStaysPutOnAMiss)
{
    CMarkup xml(u"<r><a>1</a><!-- note --><b k='v' j='w'><c/></b><a>2</a></r>");
    ASSERT_TRUE(xml.FindChildElem(u"b"));
    // c is a child of b, not of r. The miss leaves b as the current child, so its attribute can
    // still be read.
    EXPECT_FALSE(xml.FindChildElem(u"c"));
    EXPECT_EQ(xml.GetChildAttrib(u"k"), u"v");

    ASSERT_TRUE(xml.IntoElem());
    CString name, value;
    // Attributes count from zero, so 1 is j, and 2 is past the end.
    EXPECT_TRUE(xml.GetNthAttrib(1, name, value));
    EXPECT_EQ(name + value, u"jw");
    EXPECT_FALSE(xml.GetNthAttrib(2, name, value));
    // FindElem looks among the siblings of b, where its own child c does not count.
    EXPECT_FALSE(xml.FindElem(u"c"));
    EXPECT_EQ(xml.GetTagName(), u"b");
    ASSERT_TRUE(xml.OutOfElem());

    // Coming out makes b the current child again and the search goes on from there, so it finds
    // the second a, not the first.
    ASSERT_TRUE(xml.FindChildElem(u"a"));
    EXPECT_EQ(xml.GetChildData(), u"2");
    EXPECT_FALSE(xml.FindChildElem());
    EXPECT_FALSE(xml.OutOfElem());
}

TEST(Markup, FindsAnEarlierNameAgainOnceALongListIsRestarted)
{
    CMarkup xml;
    xml.AddElem(u"list");
    xml.AddChildElem(u"head");
    for (int i = 0; i < 200; ++i)
        xml.AddChildElem(u"item");
    for (int pass = 0; pass < 2; ++pass) {
        xml.ResetChildPos();
        EXPECT_TRUE(xml.FindChildElem(u"head"));
        int items = 0;
        // Each turn first looks for a head that already lies behind the cursor. That miss must
        // neither move the cursor nor be remembered past ResetChildPos, or the second pass would
        // not find head at all.
        while (!xml.FindChildElem(u"head") && xml.FindChildElem(u"item"))
            ++items;
        EXPECT_EQ(items, 200);
    }
}

TEST(Markup, EditsAtTheCursor)
{
    CMarkup xml(u"<r><a/><c/></r>");
    xml.FindChildElem();
    // The new child goes in right after a, where the child position stands, and becomes the
    // current child, so IntoElem enters b.
    xml.AddChildElem(u"b", u"old");
    xml.IntoElem();
    xml.SetAttrib(u"z", u"1");
    xml.SetAttrib(u"y", u"2");
    // Setting z again replaces its value in place, so it is still written before y.
    xml.SetAttrib(u"z", u"3");
    xml.SetData(u"<");
    // The next sibling is c, and removing it puts the cursor back on b.
    xml.FindElem();
    xml.RemoveElem();
    EXPECT_EQ(xml.GetTagName(), u"b");
    EXPECT_EQ(xml.GetDoc(), u"<r>\n<a />\n<b z=\"3\" y=\"2\">&lt;</b>\n</r>\n");
}

TEST(Markup, FindsEveryAttributeAndNoOther)
{
    // Some names begin others or begin an absent name below, as a begins aé and BackCol begins
    // BackColour, and ID differs from Id only in case. A lookup must therefore compare whole
    // names, exactly.
    const CString names[] = {u"a", u"ID", u"BackCol", u"é", u"aé", u"éa", u"\U0001F600", u"x\U0001F600y", u"日本"};
    CMarkup xml;
    xml.AddElem(u"e");
    for (const CString& name : names)
        xml.SetAttrib(name, name + u"!");
    xml.AddChildElem(u"c");
    // Only the child has k and only the parent has the names above, so an answer taken from the
    // wrong element shows.
    xml.SetChildAttrib(u"k", u"1");

    CMarkup read(xml.GetDoc());
    ASSERT_TRUE(read.FindElem(u"e"));
    ASSERT_TRUE(read.FindChildElem(u"c"));
    // The second pass asks the same questions, so a first lookup, whether it found something or
    // not, must not change the later answers.
    for (int pass = 0; pass < 2; ++pass) {
        for (const CString& name : names) {
            EXPECT_EQ(read.GetAttrib(name), name + u"!");
            EXPECT_EQ(read.GetChildAttrib(name), u"");
        }
        for (const CString absent : {u"b", u"Id", u"BackColour", u"e", u"\U0001F601", u"日", u"k"})
            EXPECT_FALSE(read.HasAttrib(absent)) << absent;
        EXPECT_EQ(read.GetChildAttrib(u"k"), u"1");
    }

    // What was missing a moment ago may be added, and a new element may take the place of a removed one.
    read.SetAttrib(u"b", u"2");
    EXPECT_EQ(read.GetAttrib(u"b"), u"2");
    // The new element must show nothing of the removed one: k was set on c and has to be gone from
    // d.
    read.RemoveChildElem();
    read.AddChildElem(u"d");
    read.SetChildAttrib(u"z", u"3");
    EXPECT_EQ(read.GetChildAttrib(u"z"), u"3");
    EXPECT_EQ(read.GetChildAttrib(u"k"), u"");
}

TEST(Markup, TextsSurviveAWriteAndARead)
{
    // An XML parser turns carriage returns into line feeds, and tabs and line feeds in attributes
    // into spaces, unless they are written as references. In a CDATA section ]]> would end the
    // section early.
    for (const CString text : {u"a\r\nb\rc\n", u"  ", u"\t x \t", u"<&>\"' &amp; ]]>", u"é\U0001F600\x01", u""}) {
        for (const auto form : {CMarkup::TextForm::Escaped, CMarkup::TextForm::CData}) {
            CMarkup written;
            written.AddElem(u"parent", text, form);
            written.SetAttrib(u"value", text);
            written.AddChildElem(u"leaf", text, form);
            written.AddChildElem(u"empty");

            CMarkup read(written.GetDoc());
            ASSERT_TRUE(read.FindChildElem(u"leaf"));
            EXPECT_EQ(read.GetData(), text);
            EXPECT_EQ(read.GetAttrib(u"value"), text);
            EXPECT_EQ(read.GetChildData(), text);
        }
    }
}

TEST(Markup, RefusesWhatIsNoDocumentAndExpandsNoEntity)
{
    CString deep;
    // The loop includes kMaxDepth, so this nests one level more than is allowed.
    for (int i = 0; i <= CMarkup::kMaxDepth; ++i)
        deep = u"<a>" + deep + u"</a>";
    CMarkup xml;
    for (const CString& text : {CString(), CString(u"words"), CString(u"<a><b></a>"), CString(u"<a/><b/>"), deep}) {
        EXPECT_FALSE(xml.SetDoc(text)) << text.Left(20);
        EXPECT_FALSE(xml.GetError().IsEmpty());
        EXPECT_FALSE(xml.FindElem());
    }
    // The entity names a file on disk. Its reference has to stay in the data as text, so nothing
    // of that file can appear there.
    ASSERT_TRUE(xml.SetDoc(u"<!DOCTYPE a [<!ENTITY e SYSTEM 'file:///etc/passwd'>]><a>&e;</a>"));
    xml.FindElem();
    EXPECT_EQ(xml.GetData(), u"&e;");
}

/// The same units with their two bytes swapped.
std::string BigEndian(std::string littleEndian)
{
    // The bound keeps i + 1 inside the string, so an odd last byte stays as it is.
    for (size_t i = 0; i + 1 < littleEndian.size(); i += 2)
        std::swap(littleEndian[i], littleEndian[i + 1]);
    return littleEndian;
}

TEST(Markup, TakesOnlyBlanksCommentsAndInstructionsBesideTheRoot)
{
    // The blanks beside the root, and a document type, are not written back.
    const std::pair<std::string, std::u16string_view> taken[] = {
        {"\xEF\xBB\xBF<a/>", u"<a />\n"},
        {"\r\n<a/> \t\r\n", u"<a />\n"},
        {"<a/><!-- c --><?pi x?>\n", u"<a />\n<!-- c -->\n<?pi x?>\n"},
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE a><a/>\n", u"<?xml version=\"1.0\"?>\n<a />\n"},
    };
    for (const auto& [text, written] : taken) {
        CMarkup xml;
        ASSERT_TRUE(xml.SetDocBytes(text)) << text << ": " << xml.GetError();
        EXPECT_EQ(xml.GetDoc(), written) << text;
        EXPECT_TRUE(xml.FindElem(u"a"));
        EXPECT_FALSE(xml.FindElem());
    }
    // In UTF-16 every other byte is zero, and no NUL.
    CMarkup utf16;
    ASSERT_TRUE(utf16.SetDocBytes(ToUtf16Le(u"\uFEFF<a>\u00E9\U0001F600</a>\r\n")));
    ASSERT_TRUE(utf16.FindElem());
    EXPECT_EQ(utf16.GetData(), u"\u00E9\U0001F600");
    // References that name characters are decoded, and what a comment, a CDATA section or an instruction holds is
    // no reference.
    CMarkup references;
    // One reference to character zero spoils the document, even after a good one in the same
    // value.
    EXPECT_FALSE(references.SetDoc(u"<a b=\"&#10;&#x0;\"/>"));
    // &#10; and &#xA; both give a line feed. &#0x; stays text because x is no decimal digit, and
    // the &#0; in the CDATA section comes out in the data unchanged.
    ASSERT_TRUE(references.SetDoc(u"<a b=\"&#10;&#xA;\">&#x1F600;&#9;&#0x;<!-- &#0; --><?p &#0;?><![CDATA[&#0;]]></a>"))
        << references.GetError();
    ASSERT_TRUE(references.FindElem());
    EXPECT_EQ(references.GetAttrib(u"b"), u"\n\n");
    EXPECT_EQ(references.GetData(), u"\U0001F600\t&#0x;&#0;");
    EXPECT_FALSE(references.SetDocBytes(ToUtf16Le(u"\uFEFF<a>&#0;</a>")));
    EXPECT_TRUE(references.GetError().Find(u"A character reference to no character") == 0) << references.GetError();
    // What is no reference, however near one it comes, is text as it stands.
    ASSERT_TRUE(references.SetDoc(u"<a b=\"&#0\">&#;&#x;&#5529a;&#X0;&#0</a>")) << references.GetError();
    ASSERT_TRUE(references.FindElem());
    EXPECT_EQ(references.GetAttrib(u"b"), u"&#0");
    EXPECT_EQ(references.GetData(), u"&#;&#x;&#5529a;&#X0;&#0");

    // Offsets count bytes from zero, the byte order mark included: in UTF-16 the mark takes 2 and
    // <a> takes 6, so a surrogate after them is at 8. A bad reference is placed at the start of
    // its run of text, so x&#0;y is reported at 3, not 4, and one in an attribute is placed at the
    // element's name. 4294967361 is 2^32 + 65, which would pass as the letter A if it wrapped at
    // 32 bits, and 1114112 is one past the last code point.
    const std::pair<std::string, const char*> refused[] = {
        {"<a/>words", "Text after the root element at offset 4"},
        {"<a/>\n&lt;", "Text after the root element at offset 4"},
        {"<a/><![CDATA[x]]>", "Text after the root element at offset 13"},
        {"<a/>\xEF\xBB\xBF", "Text after the root element at offset 4"},
        {"words <a/>", "Text before the root element at offset 0"},
        {"<a/> <b>x</b>", "A second root element \"b\" at offset 6"},
        {"<a/><!DOCTYPE b [<!ELEMENT b ANY>]>", "A document type after the root element"},
        {"<a/><?xml version=\"1.0\"?>", "A declaration after the root element"},
        {std::string("<a/>\0<b/>", 8), "A NUL character at offset 4"},
        {ToUtf16Le(u"\uFEFF<a/>") + std::string(2, '\0') + ToUtf16Le(u"x"), "A NUL character at offset 10"},
        {"<a>x&#0;y</a>", "A character reference to no character at offset 3"},
        {"<a><b c=\"x&#x000;y\"/></a>", "A character reference to no character at offset 4"},
        {"<a>&#xD800;&#xDC00;</a>", "A character reference to no character at offset 3"},
        {"<a>&#1114112;</a>", "A character reference to no character at offset 3"},
        {"<a>&#4294967361;</a>", "A character reference to no character at offset 3"},
        {"<a>&#x100000041;</a>", "A character reference to no character at offset 3"},
        {ToUtf16Le(u"\uFEFF<a/>") + "x", "The text ends inside a character at offset 11"},
        {ToUtf16Le(u"\uFEFF<a>") + std::string("\x00\xD8", 2) + ToUtf16Le(u"</a>"),
         "A surrogate without its other half at offset 8"},
        {ToUtf16Le(u"\uFEFF<a>") + std::string("\x00\xDC\x00\xD8", 4) + ToUtf16Le(u"</a>"),
         "A surrogate without its other half at offset 8"},
        {ToUtf16Le(u"\uFEFF<a>") + std::string("\x00\xDC\x00\xDC", 4) + ToUtf16Le(u"</a>"),
         "A surrogate without its other half at offset 8"},
        {ToUtf16Le(u"\uFEFF<a>") + std::string("\x00\xD8\x00\xD8", 4) + ToUtf16Le(u"</a>"),
         "A surrogate without its other half at offset 8"},
        {ToUtf16Le(u"\uFEFF<a/>") + std::string("\x00\xD8", 2), "A surrogate without its other half at offset 10"},
        {BigEndian(ToUtf16Le(u"\uFEFF<a>")) + std::string("\xD8\x00", 2) + BigEndian(ToUtf16Le(u"</a>")),
         "A surrogate without its other half at offset 8"},
        {std::string("\xFF\xFE\0\0<\0\0\0a\0\0\0\0\0\x11\0/\0\0\0>\0\0\0", 24), "No character at offset 12"},
        {std::string("\xFF\xFE\0\0<\0\0\0a\0\0\0\0\xD8\0\0/\0\0\0>\0\0\0", 24), "No character at offset 12"},
        {std::string("\0\0\xFE\xFF\0\0\0<\0\0\0a\0\x11\0\0\0\0\0/\0\0\0>", 24), "No character at offset 12"},
        {"<a></a", "Error parsing end element tag at offset 5"},
        {"words", "Text outside an element at offset 0"},
    };
    for (const auto& [text, reason] : refused) {
        CMarkup xml;
        EXPECT_FALSE(xml.SetDocBytes(text)) << text;
        EXPECT_EQ(ToUtf8(xml.GetError()), reason) << text;
        EXPECT_FALSE(xml.FindElem());
        // A text takes the same way.
        if (text.find('\0') == std::string::npos) {
            // This leaves out the inputs that hold zero bytes, among them those in UTF-16 and
            // UTF-32. Only the refusal is checked here, not the reason.
            EXPECT_FALSE(xml.SetDoc(FromUtf8(text))) << text;
            EXPECT_FALSE(xml.FindElem());
        }
        // A refusal must not stick: the same object takes a good document next and clears its
        // reason.
        EXPECT_TRUE(xml.SetDoc(u"<a/>"));
        EXPECT_EQ(xml.GetError(), u"");
    }
}

TEST(Markup, RefusesBytesThatAreNoUtf8AndReadsAnotherEncodingThatADocumentDeclares)
{
    // A damaged byte of a text would otherwise read as a replacement character, and the document as whole.
    const std::pair<std::string, const char*> refused[] = {
        {"<a>\xFF</a>", "Bytes that are no UTF-8 at offset 3"},
        {"<a>\xC3</a>", "Bytes that are no UTF-8 at offset 3"},
        {"<a>\x80</a>", "Bytes that are no UTF-8 at offset 3"},
        {"<a>\xC0\xAF</a>", "Bytes that are no UTF-8 at offset 3"},
        {"<a>\xE0\x80\xAF</a>", "Bytes that are no UTF-8 at offset 3"},
        {"<a>\xED\xA0\x80</a>", "Bytes that are no UTF-8 at offset 3"},
        {"<a>\xF4\x90\x80\x80</a>", "Bytes that are no UTF-8 at offset 3"},
        {"<a>\xF0\x8F\xBF\xBF</a>", "Bytes that are no UTF-8 at offset 3"},
        {"<a b=\"twenty-one letters\xE2\x82\"/>", "Bytes that are no UTF-8 at offset 24"},
        {"<a/>\xE2\x82", "Bytes that are no UTF-8 at offset 4"},
    };
    for (const auto& [text, reason] : refused) {
        CMarkup xml;
        EXPECT_FALSE(xml.SetDocBytes(text)) << text;
        EXPECT_EQ(ToUtf8(xml.GetError()), reason) << text;
        EXPECT_FALSE(xml.FindElem());
    }
    // Wherever the byte stands among the ASCII before and after it.
    for (size_t at = 3; at < 24; ++at) {
        std::string text = "<a>" + std::string(40, 'x') + "</a>";
        // The letters fill offsets 3 to 42, so the bad byte moves through 21 places in a row and
        // always has plain ASCII on both sides.
        text[at] = '\xFF';
        CMarkup xml;
        EXPECT_FALSE(xml.SetDocBytes(text)) << at;
        EXPECT_EQ(ToUtf8(xml.GetError()), "Bytes that are no UTF-8 at offset " + std::to_string(at));
    }
    // A sequence cut by the end of the bytes given, whatever follows them in memory.
    const std::string longer = "<a/>\xE2\x82\xAC";
    CMarkup cut;
    // The view ends after E2 82, but AC follows in the string behind it. Reading one byte too far
    // would complete a euro sign and hide the fault.
    EXPECT_FALSE(cut.SetDocBytes(std::string_view(longer).substr(0, 6)));
    EXPECT_EQ(ToUtf8(cut.GetError()), "Bytes that are no UTF-8 at offset 4");

    // The second document is not valid UTF-8, but its declaration makes the single byte E9 an é.
    const std::pair<std::string, std::u16string_view> taken[] = {
        {"<a>\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80 and more than eight letters</a>",
         u"\u00E9\u20AC\U0001F600 and more than eight letters"},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>", u"\u00E9"},
    };
    for (const auto& [text, data] : taken) {
        CMarkup xml;
        ASSERT_TRUE(xml.SetDocBytes(text)) << text << ": " << xml.GetError();
        ASSERT_TRUE(xml.FindElem());
        EXPECT_EQ(xml.GetData(), data);
    }
}

/// The text in UTF-8, UTF-16 or UTF-32, with the bytes of each unit highest first or last.
std::string Encoded(std::u16string_view text, int width, bool bigEndian)
{
    if (width == 1)
        return ToUtf8(text);
    std::u32string codes;
    for (size_t i = 0; i < text.size(); ++i) {
        // A high surrogate is joined with whatever unit follows it, so the texts given here must
        // hold whole pairs.
        const bool paired = text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size();
        // In hexadecimal, D83D DE00 gives 10000 + (3D << 10) + 200 = 1F600.
        codes += paired ? 0x10000 + ((char32_t{text[i]} - 0xD800) << 10) + (text[i + 1] - 0xDC00) : char32_t{text[i]};
        i += paired ? 1 : 0;
    }
    std::string bytes;
    // Appends the lowest bytes of the value, as many as size says: FEFF with size 2 becomes FE FF
    // when the highest byte goes first, and FF FE otherwise.
    const auto unit = [&](char32_t value, int size) {
        for (int byte = 0; byte < size; ++byte)
            bytes += static_cast<char>(value >> (8 * (bigEndian ? size - 1 - byte : byte)));
    };
    // For UTF-16, a code from hexadecimal 10000 up is split into a pair again: 1F600 less 10000 is
    // F600, whose upper ten bits give D83D and whose lower ten give DE00.
    for (const char32_t code : codes) {
        if (width == 4)
            unit(code, 4);
        else if (code < 0x10000)
            unit(code, 2);
        else
            unit(0xD800 + ((code - 0x10000) >> 10), 2), unit(0xDC00 + ((code - 0x10000) & 0x3FF), 2);
    }
    return bytes;
}

// Where a reason gives the place of a fault, it counts the bytes of the file as read, whatever its encoding. Before
// each fault stand characters of one to four bytes in UTF-8, which take other widths in the other encodings.
TEST(Markup, PlacesAFaultAtItsOffsetInTheBytesOfADocumentInAnyEncoding)
{
    // "|" marks the place that the reason names.
    const std::pair<std::u16string_view, const char*> refused[] = {
        {u"\uFEFF<a b=\"\u00E9\u20AC\U0001F600\">|x&#0;y</a>", "A character reference to no character"},
        {u"\uFEFF<a b=\"\u00E9\u20AC\U0001F600\"/>|words", "Text after the root element"},
        {u"\uFEFF<!-- \u00E9\u20AC\U0001F600 -->|words<a/>", "Text before the root element"},
        {u"\uFEFF<a b=\"\u00E9\u20AC\U0001F600\"/><!-- \u00E9 --><|b/>", "A second root element \"b\""},
        {u"\uFEFF<a b=\"\u00E9\u20AC\U0001F600\"></|a", "Error parsing end element tag"},
        {u"\uFEFF<a b=\"\u00E9\u20AC\U0001F600\"><![CDATA[x]]></a><![CDATA[|y]]>", "Text after the root element"},
    };
    const struct {
        const char* name;
        int width;
        bool bigEndian;
    } encodings[] = {{"UTF-8", 1, false},
                     {"UTF-16LE", 2, false},
                     {"UTF-16BE", 2, true},
                     {"UTF-32LE", 4, false},
                     {"UTF-32BE", 4, true}};
    for (const auto& [marked, reason] : refused) {
        const size_t place = marked.find(u'|');
        const std::u16string text = std::u16string(marked.substr(0, place)) + std::u16string(marked.substr(place + 1));
        for (const auto& [name, width, bigEndian] : encodings) {
            SCOPED_TRACE(name);
            const std::string bytes = Encoded(text, width, bigEndian);
            CMarkup xml;
            EXPECT_FALSE(xml.SetDocBytes(bytes)) << ToUtf8(text);
            // The part before the mark is encoded by itself, byte order mark included, and its
            // size is the offset expected. In the first case that is 20 bytes in UTF-8, 26 in
            // UTF-16 and 48 in UTF-32. The marks stand between whole characters, so no pair is
            // cut.
            const size_t offset = Encoded(text.substr(0, place), width, bigEndian).size();
            // The inner parentheses build a std::string first; two plain character pointers could
            // not be added.
            EXPECT_EQ(ToUtf8(xml.GetError()), reason + (" at offset " + std::to_string(offset))) << ToUtf8(text);
        }
    }
    // A document in ISO 8859-1 is read from a copy in UTF-8 too.
    const std::string latin = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a b=\"\xE9\xE9\"/>words";
    CMarkup xml;
    EXPECT_FALSE(xml.SetDocBytes(latin));
    EXPECT_EQ(ToUtf8(xml.GetError()), "Text after the root element at offset " + std::to_string(latin.find("words")));
}

TEST(Markup, SavesAndLoadsUtf16WhenSoDeclared)
{
    const TemporaryFolder folder;
    // A declaration alone is no whole document, yet it has to be kept, because the root added next
    // is saved in the encoding it names.
    CMarkup xml(u"<?xml version=\"1.0\" encoding=\"Unicode\" ?>\r\n");
    xml.AddElem(u"a", u"é");
    ASSERT_TRUE(xml.Save(folder.PathOf(u"a.xml")));
    EXPECT_TRUE(folder.Read(u"a.xml").starts_with("\xFF\xFE<"));

    ASSERT_TRUE(xml.Load(folder.PathOf(u"a.xml")));
    xml.FindElem();
    EXPECT_EQ(xml.GetData(), u"é");
    EXPECT_FALSE(xml.Load(folder.PathOf(u"missing.xml")));
}

}  // namespace
}  // namespace velto
