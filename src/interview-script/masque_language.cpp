/*
 * Sets up the interview dialect, runs its scripts and collects what they write. The constructors
 * fix the entry, the page and the random seed; the keyword table is shared by all objects and
 * starts from the base language's table. A run first clears the written text, then tries the
 * script's shortcut, and otherwise goes through the tokens one by one. Written text keeps an
 * origin for each unit, which decides whether a unit is encoded here, left to the page or passed
 * on as it is.
 */
#include "interview-script/masque_language.h"

#include <typeinfo>

#include "foundation/static_tools.h"
#include "interview-script/condition_shortcut.h"
#include "interview-script/masque_call.h"
#include "interview/masque_saisie.h"
#include "model/survey_tag.h"
#include "model/version.h"
#include "questionnaire/questionnaire.h"
#include "screens/element_virtual.h"
#include "script/run_budget.h"
#include "web-pages/internet_page_state.h"

namespace velto {
namespace {

/// What "Write" puts out: the respondent's text in it passes as HTML, though no marker in it runs, and as text in a
/// script. What a caption or a property piped is the respondent's text inside the author's markup, and stays to be
/// escaped where it lands; so does the JSON that properties give, which is a script's string and no markup, and which
/// a quote of the respondent's would end in a string or an attribute in single quotes. The JSON of an object stays
/// the code that it is.
CMixedText Written(const CMixedText& value)
{
    if (!value.HasOutsideText())
        return value;
    CMixedText result;
    // Neighbouring units of one origin are copied as one stretch. For "Hi Bob" with an outside
    // "Bob", "Hi " keeps its origin and "Bob" is appended as OutsideMarkup.
    for (int first = 0, end = 0; first < value.GetLength(); first = end) {
        const TextOrigin origin = value.OriginAt(first);
        for (end = first + 1; end < value.GetLength() && value.OriginAt(end) == origin;)
            ++end;
        result.Append(value.Text().View().substr(first, end - first),
                      origin == TextOrigin::Outside ? TextOrigin::OutsideMarkup : origin);
    }
    return result;
}

/// What "WriteEncoded" puts out: the value encoded for HTML, except what is HTML already, which is not encoded twice.
/// On a page, outside text is left to the page, which escapes it once for the place where it lands: a script block,
/// an address or a value without quotes each take another escape than element text.
CMixedText WrittenEncoded(const CMixedText& value, TextTarget target)
{
    // A value without outside text skips this branch, even on a page, and is encoded in one piece
    // further down.
    if (target == TextTarget::Html && value.HasOutsideText()) {
        CMixedText result;
        for (int first = 0, end = 0; first < value.GetLength(); first = end) {
            // The first unit decides for the whole stretch whether it is outside text, but the
            // kinds of outside origin may still vary within it.
            end = value.StretchEnd(first);
            const std::u16string_view stretch = value.Text().View().substr(first, end - first);
            // The JSON of an object is outside text like any other here, which the page escapes in a script too.
            const auto origins = value.Origins().begin();
            // No unit of the stretch is JSON of an object, so it is appended unencoded with the
            // origins that it has.
            if (value.IsOutside(first) &&
                std::find(origins + first, origins + end, TextOrigin::OutsideJson) == origins + end) {
                result.Append(value, first, end);
            } else if (value.IsOutside(first)) {
                // Going unit by unit changes the origin of the JSON units alone; the others in the
                // stretch keep theirs.
                for (int index = first; index < end; ++index) {
                    const TextOrigin origin = value.OriginAt(index);
                    result.Append(value.Text().View().substr(index, 1),
                                  origin == TextOrigin::OutsideJson ? TextOrigin::Outside : origin);
                }
            } else
                result.Append(CStaticTools::MakeHtmlProof(stretch));
        }
        return result;
    }
    CMixedText result;
    // Text of the author's alone is encoded in one call, and the loop below then does nothing,
    // since its condition also asks for outside text.
    if (!value.HasOutsideText())
        result = CMixedText(CStaticTools::MakeHtmlProof(value.Text()));
    // Mixed text is encoded unit by unit, because encoding can lengthen a unit and every resulting
    // character must get the origin of the unit that it came from.
    for (int index = 0; value.HasOutsideText() && index < value.GetLength(); ++index) {
        const std::u16string_view unit = value.Text().View().substr(index, 1);
        const TextOrigin origin = value.OriginAt(index);
        // These two origins mark units that are HTML already, and encoding them again would show
        // the reader the entities themselves.
        const bool isHtml = origin == TextOrigin::OutsideMarkup || origin == TextOrigin::Finished;
        const CString encoded = isHtml ? CString(unit) : CStaticTools::MakeHtmlProof(unit);
        // An outside unit that encoding has changed is now HTML and is marked so, which keeps a
        // later step from encoding it twice. An outside letter that came through unchanged keeps
        // its origin, and so does everything of the author's.
        result.Append(encoded, origin != TextOrigin::Author && encoded != unit ? TextOrigin::OutsideMarkup : origin);
    }
    return target == TextTarget::Sql ? DoubleAuthorsQuotes(std::move(result)) : result;
}

}  // namespace

// With constinit the object is initialised at compile time, so it doesn't depend on the order in
// which other static objects are constructed.
constinit CSharedKeywordMap CMasqueLanguage::m_pMapMasqueKeywords(&CMasqueLanguage::PrepareMasqueKeywords);

[[gnu::hot]] CMasqueLanguage::CMasqueLanguage(const CMasqueSaisie& interview, int entry, int32_t customSeed,
                                              CMasqueLanguageContext* context, const CInternetPageState* pageState)
    : CVeltoLanguage(Unseeded()),
      m_customSeed(customSeed),
      m_questionnaire(interview.GetQuestionnaire()),
      m_interview(&interview),
      m_context(context),
      m_pageState(pageState),
      m_currentEntry(entry)
{
    // An entry outside the interview is kept as the current entry, but the current question then
    // stays -1.
    if (entry >= 0 && entry < interview.GetNbreReponse())
        m_currentQuestion = interview.GetReponse(entry).GetNroQuestion();
    // Without a page state, the pointers to page objects stay null and the selected output stays
    // -1, which the getters pass on.
    if (pageState) {
        m_currentElement = pageState->GetQMCElement();
        m_currentQmc = m_currentElement ? m_currentElement->GetQMCControl(*m_questionnaire) : nullptr;
        m_currentQmp = pageState->GetQMP();
        m_pageErrors = pageState->GetErrors();
        m_selectedQmpOutput = pageState->GetSelectedQmpOutput();
    }

    const auto seed = static_cast<uint32_t>(interview.GetSeed());
    // The seed's sign is dropped in unsigned arithmetic, because negating the smallest int32_t as
    // a signed number would overflow. An interview seed of -5 with custom seed 3 and entry 2 gives
    // 5 + 3 + 2 = 10.
    const uint32_t magnitude = interview.GetSeed() < 0 ? 0U - seed : seed;
    // GetCustomSeed reads the custom seed and the current entry, so both must be set by now. The
    // class is named because a virtual call from a constructor can't reach an override of a
    // derived class anyway.
    SeedRandomGenerator(static_cast<int32_t>(magnitude + static_cast<uint32_t>(CMasqueLanguage::GetCustomSeed())));
}

// The position is passed both as the entry and as the custom seed, so it counts twice in the
// random seed: position 4 adds 8.
CMasqueLanguage::CMasqueLanguage(const CMasqueSaisie& interview, const TranslateContext& translation,
                                 CMasqueLanguageContext* context)
    : CMasqueLanguage(interview, translation.position, translation.position, context, translation.pageState)
{
    // These are assigned in the body because a constructor that delegates can't initialise members
    // as well.
    m_target = translation.target;
    m_keepsEmptyPlaces = translation.keepsEmptyPlaces;
}

// No interview is set, so Interview() throws from here on, and the language comes from the
// questionnaire's default. The random generator is not seeded here.
CMasqueLanguage::CMasqueLanguage(const CQuestionnaire& questionnaire, int32_t questionId)
    : CVeltoLanguage(Unseeded()), m_questionnaire(&questionnaire)
{
    questionnaire.FindQuestionById(questionId, m_currentQuestion);
}

void CMasqueLanguage::PrepareMasqueKeywords(CKeywordMap& keywords)
{
    static constexpr KeywordRow kProcedures[] = {
        {u"Write", TokenType::Procedure, MasqueProcedureId::Write},
        {u"WriteEncoded", TokenType::Procedure, MasqueProcedureId::WriteEncoded},
    };
    // The base language's table is copied first, since the assignment replaces whatever the map
    // held. The calls below then add to the copy and leave the base table as it was.
    keywords = m_pMapKeywords.Get();
    AddMasqueBuiltins(keywords);
    AddQuestionMethodsAndProperties(keywords);
    AddBrowserMethodsAndProperties(keywords);
    AddAssertMethodsAndProperties(keywords);
    AddInterviewMethodsAndProperties(keywords);
    AddLanguageMethodsAndProperties(keywords);
    AddThemeMethodsAndProperties(keywords);
    AddSurveyMethodsAndProperties(keywords);
    keywords.AddKeywords(kProcedures);
    AddPackageMethodsAndProperties(keywords);
}

void CMasqueLanguage::AddQuestionMethodsAndProperties(CKeywordMap& keywords)
{
    static constexpr KeywordRow kWords[] = {
        {u"Question", TokenType::Declaration, ObjectType::Question},
        {u"QuestionArray", TokenType::Declaration, ObjectType::QuestionArray},
        {u"CurrentQuestion", TokenType::QuestionObject, QuestionObjectId::CurrentQuestion},
        {u"CurrentQuestions", TokenType::QuestionObject, QuestionObjectId::CurrentQuestions},
    };
    keywords.AddKeywords(kWords);
    AddQuestionProperties(keywords);
    AddAnswerProperties(keywords);
    AddQuestionMethods(keywords);
    AddResponseMethodsAndProperties(keywords);
    AddEntryErrorProperties(keywords);
}

const CKeywordMap& CMasqueLanguage::GetKeywordMap() const
{
    return m_pMapMasqueKeywords.Get();
}

bool CMasqueLanguage::IsRecognisedKeyword(const CString& word, const CKeyword*& keyword)
{
    const CKeyword* found = GetKeywordMap().Find(word);
    // The caller's pointer is left alone when the word is unknown.
    if (found)
        keyword = found;
    return found != nullptr;
}

bool CMasqueLanguage::IsRegisteredKeyword(const CString& name)
{
    return m_pMapMasqueKeywords.Get().Find(name) != nullptr;
}

void CMasqueLanguage::FreeKeywords()
{
    m_pMapMasqueKeywords.Free();
}

int32_t CMasqueLanguage::GetLanguageID()
{
    return m_interview ? m_interview->GetLanguageId() : m_questionnaire->GetDefaultLanguageId();
}

int32_t CMasqueLanguage::GetBaseSeed()
{
    return m_interview ? m_interview->GetSeed() : 0;
}

int32_t CMasqueLanguage::GetCustomSeed()
{
    // The sum is formed unsigned so that it wraps around instead of overflowing.
    return static_cast<int32_t>(static_cast<uint32_t>(m_customSeed) + static_cast<uint32_t>(m_currentEntry));
}

[[gnu::hot]] bool CMasqueLanguage::Run(const CPrecompiledScript& script, CTokenRunValue& result, int& error,
                                       int runContext)
{
    // Cleared here because a shortcut can finish the run without reaching the other Run, and text
    // of an earlier run would remain. The test spares an assignment when nothing was written.
    if (!m_responseWrite.IsEmpty())
        m_responseWrite = {};
    // Only this dialect gives shortcuts, and only of this one class.
    if (const CScriptShortcut* shortcut = script.GetShortcut();
        shortcut && typeid(*shortcut) == typeid(CConditionShortcut)) {
        // An empty optional means that the shortcut gave no result for this run, which then goes
        // the ordinary way. The exact type test above is what makes the static_cast valid.
        if (const std::optional<bool> ran =
                static_cast<const CConditionShortcut*>(shortcut)->Run(*this, result, runContext))
            return *ran;
    }
    return CVeltoLanguage::Run(script, result, error, runContext);
}

void CMasqueLanguage::FindScriptOptimisationInformation(CPrecompiledScript& script)
{
    // The shortcut is stored with the script, so the search is made once and each later run only
    // asks for it.
    script.SetShortcut(CConditionShortcut::Find(script));
}

bool CMasqueLanguage::Run(const CPrecompiledScript& script, SlotList& slots, CPrecompiledScript::CGlobalValues& globals,
                          CTokenRunValue& result, int& error, int runContext)
{
    // Held in a local variable so that the budget's scope ends on every way out of the function.
    const CRunBudget::Scope budget;
    m_runContext = runContext;
    m_responseWrite = {};
    const int count = script.GetTokenCount();
    // A script without tokens counts as not run: the result is left as it was, and there is no
    // last slot to read.
    if (count == 0)
        return false;
    int64_t steps = 0;
    // The loop doesn't advance the index itself. RunToken takes it by reference and moves it on,
    // which lets it skip or repeat tokens.
    for (int index = 0; index < count;) {
        if (!RunToken(script, slots, globals, index, error, steps, 0))
            return false;
    }
    // The value of the script is that of its last token: with 3 tokens, slot 2. After a failed
    // token this line is not reached and the result stays untouched.
    result.Copy(*slots[count - 1]);
    return true;
}

// Handles "Write" and "WriteEncoded", and leaves every other procedure to the base language. The
// text is appended, so several writes in one run add up in their order.
bool CMasqueLanguage::RunProcedure(int index, const TokenList& tokens, SlotList& slots)
{
    CCall call(this, index, tokens, slots);
    const auto id = call.GetId<MasqueProcedureId>();
    if (id != MasqueProcedureId::Write && id != MasqueProcedureId::WriteEncoded)
        return CVeltoLanguage::RunProcedure(index, tokens, slots);

    const CMixedText text = MixedTextOf(call[0], GetLanguageID());
    // When the translation asks for it, an empty value leaves a marker behind, so that its place
    // can still be found in the output.
    if (m_keepsEmptyPlaces && text.IsEmpty()) {
        m_responseWrite.Append(CString(CMixedText::kEmptyPlace), TextOrigin::Outside);
        return true;
    }
    // A plain target becomes HTML when there is a page state; any other target is used as it is.
    const TextTarget target = m_target == TextTarget::Plain ? GetCaptionTarget() : m_target;
    m_responseWrite.Append(id == MasqueProcedureId::WriteEncoded ? WrittenEncoded(text, target) : Written(text));
    return true;
}

TextTarget CMasqueLanguage::GetCaptionTarget() const
{
    // Without a page state, a target other than HTML gives plain captions, and that includes SQL.
    return m_pageState || m_target == TextTarget::Html ? TextTarget::Html : TextTarget::Plain;
}

CMixedText CMasqueLanguage::TranslateCaption(const CMixedText& caption, int entry, int nesting) const
{
    const TranslateContext translation = {.position = entry, .nesting = nesting, .target = GetCaptionTarget()};
    const CMixedText translated = Interview().TranslateMixed(caption, translation);
    // Only text for HTML is marked as piped; plain text is returned just as the translation made
    // it.
    return translation.target == TextTarget::Html ? translated.Piped() : translated;
}

// The pointers are borrowed from the page's list and must not be used once that list is gone.
std::vector<const CObjet*> CMasqueLanguage::GetAllPageErrors() const
{
    std::vector<const CObjet*> errors;
    if (m_pageErrors) {
        for (const auto& error : *m_pageErrors)
            errors.push_back(error.get());
    }
    return errors;
}

void CMasqueLanguage::GetErrorsOfEntry(int entry, std::vector<const CObjet*>& errors) const
{
    if (!m_pageErrors)
        return;
    // Matches are added behind whatever the caller's vector already holds, so one vector can
    // gather the errors of several entries.
    for (const auto& error : *m_pageErrors) {
        if (error && error->GetPosition() == entry)
            errors.push_back(error.get());
    }
}

CStringArray CMasqueLanguage::GetVersionNames(const CDWordArray& versionIds) const
{
    CStringArray names;
    for (const uint32_t id : versionIds) {
        // An unknown id is skipped without a gap: for the ids 7 and 9, of which only 7 is known,
        // the result is one name.
        if (int index = 0; m_questionnaire->FindVersionById(static_cast<int32_t>(id), index))
            names.push_back(m_questionnaire->GetVersion(index).GetName());
    }
    return names;
}

CStringArray CMasqueLanguage::GetTagNames(const std::vector<int32_t>& tagIds) const
{
    CStringArray names;
    for (const int32_t id : tagIds) {
        // Unknown tags are dropped too, so a name's place in the result need not be that of its
        // id.
        if (int index = 0; m_questionnaire->FindTagById(id, index))
            names.push_back(m_questionnaire->GetTag(index).GetName());
    }
    return names;
}

}  // namespace velto
