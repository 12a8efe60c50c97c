/*
 * Prepares one rendering of a classic screen and the texts that its writers put out. Constructing
 * a record finds the entries that the screen shows and those in error, and ties the page state to
 * them. The translating methods then resolve an author's text through the interview and differ in
 * the entry they use and the escape they apply; without an interview they hand the text back as it
 * came. Frame texts are gathered piece by piece and escaped at the end, when the order of all
 * pieces is known.
 */
#include "web-pages/page_record.h"

#include <algorithm>

#include "interview/masque_saisie.h"
#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "screens/ecran.h"
#include "web-pages/page_sections.h"

namespace velto {

// Goes through the elements in screen order and numbers the entries per question. If the screen
// shows entry 7 of question A, 9 of B and then 8 of A, the occurrences are 7 to 0, 9 to 0 and 8 to
// 1.
PageIterations FindAllIterations(const CEcran& screen, const CMasqueSaisie* interview)
{
    PageIterations iterations;
    if (!interview)
        return iterations;

    std::unordered_map<int32_t, int> countsByQuestion;
    const auto addIteration = [&](int entry) {
        // An entry that several elements show counts once, at its first element. Without this test
        // a second visit would raise the count of its question and shift the later occurrences.
        if (iterations.occurrences.contains(entry) || interview->GetReponse(entry).GetNroQuestion() == -1)
            return;
        iterations.entries.push_back(entry);
        iterations.occurrences[entry] =
            countsByQuestion[interview->GetQuestionParNroReponse(entry)->GetCodeQuestion()]++;
    };
    for (const auto& element : screen.GetElements()) {
        // The set is new for each element and sorted, so the entries of one element come in
        // ascending order whatever order they are found in.
        std::set<int> entries;
        element->FindEntryPositions(entries, *interview);
        for (const int entry : entries)
            addIteration(entry);
    }
    return iterations;
}

// Members are initialised in the order of their declaration, not of this list. The state takes the
// address of the iterations' entries, so the iterations must stay declared before it.
PageRecord::PageRecord(const CInternetOptions& options, const CQuestionnaire& questionnaire,
                       const CMasqueSaisie* interview, const CEcran& screen, const EntryErrorList& errors,
                       const CQmxPage* pageTemplate)
    : options(options),
      questionnaire(questionnaire),
      interview(interview),
      screen(screen),
      errors(errors),
      closedMarkup(pageTemplate ? ClosedHtmlGeneration::PageTemplate : ClosedHtmlGeneration::ClassicPage),
      scriptVersion(PrepareScreen_InitJSVersion(options, questionnaire)),
      iterations(FindAllIterations(screen, interview)),
      state(&errors, &iterations.entries, &screen, pageTemplate, &options.GetTheme(),
            pageTemplate ? &options.GetQMPValues() : nullptr, nullptr)
{
    // Null errors are passed over, and several errors at one entry leave a single position in the
    // set.
    for (const auto& error : errors) {
        if (error)
            entriesInError.insert(error->GetPosition());
    }
    options.FindLiveRoutings(interview, screen, liveRoutingEntries);
}

// Takes the entry as given: a negative one is not replaced by the current entry here, as it is in
// the variants for attributes, scripts and queries.
CString PageRecord::Translate(const CMixedText& text, int entry, int32_t responseCode, WithPageState withState) const
{
    if (!interview || text.IsEmpty())
        return text.Text();
    const TranslateContext context{.position = entry,
                                   .responseCode = responseCode,
                                   .pageState = withState == WithPageState::Yes ? &state : nullptr,
                                   .target = TextTarget::Html};
    return interview->TranslateMixed(text, context).Escaped(context.target);
}

CString PageRecord::TranslateAttributes(const CMixedText& text, int entry, int32_t responseCode) const
{
    // Must come before the context is built, so that the current entry below is read from an
    // interview that exists.
    if (!interview || text.IsEmpty())
        return text.Text();
    const TranslateContext context{.position = entry < 0 ? GetCurrentEntry() : entry,
                                   .responseCode = responseCode,
                                   .pageState = &state,
                                   .target = TextTarget::Html};
    return interview->TranslateMixed(text, context).EscapedAsAttributes();
}

CString PageRecord::TranslateScript(const CMixedText& text, int entry) const
{
    if (!interview || text.IsEmpty())
        return text.Text();
    const TranslateContext context{
        .position = entry < 0 ? GetCurrentEntry() : entry, .pageState = &state, .target = TextTarget::Html};
    return interview->TranslateMixed(text, context).EscapedAsScript();
}

CString PageRecord::TranslateForQuery(const CMixedText& text, int entry, int32_t responseCode) const
{
    if (!interview || text.IsEmpty())
        return text.Text();
    // The target is given to the translation and again to the escape, so both work for a query
    // value and not for HTML.
    const TranslateContext context{.position = entry < 0 ? GetCurrentEntry() : entry,
                                   .responseCode = responseCode,
                                   .pageState = &state,
                                   .target = TextTarget::Url};
    return interview->TranslateMixed(text, context).Escaped(context.target);
}

CString PageRecord::Translate(const CMixedText& text, WithPageState withState) const
{
    return Translate(text, GetCurrentEntry(), -1, withState);
}

CString PageRecord::Translate(const CString& text, WithPageState withState) const
{
    // The explicit wrapping picks the overload for mixed text. Passing the string on as it is
    // would call this same method without end.
    return Translate(CMixedText(text), withState);
}

CString PageRecord::TranslatePlain(const CString& text, int entry) const
{
    return interview ? interview->Translate(text, {.position = entry}) : text;
}

CMixedText PageRecord::TranslateUnescaped(const CMixedText& text, WithPageState withState) const
{
    if (!interview || text.IsEmpty())
        return text;
    return interview->TranslateMixed(text, {.position = GetCurrentEntry(),
                                            .pageState = withState == WithPageState::Yes ? &state : nullptr,
                                            .target = TextTarget::Html});
}

// Walks the translated text stretch by stretch. With outside text from 4 to 7 in a text of length
// 10, it finishes 0 to 4, copies 4 to 7 with its origin, and finishes 7 to 10.
CMixedText PageRecord::TranslateOnce(const CMixedText& text, WithPageState withState) const
{
    const CMixedText translated = TranslateUnescaped(text, withState);
    CMixedText once;
    // The loop ends only because each stretch reaches beyond its start.
    for (int first = 0, end = 0; first < translated.GetLength(); first = end) {
        end = translated.StretchEnd(first);
        if (translated.IsOutside(first))
            once.Append(translated, first, end);
        else
            once.Append(Finished(translated.Text().Mid(first, end - first)));
    }
    return once;
}

int PageRecord::GetCurrentEntry() const
{
    return interview ? interview->GetReponseActive() : -1;
}

int32_t PageRecord::GetLanguageId() const
{
    return interview ? interview->GetLanguageId() : questionnaire.GetDefaultLanguageId();
}

const CQuestion* PageRecord::FindQuestion(const CElement& element) const
{
    const CQuestion* question = nullptr;
    // The out parameter counts only when the search reports success.
    return questionnaire.FindQuestionById(element.GetCodeQuestion(), question) ? question : nullptr;
}

CString PageRecord::LiveClassOf(const CElement& caption) const
{
    const int number = caption.GetLiveCaptionNumber();
    // Entry 12 with caption number 3 gives "velto-live12_3"; a number of 0 or less gives no class.
    return number > 0 ? Formatted(u"velto-live%d_%d", GetCurrentEntry(), number) : CString();
}

// Extends the last own piece. There is one own piece more than there are author's texts, so a last
// piece exists from the start.
void FrameTexts::AddOwn(CString markup)
{
    if (m_own.back().IsEmpty())
        m_own.back() = std::move(markup);
    else
        m_own.back() += markup;
}

void FrameTexts::AddAuthors(CMixedText text)
{
    // An empty text is dropped, so the own markup before and after it stays one piece.
    if (text.IsEmpty())
        return;
    m_authors.push_back(std::move(text));
    // Opens the piece that follows this text, which keeps the own pieces one ahead.
    m_own.emplace_back();
}

void FrameTexts::AddFrame(FrameTexts frame)
{
    // The other frame's first piece continues our last one. Own A, B around X, joined with C, D
    // around Y, become A, BC, D around X, Y.
    AddOwn(std::move(frame.m_own.front()));
    for (size_t index = 0; index < frame.m_authors.size(); ++index) {
        m_authors.push_back(std::move(frame.m_authors[index]));
        m_own.push_back(std::move(frame.m_own[index + 1]));
    }
}

std::vector<CMixedText> FrameTexts::Texts() &&
{
    std::vector<CMixedText> texts;
    // Two author's texts give five results: own, author's, own, author's, own.
    texts.reserve(2 * m_authors.size() + 1);
    for (size_t index = 0; index < m_authors.size(); ++index) {
        texts.push_back(Finished(std::move(m_own[index])));
        texts.push_back(std::move(m_authors[index]));
    }
    texts.push_back(Finished(std::move(m_own.back())));
    return texts;
}

CString FrameTexts::Finish() &&
{
    // Most frames hold nothing to escape, and are written as they stand.
    const bool isFinished =
        std::ranges::all_of(m_authors, [](const CMixedText& text) { return text.IsFinished(TextTarget::Html); });
    CStringArray pieces;
    if (isFinished) {
        pieces.reserve(2 * m_authors.size() + 1);
        for (size_t index = 0; index < m_authors.size(); ++index) {
            pieces.push_back(std::move(m_own[index]));
            pieces.push_back(std::move(m_authors[index]).Escaped(TextTarget::Html));
        }
        pieces.push_back(std::move(m_own.back()));
    } else {
        // This moves the members out, so nothing below may read them.
        pieces = CMixedText::EscapedInTurn(std::move(*this).Texts());
    }
    // The lengths are summed first so that the space for the whole frame is asked for once.
    int length = 0;
    for (const CString& piece : pieces)
        length += piece.GetLength();
    CString frame = std::move(pieces.front());
    frame.Preallocate(length);
    for (size_t index = 1; index < pieces.size(); ++index)
        frame += pieces[index];
    return frame;
}

ControlTexts ControlTexts::Of(const CElement& element)
{
    return {Finished(element.GetHTMLBefore()), Finished(element.GetHTMLAfter()), Finished(element.GetHTMLControl())};
}

ControlTexts ControlTexts::ForError(const CInternetOptions& options)
{
    // Unlike the element's own texts, these are not marked as finished.
    return {CMixedText(options.GetErrorControlBefore()), CMixedText(options.GetErrorControlAfter()),
            CMixedText(options.GetErrorControlInControl())};
}

}  // namespace velto
