// The properties that tell how a question is designed and where its entry stands. Those that read the answer are in
// answer_properties.cpp.

#include <numeric>
#include <set>

#include "foundation/static_tools.h"
#include "interview-script/masque_call.h"
#include "interview/masque_saisie.h"
#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "screens/ecran_virtual.h"
#include "web-pages/internet_page_state.h"

namespace velto {
namespace {

using Id = MasquePropertyId;
using Object = ObjectType;

/// What "Visibility" gives.
enum class Visibility { Hidden = 0, PassedThrough = 1, Shown = 2 };

// The link types for which "LinkIncludeExclusive" is true. A new link type that includes exclusive
// responses has to be added here, or the property will give false for it.
constexpr LinkType kLinksWithExclusives[] = {
    LinkType::AnsweredAndExclusive,
    LinkType::NotAnsweredAndExclusive,
    LinkType::AnsweredAnywhereAndExclusive,
    LinkType::TopLevelAnsweredAndExclusive,
    LinkType::TopLevelNotAnsweredAndExclusive,
    LinkType::TopLevelAnsweredAnywhereAndExclusive,
};

// Goes through the enumeration's underlying type, so it works for an enumeration of any width. The
// numbers of the enumerators thereby become values that scripts see, and renumbering them changes
// results.
template <class Code>
double NumberOfCode(Code code)
{
    return static_cast<double>(static_cast<std::underlying_type_t<Code>>(code));
}

// The smallest value an answer can have, by kind of question: a closed one starts at 1, or at 0
// when it allows a non-response. A kind without a minimum gives the empty number. GetMaxValue is
// the counterpart and tests the kinds in the same order.
double MinValueOf(const CQuestion& question)
{
    if (question.EstAModalite())
        return question.EstNonReponse() ? 0 : 1;
    if (question.EstNumeriqueLibre())
        return question.GetBorneMin();
    return question.EstOuverte() ? 0 : kEmptyNumber;
}

// Being hidden is tested first and wins over the kind. Visible entries that are neither a question
// nor a stop, such as those that only structure the interview, are passed through.
Visibility VisibilityOf(const CQuestion& question)
{
    if (!question.EstVisible())
        return Visibility::Hidden;
    return question.IsQuestion() || question.EstArret() ? Visibility::Shown : Visibility::PassedThrough;
}

// Gives the empty number unless the object is a loop and the question that the script runs in is
// itself inside a loop. The second test concerns the script's place, not the object.
double MaxVisibleIterations(CMasqueCall& call, const CQuestion& question)
{
    const CMasqueLanguage& dialect = call.Dialect();
    if (!question.IsLoop() || !call.Questionnaire().IsQuestionInLoop(dialect.GetCurrentQuestion()))
        return kEmptyNumber;
    // The limit is stored as a text that may need translating, so it is resolved for the object's
    // entry first and converted to a number afterwards.
    return CStaticTools::ToDWORD(
        dialect.TranslateCaption(CMixedText(question.GetMaxVisibleResponses()), call.Entry(0), dialect.GetNesting())
            .Text());
}

/// A number, a date or a flag of the question's design.
double NumberSetting(CMasqueCall& call, const CQuestion& question)
{
    // Read once, because several of the link properties below depend on it.
    const LinkType link = question.GetTypeLiaison();
    // Flags come back as 1 or 0; RunSetting turns them into booleans where the keyword asks for
    // one. An id that is not listed gives the empty number, so a new numeric property needs a case
    // here as well as a keyword row.
    switch (call.GetId<Id>()) {
    case Id::Id: return question.GetCodeQuestion();
    case Id::Decimals: return question.GetNbreDecimal();
    case Id::MinDate: return question.GetBorneMin();
    case Id::MaxDate: return question.GetBorneMax();
    case Id::IsDateOnly: return question.GetDateType() == DateType::DateOnly;
    case Id::IsTimeOnly: return question.GetDateType() == DateType::TimeOnly;
    case Id::IsAllowDK: return question.EstNonReponse();
    case Id::IsOrdered: return question.EstClasse();
    // Looks at the design by question index, so the entry's place in the interview plays no part.
    case Id::HasParentLoop: return call.Questionnaire().IsQuestionInLoop(call.QuestionIndex(0));
    case Id::MinValue: return MinValueOf(question);
    case Id::MaxValue: return CMasqueLanguage::GetMaxValue(question);
    case Id::MaxVisibleIterations: return MaxVisibleIterations(call, question);
    case Id::VisibleInDataEntry: return question.EstVisible();
    case Id::IsAnonymised: return question.GetAnonymity() != AnonymityType::None;
    case Id::ImportType: return NumberOfCode(question.GetTypeImportation());
    case Id::ImportClosed: return NumberOfCode(question.GetClosedImportationType());
    case Id::ImportInvisibleWhenImported: return question.IsInvisibleWhenImported();
    case Id::RotationType: return NumberOfCode(question.GetOrdreReponse());
    case Id::RotationSeed: return question.GetRotationSeed();
    case Id::Visibility: return NumberOfCode(VisibilityOf(question));
    case Id::IsUpperCase: return question.IsUppercase();
    case Id::LinkType: return NumberOfCode(link);
    case Id::LinkIncludeExclusive: return IndexOf(kLinksWithExclusives, link) >= 0;
    case Id::LinkTopLevel: return question.IsLinkTopLevel() && link != LinkType::TopLevelAnswered;
    default: return kEmptyNumber;
    }
}

// Only the two captions are translated, in the interview's language and for the object's entry.
// The other texts are returned as they are stored.
CMixedText TextSetting(CMasqueCall& call, const CQuestion& question)
{
    // Passing on the nesting lets the translation know how deep it already is when one caption
    // leads to another.
    const auto translated = [&](const CString& caption) {
        return call.Dialect().TranslateCaption(CMixedText(caption), call.Entry(0), call.Dialect().GetNesting());
    };
    switch (call.GetId<Id>()) {
    case Id::Shortcut: return CMixedText(question.GetShortcut());
    case Id::Type: return CMixedText(CMasqueLanguage::GetQuestionType(question));
    case Id::LongCaption: return translated(question.GetLongCaption(call.LanguageId()));
    case Id::ShortCaption: return translated(question.GetRunTimeCaption(call.LanguageId()));
    case Id::DKEntry: return CMixedText(question.GetNREntry());
    case Id::UserData: return CMixedText(question.GetUserData());
    default: return {};
    }
}

// Every id other than "Tags" gives version names. This holds while "Tags" and "Scenarios" are the
// only text arrays that reach RunSetting; a third would need its own branch.
CStringArray NameList(CMasqueCall& call, const CQuestion& question)
{
    return call.GetId<Id>() == Id::Tags ? call.Dialect().GetTagNames(question.GetTags())
                                        : call.Dialect().GetVersionNames(question.GetVersions());
}

/// Gives the setting as the type of its keyword, or that type's neutral value without a question.
void RunSetting(CMasqueCall& call)
{
    // May be null, for an object without a question; each case below checks it before reading a
    // setting.
    const CQuestion* question = call.Question(0);
    CTokenRunValue& result = call.Result();
    // A setting of the design owes nothing to the answer that the question's value holds.
    call.ResultOriginsAreExact();
    // "IsAnonymised" compiles as a number but is written as a boolean.
    switch (call.GetId<Id>() == Id::IsAnonymised ? Object::Boolean : call.Token().GetReturnType()) {
    case Object::String: return SetMixedValue(result, question ? TextSetting(call, *question) : CMixedText());
    case Object::StringArray: return result.SetValue(question ? NameList(call, *question) : CStringArray());
    // Here a missing question gives false, while a flag declared as a number, such as
    // "IsDateOnly", gives the empty number and can be told apart from 0.
    case Object::Boolean: return result.SetBoolean(question && NumberSetting(call, *question) != 0);
    case Object::Date: return result.SetDate(question ? NumberSetting(call, *question) : kEmptyNumber);
    default: return result.SetValue(question ? NumberSetting(call, *question) : kEmptyNumber);
    }
}

// The climb starts at the parent, so a chapter does not count as its own parent. A negative index
// ends it, which also makes the answer false for an object without a question.
bool HasParentChapter(const CQuestionnaire& questionnaire, int question)
{
    while (question >= 0) {
        question = questionnaire.GetParentQuestion(question);
        if (question >= 0 && questionnaire.GetQuestion(question).IsChapter())
            return true;
    }
    return false;
}

// Can be true only while a page with a screen is being rendered, since the triggers are looked up
// among that page's entries.
bool IsLiveRoutingSource(CMasqueCall& call)
{
    const CInternetPageState* page = call.Dialect().GetPageState();
    const CQuestion* question = call.Question(0);
    if (!page || !page->GetScreen() || !question)
        return false;
    std::set<int32_t> triggers;
    page->GetScreen()->FindLiveRoutingTriggers(triggers, &call.Interview(), page->GetEntries());
    // Triggers are held as question codes, not as indexes or entries, so one match covers every
    // iteration of the question.
    return triggers.contains(question->GetCodeQuestion());
}

// Entries are stored with each subtree directly behind its root, so the entry after the subtree is
// the only candidate.
int NextSibling(const CMasqueSaisie& interview, int entry)
{
    if (entry < 0)
        return -1;
    const int next = interview.GetSubTreeEnd(entry) + 1;
    // For an entry 3 whose subtree ends at 6, the candidate is 7. It is a sibling only if it has
    // the same parent; otherwise the entry was the last child and the result is -1.
    return next < interview.GetNbreReponse() && interview.GetParentEntry(next) == interview.GetParentEntry(entry) ? next
                                                                                                                  : -1;
}

// The entry just before may lie deep inside the previous sibling's subtree, so the search climbs
// from there to the level of the given entry.
int PreviousSibling(const CMasqueSaisie& interview, int entry)
{
    const int parent = interview.GetParentEntry(entry);
    int candidate = entry - 1;
    // A parent greater than the common one means that the candidate is still too deep. With parent
    // 2 and entry 7, candidate 6 under 4 moves up to 4, whose parent is 2.
    while (interview.GetParentEntry(candidate) > parent)
        candidate = interview.GetParentEntry(candidate);
    // For a first child the candidate is the parent itself, which does not have itself as parent,
    // so the result is -1.
    return candidate >= 0 && interview.GetParentEntry(candidate) == parent ? candidate : -1;
}

// Finds the nearest earlier entry of the question that this one is linked to, or -1 when there is
// no link or no such entry.
int LinkSourceEntry(const CMasqueSaisie& interview, int entry)
{
    const CQuestion* question = interview.GetQuestionParNroReponse(entry);
    const CQuestion* source = question ? question->GetQuestionSource() : nullptr;
    // Entry 0 has nothing before it, and the search below would otherwise start at -1.
    if (!source || entry == 0)
        return -1;
    // Starting one entry back keeps the entry itself out of the search. Going backward finds the
    // latest occurrence, which matters when the source was asked in several iterations.
    return interview.TrouverCodeQuestion(source->GetCodeQuestion(), SearchDirection::Backward, entry - 1);
}

// Gives either the direct children or everything below the entry. A negative entry gives an empty
// list.
std::vector<int> Descendants(const CMasqueSaisie& interview, int entry, bool childrenOnly)
{
    std::vector<int> entries;
    if (entry >= 0 && childrenOnly) {
        interview.GetChildResponses(entry, entries);
    } else if (entry >= 0) {
        // The subtree is one unbroken run of entries, so it can be filled by counting. An entry 3
        // with subtree end 6 gives 4, 5 and 6; an entry without children has itself as end and
        // gives none.
        entries.resize(static_cast<size_t>(interview.GetSubTreeEnd(entry) - entry));
        std::iota(entries.begin(), entries.end(), entry + 1);
    }
    return entries;
}

}  // namespace

void CMasqueLanguage::AddQuestionProperties(CKeywordMap& keywords)
{
    // The rows made here share one run function. The result type matters beyond compiling:
    // RunSetting picks the kind of value by it, so changing a type between number and boolean
    // changes what scripts receive.
    constexpr auto row = [](const char16_t* name, Id id, Object result) {
        return KeywordRow{name, TokenType::Property, id, Object::Question, {}, result, RunPropertyQuestion};
    };
    static constexpr KeywordRow kRows[] = {
        row(u"Shortcut", Id::Shortcut, Object::String),
        row(u"Type", Id::Type, Object::String),
        row(u"LongCaption", Id::LongCaption, Object::String),
        row(u"ShortCaption", Id::ShortCaption, Object::String),
        row(u"Id", Id::Id, Object::Number),
        row(u"Decimals", Id::Decimals, Object::Number),
        row(u"MinDate", Id::MinDate, Object::Date),
        row(u"MaxDate", Id::MaxDate, Object::Date),
        row(u"IsDateOnly", Id::IsDateOnly, Object::Number),
        row(u"IsTimeOnly", Id::IsTimeOnly, Object::Number),
        row(u"IsAllowDK", Id::IsAllowDK, Object::Number),
        row(u"DKEntry", Id::DKEntry, Object::String),
        row(u"IsOrdered", Id::IsOrdered, Object::Number),
        row(u"HasParentLoop", Id::HasParentLoop, Object::Number),
        row(u"MinValue", Id::MinValue, Object::Number),
        row(u"MaxValue", Id::MaxValue, Object::Number),
        row(u"HasParentChapter", Id::HasParentChapter, Object::Number),
        row(u"Errors", Id::Errors, Object::EntryErrorArray),
        row(u"IsLiveRoutingSource", Id::IsLiveRoutingSource, Object::Number),
        row(u"Tags", Id::Tags, Object::StringArray),
        row(u"Scenarios", Id::Scenarios, Object::StringArray),
        row(u"ChildQuestions", Id::ChildQuestions, Object::QuestionArray),
        row(u"IsSkipped", Id::IsSkipped, Object::Boolean),
        row(u"Questions", Id::Questions, Object::QuestionArray),
        row(u"MaxVisibleIterations", Id::MaxVisibleIterations, Object::Number),
        row(u"UserData", Id::UserData, Object::String),
        row(u"VisibleInDataEntry", Id::VisibleInDataEntry, Object::Boolean),
        row(u"IsAnonymised", Id::IsAnonymised, Object::Number),
        row(u"NextSibling", Id::NextSibling, Object::Question),
        row(u"PreviousSibling", Id::PreviousSibling, Object::Question),
        row(u"ImportType", Id::ImportType, Object::Number),
        row(u"ImportClosed", Id::ImportClosed, Object::Number),
        row(u"ImportInvisibleWhenImported", Id::ImportInvisibleWhenImported, Object::Boolean),
        row(u"RotationType", Id::RotationType, Object::Number),
        row(u"RotationSeed", Id::RotationSeed, Object::Number),
        row(u"Visibility", Id::Visibility, Object::Number),
        row(u"IsUpperCase", Id::IsUpperCase, Object::Boolean),
        row(u"LinkType", Id::LinkType, Object::Number),
        row(u"LinkInludeExclusive", Id::LinkIncludeExclusive, Object::Boolean),  // Stored scripts spell it so.
        row(u"LinkTopLevel", Id::LinkTopLevel, Object::Boolean),
        row(u"LinkSourceQuestion", Id::LinkSourceQuestion, Object::Question),
        {u"Errors",
         TokenType::Property,
         Id::Errors,
         Object::QuestionArray,
         {},
         Object::EntryErrorArray,
         RunPropertyQuestions},
    };
    keywords.AddKeywords(kRows);
}

// An open question takes its limit from the same field that "Decimals" reads, so that field has a
// different meaning for open and for numeric questions. Kinds without a maximum give the empty
// number.
double CMasqueLanguage::GetMaxValue(const CQuestion& question)
{
    if (question.EstAModalite())
        return question.GetNbMaxReponse();
    if (question.EstNumeriqueLibre())
        return question.GetBorneMax();
    return question.EstOuverte() ? question.GetNbreDecimal() : kEmptyNumber;
}

// Properties that depend on the entry, the page or the question's ancestors are answered here. The
// rest fall through to RunSetting, which reads the design.
bool CMasqueLanguage::RunPropertyQuestion(CVeltoLanguage* language, int index, const TokenList& tokens, SlotList& slots,
                                          int&)
{
    CMasqueCall call(language, index, tokens, slots);
    CTokenRunValue& result = call.Result();
    const CMasqueSaisie& interview = call.Interview();
    const int entry = call.Entry(0);
    switch (call.GetId<Id>()) {
    case Id::HasParentChapter: result.SetValue(HasParentChapter(call.Questionnaire(), call.QuestionIndex(0))); break;
    case Id::IsLiveRoutingSource: result.SetValue(IsLiveRoutingSource(call)); break;
    // A question without an entry counts as skipped. The test for a negative entry comes first, so
    // that no answer is read for it.
    case Id::IsSkipped: result.SetBoolean(entry < 0 || interview.GetReponse(entry).EstTypeReponseSautee()); break;
    case Id::ChildQuestions: call.ReturnQuestions(Descendants(interview, entry, true)); break;
    case Id::Questions: call.ReturnQuestions(Descendants(interview, entry, false)); break;
    case Id::NextSibling: call.ReturnQuestion(NextSibling(interview, entry)); break;
    case Id::PreviousSibling: call.ReturnQuestion(PreviousSibling(interview, entry)); break;
    case Id::LinkSourceQuestion: call.ReturnQuestion(LinkSourceEntry(interview, entry)); break;
    case Id::Errors: {
        // Stays empty when the entry has no question, so scripts get an empty array of errors.
        std::vector<const CObjet*> errors;
        if (interview.GetQuestionParNroReponse(entry))
            call.Dialect().GetErrorsOfEntry(entry, errors);
        result.SetValue(ValueType::EntryError, errors);
        break;
    }
    default: RunSetting(call);
    }
    return true;
}

// Gives the errors of the page as a whole; which questions the array holds is not looked at.
bool CMasqueLanguage::RunPropertyQuestions(CVeltoLanguage* language, int index, const TokenList& tokens,
                                           SlotList& slots, int&)
{
    const CMasqueCall call(language, index, tokens, slots);
    call.Result().SetValue(ValueType::EntryError, call.Dialect().GetAllPageErrors());
    return true;
}

}  // namespace velto
