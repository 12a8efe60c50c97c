#include <map>

#include "interview-script/masque_language.h"
#include "interview-script/masque_language_context.h"
#include "interview/masque_saisie.h"
#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "screens/dom_element.h"
#include "screens/ecran.h"
#include "script/precompiled_script.h"
#include "web-pages/masque_ajax_impact.h"

namespace velto {
namespace {

constexpr int kMarkerLength = 2;

/// The script of a caption's blocks, up to the first one that is not closed; empty without any.
CString InlineScriptOf(CString caption)
{
    CString head;
    CString script;
    CString tail;
    std::map<int, int> positions;
    while (!CMasqueSaisie::AddInLineScriptWriteEncodedRaw(caption, head, script, tail, positions)) {
        const size_t last = caption.View().rfind(u"{%");
        if (last == std::u16string_view::npos)
            return {};
        caption.Truncate(static_cast<int>(last));
    }
    return script;
}

/// Cuts every pair of markers out of the text, and gives what stood inside each.
CStringArray CutMarked(CString& text, std::u16string_view marker)
{
    CStringArray contents;
    for (int open = text.Find(marker); open >= 0; open = text.Find(marker, open)) {
        const int close = text.Find(marker, open + kMarkerLength);
        if (close < 0)
            break;
        contents.push_back(text.Mid(open + kMarkerLength, close - open - kMarkerLength));
        text.Delete(open, close + kMarkerLength - open);
    }
    return contents;
}

void AddQuestionsOfScript(const CMasqueSaisie& interview, int position, const CString& text, bool emptyAllowed,
                          std::set<int>& questionIndexes)
{
    CMasqueLanguageContext cache;
    CMasqueLanguage language(interview, position, position, &cache, nullptr);
    CPrecompiledScript script;
    int error = 0;
    int start = 0;
    int length = 0;
    if (language.Compile(text, ScriptMode::ByShortcut, script, emptyAllowed, error, start, length))
        script.FindQuestionUsage(questionIndexes);
}

CString TranslateLive(const CMasqueSaisie& interview, const CString& caption, int entry, int position)
{
    return interview.Translate(caption,
                               {.position = entry != -1 ? entry : position, .target = interview.GetPageTarget()});
}

/// The present text of a screen's live caption as the page writes it between the author's texts before and after the
/// element, where a tag or a value that the author opens in one may end in another: the caption is escaped where it
/// lands among them. Those texts stand as the screen holds them, which the caption does not change.
CString TranslateLiveCaption(const CMasqueSaisie& interview, const CElement& caption, int position)
{
    const int entry = caption.GetPositionSaisie();
    const TranslateContext context{.position = entry != -1 ? entry : position, .target = interview.GetPageTarget()};
    if (context.target != TextTarget::Html)
        return interview.Translate(caption.GetOriginalLibelle(), context);
    const CMixedText texts[] = {CMixedText(caption.GetHTMLBefore()),
                                interview.TranslateMixed(CMixedText(caption.GetOriginalLibelle()), context),
                                CMixedText(caption.GetHTMLAfter())};
    return CMixedText::EscapedInTurn(texts)[1];
}

/// The present texts of a screen's live captions, with the numbers that the page knows them by.
std::vector<std::pair<int, CString>> TranslateLiveCaptions(const CMasqueSaisie& interview, const CEcran& screen,
                                                           int position)
{
    std::vector<std::pair<int, CString>> texts;
    for (const CElement* caption : screen.FindLiveCaptions())
        texts.emplace_back(caption->GetLiveCaptionNumber(), TranslateLiveCaption(interview, *caption, position));
    return texts;
}

/// The class or id by which the page knows its live caption of that number, from 1.
CString LiveCaptionName(int position, int number)
{
    return Formatted(u"velto-live%d_%d", position, number);
}

}  // namespace

void CMasqueSaisie::FindQuestionDependenciesInCaption(CString caption, int position, std::set<int32_t>& questionIds,
                                                      bool& found) const
{
    std::set<int> indexes;
    if (const CString script = InlineScriptOf(caption); !script.IsEmpty())
        AddQuestionsOfScript(*this, position, script, true, indexes);
    for (const CString& expression : CutMarked(caption, u"!!"))
        AddQuestionsOfScript(*this, position, expression, false, indexes);
    for (const CString& name : CutMarked(caption, u"??")) {
        if (int index = -1; m_questionnaire->FindQuestionByShortcut(name, index, false))
            indexes.insert(index);
    }

    for (const int index : indexes) {
        found = true;
        if (index >= 0 && index < m_questionnaire->GetNbreQuestion())
            questionIds.insert(m_questionnaire->GetQuestion(index).GetCodeQuestion());
    }
}

void CMasqueSaisie::RunLiveLabels(const CDOMElement& page, CMasqueAjaxImpact& impact, int position) const
{
    int number = 0;
    for (const CDOMElement* element : page.FindLiveCaptions()) {
        ++number;
        const int entry = element->GetPositionSaisie();
        // The page writes a caption that has no entry of its own under the entry it is made at, which the caller
        // gives as the position, and its text is translated there too: named after -1, it would reach no caption.
        const int named = entry != -1 ? entry : position;
        if (const CQuestion* question = nullptr; m_questionnaire->FindQuestionById(element->GetQuestionId(), question))
            impact.AddLiveCaption(u'.' + LiveCaptionName(named, number),
                                  TranslateLive(*this, question->GetLongCaption(m_languageId), entry, position));
    }
}

void CMasqueSaisie::RunLiveLabels(const CEcran& screen, CMasqueAjaxImpact& impact, int position) const
{
    for (const auto& [number, text] : TranslateLiveCaptions(*this, screen, position))
        impact.AddLiveCaption(u'.' + LiveCaptionName(position, number), text);
}

void CMasqueSaisie::RunLiveLabels(const CEcran& screen, CStringArray& statements, int position) const
{
    for (const auto& [number, text] : TranslateLiveCaptions(*this, screen, position))
        statements.push_back(Formatted(u"QuestionHandler.UpdateLiveCaption(\"%s\",\"%s\");",
                                       LiveCaptionName(position, number),
                                       CInternetOptions::FormatStringForXHTML(text, false)));
}

}  // namespace velto
