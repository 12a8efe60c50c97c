/*
 * Builds, for one entry of a page, the line of client script that registers its question with
 * type, caption, flags and limits. The function for each kind of question picks the type name and
 * the optional arguments, and a shared builder stores the line in `page.handlers` under the entry.
 * Nothing is stored when the page has no interview or its options turn the script off. The script
 * version decides which arguments are written, so it must be set before these calls.
 */
#include "web-pages/question_handlers.h"

#include "interview/masque_saisie.h"
#include "model/question.h"
#include "platform/numbers.h"

namespace velto {
namespace {

// Stands for a missing argument in the script, and is also what the builder compares with when it
// drops arguments from the end.
constexpr std::u16string_view kNull = u"null";

/// What the client's question object is told besides the entry and its texts.
struct Handler {
    std::u16string_view type;
    bool allowsNoAnswer = false;
    bool triggersLiveRouting = false;
    CStringArray optionalArguments = {};
};

bool WritesHandlers(const PageRecord& page)
{
    return page.interview && page.options.IsGenerateVeltoScript();
}

void AddQuestionHandler(PageRecord& page, int entry, const CQuestion& question, Handler handler)
{
    // Translation comes before the formatting for a script string, so text that the translation
    // inserts is formatted too.
    const CString caption =
        page.Translate(CMixedText(question.GetRunTimeCaption(page.GetLanguageId())), entry, -1, WithPageState::No);
    // Version 1.0 gets neither extra argument, 1.1 the shortcut only, and any other version both.
    // The arguments go by position, so one too many would shift those after it.
    const bool takesShortcut = page.scriptVersion != ScriptVersion{1, 0};
    const bool takesLiveRouting = takesShortcut && page.scriptVersion != ScriptVersion{1, 1};

    CString line = Formatted(u"QuestionHandler.add(new Question(%d", entry);
    if (takesShortcut)
        line.AppendFormat(u",'%s'", CInternetOptions::FormatStringForXHTML(question.GetShortcut(), false));
    line.AppendFormat(u",'%s',%s,%s", CInternetOptions::FormatStringForXHTML(caption, false), handler.type,
                      ScriptBoolean(handler.allowsNoAnswer));
    if (takesLiveRouting)
        line.AppendFormat(u",%s", ScriptBoolean(handler.triggersLiveRouting));

    CStringArray& arguments = handler.optionalArguments;
    // Only nulls at the end go. A numeric question with both bounds and no decimals passes just
    // the bounds; with 2 decimals it passes min, max, null, 2, where the null keeps the place.
    while (!arguments.empty() && arguments.back() == kNull)
        arguments.pop_back();
    for (const CString& argument : arguments)
        line += u',' + argument;
    page.handlers[entry] = std::move(line) + u")).init();";
}

void AddAnswerHandler(PageRecord& page, int entry, const CQuestion& question, std::u16string_view type,
                      CStringArray optionalArguments = {})
{
    // The line is finished text, so `liveRoutingEntries` must already hold the entry at this
    // point.
    if (WritesHandlers(page))
        AddQuestionHandler(
            page, entry, question,
            {type, question.EstNonReponse(), page.liveRoutingEntries.contains(entry), std::move(optionalArguments)});
}

CString NumericBound(double bound)
{
    return bound == kEmptyNumber ? CString(kNull) : DoubleText(bound);
}

CString DateBound(double bound)
{
    // The quotes belong to the script: a bound of 36526 becomes '01/01/2000', day first.
    return bound == kEmptyNumber ? CString(kNull) : u"'" + COleDateTime(bound).Format(u"%d/%m/%Y") + u"'";
}

}  // namespace

void AddHandlerForChapter(PageRecord& page, int entry, const CQuestion& question)
{
    if (WritesHandlers(page))
        AddQuestionHandler(page, entry, question, {u"eQuestionType.chapter"});
}

void AddHandlerForSingle(PageRecord& page, int entry, const CQuestion& question)
{
    // The first line for an entry stays, so repeated calls neither replace it nor translate the
    // caption again.
    if (!page.handlers.contains(entry))
        AddAnswerHandler(page, entry, question, u"eQuestionType.single");
}

void AddHandlerForMultiple(PageRecord& page, int entry, const CQuestion& question)
{
    if (!page.handlers.contains(entry))
        AddAnswerHandler(page, entry, question, u"eQuestionType.multiple",
                         {kNull, IntegerText(question.GetNbMaxReponse())});
}

void AddHandlerForClosed(PageRecord& page, int entry, const CQuestion& question)
{
    if (question.EstCommeUneMultiple())
        AddHandlerForMultiple(page, entry, question);
    else
        AddHandlerForSingle(page, entry, question);
}

void AddHandlerForNumeric(PageRecord& page, int entry, const CQuestion& question)
{
    const int decimals = question.GetNbreDecimal();
    AddAnswerHandler(page, entry, question, u"eQuestionType.numeric",
                     {NumericBound(question.GetBorneMin()), NumericBound(question.GetBorneMax()), kNull,
                      decimals < 1 ? CString(kNull) : IntegerText(decimals)});
}

void AddHandlerForOpen(PageRecord& page, int entry, const CQuestion& question)
{
    AddAnswerHandler(page, entry, question, u"eQuestionType.open");
}

CString AddHandlerForDate(PageRecord& page, int entry, const CQuestion& question)
{
    if (!WritesHandlers(page))
        return {};
    AddAnswerHandler(page, entry, question, u"eQuestionType.date",
                     {DateBound(question.GetBorneMin()), DateBound(question.GetBorneMax())});
    // No script of the page opens a calendar, and a button that does nothing would only be in the respondent's way.
    return {};
}

}  // namespace velto
