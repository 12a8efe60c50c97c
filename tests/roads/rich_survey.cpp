/*
 * Builds a survey in English and French for tests and plays respondents through it, recording what
 * they met in a Transcript. WalkAsRespondent goes from entry to entry in memory, while
 * ServeToRespondent fills in and posts the pages that a web host returns. Both seed one generator
 * and pass it down by reference, so answers depend on the order and number of draws: one draw more
 * shifts those that follow. RandomAnswer chooses answers on both roads, and FillInEntries and
 * ChooseFor turn them into form fields. At the end LiveAnswers and the quota category sum up the
 * interview.
 */
#include "rich_survey.h"

#include <set>

#include "foundation/static_tools.h"
#include "interview/interview_codes.h"
#include "interview/translate_context.h"
#include "model/modalite.h"
#include "model/semi_open.h"
#include "platform/encoding.h"
#include "platform/numbers.h"
#include "quota/quota.h"
#include "quota/quota_question.h"
#include "quota/quota_response.h"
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

// Texts go to the responses by index from 0, so the list may be shorter than the question's
// responses but not longer. Responses past its end keep the captions they have.
void FrenchResponses(CQuestion& question, const CStringArray& french)
{
    for (int index = 0; index < CountOf(french); ++index)
        question.GetAdrModalite(index)->SetLongCaption(kFrench, french[index]);
}

/// A page template that holds the questions, and one control for all of them, which names the field of its entry.
void GiveControls(CQuestionnaire& document)
{
    PackageBuilder::Page("Frame").Master("main").AddTo(document).SetPath(u"Frame.qmp");
    // The document takes its page from these options in the next call, so the main page is named
    // first.
    document.GetInternetOptions().SetMainQmp(u"Frame");
    document.SetPageIdFromInternetOptions();
    // The markup is no input element, just a tag whose data-field attribute carries the field
    // name. FillInEntries looks for that attribute and lets ChooseFor make up the values.
    CMediaResource& control = PackageBuilder::Control("Field")
                                  .Output("main")
                                  .Html("<i data-field=\"{%= CurrentQuestion.InputName() %}\"></i>")
                                  .AddTo(document);
    control.SetPath(u"Field.qmc");
    for (int index = 0; index < document.GetDOMElementCount(); ++index)
        document.GetAdrDOMElement(index)->SetControlId(control.GetPortalId());
}

/// At most 300 completes, a line for each drink and two ranges of cups.
void GiveQuota(CQuestionnaire& document, const CQuestion& drink, const CQuestion& cups)
{
    auto quota = std::make_unique<CQuota>();
    quota->SetMaximumTargetCount(300);
    CQuotaQuestion byDrink;
    byDrink.SetCodeQuestion(drink.GetCodeQuestion());
    // Both questions are added under the root, so cups are counted beside the drinks and not
    // within each drink. The returned value is the parent of the responses added below.
    const int drinks = quota->AddQuestion(CQuotaConstants::kRootToken, byDrink, true, -1, false);
    // The semi-open response is in the list too, so Drink gets four lines of 100. Together they
    // allow 400, more than the 300 of the whole, so the overall maximum can be reached while some
    // lines are still open.
    for (int index = 0; index < drink.GetNbreModalite(); ++index) {
        CQuotaResponse line;
        line.SetCodeResponse(drink.GetModalite(index).GetCode());
        line.SetMaximumTargetCount(100);
        quota->AddResponse(drinks, line, false);
    }
    CQuotaQuestion byCups;
    byCups.SetCodeQuestion(cups.GetCodeQuestion());
    byCups.SetQuestionType(CQuotaConstants::QuotaQuestionType::Numeric);
    const int ranges = quota->AddQuestion(CQuotaConstants::kRootToken, byCups, true, -1, false);
    // The two ranges cover the bounds of Cups, 0 to 12, without gap or overlap: 3 falls in the
    // first and 4 in the second.
    quota->AddResponseNumeric(ranges, 0, 3);
    quota->AddResponseNumeric(ranges, 4, 12);
    document.SetQuota(std::move(quota));
}

}  // namespace

// The builder holds the document until Release hands it to the caller, so the references into it
// are used before that. Questions come first, because routings, quota and layout refer to them by
// reference or by code.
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
    // Drink has a fourth response from here on, which is why index 3 can be used on the next line
    // and not before.
    CQuestion& other = survey.SemiOpen(drink, u"Something else", u"OtherDrink");
    drink.GetAdrModalite(3)->SetLongCaption(kFrench, u"Autre chose");
    Describe(other, u"Which one?", u"Laquelle ?");
    CQuestion& moments = survey.Multiple(u"Moments", {u"Morning", u"Noon", u"Evening", u"Never"});
    Describe(moments, u"When do you drink ??Drink???", u"Quand buvez-vous ??Drink?? ?");
    FrenchResponses(moments, {u"Le matin", u"À midi", u"Le soir", u"Jamais"});
    moments.GetAdrModalite(3)->SetExclusive(true);
    CQuestion& cups = survey.Numeric(u"Cups", 0, 12);
    Describe(cups, u"How many cups a day?", u"Combien de tasses par jour ?");
    CQuestion& since = survey.Date(u"Since");
    Describe(since, u"Since when?", u"Depuis quand ?");
    survey.End();

    CQuestion& visits = survey.BeginCounterLoop(u"Visits", 3);
    Describe(visits, u"How many cafés did you visit this week?", u"Combien de cafés cette semaine ?");
    CQuestion& price = survey.Numeric(u"Price", 1, 9);
    Describe(price, u"What did a cup cost there?", u"Combien coûtait une tasse ?");
    survey.End();

    CQuestion& places = survey.BeginLoop(u"Places", LoopType::Iteration, {u"Home", u"Work", u"Outside"});
    Describe(places, u"Where else do you drink it?", u"Où d'autre le buvez-vous ?");
    FrenchResponses(places, {u"Chez moi", u"Au travail", u"Dehors"});
    CQuestion& hours = survey.Numeric(u"Hours", 0, 12);
    Describe(hours, u"How many hours a day are you there?", u"Combien d'heures par jour y êtes-vous ?");
    survey.End();

    survey.BeginLoop(u"Brands", LoopType::Table, {u"Alpha", u"Beta"});
    CQuestion& score = survey.Numeric(u"Score", 1, 5);
    Describe(score, u"Rate the brand from 1 to 5", u"Notez la marque de 1 à 5");
    survey.End();

    CQuestion& shop = survey.Single(u"Shop", {u"Market", u"Supermarket"});
    Describe(shop, u"Where do you buy it?", u"Où l'achetez-vous ?");
    FrenchResponses(shop, {u"Au marché", u"Au supermarché"});
    // Shop takes a typed text itself, where Drink has a separate question for it. RandomAnswer
    // gives such a text with a leading colon, and AnswerOf shows it in quotes.
    shop.SetSemiOuverte(true);

    CQuestion& why = survey.Open(u"Why");
    Describe(why, u"Why ??Drink???", u"Pourquoi ??Drink?? ?");
    CQuestion& again = survey.Single(u"Again", {u"Yes", u"No"});
    Describe(again, u"Would you answer again?", u"Répondriez-vous encore ?");
    FrenchResponses(again, {u"Oui", u"Non"});
    CQuestion& comment = survey.Open(u"Comment");
    Describe(comment, u"You drink ??Cups?? cups a day and buy at ??Shop??. Anything to add?",
             u"Vous buvez ??Cups?? tasses par jour et achetez ??Shop??. Autre chose ?");

    // Has counts responses from 1 while GetAdrModalite counts from 0, so 4 is the exclusive Never
    // that was set at index 3 above.
    survey.Routing(RoutingType::GoTo, moments, Has(moments, {4}), &again);
    survey.Routing(RoutingType::DoNotAsk, cups, Has(drink, {3}), &why);
    // A script names a question by its code between carets, so the text is put together from the
    // code that the builder gave to Cups.
    survey.Routing(RoutingType::DoNotAsk, again, ScriptTest(Formatted(u"^%d^ > 10", cups.GetCodeQuestion())), &comment);

    survey.ScreenGroup(u"Web").GetAdrSettings()->GetAdrInternetOptions()->SetUseDefaultAll(true);
    GiveQuota(document, drink, cups);

    CInternetOptions& options = document.GetInternetOptions();
    if (layout == Layout::Screens) {
        // A box for a text of the respondent's own beside the responses, and a way out of the iteration loop.
        CEcran& shopScreen = survey.Screen({&shop});
        SurveyBuilder::Element(shopScreen, ScreenElementType::OptionButton, &shop, kSemiOpenCode);
        SurveyBuilder::Element(shopScreen, ScreenElementType::SemiOpen, &shop);
        CEcran& placesScreen = survey.Screen({&places});
        SurveyBuilder::Element(placesScreen, ScreenElementType::OptionButton, &places, kDontKnowCode);
        survey.Screens();
    } else {
        // Two questions share this page, so one posted form can carry fields for more than one
        // entry.
        survey.Page({&cups, &why});
        survey.Pages();
        // Comes after Pages because it gives the control to the elements that the document holds
        // at that moment; one added later would be left without it.
        GiveControls(document);
    }
    // IsFinalPage searches for these words. If they change here alone, ServeToRespondent no longer
    // sees the end and goes on posting until its limit of steps. The text for an interview
    // completed before must not contain them.
    options.SetFinalPage(u"Thank you");
    options.SetAlreadyCompletedPage(u"Done before");
    return survey.Release();
}

// Counts on a copy, so the survey's own quota keeps its counts and the next call starts afresh. A
// survey without a quota gives an empty string.
CString CountedQuota(const CQuestionnaire& survey, const std::vector<CQuota::Category>& completes)
{
    if (!survey.GetQuota())
        return {};
    CQuota quota(*survey.GetQuota());
    for (const CQuota::Category& category : completes)
        quota.AddCompleteInterview(category);
    CString xml;
    quota.ToXML(xml, CQuota::AllocationType::Quota, 0);
    return xml;
}

// Compares the stops line by line and then the answers as one string; the quota category is not
// compared. The stops of a web run hold whole pages, so there a line is a line of a page.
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
    // The texts hold markup, an apostrophe, an ampersand, letters outside ASCII and outer spaces,
    // so a difference in escaping, encoding or trimming between two roads can show up in the
    // transcripts.
    static const CStringArray kTexts = {u"fine", u"it's <b>good</b> & cheap", u"thé vert 中", u"  spaced  "};
    return kTexts[random() % kTexts.size()];
}

namespace {

/// The positions from 1 of the items that no other iteration of the loop has taken.
std::vector<int> FreeItems(const CMasqueSaisie& interview, int position)
{
    const CQuestion* loop = interview.GetQuestionParNroReponse(position);
    std::set<int32_t> taken;
    for (int other = 0; other < interview.GetNbreReponse(); ++other) {
        // Iterations of one loop share the question object, so comparing pointers finds them. The
        // entry itself is left out, or its present answer would count as taken.
        if (other == position || interview.GetQuestionParNroReponse(other) != loop ||
            !interview.GetReponse(other).EstTypeReponseAvecInformation())
            continue;
        std::vector<int32_t> codes;
        interview.GetReponse(other).GetReponseAModalite(codes);
        taken.insert(codes.begin(), codes.end());
    }
    // With Home, Work and Outside in the list and Work taken elsewhere, the result is 1 and 3.
    // Once the three are taken it is empty, which RandomAnswer must test before it takes a
    // remainder by the size.
    std::vector<int> free;
    for (int index = 0; index < loop->GetNbreModalite(); ++index) {
        if (!taken.contains(loop->GetModalite(index).GetCode()))
            free.push_back(index + 1);
    }
    return free;
}

}  // namespace

// Closed answers are positions from 1, joined by semicolons for a multiple choice; a negative
// number is a code, and a colon leads a typed text. The first test that fits the question decides,
// so their order matters. A chance is drawn just where the question allows that kind of answer.
CString RandomAnswer(const CMasqueSaisie& interview, int position, std::mt19937& random)
{
    const CQuestion& question = *interview.GetQuestionParNroReponse(position);
    // Uses the raw generator, whose sequence the C++ standard fixes, and no distribution, whose
    // results may differ between libraries. A seed thus gives the same draws elsewhere. For 25 the
    // numbers 0 to 24 count as a hit.
    const auto chance = [&random](int percent) { return static_cast<int>(random() % 100) < percent; };
    if (question.Is(LoopType::Iteration)) {
        const std::vector<int> free = FreeItems(interview, position);
        // Leaves the loop in about a quarter of the stops, and without a draw when no item is
        // free, so the loop ends at the latest when its items run out.
        if (free.empty() || chance(25))
            return IntegerText(kDontKnowCode);
        return IntegerText(free[random() % free.size()]);
    }
    if (question.EstAModalite()) {
        const int count = question.GetNbreModalite();
        if (question.EstNonReponse() && chance(15))
            return u"-1";
        if (question.EstSemiOuverte() && chance(30))
            return u':' + RandomText(random);
        // Three responses give 1 to 3. The question must have at least one response, as a
        // remainder by zero is undefined.
        if (!question.EstMultiple())
            return Formatted(u"%d", static_cast<int>(random() % count) + 1);
        CString chosen;
        // This position is a response's and hides the parameter of that name. Responses that are
        // not exclusive get a draw each, so hits on the first and third build 1;3.
        for (int position = 1; position <= count; ++position) {
            if (question.GetModalite(position - 1).IsExclusive())
                continue;
            if (chance(50))
                chosen.AppendFormat(chosen.IsEmpty() ? u"%d" : u";%d", position);
        }
        // A multiple choice is not left empty: when nothing was drawn the last response is given,
        // which in Moments is the exclusive Never and so stands alone.
        if (chosen.IsEmpty())
            return Formatted(u"%d", count);
        return chosen;
    }
    if (question.Is(LoopType::Counter))
        return Formatted(u"%d", static_cast<int>(random() % (question.GetNbMaxReponse() + 1)));
    if (question.EstDate()) {
        // Days stop at 28, so the date exists in whichever month is drawn, February included.
        const int day = 1 + static_cast<int>(random() % 28);
        const int month = 1 + static_cast<int>(random() % 12);
        return Formatted(u"%d/%d/%d", day, month, 1990 + static_cast<int>(random() % 36));
    }
    if (question.EstNumeriqueLibre()) {
        // Both bounds can be drawn: for Price, 1 to 9, the remainder is 0 to 8 and is added to 1.
        // The upper bound must not lie below the lower one.
        const int low = static_cast<int>(question.GetBorneMin());
        const int high = static_cast<int>(question.GetBorneMax());
        return Formatted(u"%d", low + static_cast<int>(random() % (high - low + 1)));
    }
    return RandomText(random);
}

CString AnswerOf(const CMasqueSaisie& interview, int position)
{
    const CQuestion& question = *interview.GetQuestionParNroReponse(position);
    const CString& answer = interview.GetReponse(position).GetReponse();
    if (!question.EstAModalite() || !question.EstSemiOuverte())
        return answer;
    // The code of a typed text is the interview's own, so the text stands for it.
    std::vector<int32_t> codes;
    CStaticTools::FindTokensLong(answer, u';', codes);
    CString shown;
    for (const int32_t code : codes) {
        CString each = IntegerText(code);
        // The answer holds a typed text as the negated code of its entry in the interview's list,
        // so the sign is turned for the match. The question must match too, and a text that is not
        // found is shown as unknown and not dropped.
        if (code <= -kSemiOpenCodeBase) {
            each = u"(unknown text)";
            for (const auto& typed : interview.GetSemiOpens()) {
                if (typed->GetCode() == -code && typed->GetCodeQuestion() == question.GetCodeQuestion())
                    each = u'"' + typed->GetLongCaption(typed->GetLanguageId()) + u'"';
            }
        }
        shown += (shown.IsEmpty() ? CString() : CString(u";")) + each;
    }
    return shown;
}

CString LiveAnswers(const CMasqueSaisie& interview)
{
    CString answers;
    // Goes by position, so two runs give equal strings when the same entries hold the same
    // answers.
    for (int position = 0; position < interview.GetNbreReponse(); ++position) {
        const CReponse& entry = interview.GetReponse(position);
        if (interview.GetQuestionParNroReponse(position)->IsQuestion() &&
            entry.GetTypeReponse() == EntryState::Answered)
            answers += interview.GetPositionAsString(position) + u'=' + AnswerOf(interview, position) + u' ';
    }
    return answers;
}

Transcript WalkAsRespondent(const CQuestionnaire& prepared, uint32_t seed, int32_t language)
{
    std::mt19937 random(seed);
    InterviewWalker walk(prepared, static_cast<int32_t>(seed));
    walk->SetLanguageId(language);
    Transcript transcript;
    // Next gives the first stop, and Answer takes the answer and returns the name of the following
    // stop, so the loop has no step of its own; an empty name ends it. The captions are translated
    // before Answer moves the interview on.
    for (CString name = walk.Next(); !name.IsEmpty();) {
        const int position = walk->GetReponseActive();
        const CQuestion& question = *walk->GetQuestionParNroReponse(position);
        const TranslateContext context{.position = position, .target = TextTarget::Html};
        transcript.stops += name + u": " + walk->Translate(question.GetLongCaption(language), context);
        for (int index = 0; index < question.GetNbreModalite(); ++index)
            transcript.stops += u" | " + walk->Translate(question.GetModalite(index).GetLongCaption(language), context);
        transcript.stops += u'\n';
        name = walk.Answer(RandomAnswer(walk.Interview(), position, random));
    }
    transcript.answers = LiveAnswers(walk.Interview());
    // Without a quota the category stays as it was constructed.
    if (prepared.GetQuota())
        prepared.GetQuota()->GetCategoryForInterview(walk.Interview(), transcript.category, false);
    return transcript;
}

namespace {

// Post and Revisit both go to interview 1 of the survey that StartOnTheWeb starts, so they fit a
// host that holds one interview.
constexpr const char16_t* kInterviewAddress = u"Action=DoInterview&Survey=Demo&Intvw=1";

/// The entry whose field this is, or -1 for a field of the page itself.
int EntryOfField(const CString& name)
{
    // The length is tested first, so that both characters exist when they are read. M12 3 gives
    // 12, since reading stops at the first character that is no digit; Lang gives -1 because its
    // second character is none.
    if (name.GetLength() < 2 || !CString(u"UMLRCSDTBO").Contains(CString(name[0])) || !IsAsciiDigit(name[1]))
        return -1;
    int entry = 0;
    for (int index = 1; index < name.GetLength() && name[index] >= u'0' && name[index] <= u'9'; ++index)
        entry = entry * 10 + (name[index] - u'0');
    return entry;
}

/// The fields of a control that only names its entry's field, chosen as a respondent would.
void ChooseFor(const CMasqueSaisie& interview, int entry, const CString& name, std::mt19937& random,
               ParsedPage::Fields& fields)
{
    const CQuestion& question = *interview.GetQuestionParNroReponse(entry);
    // Numbers and dates come from RandomAnswer, which keeps to what the question allows; other
    // questions without responses get free text.
    if (!question.EstAModalite()) {
        const bool typed = question.EstNumeriqueLibre() || question.EstDate();
        fields.emplace_back(name, typed ? RandomAnswer(interview, entry, random) : RandomText(random));
        return;
    }
    const CString answer = RandomAnswer(interview, entry, random);
    // A typed text takes two fields: the entry's own with the semi-open code, and one with O in
    // place of the first letter. For S7 and :fine, S7 gets the code and O7 gets fine.
    if (answer.StartsWith(u":")) {
        fields.emplace_back(name, IntegerText(kSemiOpenCode));
        fields.emplace_back(u'O' + name.Mid(1), answer.Mid(1));
        return;
    }
    std::vector<int32_t> positions;
    CStaticTools::FindTokensLong(answer, u';', positions);
    for (const int32_t position : positions) {
        // The form carries codes where RandomAnswer gives positions. Zero or less is no position
        // but already a code, as for don't know, and is passed on unchanged.
        const int32_t code = position > 0 ? question.GetModalite(position - 1).GetCode() : position;
        // A multiple choice sends one ticked box for each code, so M3 with code 2 becomes M3 2; a
        // single choice keeps its name and has the code as value.
        if (question.EstMultiple())
            fields.emplace_back(Formatted(u"%s %d", name, code), u"on");
        else
            fields.emplace_back(name, Formatted(u"%d", code));
    }
}

/// The page without what differs from one session to the next.
CString Recorded(const CString& page)
{
    CStringArray lines;
    CStaticTools::LireChaineSeparateurString(page, u'\n', lines);
    CString recorded;
    // A line that holds the token is replaced whole, so two sessions with the same pages give the
    // same record.
    for (const CString& line : lines)
        recorded += (line.Contains(u"sessionToken") ? CString(u"(the token of the session)") : line) + u'\n';
    return recorded;
}

}  // namespace

ParsedPage::Fields FillInEntries(const CString& page, const CMasqueSaisie& interview, std::mt19937& random)
{
    const ParsedPage parsed(page);
    ParsedPage::Fields fields;
    // Radio buttons and options are gathered by name until the page is read, because one value is
    // picked from each group. The map then goes through the groups in name order, which settles
    // the order of these draws.
    std::map<CString, std::vector<CString>> choices;
    std::vector<CString> boxes;
    CString list;
    for (const ParsedPage::Element& element : parsed.Elements()) {
        // Options get their field name from the select that was opened last, so it is kept before
        // the select itself is passed over.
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
            ChooseFor(interview, entry, name, random, fields);
        else if (type == u"radio" || element.tag == u"option")
            choices[name].push_back(element[u"value"]);
        else if (type == u"checkbox")
            boxes.push_back(name);
        else
            fields.emplace_back(
                name, name[0] == u'C' || name[0] == u'D' ? RandomAnswer(interview, entry, random) : RandomText(random));
    }
    for (const auto& [name, values] : choices)
        fields.emplace_back(name, values[random() % values.size()]);
    // Marks where the ticked boxes begin, to tell whether the draws ticked one. If not, the last
    // box is ticked; this is decided for the boxes of the page together, not entry by entry.
    const size_t chosen = fields.size();
    for (const CString& box : boxes) {
        if (random() % 2)
            fields.emplace_back(box, u"on");
    }
    if (fields.size() == chosen && !boxes.empty())
        fields.emplace_back(boxes.back(), u"on");
    return fields;
}

ParsedPage::Fields PageFields(const CString& page)
{
    ParsedPage::Fields fields;
    for (const auto& field : ParsedPage(page).FormFields()) {
        if (EntryOfField(field.first) < 0)
            fields.push_back(field);
    }
    return fields;
}

CString EntriesOnPage(const CString& page)
{
    // An entry may have several fields on the page; the set lists it once and in ascending order.
    std::set<int> entries;
    const ParsedPage parsed(page);
    for (const ParsedPage::Element& element : parsed.Elements()) {
        if (const int entry = EntryOfField(element.Has(u"data-field") ? element[u"data-field"] : element[u"name"]);
            entry >= 0)
            entries.insert(entry);
    }
    CString names;
    for (const int entry : entries)
        names.AppendFormat(u"%d ", entry);
    return names;
}

bool IsFinalPage(const CString& page)
{
    return page.Contains(u"Thank you");
}

CString StartOnTheWeb(MemoryHost& host, const CString& language)
{
    return host.Follow({u"Action=StartSurvey&Survey=Demo&veltoidentity=true&Lang=" + language}).body;
}

CString Post(MemoryHost& host, const ParsedPage::Fields& fields)
{
    return host.Follow({kInterviewAddress, EncodeForm(fields)}).body;
}

CString Revisit(MemoryHost& host)
{
    return host.Follow({kInterviewAddress}).body;
}

Transcript ServeToRespondent(const CQuestionnaire& questionnaire, uint32_t seed, const CString& language)
{
    std::mt19937 random(seed);
    MemoryHost host(questionnaire);
    Transcript transcript;
    CString page = StartOnTheWeb(host, language);
    // The limit of 100 steps ends a run that does not reach the final page. That page itself is
    // not recorded, because the loop stops before adding it.
    for (int step = 0; step < 100 && !IsFinalPage(page); ++step) {
        transcript.stops += Recorded(page) + u'\n';
        ParsedPage::Fields fields = FillInEntries(page, *host.GetInterview(), random);
        // The page's own fields go back with the answers, as a browser would send them.
        // FillInEntries leaves them out because they belong to no entry.
        std::ranges::move(PageFields(page), std::back_inserter(fields));
        page = Post(host, fields);
    }
    transcript.answers = LiveAnswers(*host.GetInterview());
    if (const CQuota* quota = host.GetSurvey().GetQuota())
        quota->GetCategoryForInterview(*host.GetInterview(), transcript.category, false);
    return transcript;
}

}  // namespace velto
