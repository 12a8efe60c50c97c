/*
 * Draws questionnaires whose fields hold XML documents, lists those documents as text, and damages
 * single texts for tests of readers. Generator makes its choices from one seeded engine, so the
 * sequence of draws decides the questionnaire. EmbeddedValuesOf turns one kind of embedded content
 * into lines that can be compared before and after a store. The Drawn functions take the caller's
 * engine and advance it, so their results depend on the calls made before. DrawnBlockDamage reads
 * a block into a tree of Element, changes one of its nodes and writes the tree out again, which
 * keeps the markup well-formed.
 */
#include "support/embedded_documents.h"

#include <gtest/gtest.h>

#include "platform/encoding.h"
#include "platform/markup.h"
#include "routing/condition.h"
#include "routing/filtre.h"
#include "screens/ecran.h"
#include "support/survey_builder.h"
#include "web-pages/internet_options.h"

namespace velto {
namespace {

using PropId = CInternetTheme::PropId;

// Shared by the web options and the screens, so one property can be set at both levels. The values
// then begin with "x" or "y", which tells the level they came from and keeps them from being
// empty.
constexpr PropId kTextProperties[] = {PropId::FontFamily,  PropId::BaseFS,   PropId::LargeFS, PropId::LineHeight,
                                      PropId::BorderWidth, PropId::HPadding, PropId::VPadding};

// Good for one Make, which gives the survey away. An added, dropped or moved Pick shifts the
// choices drawn after it, so a known seed then gives another questionnaire.
class Generator {
public:
    explicit Generator(uint32_t seed) : m_random(seed) {}

    // Draws two to four closed questions and then the numeric one. The numeric question has to
    // exist before a block is drawn, because DrawLeaf dereferences m_numeric, and it has to stand
    // last in the list, because DrawBlock leaves out the last entry when it picks a closed
    // question.
    std::unique_ptr<CQuestionnaire> Make()
    {
        std::vector<const CQuestion*> questions;
        for (int index = 0, count = 2 + Pick(3); index < count; ++index)
            questions.push_back(&m_survey.Single(Formatted(u"Q%d", index + 1), {u"a", u"b", u"c"}));
        m_numeric = &m_survey.Numeric(u"N", 0, 100);
        questions.push_back(m_numeric);
        DrawWebOptions(m_survey.Get().GetInternetOptions());
        for (const CQuestion* question : questions)
            DrawScreen(m_survey.Screen({question}));
        for (const CQuestion* question : questions) {
            // Each with a block: a store may write a routing that has no condition as a block that always holds.
            if (Pick(2) == 0)
                DrawWebService(m_survey.Routing(RoutingType::WebService, *question, DrawBlock(questions, 0)));
            if (Pick(2) == 0)
                m_survey.Routing(RoutingType::DoNotAsk, *question, DrawBlock(questions, 0));
        }
        return m_survey.Release();
    }

private:
    // Gives 0 to count - 1, so `count` has to be positive: the remainder by zero is undefined.
    // Pick(n) == 0 thus holds about once in n draws.
    int Pick(int count) { return static_cast<int>(m_random() % static_cast<uint32_t>(count)); }

    /// Sometimes empty, often with markup in it.
    CString Text()
    {
        // The pieces include an ampersand that is already escaped. It is plain text here: its five
        // characters have to come back as five, which shows a reader that unescapes twice. The
        // last piece is the end mark of a CDATA section.
        static const char16_t* const kPieces[] = {u"a", u"<b>", u"&amp;", u"&", u"\"", u"'", u" ", u"\u00e9", u"]]>"};
        CString text;
        for (int piece = Pick(5); piece > 0; --piece)
            text += kPieces[Pick(CountOf(kPieces))];
        return text;
    }

    // Twenty names are few enough that one set of properties can draw the same name twice.
    CString Name() { return Formatted(u"p%d", Pick(20)); }

    void DrawWebOptions(CInternetOptions& options)
    {
        for (int property = Pick(3); property > 0; --property)
            options.GetAdrTheme()->SetPropValue(kTextProperties[Pick(CountOf(kTextProperties))], u"x" + Text());
        if (Pick(2) == 0)
            options.SetMainCss(u"p {" + Text() + u"}");
        if (Pick(2) == 0)
            options.SetMainQmp(u"main" + Text());
        for (int value = Pick(4); value > 0; --value)
            options.SetQmpProperty(Name(), Text());
    }

    void DrawScreen(CEcran& screen)
    {
        for (int property = Pick(3); property > 0; --property)
            screen.SetThemeProperty(kTextProperties[Pick(CountOf(kTextProperties))], u"y" + Text(), false);
        for (int value = Pick(3); value > 0; --value)
            screen.SetQmpProperty(Name(), Text(), false);
    }

    // Gives each text of the call a chance to hold markup, the address and the header names
    // included.
    void DrawWebService(CFiltre& routing)
    {
        routing.SetWsURL(u"https://example.org/" + Text());
        routing.SetWsMethod(Pick(2) == 0 ? u"GET" : u"POST");
        routing.SetWsBody(Text());
        routing.SetWsWait(Pick(2) == 0);
        CStringArray names;
        CStringArray values;
        // Names and values grow in step, since a header is the pair at one index. A name can
        // repeat, and a value can be empty.
        for (int header = Pick(4); header > 0; --header) {
            names.push_back(Formatted(u"X-%d", Pick(100)) + Text());
            values.push_back(Text());
        }
        routing.SetWsHeaders(names, values);
    }

    // Calls itself for inner blocks with depth + 1. A block at depth 2 gets leaves alone, so a
    // tree has at most three levels of blocks and the recursion ends.
    std::unique_ptr<CConditionBlock> DrawBlock(const std::vector<const CQuestion*>& questions, int depth)
    {
        // Now and then without conditions, at the root or inside: an AND of nothing holds, an OR of nothing does not.
        auto block = std::make_unique<CConditionBlock>(Pick(2) == 0 ? BlockLogicType::And : BlockLogicType::Or);
        // One block in six stays empty; the others get one to three children.
        for (int child = Pick(6) == 0 ? 0 : 1 + Pick(3); child > 0; --child) {
            // The leaf's question is picked from CountOf(questions) - 1 entries, which leaves out
            // the numeric one at the end.
            if (depth < 2 && Pick(4) == 0)
                block->AddCondition(DrawBlock(questions, depth + 1));
            else
                block->AddCondition(DrawLeaf(*questions[static_cast<size_t>(Pick(CountOf(questions) - 1))]));
        }
        return block;
    }

    /// Of each type, on the closed question or on the numeric one.
    std::unique_ptr<CCondition> DrawLeaf(const CQuestion& closed)
    {
        using enum ConditionType;
        // Quarters from -10 to 89.75, which a double holds exactly, so a value that went through
        // text can be compared without a tolerance. A draw of 41 gives 41 / 4.0 - 10 = 0.25.
        const auto value = [this] { return Pick(400) / 4.0 - 10; };
        switch (Pick(6)) {
        case 0: {
            static const ConditionType kTypes[] = {Has, HasNone, HasAll, HasAndNoOther, HasAllAndNoOther};
            // None to three codes, where one code can occur twice and the code for "not asked" can
            // stand beside real responses.
            std::vector<int> responses;
            for (int response = Pick(4); response > 0; --response)
                responses.push_back(Pick(5) == 0 ? kNotAskedCode : 1 + Pick(3));
            return ClosedTest(closed, kTypes[Pick(CountOf(kTypes))], responses);
        }
        case 1: {
            static const ConditionType kTypes[] = {Less, LessOrEqual, Greater, GreaterOrEqual, Equal, NotEqual};
            return NumericTest(*m_numeric, kTypes[Pick(CountOf(kTypes))], value());
        }
        // The two bounds are drawn apart from each other, so the first can be the greater one.
        case 2: return NumericTest(*m_numeric, Pick(2) == 0 ? Between : Outside, value(), value());
        case 3: {
            static const ConditionType kTypes[] = {Always, NotAsked, DontKnow};
            return NumericTest(Pick(2) == 0 ? closed : *m_numeric, kTypes[Pick(CountOf(kTypes))]);
        }
        case 4: return ScriptTest(Formatted(u"^%ld^ > %d", m_numeric->GetCodeQuestion(), Pick(50)));
        // The qualification is needed: `using enum` brings the enumerator Has into this scope,
        // where it hides the function of the same name.
        default: return velto::Has(closed, {1 + Pick(3)});
        }
    }

    std::mt19937 m_random;
    SurveyBuilder m_survey;
    // Null until Make has added the question.
    const CQuestion* m_numeric = nullptr;
};

/// An element as CMarkup reads it, to be written back with a change.
struct Element {
    CString name;
    // A list and not a map, so that the attributes are written back in the order in which they
    // were read.
    std::vector<std::pair<CString, CString>> attributes;
    CString data;
    std::vector<Element> children;
};

/// The main element of the document.
Element ElementOf(CMarkup& xml)
{
    Element element{xml.GetTagName(), {}, xml.GetData(), {}};
    CString name;
    CString value;
    for (int index = 0; xml.GetNthAttrib(index, name, value); ++index)
        element.attributes.emplace_back(name, value);
    // Each child is entered, read with its own children and left again. Leaving puts the cursor
    // back on this level, from where the next FindChildElem goes on behind the child just read.
    while (xml.FindChildElem()) {
        xml.IntoElem();
        element.children.push_back(ElementOf(xml));
        xml.OutOfElem();
    }
    return element;
}

// Attributes go to the element just added, so they are set before the cursor moves inside it.
// Without the closing OutOfElem, the next sibling would end up below this element.
void Write(CMarkup& xml, const Element& element)
{
    xml.AddElem(element.name, element.data);
    for (const auto& [name, value] : element.attributes)
        xml.SetAttrib(name, value);
    xml.IntoElem();
    for (const Element& child : element.children)
        Write(xml, child);
    xml.OutOfElem();
}

// Lists the element before its children. The pointers lead into the `children` vectors, so they
// hold while no such vector changes its size; names and attributes may change.
void Collect(Element& element, std::vector<Element*>& elements)
{
    elements.push_back(&element);
    for (Element& child : element.children)
        Collect(child, elements);
}

/// Texts that no writer gives for the attribute, each next to one that it gives.
std::vector<CString> IllegibleValues(const CString& attribute)
{
    // Wrong case and a leading blank are among them, so a reader has to compare the whole word
    // exactly.
    if (attribute == u"LogicalType")
        return {u"and", u"Or", u"XOR", u"", u" AND"};
    if (attribute == u"Responses")
        return {u"x", u"1;", u";1", u"1;;2", u"1,2", u"1;b"};
    // Some begin with a legible number: a conversion that stops at the first odd character would
    // take 1 from "1,5" or "1e".
    if (attribute == u"Value1" || attribute == u"Value2")
        return {u"", u"x", u"1,5", u"2..5", u"1e", u"--1"};
    // ConditionType and QuestionID, whole numbers of 16 and 32 bits.
    return {u"", u"x", u"1x", u"1.5", attribute == u"ConditionType" ? u"70000" : u"9999999999", u"+-1"};
}

}  // namespace

std::unique_ptr<CQuestionnaire> SurveyWithEmbeddedDocuments(uint32_t seed)
{
    return Generator(seed).Make();
}

// A field name that is none of the known ones gives an empty text, so a misspelt one makes two
// documents look equal.
CString EmbeddedValuesOf(const CQuestionnaire& document, std::u16string_view field)
{
    CString text;
    if (field == u"web options")
        return document.GetInternetOptions().BuildThemeAndQmxProperties();
    for (int index = 0; field == u"screen" && index < document.GetNbreEcran(); ++index)
        text += document.GetEcran(index).GetThemeAndQmpAsString() + u'\n';
    for (int index = 0; index < document.GetNbreFiltre(); ++index) {
        const CFiltre& routing = document.GetFiltre(index);
        // The field is tested together with the type, so that a web service asked for its
        // "condition" passes both tests and reaches the last branch: it has a block too.
        if (routing.GetTypeFiltre() == RoutingType::WebService && field == u"web service") {
            CString valueTrue;
            CString valueFalse;
            routing.ToCommonString(valueTrue, valueFalse);
            text += Formatted(u"%ld %s\n", routing.GetCodeFiltre(), valueTrue);
        } else if (routing.GetTypeFiltre() == RoutingType::WebService && field == u"headers") {
            CStringArray names;
            CStringArray values;
            routing.GetWsHeaders(names, values);
            for (size_t header = 0; header < names.size(); ++header)
                text += Formatted(u"%ld %s: %s\n", routing.GetCodeFiltre(), names[header], values[header]);
        } else if (field == u"condition" && routing.GetConditionObject()) {
            ConditionType type{};
            CString condition;
            CString values;
            routing.GetStoredCondition(type, condition, values, document);
            text += Formatted(u"%ld %d %s %s\n", routing.GetCodeFiltre(), static_cast<int>(type), condition, values);
        }
    }
    return text;
}

// Needs at least two characters. With five, the remainder by 4 gives 0 to 3 and the cut keeps one
// to four.
CString DrawnCut(std::mt19937& random, const CString& text)
{
    return text.Left(1 + static_cast<int>(random() % static_cast<uint32_t>(text.GetLength() - 1)));
}

// Needs a text that is not empty. The drawn character can equal the one it replaces, so the result
// may be the text unchanged, and a caller can't count on a failed read.
CString DrawnDamage(std::mt19937& random, const CString& text)
{
    // Markup, a letter, a blank, or a unit that is no character.
    static const char16_t kCharacters[] = {u'<', u'>', u'&', u'/', u'"', u'=', u'x', u' ', u'\uFFFF'};
    CString damaged = text;
    damaged.SetAt(static_cast<int>(random() % static_cast<uint32_t>(text.GetLength())),
                  kCharacters[random() % std::size(kCharacters)]);
    return damaged;
}

CString DrawnBlockDamage(std::mt19937& random, const CString& block)
{
    const auto pick = [&random](size_t count) { return static_cast<size_t>(random() % count); };
    CMarkup xml(block);
    EXPECT_TRUE(xml.FindElem()) << "no block: " << ToUtf8(block);
    Element root = ElementOf(xml);
    std::vector<Element*> elements;
    Collect(root, elements);
    Element& element = *elements[pick(elements.size())];
    const size_t kind = pick(4);
    // Kind 0 renames the element, as does any kind when there is no attribute to change. The other
    // kinds rename, drop or refill one attribute.
    if (kind == 0 || element.attributes.empty()) {
        const CString other = element.name == u"Condition" ? u"ConditionBlock" : u"Condition";
        // MakeLower works on a copy, since the original name is still needed for the next entries.
        // "Condition" gives "Conditions", "condition", "Conditiom", the other known element name,
        // and "Name".
        const CString names[] = {element.name + u"s", CString(element.name).MakeLower(),
                                 element.name.Left(element.name.GetLength() - 1) + u"m", other, u"Name"};
        element.name = names[pick(std::size(names))];
    } else {
        const size_t at = pick(element.attributes.size());
        auto& [name, value] = element.attributes[at];
        if (kind == 1) {
            const CString names[] = {name + u"s", CString(name).MakeLower(), u"x" + name};
            name = names[pick(std::size(names))];
        } else if (kind == 2) {
            // `name` and `value` refer into the erased pair and must not be used after this.
            element.attributes.erase(element.attributes.begin() + static_cast<ptrdiff_t>(at));
        } else {
            const std::vector<CString> values = IllegibleValues(name);
            value = values[pick(values.size())];
        }
    }
    CMarkup damaged;
    Write(damaged, root);
    return damaged.GetDoc();
}

}  // namespace velto
