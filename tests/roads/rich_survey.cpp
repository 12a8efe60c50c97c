#include "rich_survey.h"

#include "foundation/static_tools.h"
#include "interview/translate_context.h"
#include "model/modalite.h"
#include "platform/encoding.h"
#include "quota/quota.h"
#include "quota/quota_question.h"
#include "screens/screen_group.h"
#include "support/memory_host.h"
#include "support/package_builder.h"
#include "support/parsed_page.h"
#include "support/survey_builder.h"
#include "web-pages/internet_options.h"

namespace velto {
namespace {

constexpr int32_t kEnglish = SurveyBuilder::kEnglish;
constexpr int32_t kFrench = SurveyBuilder::kFrench;

void Describe(CQuestion& question, const CString& english, const CString& french)
{
    question.SetLongCaption(kEnglish, english);
    question.SetLongCaption(kFrench, french);
}

void FrenchResponses(CQuestion& question, const CStringArray& french)
{
    for (int index = 0; index < CountOf(french); ++index)
        question.GetAdrModalite(index)->SetLongCaption(kFrench, french[index]);
}

/// A page template that holds the questions, and one control for all of them, which names the field of its entry.
void GiveControls(CQuestionnaire& document)
{
    PackageBuilder::Page("Frame").Master("main").AddTo(document).SetPath(u"Frame.qmp");
    document.GetInternetOptions().SetMainQmp(u"Frame");
    document.SetPageIdFromInternetOptions();
    CMediaResource& control = PackageBuilder::Control("Field")
                                  .Output("main")
                                  .Html("<i data-field=\"{%= CurrentQuestion.InputName() %}\"></i>")
                                  .AddTo(document);
    control.SetPath(u"Field.qmc");
    for (int index = 0; index < document.GetDOMElementCount(); ++index)
        document.GetAdrDOMElement(index)->SetControlId(control.GetPortalId());
}

}  // namespace

std::unique_ptr<CQuestionnaire> MakeRichSurvey(Layout layout)
{
    SurveyBuilder survey;
    survey.Language(SurveyBuilder::kFrench);
    CQuestionnaire& document = survey.Get();
    document.SetName(u"Rich");

    survey.BeginChapter(u"Habits");
    CQuestion& drink = survey.Single(u"Drink", {u"Tea", u"Coffee", u"Water"});
    Describe(drink, u"What do you drink most?", u"Que buvez-vous le plus ?");
    FrenchResponses(drink, {u"Thé", u"Café", u"Eau"});
    drink.SetNonReponse(true);
    CQuestion& other = survey.SemiOpen(drink, u"Something else", u"OtherDrink");
    drink.GetAdrModalite(3)->SetLongCaption(kFrench, u"Autre chose");
    Describe(other, u"Which one?", u"Laquelle ?");
    CQuestion& moments = survey.Multiple(u"Moments", {u"Morning", u"Noon", u"Evening", u"Never"});
    Describe(moments, u"When do you drink ??Drink???", u"Quand buvez-vous ??Drink?? ?");
    FrenchResponses(moments, {u"Le matin", u"À midi", u"Le soir", u"Jamais"});
    moments.GetAdrModalite(3)->SetExclusive(true);
    CQuestion& cups = survey.Numeric(u"Cups", 0, 12);
    Describe(cups, u"How many cups a day?", u"Combien de tasses par jour ?");
    survey.End();

    survey.BeginLoop(u"Brands", LoopType::Table, {u"Alpha", u"Beta"});
    CQuestion& score = survey.Numeric(u"Score", 1, 5);
    Describe(score, u"Rate the brand from 1 to 5", u"Notez la marque de 1 à 5");
    survey.End();

    CQuestion& why = survey.Open(u"Why");
    Describe(why, u"Why ??Drink???", u"Pourquoi ??Drink?? ?");
    CQuestion& again = survey.Single(u"Again", {u"Yes", u"No"});
    Describe(again, u"Would you answer again?", u"Répondriez-vous encore ?");
    FrenchResponses(again, {u"Oui", u"Non"});
    CQuestion& comment = survey.Open(u"Comment");
    Describe(comment, u"You drink ??Cups?? cups a day. Anything to add?",
             u"Vous buvez ??Cups?? tasses par jour. Autre chose ?");

    survey.Routing(RoutingType::GoTo, moments, Has(moments, {4}), &again);
    survey.Routing(RoutingType::DoNotAsk, cups, Has(drink, {3}), &why);
    survey.Routing(RoutingType::DoNotAsk, again, ScriptTest(Formatted(u"^%d^ > 10", cups.GetCodeQuestion())), &comment);

    survey.ScreenGroup(u"Web").GetAdrSettings()->GetAdrInternetOptions()->SetUseDefaultAll(true);
    document.SetQuota(std::make_unique<CQuota>());
    CQuotaQuestion counted;
    counted.SetCodeQuestion(drink.GetCodeQuestion());
    document.GetAdrQuota()->AddQuestion(CQuotaConstants::kRootToken, counted, true, -1, false);
    document.GetAdrQuota()->SetMaximumTargetCount(300);

    CInternetOptions& options = document.GetInternetOptions();
    if (layout == Layout::Screens) {
        survey.Screens();
    } else {
        survey.Page({&cups, &why});
        survey.Pages();
        GiveControls(document);
    }
    options.SetFinalPage(u"Thank you");
    options.SetAlreadyCompletedPage(u"Done before");
    return survey.Release();
}

testing::AssertionResult SameTranscript(const Transcript& met, const Transcript& expected)
{
    CStringArray metLines;
    CStringArray expectedLines;
    CStaticTools::LireChaineSeparateurString(met.stops, u'\n', metLines);
    CStaticTools::LireChaineSeparateurString(expected.stops, u'\n', expectedLines);
    for (size_t line = 0; line < std::max(metLines.size(), expectedLines.size()); ++line) {
        const CString got = line < metLines.size() ? metLines[line] : CString(u"(nothing)");
        const CString wanted = line < expectedLines.size() ? expectedLines[line] : CString(u"(nothing)");
        if (got != wanted)
            return testing::AssertionFailure()
                   << "line " << line + 1 << " is\n  " << ToUtf8(got) << "\nnot\n  " << ToUtf8(wanted);
    }
    if (met.answers != expected.answers)
        return testing::AssertionFailure()
               << "the answers are\n  " << ToUtf8(met.answers) << "\nnot\n  " << ToUtf8(expected.answers);
    return testing::AssertionSuccess();
}

CString RandomText(std::mt19937& random)
{
    static const CStringArray kTexts = {u"fine", u"it's <b>good</b> & cheap", u"thé vert 中", u"  spaced  "};
    return kTexts[random() % kTexts.size()];
}

CString RandomAnswer(const CQuestion& question, std::mt19937& random)
{
    const auto chance = [&random](int percent) { return static_cast<int>(random() % 100) < percent; };
    if (question.EstAModalite()) {
        const int count = question.GetNbreModalite();
        if (question.EstNonReponse() && chance(15))
            return u"-1";
        if (!question.EstMultiple())
            return Formatted(u"%d", static_cast<int>(random() % count) + 1);
        CString chosen;
        for (int position = 1; position <= count; ++position) {
            if (question.GetModalite(position - 1).IsExclusive())
                continue;
            if (chance(50))
                chosen.AppendFormat(chosen.IsEmpty() ? u"%d" : u";%d", position);
        }
        if (chosen.IsEmpty())
            return Formatted(u"%d", count);
        return chosen;
    }
    if (question.EstNumeriqueLibre()) {
        const int low = static_cast<int>(question.GetBorneMin());
        const int high = static_cast<int>(question.GetBorneMax());
        return Formatted(u"%d", low + static_cast<int>(random() % (high - low + 1)));
    }
    return RandomText(random);
}

CString LiveAnswers(const CMasqueSaisie& interview)
{
    CString answers;
    for (int position = 0; position < interview.GetNbreReponse(); ++position) {
        const CReponse& entry = interview.GetReponse(position);
        if (interview.GetQuestionParNroReponse(position)->IsQuestion() &&
            entry.GetTypeReponse() == EntryState::Answered)
            answers += interview.GetPositionAsString(position) + u'=' + entry.GetReponse() + u' ';
    }
    return answers;
}

Transcript WalkAsRespondent(const CQuestionnaire& prepared, uint32_t seed, int32_t language)
{
    std::mt19937 random(seed);
    InterviewWalker walk(prepared, static_cast<int32_t>(seed));
    walk->SetLanguageId(language);
    Transcript transcript;
    for (CString name = walk.Next(); !name.IsEmpty();) {
        const int position = walk->GetReponseActive();
        const CQuestion& question = *walk->GetQuestionParNroReponse(position);
        const TranslateContext context{.position = position, .target = TextTarget::Html};
        transcript.stops += name + u": " + walk->Translate(question.GetLongCaption(language), context);
        for (int index = 0; index < question.GetNbreModalite(); ++index)
            transcript.stops += u" | " + walk->Translate(question.GetModalite(index).GetLongCaption(language), context);
        transcript.stops += u'\n';
        name = walk.Answer(RandomAnswer(question, random));
    }
    transcript.answers = LiveAnswers(walk.Interview());
    return transcript;
}

namespace {

constexpr const char16_t* kInterviewAddress = u"Action=DoInterview&Survey=Demo&Intvw=1";

/// The entry whose field this is, or -1 for a field of the page itself.
int EntryOfField(const CString& name)
{
    if (name.GetLength() < 2 || !CString(u"UMLRCSDTBO").Contains(CString(name[0])))
        return -1;
    int entry = 0;
    for (int index = 1; index < name.GetLength() && name[index] >= u'0' && name[index] <= u'9'; ++index)
        entry = entry * 10 + (name[index] - u'0');
    return entry;
}

/// The fields of a control that only names its entry's field, chosen as a respondent would.
void ChooseFor(const CQuestion& question, const CString& name, std::mt19937& random, ParsedPage::Fields& fields)
{
    if (!question.EstAModalite()) {
        fields.emplace_back(name, question.EstNumeriqueLibre() ? RandomAnswer(question, random) : RandomText(random));
        return;
    }
    std::vector<int32_t> positions;
    CStaticTools::FindTokensLong(RandomAnswer(question, random), u';', positions);
    for (const int32_t position : positions) {
        const int32_t code = position > 0 ? question.GetModalite(position - 1).GetCode() : position;
        if (question.EstMultiple())
            fields.emplace_back(Formatted(u"%s %d", name, code), u"on");
        else
            fields.emplace_back(name, Formatted(u"%d", code));
    }
}

/// The form as a respondent would post it: the page's own fields, and a random choice in those of the entries.
ParsedPage::Fields FillIn(const CString& page, const CMasqueSaisie& interview, std::mt19937& random)
{
    const ParsedPage parsed(page);
    ParsedPage::Fields fields;
    std::map<CString, std::vector<CString>> choices;
    std::vector<CString> boxes;
    CString list;
    for (const ParsedPage::Element& element : parsed.Elements()) {
        if (element.tag == u"select")
            list = element[u"name"];
        const CString name = element.tag == u"option"     ? list
                             : element.Has(u"data-field") ? element[u"data-field"]
                                                          : element[u"name"];
        const CString type = element[u"type"];
        const int entry = EntryOfField(name);
        if (entry < 0 || type == u"hidden" || element.tag == u"select")
            continue;
        if (element.Has(u"data-field"))
            ChooseFor(*interview.GetQuestionParNroReponse(entry), name, random, fields);
        else if (type == u"radio" || element.tag == u"option")
            choices[name].push_back(element[u"value"]);
        else if (type == u"checkbox")
            boxes.push_back(name);
        else
            fields.emplace_back(name, name[0] == u'C' ? RandomAnswer(*interview.GetQuestionParNroReponse(entry), random)
                                                      : RandomText(random));
    }
    for (const auto& [name, values] : choices)
        fields.emplace_back(name, values[random() % values.size()]);
    const size_t chosen = fields.size();
    for (const CString& box : boxes) {
        if (random() % 2)
            fields.emplace_back(box, u"on");
    }
    if (fields.size() == chosen && !boxes.empty())
        fields.emplace_back(boxes.back(), u"on");
    for (const auto& field : parsed.FormFields()) {
        if (EntryOfField(field.first) < 0)
            fields.push_back(field);
    }
    return fields;
}

/// The page without what differs from one session to the next.
CString Recorded(const CString& page)
{
    CStringArray lines;
    CStaticTools::LireChaineSeparateurString(page, u'\n', lines);
    CString recorded;
    for (const CString& line : lines)
        recorded += (line.Contains(u"sessionToken") ? CString(u"(the token of the session)") : line) + u'\n';
    return recorded;
}

}  // namespace

Transcript ServeToRespondent(const CQuestionnaire& questionnaire, uint32_t seed, const CString& language)
{
    std::mt19937 random(seed);
    MemoryHost host(questionnaire);
    Transcript transcript;
    CString page = host.Follow({u"Action=StartSurvey&Survey=Demo&veltoidentity=true&Lang=" + language}).body;
    for (int step = 0; step < 100 && !page.Contains(u"Thank you"); ++step) {
        transcript.stops += Recorded(page) + u'\n';
        page = host.Follow({kInterviewAddress, EncodeForm(FillIn(page, *host.GetInterview(), random))}).body;
    }
    transcript.answers = LiveAnswers(*host.GetInterview());
    return transcript;
}

}  // namespace velto
