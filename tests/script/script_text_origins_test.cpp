/*
 * Checks that text typed by a respondent stays distinguishable from the script author's text while
 * a script moves, cuts, converts or stores it. A small language class feeds the answer in as
 * outside text through the word Answer. MarkedValue compiles and runs a script with it, asks for
 * the display text together with an origin for each unit, and writes the origins into the text as
 * brackets. ExpectMarked compares that with the expected string, so one comparison covers both the
 * characters and their origins. The tables go from plain moves to sorts and loops, string
 * functions, and JSON and XML.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/encoding.h"
#include "script/keyword_map.h"
#include "script/precompiled_script.h"
#include "script/token_run_value.h"
#include "support/script_checks.h"

namespace velto {
namespace {

/// The base language with one more word, "Answer": a text that a respondent typed, as the interview hands it over.
class CAnswerLanguage : public CPlainLanguage {
public:
    explicit CAnswerLanguage(CString answer) : m_answer(std::move(answer)) {}

protected:
    const CKeywordMap& GetKeywordMap() const override { return m_keywords.Get(); }
    bool RunDynamicString(const CToken&, CTokenRunValue& result) override
    {
        // SetOutsideText is what gives the units their outside origin; a plain SetValue here would
        // make the answer look like the author's text and leave the brackets out of the results.
        result.SetOutsideText(m_answer);
        return true;
    }

private:
    static void PrepareAnswerKeywords(CKeywordMap& keywords)
    {
        // The words of the base language go in first, so that the scripts can use Dim, Push, Join
        // and the rest beside Answer.
        PrepareKeywords(keywords);
        static constexpr KeywordRow kAnswer[] = {{u"Answer", TokenType::DynamicString}};
        keywords.AddKeywords(kAnswer);
    }

    // One map serves all instances, since the words are the same for each answer. The answer
    // itself differs from row to row and therefore stays in the instance.
    static inline CSharedKeywordMap m_keywords{&CAnswerLanguage::PrepareAnswerKeywords};
    CString m_answer;
};

/// The display text of the script's value, in which each stretch of the respondent's units stands between "[[" and
/// "]]". Units of the other origins that are not the author's would stand between "{{" and "}}".
CString MarkedValue(const CString& answer, const CString& text)
{
    CAnswerLanguage language(answer);
    CPrecompiledScript script;
    ScriptFault fault;
    // A failure comes back as text instead of ending the test, so it shows up as a mismatch next
    // to the script and the later rows still run.
    if (!language.Compile(text, ScriptMode::ByShortcut, script, true, fault.code, fault.start, fault.length))
        return Formatted(u"<error %d at %d+%d>", fault.code, fault.start, fault.length);
    CTokenRunValue value;
    if (!language.Run(script, value, fault.code, 0))
        return Formatted(u"<stopped %d>", fault.code);
    // Empty origins mean that the whole text is the author's. Otherwise there has to be one origin
    // for each unit of the display text.
    TextOrigins origins;
    const CString shown = value.GetValueAsString(0, origins);
    // This has to come before the loop, which indexes origins by the positions of the text; a
    // shorter list would be read past its end.
    if (!origins.empty() && CountOf(origins) != shown.GetLength())
        return u"<origins that do not fit>";
    CString marked;
    // Gives the author for any index when there are no origins, so the loop needs no separate path
    // for unmarked text.
    const auto originAt = [&origins](int index) { return origins.empty() ? TextOrigin::Author : origins[index]; };
    for (int index = 0; index < shown.GetLength(); ++index) {
        const TextOrigin origin = originAt(index);
        // A stretch opens where the origin differs from that of the unit before. For "<" + "I <3
        // it" that is index 1. Two answers side by side share one pair of brackets, as in
        // "[[<x><x>]]z", so the marks do not show where one ends and the next begins.
        const bool opens = origin != TextOrigin::Author && (index == 0 || originAt(index - 1) != origin);
        if (opens)
            marked += origin == TextOrigin::Outside ? u"[[" : u"{{";
        marked += shown[index];
        // The mirror of the opening test: it looks one unit ahead and also closes at the end of
        // the text. In "<I <3 it", of 8 units, the stretch closes after index 7.
        const bool closes =
            origin != TextOrigin::Author && (index + 1 == shown.GetLength() || originAt(index + 1) != origin);
        if (closes)
            marked += origin == TextOrigin::Outside ? u"]]" : u"}}";
    }
    return marked;
}

// The brackets are not escaped, so an answer or a script value that contains "[[" itself could not
// be told from a mark.
struct MarkedCase {
    CString answer;
    CString script;
    CString marked;  ///< As MarkedValue gives it.
};

void ExpectMarked(const std::vector<MarkedCase>& rows)
{
    for (const MarkedCase& row : rows) {
        // Both sides are turned into UTF-8 so that a failure prints as readable text.
        EXPECT_EQ(ToUtf8(MarkedValue(row.answer, row.script)), ToUtf8(row.marked))
            << ToUtf8(row.script) << "\nwith the answer " << ToUtf8(row.answer);
    }
}

TEST(ScriptTextOrigins, KeepTheRespondentsUnitsWhereverTextIsMoved)
{
    // The answer holds a "<" so that it resembles the markup around it and only the origins tell
    // them apart. What the language adds itself, such as the quotes and braces of a displayed
    // dictionary or a number turned into text, counts as the author's. Dictionary values come in
    // the order of their keys, so "j" stands before "k" although it was set later.
    const CString answer = u"I <3 it";
    ExpectMarked({
        {answer, u"\"<i>Thanks \" + Answer + \"</i>\"", u"<i>Thanks [[I <3 it]]</i>"},
        {answer, u"Answer + 1 + \"&\" + Answer", u"[[I <3 it]]1&[[I <3 it]]"},
        {answer, u"Dim t As String\nt = \"<\" + Answer\nDim u = t\nu + \">\"", u"<[[I <3 it]]>"},
        {answer, u"Dim list As StringArray\nlist.Push(\"<b>\")\nlist.Push(Answer)\nlist.Join(\"\")", u"<b>[[I <3 it]]"},
        {answer, u"Dim list = @[1, \"x\"]\nlist.Push(Answer)\nlist[3] + list[2]", u"[[I <3 it]]x"},
        {answer, u"Dim d As Dictionary\nd[\"k\"] = Answer\nd[\"j\"] = \"<p>\"\nd[\"j\"] + d[\"k\"]", u"<p>[[I <3 it]]"},
        {answer, u"Dim d As Dictionary\nd[\"k\"] = Answer\nd", u"{\"k\":\"[[I <3 it]]\"}"},
        {answer, u"Dim d As Dictionary\nd[Answer] = 1\nd.Keys", u"[[I <3 it]]"},
        {answer, u"Dim d As Dictionary\nd[\"k\"] = Answer\nd[\"j\"] = \"y\"\nd.Values.Join(\"|\")", u"y|[[I <3 it]]"},
        {answer, u"Dim v As Variant = \"(\" + Answer\nDim t As String = v\n\"<\" + t + v.ToString()",
         u"<([[I <3 it]]([[I <3 it]]"},
        {answer, u"Dim v As Variant\nv.Push(Answer)\nv.Push(\"x\")\nv.ToStringArray().Join(\"|\")", u"[[I <3 it]]|x"},
        {answer, u"On(2, \"a\", Answer, \"b\") + On(1, \"<\", Answer)", u"[[I <3 it]]<"},
        {answer, u"Function Wrap(s As String) As String\nReturn \"<\" + s + \">\"\nEndFunction\nWrap(Answer)",
         u"<[[I <3 it]]>"},
        {answer,
         u"Function Put(ByRef s As String) As Number\ns = \"(\" + Answer\nReturn 0\nEndFunction\n"
         u"Dim t = \"\"\nPut(t)\nt",
         u"([[I <3 it]]"},
        {answer, u"Dim g = \"<\" + Answer\nFunction Closed() As String\nReturn g + \">\"\nEndFunction\nClosed()",
         u"<[[I <3 it]]>"},
        {answer,
         u"Module M\nExport Dim kept = \"\"\nExport Function Keep(s As String) As String\nkept = s\n"
         u"Return \"ok \" + kept\nEndFunction\nEndModule\nM::Keep(Answer) + \"|\" + M::kept",
         u"ok [[I <3 it]]|[[I <3 it]]"},
    });
}

TEST(ScriptTextOrigins, KeepTheRespondentsUnitsThroughSortsSetsLoopsAndConversions)
{
    // "<x>" sorts before "b", while the list below starts as b, <x>. Sort therefore has to swap
    // the two, and marks left at their old places would show on the wrong element.
    const CString answer = u"<x>";
    // Shared start of several scripts. With l Intersection {"<x>"} the element kept is the one
    // from l, so it stays marked although the author's literal is equal to it. In the ForSum row
    // l[3 - I] reads element 2 and then 1, giving "<[[<x>]]" and "<b".
    const CString list = u"Dim l = {\"b\"}\nl.Push(Answer)\n";
    ExpectMarked({
        // Sorting, shuffling and set operations move elements about, and their marks with them.
        {answer, list + u"l.Sort()\nl[1] + l[2] + \"|\" + l.Max() + l.Min()", u"[[<x>]]b|b[[<x>]]"},
        {answer, list + u"l.SortDesc()\nl.Push(\"b\")\nl.RemoveDuplicates()\nl.Join(\"|\")", u"b|[[<x>]]"},
        {answer, list + u"l.Shuffle(3)\nl.Sort()\nl.Join(\"\")", u"[[<x>]]b"},
        {answer,
         list + u"Dim u = l Union {\"c\"}\nDim n = l Intersection {\"<x>\"}\nu.Join(\"|\") + \"/\" + n.Join(\"\")",
         u"b|[[<x>]]|c/[[<x>]]"},
        {answer, list + u"ForSum(\"I\", 2, \"<\" + l[3 - I])", u"<[[<x>]]<b"},
        // A slot that held the respondent's text in one pass holds the author's in the next, and the other way round.
        {answer,
         u"Dim t = \"\"\nDim i\nFor i = 1 To 2\nt = t + On(i, Answer, \"<b>\").Left(2) + On(3 - i, Answer, \"<b>\")"
         u".Replace(\"b\", \"c\")\nNext\nt",
         u"[[<x]]<c><b[[<x>]]"},
        {answer,
         u"Function F(n As Number) As String\nDim s = \"<i>\"\nIf n = 1 Then\ns = Answer\nEndIf\nReturn s.Left(2)\n"
         u"EndFunction\nF(1) + F(0) + F(1)",
         u"[[<x]]<i[[<x]]"},
        {answer,
         u"Dim v = @[\"a\", \"b\"]\nv.SetAt(1, Answer)\nDim w = v[1] + v[2]\nv.SetAt(1, \"z\")\nw + v[1] + v[2]",
         u"[[<x>]]bzb"},
        // Conversions between the kinds of arrays, and a dictionary written as JSON and read back.
        {answer, u"Dim l As StringArray\nl.Push(Answer)\nl.Push(\"q\")\nDim v As Variant = l\nv.Join(\"\") + \"|\" + v",
         u"[[<x>]]q|[[<x>]];q"},
        {answer, u"Dim v As Variant = @{\"k\":[\"a\"]}\nv[\"k\"].Push(Answer)\nv[\"k\"][2] + v.ToString()",
         u"[[<x>]]{\"k\":[\"a\",\"[[<x>]]\"]}"},
        {answer,
         u"Dim d As Dictionary\nd[\"k\"] = Answer\nDim e As Dictionary\ne.LoadJSON(d.ToString())\nDim c = d\n"
         u"d[\"k\"] = \"z\"\ne[\"k\"] + c[\"k\"] + d[\"k\"]",
         u"[[<x><x>]]z"},
        {u"a\"b", u"Dim d As Dictionary\nd[\"k\"] = Answer\nd", u"{\"k\":\"[[a\\\"b]]\"}"},
    });
}

TEST(ScriptTextOrigins, FollowTheRespondentsUnitsThroughTheStringFunctions)
{
    // Cuts may fall inside the answer: ("ab" + Answer).Left(3) keeps one of its units, marked.
    // Replace ignores case unless its last argument is True, so "name" finds NAME in one row and
    // not in the next. Numbers computed from the answer lose the marks: for "12.25" the sum is 5 +
    // 5 + 12.25 + 12.25 = 34.5. A format pattern keeps them on its literal part, as in "[[EUR
    // ]]1,234.5", where the digits are plain.
    const CString answer = u"I <3 it";
    ExpectMarked({
        {answer, u"(\"ab\" + Answer).Left(3) + \"|\" + (Answer + \"!\").Right(3)", u"ab[[I]]|[[it]]!"},
        {answer, u"Mid(\"<\" + Answer, 1, 3) + Mid(Answer + \">\", 6) + (\"<\" + Answer).SubString(3, 2)",
         u"<[[I it]]>[[ <]]"},
        {u"  Bob  ", u"(\" x \" + Answer).Trim() + \"|\" + (Answer + \"y\").Trim()", u"x [[  Bob]]|[[Bob  ]]y"},
        {answer, u"UCase(\"a\" + Answer) + LCase(\"B\" + Answer)", u"A[[I <3 IT]]b[[i <3 it]]"},
        {answer, u"(\"a\" + Answer).ToUpperCase() + (\"B\" + Answer).ToLowerCase()", u"A[[I <3 IT]]b[[i <3 it]]"},
        {u"Łódź", u"(\"ő\" + Answer).ToAscii()", u"o[[Lódz]]"},
        // The author's own text finds the respondent's units, and what it puts in their place is the author's.
        {answer, u"Replace(\"<b>\" + Answer + \"</b>\", \"<\", \"&lt;\")", u"&lt;b>[[I ]]&lt;[[3 it]]&lt;/b>"},
        {answer, u"(\"Hi NAME, NAME\").Replace(\"name\", Answer)", u"Hi [[I <3 it]], [[I <3 it]]"},
        {answer, u"(\"Hi NAME\").Replace(\"name\", Answer, True) + Replace(\"(x)\", \"x\", Answer)",
         u"Hi NAME([[I <3 it]])"},
        {answer,
         u"(Answer + \" and a tail longer than any text that is sought plainly\").Replace(\" AND a tail \""
         u" + \"longer than any text that is sought plainly\", \"!\") + (\"a\" + Answer).Replace(\"<3 IT\", \"likes\")",
         u"[[I <3 it]]!a[[I ]]likes"},
        {u"a,b", u"(\"x,\" + Answer).Split(\",\").Join(\"+\") + \"|\" + (Answer + \"::y\").Split(\"::\").Join(\"+\")",
         u"x+[[a]]+[[b]]|[[a,b]]+y"},
        {u"a,b", u"Dim p = (\"x,\" + Answer).Split()\np[2] + p.Count", u"[[a]]3"},
        {u"-", u"{\"p\";\"q\"}.Join(Answer) + \"|\" + {1;2}.Join(Answer)", u"p[[-]]q|1[[-]]2"},
        // A number read from the respondent's text is a number.
        {u"12.25", u"Answer.Length + Len(Answer) + Val(Answer) + Answer.ToNumber() + \"\"", u"34.5"},
        {u"12.5", u"Dim v As Variant = Answer\nv.Format(\"0.00 kg\")", u"12.50 kg"},
        // Nor is the text of a date read from it, nor the name of a value's type.
        {u"2020-01-02", u"Dim v As Variant = Answer\nv.ToIsoString() + \"|\" + v.InnerTypeOf() + v.TypeOf()",
         u"2020-01-02T00:00:00.000|stringvariant"},
        {u"a;b", u"Answer.Split(\";\").TypeOf() + Answer.TypeOf()", u"arraystring"},
        {u"EUR ", u"(1234.5).Format(Answer + \"#,##0.0\") + \"|\" + (2).Format(\"0 \" + Answer)",
         u"[[EUR ]]1,234.5|2 [[EUR ]]"},
        // Nothing tells where the units of a replaced pattern came from.
        {answer, u"(\"x\" + Answer).ReplaceRegexp(\"I\", \"J\", \"\")", u"[[xJ <3 it]]"},
    });
}

TEST(ScriptTextOrigins, KeepTheRespondentsUnitsInTheValuesOfJsonAndXml)
{
    // JSON is traced unit by unit: in "<" + Answer + ">" inside a string just Bob is marked. Names
    // read from the answer are marked too, while the number 3 is not, so 3 + 1 gives a plain 4. In
    // the XML row the fixed parts "#text" and "@" stay plain and the attribute's name is marked.
    // The last row never uses Answer, which shows that XML from the author alone gets no marks.
    ExpectMarked({
        {uR"({"name":"Bo\"b","n":3,"list":["x",{"y":"z"}]})",
         u"Dim d As Dictionary\nd.LoadJSON(Answer)\nd[\"name\"] + (d[\"n\"] + 1) + d[\"list\"][2][\"y\"]",
         u"[[Bo\"b]]4[[z]]"},
        {uR"({"k":1})", u"Dim d As Dictionary\nd.LoadJSON(Answer)\nd.Keys", u"[[k]]"},
        {u"Bob",
         u"Dim d As Dictionary\nd.LoadJSON(\"{\\\"k\\\":\\\"<\" + Answer + \">\\\"}\")\nd.Keys.Join(\"\") + d[\"k\"]",
         u"k<[[Bob]]>"},
        {u"Bob", u"Dim v As Variant\nv.LoadJSON(\"[\\\"\" + Answer + \"\\\", \\\"a\\\"]\")\nv", u"[\"[[Bob]]\",\"a\"]"},
        {u"Bob", u"Dim d As Dictionary\nd.LoadXML(\"<r><n>\" + Answer + \"</n></r>\")\nd[\"r\"][\"n\"][\"#text\"]",
         u"[[Bob]]"},
        // Nothing of a document maps back to the units that it is read from: with outside text in it, all it gives is.
        {u"<r a=\"x\">7</r>",
         u"Dim d As Dictionary\nd.LoadXML(Answer)\nd[\"r\"][\"@a\"] + d[\"r\"][\"#text\"] + d.Keys.Join(\"\") + \"|\" "
         u"+ "
         u"d[\"r\"].Keys.Join(\",\")",
         u"[[x]]7[[r]]|#text,@[[a]]"},
        {u"Bob", u"Dim d As Dictionary\nd.LoadXML(\"<r a='1'>x</r>\")\nd[\"r\"][\"#text\"] + d.Keys.Join(\"\")", u"xr"},
    });
}

}  // namespace
}  // namespace velto
