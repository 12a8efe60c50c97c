#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

#include "interview/entry_error_list.h"
#include "model/question.h"
#include "model/semi_open.h"
#include "platform/encoding.h"
#include "platform/file.h"
#include "platform/markup.h"
#include "rich_survey.h"
#include "storage/db_structure_ado.h"
#include "storage/single/db_structure_single.h"
#include "support/memory_host.h"
#include "support/parsed_page.h"
#include "support/printers.h"
#include "support/questionnaire_file.h"
#include "support/test_database.h"

namespace velto {
namespace {

std::string RecordOf(CMasqueSaisie& interview)
{
    CMemFile file;
    EXPECT_TRUE(interview.SaveToFile(file)) << interview.GetLastError();
    return file.Detach();
}

void ReadRecord(CMasqueSaisie& interview, std::string bytes)
{
    CMemFile file(std::move(bytes));
    EXPECT_TRUE(interview.ReadFromFile(file)) << interview.GetLastError();
}

CString XmlOf(const CMasqueSaisie& interview)
{
    CMarkup xml;
    interview.ToXml(xml, false);
    return xml.GetDoc();
}

void ReadXml(CMasqueSaisie& interview, const CString& text)
{
    CMarkup xml(text);
    ASSERT_TRUE(xml.FindElem(u"Interview"));
    EntryErrorList errors;
    EXPECT_TRUE(interview.FromXml(xml, errors));
    for (const auto& error : errors)
        ADD_FAILURE() << ToUtf8(error->GetMessage());
}

/// The answer that a walk gave last to each entry, by position: the entries of a loop's iterations share their names
/// until they have their items.
using FinalAnswers = std::map<int, CString>;

/// How often a random walk made each kind of move.
struct Moves {
    Moves& operator+=(const Moves& other)
    {
        wentBack += other.wentBack;
        changed += other.changed;
        resumedFromFile += other.resumedFromFile;
        resumedFromXml += other.resumedFromXml;
        resumedFromStore += other.resumedFromStore;
        return *this;
    }

    int wentBack = 0;
    int changed = 0;  ///< Answers unlike the one that the entry had been given before.
    int resumedFromFile = 0;
    int resumedFromXml = 0;
    int resumedFromStore = 0;
};

/// A response store in which a walk may also leave its interview, to be read back under the key that writing gave.
struct LeavingStore {
    std::function<int32_t(CMasqueSaisie&)> write;
    std::function<void(CMasqueSaisie&, int32_t)> read;
};

/// A respondent who answers, goes back, answers again, and leaves and resumes through the interview file, the
/// interview XML or a response store, as a generator seeded with `seed` decides, until the interview ends.
struct RandomWalk {
    RandomWalk(const CQuestionnaire& prepared, uint32_t seed, const LeavingStore* store = nullptr) : random(seed)
    {
        InterviewWalker& walk = Resume(prepared);
        std::vector<int> stops;
        for (CString name = walk.Next(); !name.IsEmpty() && ++steps < 400;) {
            const int move = static_cast<int>(random() % 100);
            if (move < 15 && !stops.empty()) {
                walk->ReculerUpTo(stops[random() % stops.size()]);
                name = walk.Current();
                ++moves.wentBack;
            } else if (move < 22) {
                const std::string record = RecordOf(walk.Interview());
                ReadRecord(Resume(prepared).Interview(), record);
                ++moves.resumedFromFile;
            } else if (move < 27) {
                const CString xml = XmlOf(walk.Interview());
                ReadXml(Resume(prepared).Interview(), xml);
                ++moves.resumedFromXml;
            } else if (store && move < 32) {
                const int32_t key = store->write(walk.Interview());
                store->read(Resume(prepared).Interview(), key);
                // Where the interview read back stands is the store's to say; before every entry, the walk moves on.
                name = walk->GetReponseActive() == -1 ? walk.Next() : walk.Current();
                ++moves.resumedFromStore;
            } else {
                const int position = walk->GetReponseActive();
                const CString answer = RandomAnswer(walk.Interview(), position, random);
                if (const auto given = answers.find(position); given != answers.end() && given->second != answer)
                    ++moves.changed;
                answers[position] = answer;
                stops.push_back(position);
                name = walk.Answer(answer);
            }
        }
        EXPECT_EQ(walk.Current(), u"") << "the walk does not end";
    }

    InterviewWalker& Resume(const CQuestionnaire& prepared) { return this->walk.emplace(prepared, 7); }

    std::mt19937 random;
    std::optional<InterviewWalker> walk;
    FinalAnswers answers;
    int steps = 0;
    Moves moves;
};

/// Gives each entry at which it stops the answer that the random walk gave it last.
CString StraightWalk(const CQuestionnaire& prepared, const FinalAnswers& answers)
{
    InterviewWalker walk(prepared, 7);
    for (CString name = walk.Next(); !name.IsEmpty();) {
        const auto answer = answers.find(walk->GetReponseActive());
        if (answer == answers.end())
            return u"the straight walk stops at " + name + u", which the random walk never answered";
        name = walk.Answer(answer->second);
    }
    return LiveAnswers(walk.Interview());
}

/// The fields that a walk on the web posted last for each set of entries, without those of the page itself.
using FinalForms = std::map<CString, ParsedPage::Fields>;

/// A respondent in a browser who answers, goes back, answers again, and comes back after the host has dropped the
/// interview from memory, as a generator seeded with `seed` decides, until the interview ends.
struct WebWalk {
    WebWalk(const CQuestionnaire& questionnaire, uint32_t seed, const CString& language)
        : host(questionnaire), random(seed)
    {
        CString page = StartOnTheWeb(host, language);
        while (!IsFinalPage(page) && ++steps < 400) {
            const int move = static_cast<int>(random() % 100);
            if (move < 15 && !forms.empty()) {
                // A browser sends the form as it stands with the button.
                ParsedPage::Fields fields = ParsedPage(page).FormFields();
                fields.emplace_back(u"Previous", u"1");
                page = Post(host, fields);
                ++wentBack;
            } else if (move < 22) {
                host.Reload();
                page = Revisit(host);
                ++resumed;
            } else {
                ParsedPage::Fields fields = FillInEntries(page, *host.GetInterview(), random);
                ParsedPage::Fields& posted = forms[EntriesOnPage(page)];
                if (!posted.empty() && posted != fields)
                    ++changed;
                posted = fields;
                std::ranges::move(PageFields(page), std::back_inserter(fields));
                page = Post(host, fields);
            }
        }
        EXPECT_TRUE(IsFinalPage(page)) << "the walk does not end";
    }

    MemoryHost host;
    std::mt19937 random;
    FinalForms forms;
    int steps = 0;
    int wentBack = 0;
    int changed = 0;  ///< Forms unlike the one that was posted before for the same entries.
    int resumed = 0;
};

/// Posts to each page that it meets the fields that the walk on the web posted last for the same entries.
CString StraightWebWalk(const CQuestionnaire& questionnaire, const FinalForms& forms, const CString& language)
{
    MemoryHost host(questionnaire);
    CString page = StartOnTheWeb(host, language);
    for (int step = 0; !IsFinalPage(page) && step < 100; ++step) {
        const auto form = forms.find(EntriesOnPage(page));
        if (form == forms.end())
            return u"the straight walk stops at the entries " + EntriesOnPage(page) +
                   u", which the walk never answered";
        ParsedPage::Fields fields = form->second;
        std::ranges::move(PageFields(page), std::back_inserter(fields));
        page = Post(host, fields);
    }
    return LiveAnswers(*host.GetInterview());
}

class RandomWalks : public testing::TestWithParam<Layout> {
protected:
    RandomWalks() { survey->PrepareSurveyForCollection(true); }

    std::unique_ptr<CQuestionnaire> survey = MakeRichSurvey(GetParam());
};
INSTANTIATE_TEST_SUITE_P(On, RandomWalks, testing::Values(Layout::Screens, Layout::Pages),
                         [](const auto& info) { return info.param == Layout::Screens ? "Screens" : "Pages"; });

constexpr uint32_t kWalks = 16;

TEST_P(RandomWalks, EndWithTheLiveAnswersOfAStraightWalk)
{
    Moves moves;
    for (uint32_t seed = 1; seed <= kWalks; ++seed) {
        SCOPED_TRACE(testing::Message() << "walk " << seed);
        RandomWalk walk(*survey, seed);
        EXPECT_EQ(LiveAnswers(walk.walk->Interview()), StraightWalk(*survey, walk.answers));
        moves += walk.moves;
    }
    // A change of generator or of odds must not leave out a kind of move unnoticed.
    EXPECT_GT(moves.wentBack, static_cast<int>(kWalks));
    EXPECT_GT(moves.changed, static_cast<int>(kWalks));
    EXPECT_GT(moves.resumedFromFile, static_cast<int>(kWalks) / 2);
    EXPECT_GT(moves.resumedFromXml, static_cast<int>(kWalks) / 2);
}

constexpr uint32_t kWebWalks = 10;

TEST_P(RandomWalks, EndOnTheWebWithTheLiveAnswersOfAStraightWalk)
{
    int wentBack = 0;
    int changed = 0;
    int resumed = 0;
    for (uint32_t seed = 1; seed <= kWebWalks; ++seed) {
        SCOPED_TRACE(testing::Message() << "walk " << seed);
        const CString language = seed % 2 ? u"en" : u"fr";
        WebWalk walk(*survey, seed, language);
        EXPECT_EQ(LiveAnswers(*walk.host.GetInterview()), StraightWebWalk(*survey, walk.forms, language));
        wentBack += walk.wentBack;
        changed += walk.changed;
        resumed += walk.resumed;
    }
    EXPECT_GT(wentBack, static_cast<int>(kWebWalks));
    EXPECT_GT(changed, static_cast<int>(kWebWalks));
    EXPECT_GT(resumed, static_cast<int>(kWebWalks));
}

/// "name=answer " for each question that holds an answer. The response stores keep values rather than the states of
/// the entries: an interview read from one holds its answers as ones to be confirmed again.
CString HeldAnswers(const CMasqueSaisie& interview)
{
    CString answers;
    for (int position = 0; position < interview.GetNbreReponse(); ++position) {
        const CReponse& entry = interview.GetReponse(position);
        if (interview.GetQuestionParNroReponse(position)->IsQuestion() && entry.EstTypeReponseAvecInformation())
            answers += interview.GetPositionAsString(position) + u'=' + entry.GetReponse() + u' ';
    }
    return answers;
}

/// Where a finished interview is kept, and how it comes back.
class InterviewStore : public testing::TestWithParam<const char*> {
protected:
    InterviewStore() { survey->PrepareSurveyForCollection(true); }

    CString Where() const { return FromUtf8(GetParam()); }

    /// Keeps the interview and reads it back into another.
    void Keep(CMasqueSaisie& interview, CMasqueSaisie& read)
    {
        const CString where = Where();
        if (where == u"InterviewFile")
            return ReadRecord(read, RecordOf(interview));
        if (where == u"InterviewXml")
            return ReadXml(read, XmlOf(interview));
        KeepIn(Opened(), interview, read);
    }

    /// The response store of the road, in which a walk may leave its interview; none for the interview file and XML.
    std::optional<LeavingStore> Leaving()
    {
        if (Where().StartsWith(u"Interview"))
            return std::nullopt;
        CDBStructureVirtual& where = Opened();
        return LeavingStore{.write = [this, &where](CMasqueSaisie& interview) { return Write(where, interview); },
                            .read =
                                [&where](CMasqueSaisie& read, int32_t key) {
                                    EXPECT_TRUE(where.ReadMasque(read, key, true)) << ToUtf8(where.GetLastError());
                                }};
    }

    CDBStructureVirtual& Opened()
    {
        if (!opened) {
            opened = Where().StartsWith(u"Single") ? &Single() : &Tables();
            EXPECT_TRUE(opened->VerifyResponseStructure(*survey)) << ToUtf8(opened->GetLastError());
        }
        return *opened;
    }

    CDBStructureVirtual& Tables()
    {
        if (Where() == u"TablesInFile")
            return file.emplace().Store();
        database.emplace(Where().EndsWith(u"SQLite") ? DatabaseEngine::Sqlite : DatabaseEngine::PostgreSql);
        return store.emplace<CDBStructureAdo>(database->Connect(), kSurveyId, false);
    }

    CDBStructureVirtual& Single()
    {
        database.emplace(Where().EndsWith(u"SQLite") ? DatabaseEngine::Sqlite : DatabaseEngine::PostgreSql);
        return store.emplace<CDBStructureSingle>(database->Connect(), kSurveyId);
    }

    int32_t Write(CDBStructureVirtual& where, CMasqueSaisie& interview)
    {
        int32_t key = 0;
        std::vector<std::unique_ptr<CSemiOpen>> added;
        EXPECT_TRUE(where.WriteMasque(*survey, interview, key, 7, 9, true, true, added, nullptr))
            << ToUtf8(where.GetLastError());
        return key;
    }

    void KeepIn(CDBStructureVirtual& where, CMasqueSaisie& interview, CMasqueSaisie& read)
    {
        const int32_t key = Write(where, interview);
        ASSERT_TRUE(where.ReadMasque(read, key, true)) << ToUtf8(where.GetLastError());
    }

    static constexpr int32_t kSurveyId = 21;
    std::unique_ptr<CQuestionnaire> survey = MakeRichSurvey(Layout::Screens);
    std::optional<TestQuestionnaireFile> file;
    std::optional<TestDatabase> database;
    std::variant<std::monostate, CDBStructureAdo, CDBStructureSingle> store;
    CDBStructureVirtual* opened = nullptr;
};
INSTANTIATE_TEST_SUITE_P(In, InterviewStore,
                         testing::Values("InterviewFile", "InterviewXml", "TablesInFile", "TablesOnSQLite",
                                         "TablesOnPostgreSQL", "SingleOnSQLite", "SingleOnPostgreSQL"),
                         [](const auto& info) { return std::string(info.param); });

TEST_P(InterviewStore, GivesBackTheAnswersOfRandomWalks)
{
    std::vector<CQuota::Category> kept;
    std::vector<CQuota::Category> given;
    const std::optional<LeavingStore> leaving = Leaving();
    int resumedFromStore = 0;
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(testing::Message() << "walk " << seed);
        RandomWalk walk(*survey, seed, leaving ? &*leaving : nullptr);
        EXPECT_EQ(LiveAnswers(walk.walk->Interview()), StraightWalk(*survey, walk.answers));
        resumedFromStore += walk.moves.resumedFromStore;
        InterviewWalker read(*survey, 7);
        Keep(walk.walk->Interview(), read.Interview());
        EXPECT_EQ(HeldAnswers(read.Interview()), HeldAnswers(walk.walk->Interview()));
        survey->GetQuota()->GetCategoryForInterview(read.Interview(), kept.emplace_back(), false);
        survey->GetQuota()->GetCategoryForInterview(walk.walk->Interview(), given.emplace_back(), false);
    }
    // An interview read back counts where it counted before.
    EXPECT_EQ(CountedQuota(*survey, kept), CountedQuota(*survey, given));
    if (leaving) {
        EXPECT_GT(resumedFromStore, 6);
    }
}

}  // namespace
}  // namespace velto
