#include "foundation/property_list.h"
#include "foundation/static_tools.h"
#include "interview-script/masque_language.h"
#include "interview-script/masque_language_context.h"
#include "interview/masque_saisie.h"
#include "interview/stand_ins.h"
#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "routing/filtre.h"
#include "screens/screen_group.h"
#include "script/compilation.h"
#include "script/precompiled_script.h"

namespace velto {

namespace {

constexpr int kMaxNesting = 50;
constexpr std::u16string_view kExpressionMarker = u"!!";
constexpr std::u16string_view kNameMarker = u"??";
constexpr int kMarkerLength = 2;

/// A pair of markers with what stands between them.
struct MarkedSpan {
    int first;
    int end;

    CMixedText Inside(const CMixedText& text) const { return text.Slice(first + kMarkerLength, end - kMarkerLength); }
};

// Pairs the markers from left to right without overlap. In "a!!b!!c" the span is 1 to 6 with "b"
// inside; a last marker without a partner stays plain text.
std::vector<MarkedSpan> FindMarkedSpans(const CMixedText& text, std::u16string_view marker)
{
    std::vector<MarkedSpan> spans;
    for (int opening = text.Find(marker); opening >= 0; opening = text.Find(marker, spans.back().end)) {
        const int closing = text.Find(marker, opening + kMarkerLength);
        if (closing < 0)
            break;
        spans.push_back({opening, closing + kMarkerLength});
    }
    return spans;
}

CMixedText ReplaceSpans(const CMixedText& text, const std::vector<MarkedSpan>& spans, std::vector<CMixedText>& values,
                        const TranslateContext& context)
{
    if (context.keepsEmptyPlaces) {
        for (CMixedText& value : values) {
            if (value.IsEmpty())
                value = CMixedText::Outside(CString(CMixedText::kEmptyPlace));
        }
    }
    int length = text.GetLength();
    for (size_t index = 0; index < spans.size(); ++index)
        length += values[index].GetLength() - (spans[index].end - spans[index].first);
    CString units;
    units.Preallocate(length);
    CMixedText result(std::move(units));
    int done = 0;
    for (size_t index = 0; index < spans.size(); ++index) {
        result.Append(text, done, spans[index].first);
        result.Append(values[index]);
        done = spans[index].end;
    }
    result.Append(text, done, text.GetLength());
    return result;
}

/// Markers around outside text would make it code or a name. They stay, as outside text that no later pass resolves.
CMixedText Disarmed(std::u16string_view marker, const CMixedText& inside)
{
    CMixedText text = CMixedText::Outside(marker);
    text.Append(inside);
    text.Append(marker, TextOrigin::Outside);
    return text;
}

CMixedText QuotedFor(TextTarget target, CMixedText value)
{
    return target == TextTarget::Sql ? DoubleAuthorsQuotes(std::move(value)) : std::move(value);
}

}  // namespace

/// One pass over one text, for as long as it lasts.
class CMasqueSaisie::TranslationLevel {
public:
    explicit TranslationLevel(const CMasqueSaisie& interview) : m_interview(interview)
    {
        // The depth lives in the interview, so that passes started from within scripts and answers
        // are counted too.
        ++m_interview.m_translationDepth;
    }
    // A copy would take its pass off the depth a second time.
    TranslationLevel(const TranslationLevel&) = delete;
    TranslationLevel& operator=(const TranslationLevel&) = delete;
    ~TranslationLevel()
    {
        // The flag is cleared as soon as at most one pass is left: after a runaway inside one
        // marker, the outermost text can still resolve its other markers.
        if (--m_interview.m_translationDepth <= 1)
            m_interview.m_translationAbandoned = false;
    }

    /// Whether the pass has to leave its text as it is. `report` is called where the nesting runs away.
    template <class Report>
    bool GivesUp(const CMixedText& text, const TranslateContext& context, Report report) const
    {
        if (text.IsEmpty() || m_interview.m_translationAbandoned)
            return true;
        const int outerLevels = m_interview.m_translationDepth - 1;
        // Both limits are needed, because TranslateStatic restarts the nesting counter for all
        // markers but the first, and the depth still catches those. A nesting of 50 goes on and 51
        // gives up.
        if (context.nesting <= kMaxNesting && outerLevels <= kMaxNesting)
            return false;
        // Passes that are still started while the nesting unwinds find this flag and give up
        // without a further report.
        m_interview.m_translationAbandoned = true;
        report();
        return true;
    }

private:
    const CMasqueSaisie& m_interview;
};

TextTarget CMasqueSaisie::GetPageTarget() const
{
    const bool forWeb = m_mode == InterviewMode::Web || m_questionnaire->IsUsingDOMScreens() ||
                        (m_group >= 0 && m_group < m_questionnaire->GetScreenGroupCount() &&
                         m_questionnaire->GetScreenGroup(m_group).GetSettings().IsInternetScreens());
    return forWeb ? TextTarget::Html : TextTarget::Plain;
}

CMixedText CMasqueSaisie::TranslateMixed(CMixedText text, const TranslateContext& context) const
{
    return TranslateStatic(TranslateDynamic(TranslateInline(std::move(text), context), context), context);
}

CString CMasqueSaisie::Translate(const CString& text, const TranslateContext& context) const
{
    // Escaped only here, on the whole text, because the escape can depend on where a piece stands.
    return TranslateMixed(CMixedText(text), context).Escaped(context.target);
}

// Changes the text in place, and only when it holds a character that markers are made of. A
// nesting above the limit goes on regardless, so that the pass can report it.
void CMasqueSaisie::TraduireLibelle(CString& text, int position, int32_t nesting, int32_t responseCode,
                                    CPropertyList* properties, const CInternetPageState* pageState,
                                    TextTarget target) const
{
    // Most texts hold no marker.
    if (nesting > kMaxNesting || text.Contains(u'?') || text.Contains(u'!') || text.Contains(u'%'))
        text = Translate(text, {position, nesting, responseCode, properties, pageState, target});
}

// Runs the script pass alone for a plain target. Other markers in the text around the script stay,
// while those that the script writes are resolved, since TranslateInline sends its output through
// all three passes.
void CMasqueSaisie::TraduireInline(CString& text, int position, int32_t nesting,
                                   const CInternetPageState* pageState) const
{
    const TranslateContext context{.position = position, .nesting = nesting, .pageState = pageState};
    text = TranslateInline(CMixedText(text), context).Escaped(context.target);
}

void CMasqueSaisie::TraduireDynamic(CString& text, int position, int32_t nesting,
                                    const CInternetPageState* pageState) const
{
    const TranslateContext context{.position = position, .nesting = nesting, .pageState = pageState};
    text = TranslateDynamic(CMixedText(text), context).Escaped(context.target);
}

void CMasqueSaisie::TraduireStatic(CString& text, int position, int32_t responseCode, CPropertyList* properties,
                                   int32_t nesting, const CInternetPageState* pageState) const
{
    const TranslateContext context{position, nesting, responseCode, properties, pageState};
    text = TranslateStatic(CMixedText(text), context).Escaped(context.target);
}

void CMasqueSaisie::ReplaceString(CString& text, const CString& find, const CString& replacement) const
{
    text.Replace(find, replacement);
}

// Returns the compiled script, from the cache where possible, or null with `fault` filled. The key
// holds what the compiled form depends on, so anything further that Compile comes to depend on
// belongs in it too. Failures are not kept, so a faulty script is compiled and reported each time.
std::shared_ptr<const CPrecompiledScript> CMasqueSaisie::CompileCaptionScript(CMasqueLanguage& language,
                                                                              const CString& script, bool emptyAllowed,
                                                                              ScriptFault& fault) const
{
    CCaptionScripts::Key key{m_questionnaire,
                             m_questionnaire->GetQuestionsStamp(),
                             GetLanguageId(),
                             static_cast<int>(GetMode()),
                             language.GetCurrentQuestion(),
                             language.IsCurrentQMC(),
                             language.IsCurrentQMP(),
                             emptyAllowed,
                             script};
    if (auto kept = m_captionScripts.Find(key))
        return kept;
    auto compiled = std::make_shared<CPrecompiledScript>();
    if (!language.Compile(script, ScriptMode::ByShortcut, *compiled, emptyAllowed, fault.code, fault.start,
                          fault.length))
        return nullptr;
    // What a search for files found may change while the key stays the same, so such a script is
    // compiled anew each time.
    if (!language.HasLookedForFiles())
        m_captionScripts.Keep(std::move(key), compiled);
    return compiled;
}

CMixedText CMasqueSaisie::TranslateInline(CMixedText text, TranslateContext context) const
{
    // It needs a name to live until the pass ends; a temporary would lower the depth at once.
    const TranslationLevel level(*this);
    if (level.GivesUp(text, context, [&] { SendInfiniteLoopToDebug(text.Text()); }) || text.Find(u"{%") < 0)
        return text;

    CStandIns standIns;
    CString head;
    CString script;
    CString tail;
    std::map<int, int> positions;
    // Outside text is hidden before the split, so a {% that came with it does not open a script.
    if (!AddInLineScriptWriteEncodedRaw(standIns.Hide(text), head, script, tail, positions))
        return text;

    CMixedText result = standIns.Restore(CMixedText(std::move(head)));
    CMasqueLanguageContext cache;
    CMasqueLanguage language(*this, context, &cache);
    ScriptFault fault;
    const std::shared_ptr<const CPrecompiledScript> compiled = CompileCaptionScript(language, script, true, fault);
    if (!compiled) {
        // The fault's start counts in the extracted script and is mapped back to the caption for
        // the report.
        SendInlineScriptErrorToDebug(text.Text(), fault.code, AdjustInLineScriptStart(fault.start, positions),
                                     fault.length, context.position, context.pageState);
    } else if (compiled->GetTokenCount() > 0) {
        int error = 0;
        // The counter goes up twice: from 3, the script runs at 4 and its output is translated at
        // 5. `context` is this pass's own copy, so the caller's counter stays.
        if (CTokenRunValue value; language.Run(*compiled, value, error, ++context.nesting)) {
            ++context.nesting;
            // Restored before the translation, so that the passes can tell which part of the
            // output is outside text.
            result.Append(TranslateMixed(standIns.Restore(language.GetMixedResponseWrite()), context));
        } else {
            SendScriptRunTimeErrorToDebug(script, error);
        }
    }
    result.Append(standIns.Restore(CMixedText(std::move(tail))));
    return result;
}

// Gives the value of one marked expression; a compile or run error is reported and gives an empty
// value. `context` is shared by the expressions of a text, so each one that runs does so one
// nesting higher than the last.
CMixedText CMasqueSaisie::EvaluateMarkedExpression(const CString& expression, TranslateContext& context) const
{
    CMasqueLanguageContext cache;
    CMasqueLanguage language(*this, context, &cache);
    ScriptFault fault;
    const std::shared_ptr<const CPrecompiledScript> compiled = CompileCaptionScript(language, expression, false, fault);
    if (!compiled) {
        SendScriptErrorToDebug(expression, fault.code, fault.start, fault.length);
        return {};
    }
    CTokenRunValue value;
    int error = 0;
    if (!language.Run(*compiled, value, error, ++context.nesting)) {
        SendScriptRunTimeErrorToDebug(expression, error);
        return {};
    }
    return QuotedFor(context.target, MixedTextOf(value, 0));
}

CMixedText CMasqueSaisie::TranslateDynamic(CMixedText text, TranslateContext context) const
{
    const TranslationLevel level(*this);
    if (level.GivesUp(text, context, [&] { SendInfiniteLoopToDebug(text.Text()); }))
        return text;
    const std::vector<MarkedSpan> spans = FindMarkedSpans(text, kExpressionMarker);
    if (spans.empty())
        return text;

    std::vector<CMixedText> values;
    for (const MarkedSpan& span : spans) {
        const CMixedText expression = span.Inside(text);
        // A pair with nothing between, as in !!!!, is kept as it stands.
        if (expression.IsEmpty())
            values.push_back(text.Slice(span.first, span.end));
        else if (expression.HasOutsideText())
            values.push_back(Disarmed(kExpressionMarker, expression));
        else
            values.push_back(EvaluateMarkedExpression(expression.Text(), context));
    }
    return ReplaceSpans(text, spans, values, context);
}

CMixedText CMasqueSaisie::GetMixedAnswerForCaption(int position, TextTarget target) const
{
    const CQuestion* question = GetQuestionParNroReponse(position);
    const CString& stored = GetReponse(position).GetReponse();
    // A number is stored with a point. The respondent reads a page with the decimal point of his language, while
    // every other text may be read by a program. A counter loop is read as the caption of its item.
    if (question && question->Is(QuestionType::Numeric) && target == TextTarget::Html && m_languageId != 0)
        return CMixedText::Outside(CStaticTools::DoubleToLocale(stored, m_languageId));
    // A date is stored as its day number. A query may compare with that number, but a reader needs the date.
    double day = 0;
    // EstDouble also fills `day`, so the last line is reached only with a number that was read;
    // 45292 stands for 1 January 2024. A stored date that does not read as a number falls back to
    // the clear answer.
    if (!question || !question->EstDate() || target == TextTarget::Sql || !CStaticTools::EstDouble(stored, day, true))
        return GetMixedClearAnswer(position);
    return CMixedText::Outside(question->FormatDateTime(COleDateTime(day), m_languageId));
}

// Looks a name up as a question, then as a keyword, then among the properties, and reports it if
// none of them knows it. `target` comes beside the context because TranslateStatic sets the
// context to Plain for a query, while the answer still has to be formatted for one.
CMixedText CMasqueSaisie::ResolveName(const CString& name, const TranslateContext& context, TextTarget target) const
{
    CMixedText value;
    if (int index = 0; m_questionnaire->FindQuestionByShortcut(name, index, false)) {
        const int32_t id = m_questionnaire->GetQuestion(index).GetCodeQuestion();
        // An entry before the current one is preferred; the current one and those after it come
        // second. From 8, with entries at 3 and 12, it is 3.
        int entry = TrouverCodeQuestion(id, SearchDirection::Backward, context.position - 1);
        if (entry < 0)
            entry = TrouverCodeQuestion(id, SearchDirection::Forward, context.position);
        // A question without an entry gives an empty value and no report. Script blocks inside an
        // answer are not run, as only the other two passes are applied.
        if (entry >= 0)
            value = TranslateStatic(TranslateDynamic(GetMixedAnswerForCaption(entry, target), context), context);
    } else if (!ResolveKeyword(name, context, value)) {
        if (CString property; context.properties && context.properties->GetProperty(name, property))
            value = CMixedText(std::move(property));
        else
            SendShortcutErrorInCaptionToDebug(name);
    }
    return value;
}

CMixedText CMasqueSaisie::TranslateStatic(CMixedText text, TranslateContext context) const
{
    const TranslationLevel level(*this);
    const auto report = [&] { m_debugWindow ? SendInfiniteLoopToDebug(text.Text()) : SendInfiniteLoopToLog(context); };
    if (level.GivesUp(text, context, report))
        return text;
    const std::vector<MarkedSpan> spans = FindMarkedSpans(text, kNameMarker);
    if (spans.empty())
        return text;

    // A value's quotes are doubled here, once it is complete, and not again by the markers inside it.
    TranslateContext nested = context;
    if (context.target == TextTarget::Sql)
        nested.target = TextTarget::Plain;

    // The last marker is resolved first, and only the first one goes on from the caller's counter.
    std::vector<CMixedText> values(spans.size());
    for (size_t index = spans.size(); index-- > 0;) {
        // With a counter of 7 and three markers, the third and the second start at 1 and the first
        // at 8.
        nested.nesting = (index == 0 ? context.nesting : 0) + 1;
        const CMixedText name = spans[index].Inside(text);
        values[index] = name.HasOutsideText()
                            ? Disarmed(kNameMarker, name)
                            : QuotedFor(context.target, ResolveName(name.Text(), nested, context.target));
    }
    return ReplaceSpans(text, spans, values, context);
}

// Evaluates one expression for an entry and gives its value as a plain string, empty after an
// error, which is reported. Unlike the caption passes it compiles through CFiltre on each call,
// without the script cache, and starts at nesting 0.
CString CMasqueSaisie::EvaluateCode(const CString& expression, int position) const
{
    const CQuestion* question = GetQuestionParNroReponse(position);
    CPrecompiledScript compiled;
    int error = 0;
    int start = 0;
    int length = 0;
    if (!CFiltre::GetCompiledStackFromExpression(expression, compiled, *m_questionnaire,
                                                 question ? question->GetCodeQuestion() : -1, true, true, error, start,
                                                 length)) {
        SendScriptErrorToDebug(expression, error, start, length);
        return {};
    }
    CMasqueLanguageContext cache;
    CMasqueLanguage language(*this, position, position, &cache, nullptr);
    CTokenRunValue value;
    if (!language.Run(compiled, value, error, 0)) {
        SendScriptRunTimeErrorToDebug(expression, error);
        return {};
    }
    return value.GetValueAsString(0);
}

}  // namespace velto
