/*
 * Sets up the survey builder and the empty store that the response table tests share, and offers
 * short ways to verify, save, load and query. A test builds its survey, calls Verify to prepare it
 * and make the tables, and then saves and loads interviews by key. The parameter of the test picks
 * the layout and the engine, and the helpers hide that choice.
 */
#pragma once

#include <optional>

#include "storage/db_structure_ado.h"
#include "support/interview_walker.h"
#include "support/printers.h"
#include "support/questionnaire_file.h"
#include "support/survey_builder.h"
#include "support/test_database.h"

namespace velto {

// File stands for a questionnaire file. The two servers use the same layout, with a survey id, on
// different engines.
enum class TableHome { File, SqliteServer, PostgreSqlServer };

inline auto EachHome()
{
    return testing::Values(TableHome::File, TableHome::SqliteServer, TableHome::PostgreSqlServer);
}

inline std::string HomeName(const testing::TestParamInfo<TableHome>& info)
{
    // Indexed by the value of the enumeration, so the names must stay in its order.
    constexpr const char* kNames[] = {"File", "SqliteServer", "PostgreSqlServer"};
    return kNames[static_cast<int>(info.param)];
}

/// A survey to build, and an empty store for its response tables in each layout and on each engine.
class ResponseTablesFixture : public testing::TestWithParam<TableHome> {
protected:
    static constexpr int32_t kSurveyId = 15;

    // Fills either the file or the pair of database and server. Store relies on this: it takes the
    // file if there is one and the server otherwise.
    ResponseTablesFixture()
    {
        if (IsFile()) {
            m_file.emplace();
            return;
        }
        m_database.emplace(GetParam() == TableHome::SqliteServer ? DatabaseEngine::Sqlite : DatabaseEngine::PostgreSql);
        m_server.emplace(m_database->Connect(), kSurveyId, false);
    }

    bool IsFile() const { return GetParam() == TableHome::File; }
    CDBStructureAdo& Store() { return m_file ? m_file->Store() : *m_server; }
    CString Query(const CString& sql) { return QueryText(*Store().GetConnection(), sql); }
    CString Table(int number) { return u'[' + Store().GetResponseTableName(number) + u']'; }
    CString Field(const CQuestion& element, int field)
    {
        return u'[' + Store().GetFieldName(element.GetCodeQuestion(), field) + u']';
    }
    /// Some fields of all rows of a table, in the order of the first.
    CString Rows(int table, const CString& fields)
    {
        return Query(Formatted(u"SELECT %s FROM %s ORDER BY 1", fields, Table(table)));
    }

    // Carries the store's error into the message of a failed check, which a bare Boolean would
    // lose.
    testing::AssertionResult Succeeds(bool result)
    {
        return result ? testing::AssertionSuccess() : testing::AssertionFailure() << Store().GetLastError();
    }
    // Prepares the survey anew each time, so that questions added since the last verification take
    // part.
    testing::AssertionResult Verify() { return Succeeds(Store().VerifyResponseStructure(m_survey.Prepare())); }

    /// Gives the key.
    int32_t Save(CMasqueSaisie& interview, int32_t key = 0, const CDWordArray* tables = nullptr)
    {
        CMasqueSaisie::SemiOpens added;
        EXPECT_TRUE(Succeeds(Store().WriteMasque(m_survey.Get(), interview, key, 7, 9, true, true, added, tables)));
        // The key is a copy that the store fills in when it is 0; the caller learns it by this
        // return alone.
        return key;
    }
    /// Saves a new interview that gives one answer to everything.
    int32_t SaveAnswering(const CString& answer)
    {
        InterviewWalker walk(m_survey.Get());
        walk.Finish(answer);
        return Save(walk.Interview());
    }
    CMasqueSaisie Load(int32_t key)
    {
        CMasqueSaisie interview(&m_survey.Get());
        EXPECT_TRUE(Succeeds(Store().ReadMasque(interview, key, true)));
        return interview;
    }

    /// "Name=answer" for each question that holds one.
    static CString Answers(const CMasqueSaisie& interview)
    {
        CString answers;
        for (int position = 0; position < interview.GetNbreReponse(); ++position) {
            const CReponse& entry = interview.GetReponse(position);
            // Loops and unanswered entries are left out, so two interviews compare equal when the
            // same questions hold the same answers.
            if (interview.GetQuestionParNroReponse(position)->IsQuestion() && entry.EstTypeReponseAvecInformation())
                answers.AppendFormat(u"%s=%s ", interview.GetPositionAsString(position), entry.GetReponse());
        }
        return Trimmed(answers);
    }

    SurveyBuilder m_survey;

private:
    std::optional<TestQuestionnaireFile> m_file;
    std::optional<TestDatabase> m_database;
    // Declared after the database, and so destroyed before it: the store lets go of its connection
    // first.
    std::optional<CDBStructureAdo> m_server;
};

/// A multiple question with that many responses, all of which may be chosen.
inline CQuestion& WideQuestion(SurveyBuilder& survey, const CString& shortcut, int16_t responses)
{
    CQuestion& question = survey.Multiple(shortcut, CStringArray(static_cast<size_t>(responses), u"Item"));
    question.SetNbMaxReponse(responses);
    return question;
}

/// "1;2;...;count"
inline CString FirstResponses(int count)
{
    // The first position is written without a separator, so a count of 3 gives "1;2;3". The count
    // must be at least 1.
    CString positions = u"1";
    for (int position = 2; position <= count; ++position)
        positions.AppendFormat(u";%d", position);
    return positions;
}

}  // namespace velto
