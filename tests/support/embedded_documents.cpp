#include "support/embedded_documents.h"

#include "platform/markup.h"
#include "routing/condition.h"
#include "routing/filtre.h"
#include "screens/ecran.h"
#include "support/survey_builder.h"
#include "web-pages/internet_options.h"

namespace velto {
namespace {

using PropId = CInternetTheme::PropId;

constexpr PropId kTextProperties[] = {PropId::FontFamily,  PropId::BaseFS,   PropId::LargeFS, PropId::LineHeight,
                                      PropId::BorderWidth, PropId::HPadding, PropId::VPadding};

class Generator {
public:
    explicit Generator(uint32_t seed) : m_random(seed) {}

    std::unique_ptr<CQuestionnaire> Make()
    {
        std::vector<const CQuestion*> questions;
        for (int index = 0, count = 2 + Pick(3); index < count; ++index)
            questions.push_back(&m_survey.Single(Formatted(u"Q%d", index + 1), {u"a", u"b", u"c"}));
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
    int Pick(int count) { return static_cast<int>(m_random() % static_cast<uint32_t>(count)); }

    /// Sometimes empty, often with markup in it.
    CString Text()
    {
        static const char16_t* const kPieces[] = {u"a", u"<b>", u"&amp;", u"&", u"\"", u"'", u" ", u"\u00e9", u"]]>"};
        CString text;
        for (int piece = Pick(5); piece > 0; --piece)
            text += kPieces[Pick(CountOf(kPieces))];
        return text;
    }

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

    void DrawWebService(CFiltre& routing)
    {
        routing.SetWsURL(u"https://example.org/" + Text());
        routing.SetWsMethod(Pick(2) == 0 ? u"GET" : u"POST");
        routing.SetWsBody(Text());
        routing.SetWsWait(Pick(2) == 0);
        CStringArray names;
        CStringArray values;
        for (int header = Pick(4); header > 0; --header) {
            names.push_back(Formatted(u"X-%d", Pick(100)) + Text());
            values.push_back(Text());
        }
        routing.SetWsHeaders(names, values);
    }

    std::unique_ptr<CConditionBlock> DrawBlock(const std::vector<const CQuestion*>& questions, int depth)
    {
        auto block = std::make_unique<CConditionBlock>(Pick(2) == 0 ? BlockLogicType::And : BlockLogicType::Or);
        for (int child = 1 + Pick(3); child > 0; --child) {
            if (depth < 2 && Pick(4) == 0)
                block->AddCondition(DrawBlock(questions, depth + 1));
            else
                block->AddCondition(Has(*questions[static_cast<size_t>(Pick(CountOf(questions)))], {1 + Pick(3)}));
        }
        return block;
    }

    std::mt19937 m_random;
    SurveyBuilder m_survey;
};

}  // namespace

std::unique_ptr<CQuestionnaire> SurveyWithEmbeddedDocuments(uint32_t seed)
{
    return Generator(seed).Make();
}

CString EmbeddedValuesOf(const CQuestionnaire& document, std::u16string_view field)
{
    CString text;
    if (field == u"web options")
        return document.GetInternetOptions().BuildThemeAndQmxProperties();
    for (int index = 0; field == u"screen" && index < document.GetNbreEcran(); ++index)
        text += document.GetEcran(index).GetThemeAndQmpAsString() + u'\n';
    for (int index = 0; index < document.GetNbreFiltre(); ++index) {
        const CFiltre& routing = document.GetFiltre(index);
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

CString DrawnCut(std::mt19937& random, const CString& text)
{
    return text.Left(1 + static_cast<int>(random() % static_cast<uint32_t>(text.GetLength() - 1)));
}

CString DrawnDamage(std::mt19937& random, const CString& text)
{
    // Markup, a letter, a blank, or a unit that is no character.
    static const char16_t kCharacters[] = {u'<', u'>', u'&', u'/', u'"', u'=', u'x', u' ', u'\uFFFF'};
    CString damaged = text;
    damaged.SetAt(static_cast<int>(random() % static_cast<uint32_t>(text.GetLength())),
                  kCharacters[random() % std::size(kCharacters)]);
    return damaged;
}

}  // namespace velto
