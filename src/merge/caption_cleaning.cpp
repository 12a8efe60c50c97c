// Turning the captions of a questionnaire into plain text.

#include <set>
#include <string_view>
#include <vector>

#include "foundation/static_tools.h"
#include "interview/masque_saisie.h"
#include "merge/merge_questionnaire.h"
#include "merge/setting_markers.h"
#include "model/question.h"
#include "questionnaire/questionnaire.h"

namespace velto {
namespace {

/// What stands for a script that a plain caption cannot run.
constexpr std::u16string_view kPlaceholder = u"___";

/// Replaces each pair of markers, with what stands between them, unless `keep` accepts the text between. A last marker
/// without a partner stays.
template <class Keep>
CString ReplaceMarkedBlocks(const CString& text, std::u16string_view marker, Keep keep, bool& changed)
{
    // The same text opens and closes a block. The body is what stands between the two markers,
    // while start and end span the markers too, so a kept block is copied back with its markers.
    return ReplaceMarkers(text, MarkerKind{marker, marker}, [&](CString& result, const Marker& block) {
        if (keep(block.body)) {
            result += text.Mid(block.start, block.end - block.start);
            return;
        }
        result += kPlaceholder;
        // The flag is only ever set, so one variable can gather the outcome of several passes.
        changed = true;
    });
}

template <class Object>
void CleanCaptionsOf(Object& object, bool convertHtml, bool removeScripts, const std::set<CString>& keptNames,
                     bool (*clean)(CString&, bool, bool, const std::set<CString>&))
{
    std::vector<int32_t> languages;
    CStringArray longTexts;
    CStringArray shortTexts;
    // Only the language ids are used from here on. Each caption is fetched again by its language,
    // since the cleaning edits a copy.
    object.GetAllLocalisedTexts(languages, longTexts, shortTexts);
    for (const int32_t language : languages) {
        CString caption = object.GetLocalisedLongCaption(language);
        // An empty caption is skipped, and a caption is written back only when the cleaning
        // reports a change, so the others are left untouched.
        if (!caption.IsEmpty() && clean(caption, convertHtml, removeScripts, keptNames))
            object.SetLocalisedLongCaption(language, caption);
        caption = object.GetLocalisedShortCaption(language);
        if (!caption.IsEmpty() && clean(caption, convertHtml, removeScripts, keptNames))
            object.SetLocalisedShortCaption(language, caption);
    }
}

}  // namespace

void CMergeQuestionnaire::CleanSurveyCaptions(CQuestionnaire& questionnaire, bool convertHtml, bool removeScripts)
{
    for (int index = 0; index < questionnaire.GetNbreQuestion(); ++index) {
        // A caption may show which iteration of its loops it stands in.
        std::set<CString> loopNames;
        std::vector<int> loops;
        if (questionnaire.IsQuestionInLoop(index, loops)) {
            for (const int loop : loops)
                loopNames.insert(questionnaire.GetQuestion(loop).GetShortcut());
        }
        CQuestion& question = *questionnaire.GetAdrQuestion(index);
        CleanCaptionsOf(question, convertHtml, removeScripts, loopNames, &CleanCaption);
        // Responses share the loops of their question, and so the names that may stay.
        for (int response = 0; response < question.GetNbreModalite(); ++response)
            CleanCaptionsOf(*question.GetAdrModalite(response), convertHtml, removeScripts, loopNames, &CleanCaption);
    }
}

// Works in place and returns whether the text differs. Scripts go first and HTML last, so the
// conversion sees the placeholders and not the script text. Without removeScripts the kept names
// play no part.
bool CMergeQuestionnaire::CleanCaption(CString& caption, bool convertHtml, bool removeScripts,
                                       const std::set<CString>& keptNames)
{
    bool changed = false;
    if (removeScripts) {
        CString head;
        CString script;
        CString tail;
        std::map<int, int> positions;
        // The in-line script is cut out as one piece between head and tail; its text and the
        // positions are not needed afterwards.
        if (CMasqueSaisie::AddInLineScriptWriteEncodedRaw(caption, head, script, tail, positions)) {
            caption = head + kPlaceholder + tail;
            changed = true;
        }
        caption = ReplaceMarkedBlocks(
            caption, u"!!", [](const CString&) { return false; }, changed);
        caption = ReplaceMarkedBlocks(
            caption, u"??", [&](const CString& name) { return keptNames.contains(name); }, changed);
    }
    if (convertHtml) {
        const CString plain = CStaticTools::ConvertHTMLToPlainText(caption);
        // The conversion returns a text in any case, so only a comparison tells whether it altered
        // anything.
        if (plain != caption) {
            caption = plain;
            changed = true;
        }
    }
    return changed;
}

}  // namespace velto
