/*
 * Turns a questionnaire or an interview into one long text, so that two states can be compared as
 * plain strings. Small helpers write the times, stamps, flags, typed answers and questions, and
 * the StateOf functions join these pieces, mostly one object to a line. Each time they write
 * stands inside "time(...)", the wrapper that WithoutTimes looks for when it takes out what
 * differs between two runs. LinesApart splits two such texts at their line breaks, so an object
 * added here is easiest to trace when it gets a line and a leading word of its own.
 */
#include "support/object_state.h"

#include <algorithm>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "interview/masque_saisie.h"
#include "model/media_resource.h"
#include "model/question.h"
#include "model/question_class.h"
#include "model/reponse.h"
#include "model/revision.h"
#include "model/semi_open.h"
#include "model/survey_tag.h"
#include "model/version.h"
#include "platform/encoding.h"
#include "platform/file.h"
#include "platform/markup.h"
#include "questionnaire/questionnaire.h"
#include "routing/filtre.h"
#include "screens/dom_element.h"
#include "screens/generation_settings.h"

namespace velto {
namespace {

// Nothing is padded: 5 March 2024, 07:08:09 and 10 ms gives "2024-3-5 7:8:9.10". The date pattern
// in WithoutTimes wants two digits for a month, so only the "time(...)" that callers put around
// this text makes it recognisable. Neither overload may write a ")", which would end that wrapper
// early.
CString TimeText(const SYSTEMTIME& time)
{
    return Formatted(u"%d-%d-%d %d:%d:%d.%d", time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute,
                     time.wSecond, time.wMilliseconds);
}

CString TimeText(const COleDateTime& time)
{
    // The status follows the day number because a time that is not valid may hold the same number
    // as a valid one. Fifteen digits leave ten decimals to a day number such as 45291, far finer
    // than a millisecond.
    return Formatted(u"%.15g/%d", time.m_dt, static_cast<int>(time.GetStatus()));
}

// Serves objects that stamp with either time type; the type of the stamps picks the TimeText
// overload. The text starts with a space because callers append it to a line already begun.
template <class Time>
CString StampsOf(const CAuditStamps<Time>& object)
{
    const auto& stamps = object.GetStamps();
    return Formatted(u" stamps %d %d %d time(%s) time(%s) time(%s)", stamps.createdBy, stamps.updatedBy,
                     stamps.deletedBy, TimeText(stamps.createdAt), TimeText(stamps.updatedAt),
                     TimeText(stamps.deletedAt));
}

// An unset flag still writes a "-", so each flag keeps its column and two states line up: "m-d-"
// and "--d-" differ in the first place only.
char16_t Flag(bool value, char16_t set)
{
    return value ? set : u'-';
}

// The caption is read in the language that the answer itself names. It comes last because it is
// free text, which could otherwise be mistaken for the fields after it.
CString SemiOpenText(const CSemiOpen& answer)
{
    return Formatted(u" semi-open %d in %d db %d into %d state %d agent %d language %d time(%s) %s", answer.GetCode(),
                     answer.GetCodeQuestion(), answer.GetCodeInDB(), answer.GetCodeInto(),
                     static_cast<int>(answer.GetState()), answer.GetAgentId(), answer.GetLanguageId(),
                     TimeText(answer.GetTimeCreated()), answer.GetLongCaption(answer.GetLanguageId()));
}

CString QuestionState(const CQuestion& question)
{
    // Flags in their order: moved, being moved, changed since a merge, in the database. The
    // numbers after "tables" tell where the answers are stored.
    const CQuestion::Placement& placement = question.GetPlacement();
    CString state =
        Formatted(u"question %d %c%c%c%c tables %d %d %d %s", question.GetCodeQuestion(),
                  Flag(question.HasMoved(), u'm'), Flag(question.IsCurrentlyMoving(), u'*'),
                  Flag(question.HasMergeChanged(), u'c'), Flag(question.EstDansBase(), u'b'), placement.table,
                  placement.loopTable, placement.referenceTable, placement.additionalTables);
    state += StampsOf(question) + u'\n';
    // Semi-open answers and responses are indented below their question's line. LinesApart sorts
    // the lines, so a differing response line shows its code but not its question.
    for (int i = 0; i < question.GetSemiOpenCount(); ++i)
        state += u" " + SemiOpenText(question.GetSemiOpen(i)) + u'\n';
    for (int j = 0; j < question.GetNbreModalite(); ++j) {
        const CModalite& response = question.GetModalite(j);
        // A code is a key of the question's index of its responses, which has to follow a code put back.
        int found = -1;
        // The "f" is set only when the lookup leads back to this very position. With the codes 1,
        // 2, 2 the lookup of 2 gives one position, so at least one of the two responses shows "-"
        // instead.
        state += Formatted(u"  response %d %c%c%c%c", response.GetCode(), Flag(response.HasMoved(), u'm'),
                           Flag(response.IsCurrentlyMoving(), u'*'), Flag(response.IsDeleted(), u'd'),
                           Flag(question.FindModaliteById(response.GetCode(), found) && found == j, u'f'));
        state += StampsOf(response) + u'\n';
    }
    return state;
}

}  // namespace

CString StateOf(const CQuestionnaire& questionnaire)
{
    // The XML carries the content of the survey; the lines added below it hold what is kept in
    // memory beside it.
    CMarkup xml;
    questionnaire.GetQuestionsAsXML(xml, true, true);
    CString state = xml.GetDoc() + u'\n';
    state += Formatted(u"survey %d tables %d updated %c structure time(%s) user %d", questionnaire.GetId(),
                       questionnaire.GetResponseTableCount(), Flag(questionnaire.IsDataEntryStructureUpdated(), u'u'),
                       TimeText(questionnaire.GetLastStructureUpdate()), questionnaire.GetContextUserId());
    state += StampsOf(questionnaire) + u'\n';
    for (int i = 0; i < questionnaire.GetNbreQuestion(); ++i)
        state += QuestionState(questionnaire.GetQuestion(i));
    for (int i = 0; i < questionnaire.GetNbreFiltre(); ++i) {
        const CFiltre& routing = questionnaire.GetFiltre(i);
        const CFiltre* found = nullptr;
        // Compares addresses, not codes: a lookup that finds another routing with the same code
        // does not earn the "f". The lookup has to stay on the left of the &&, since it is what
        // fills `found`.
        state +=
            Formatted(u"routing %d %c%c%c", routing.GetCodeFiltre(), Flag(routing.HasMoved(), u'm'),
                      Flag(routing.IsCurrentlyMoving(), u'*'),
                      Flag(questionnaire.FindRoutingById(routing.GetCodeFiltre(), found) && found == &routing, u'f'));
        state += StampsOf(routing) + u'\n';
    }
    for (int i = 0; i < questionnaire.GetDOMElementCount(); ++i) {
        const CDOMElement& element = questionnaire.GetDOMElement(i);
        state += Formatted(u"element %d %c%c", element.GetId(), Flag(element.HasMoved(), u'm'),
                           Flag(element.IsCurrentlyMoving(), u'*'));
        state += StampsOf(element) + u'\n';
    }
    for (int i = 0; i < questionnaire.GetResourceCount(); ++i) {
        const CMediaResource& resource = questionnaire.GetResource(i);
        state += Formatted(u"resource %d code %d portal %d %c", resource.GetId(), resource.GetCode(),
                           resource.GetPortalId(), Flag(resource.IsDeleted(), u'd'));
        state += StampsOf(resource) + u'\n';
    }
    for (int i = 0; i < questionnaire.GetRevisionCount(); ++i) {
        const CRevision& revision = questionnaire.GetRevision(i);
        state += Formatted(u"revision %d %c questions %s responses %s routings %s", revision.GetId(),
                           Flag(revision.IsDeleted(), u'd'), revision.GetQuestionsAsString(),
                           revision.GetModalitiesAsString(), revision.GetRoutingsAsString());
        state += StampsOf(revision) + u'\n';
    }
    for (int i = 0; i < questionnaire.GetScreenGroupCount(); ++i) {
        // The pointer is dereferenced at once, so each screen group must have its settings by the
        // time a state is taken.
        const CGenerationSettings& settings = *questionnaire.GetSettingsFromScreenGroup(i);
        state += Formatted(u"screen group settings %d %c\n", settings.GetID(), Flag(settings.IsDirty(), u'c'));
    }
    for (int i = 0; i < questionnaire.GetTagCount(); ++i) {
        const CSurveyTag& tag = questionnaire.GetTag(i);
        state += Formatted(u"tag %d %c", tag.GetId(), Flag(tag.IsDeleted(), u'd'));
        state += StampsOf(tag) + u'\n';
    }
    for (int i = 0; i < questionnaire.GetQuestionClassCount(); ++i) {
        const CQuestionClass& item = questionnaire.GetQuestionClass(i);
        state += Formatted(u"class %d %c", item.GetId(), Flag(item.IsDeleted(), u'd'));
        state += StampsOf(item) + u'\n';
    }
    for (int i = 0; i < questionnaire.GetVersionCount(); ++i) {
        const CVersion& version = questionnaire.GetVersion(i);
        state += Formatted(u"version %d %c", version.GetId(), Flag(version.IsDeleted(), u'd'));
        state += StampsOf(version) + u'\n';
    }
    return state;
}

CString EntriesOf(const CMasqueSaisie& interview)
{
    CString state;
    for (int position = 0; position < interview.GetNbreReponse(); ++position) {
        const CReponse& entry = interview.GetReponse(position);
        // Seventeen significant digits are enough to tell any two doubles apart, so even a change
        // in the last bit of a duration shows. The quotes make an empty value or a trailing space
        // visible.
        state.AppendFormat(u"entry %d question %d state %d value '%s' source %d link %d/%d subs %d %c%c routing %d/%d "
                           u"duration %.17g\n",
                           position, entry.GetNroQuestion(), static_cast<int>(entry.GetTypeReponse()),
                           entry.GetReponse(), entry.GetReponseSource(), static_cast<int>(entry.GetTypeLiaison()),
                           entry.GetLiaisonReponse(), entry.GetNbSousReponse(), Flag(entry.EstArret(), u's'),
                           Flag(entry.EstVisible(), u'v'), entry.GetFilteringResponse(), entry.GetFiltreID(),
                           entry.GetDuration());
    }
    for (const auto& answer : interview.GetSemiOpens())
        state += SemiOpenText(*answer) + u'\n';
    state.AppendFormat(u"given key %d codes a rollback may put back %d modified %c\n", interview.GetGivenKey().Get(),
                       interview.HasCodesThatARollbackMayPutBack(), Flag(interview.IsModified(), u'm'));
    return state;
}

CString StateOf(const CMasqueSaisie& interview)
{
    // The entries first: writing the file must not be what puts them right.
    CString state = EntriesOf(interview);
    CMemFile file;
    // SaveToMemoryFile is not const, hence the cast. A failed save does not stop the dump: the
    // error joins the state, and whatever bytes were written by then still follow it.
    if (!const_cast<CMasqueSaisie&>(interview).SaveToMemoryFile(file))
        state += u"no record: " + interview.GetLastError();
    const std::string bytes = file.Detach();
    for (size_t at = 0; at < bytes.size(); ++at) {
        // Without the cast a byte above 7F could be widened with its sign, and E9 would be written
        // as "ffffffe9" instead of "e9".
        state.AppendFormat(u"%02x", static_cast<unsigned char>(bytes[at]));
        // Breaks after each 64 bytes, so a record of 130 bytes gives two lines of 128 digits and
        // one of 4. A changed byte then shows up as one differing line, while an inserted byte
        // shifts each line behind it.
        if (at % 64 == 63)
            state += u'\n';
    }
    return state;
}

// Compares the lines as sorted multisets: a line found three times in `after` and once in `before`
// is listed twice as "now". Texts that differ only in the order of their lines give an empty
// message, so equality must be tested on the texts themselves.
std::string LinesApart(const CString& after, const CString& before)
{
    const auto lines = [](const CString& text) {
        std::vector<std::string> all;
        std::string line;
        for (const char c : ToUtf8(text)) {
            if (c != '\n') {
                line += c;
                continue;
            }
            all.push_back(line);
            line.clear();
        }
        // Keeps what follows the last line break, even when that is empty: "a" gives one line,
        // "a\n" gives two.
        all.push_back(line);
        // set_difference requires both ranges to be sorted.
        std::ranges::sort(all);
        return all;
    };
    const std::vector<std::string> a = lines(after);
    const std::vector<std::string> b = lines(before);
    std::vector<std::string> added;
    std::vector<std::string> lost;
    std::ranges::set_difference(a, b, std::back_inserter(added));
    std::ranges::set_difference(b, a, std::back_inserter(lost));
    std::string message;
    for (const std::string& line : added)
        message += "\n  now:    " + line;
    for (const std::string& line : lost)
        message += "\n  before: " + line;
    return message;
}

// Three forms count as a time: the "time(...)" of the states, a date with its time of day, and a
// day number with three or more decimals. So "45291.512" becomes "<time>", while "45291.5" and a
// date alone stay. The search runs on UTF-8, where the ASCII characters of the pattern cannot
// match inside a longer character.
CString WithoutTimes(const CString& text)
{
    // SQLite keeps a time as its day number, which for the years 2009 to 2036 has five digits from 4.
    static const std::regex kTimes(R"(time\([^)]*\)|\d{4}-\d\d-\d\d[ T]\d\d:\d\d:\d\d(\.\d+)?|\b4\d{4}\.\d{3,}\b)");
    return FromUtf8(std::regex_replace(ToUtf8(text), kTimes, "<time>"));
}

}  // namespace velto
