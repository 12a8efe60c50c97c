/*
 * Fills a questionnaire in memory from the tables behind an ODBC connection. Open must succeed
 * first, because AttemptReading turns every read away while m_isOpen is false. LirePropriete comes
 * before the other reads, which pick their tables and columns by the version it finds.
 * LireModalites and LireControles walk the questions and screens already in memory, so they follow
 * LireQuestions and LireEcrans.
 */
#include "storage/db_structure_odbc.h"

#include <algorithm>

#include "model/question.h"
#include "screens/ecran.h"
#include "storage/questionnaire-file/file_readers.h"
#include "storage/questionnaire-file/file_rows.h"
#include "storage/questionnaire-file/tbl_element_odbc.h"
#include "storage/questionnaire-file/tbl_internet_setting_odbc.h"
#include "storage/questionnaire-file/tbl_modalite_odbc.h"
#include "storage/questionnaire-file/tbl_question_caption_odbc.h"
#include "storage/questionnaire-file/tbl_question_odbc.h"
#include "storage/questionnaire-file/tbl_response_caption_odbc.h"

namespace velto {
namespace {

// One row set serves question after question: FilterQuestion moves it to the rows of this one. The
// loop calls no Open, and a question without captions ends it before the first pass.
void ReadCaptions(CTblQuestionCaptionOdbc& row, CQuestion& question)
{
    for (row.FilterQuestion(question.GetCodeQuestion()); !row.IsEOF(); row.MoveNext())
        ReadCaptionRow(row, question);
}

void ReadCaptions(CTblResponseCaptionOdbc& row, CQuestion& question)
{
    for (row.FilterQuestion(question.GetCodeQuestion()); !row.IsEOF(); row.MoveNext()) {
        // A caption whose response code the question does not hold is passed over, so the
        // responses must have been added before this runs.
        if (int position = 0; question.FindModaliteById(row.m_CodeModalite, position))
            ReadCaptionRow(row, *question.GetAdrModalite(position));
    }
}

}  // namespace

// Takes the operation by value, since it changes the wording before passing it on. On a closed
// store the && skips the work, and m_lastError keeps what it held.
template <class Work>
bool CDBStructureOdbc::AttemptReading(StoreOperation operation, Work&& work)
{
    operation.wording = StoreOperation::Wording::Odbc;
    return m_isOpen && Attempt(operation, work);
}

bool CDBStructureOdbc::Refuse(std::u16string_view operation)
{
    // WriteSeed, for example, leaves "CDBStructureOdbc::WriteSeed not supported." as the last
    // error.
    m_lastError = Formatted(u"CDBStructureOdbc::%s not supported.", operation);
    return false;
}

bool CDBStructureOdbc::Open(bool readOnly)
{
    m_isReadOnly = readOnly;
    // Calls Attempt directly, because AttemptReading would refuse while m_isOpen is still false. A
    // path of "Survey" connects with ";DSN=Survey".
    m_isOpen = Attempt({.name = u"CDBStructureOdbc::Open", .wording = StoreOperation::Wording::Bare},
                       [&] { m_database.OpenEx(Formatted(u";DSN=%s", m_path), readOnly); });
    return m_isOpen;
}

bool CDBStructureOdbc::LirePropriete(CQuestionnaire& questionnaire)
{
    return AttemptReading({u"CDBStructureOdbc::LirePropriete"},
                          [&] { return ReadPropertyTable(m_database.GetConnection(), questionnaire); });
}

bool CDBStructureOdbc::ReadLanguages(CQuestionnaire& questionnaire)
{
    return AttemptReading({u"CDBStructureOdbc::ReadLanguages", &questionnaire},
                          [&] { ReadLanguageTable(m_database.GetConnection(), questionnaire, Coverage::Basic); });
}

bool CDBStructureOdbc::LireQuestions(CQuestionnaire& questionnaire, bool captions)
{
    // Lives outside the work and is captured by reference, so the operation can ask for it after a
    // failure. It changes only once a row has been converted, so a failure in QuestionFromRow
    // still gives the question before.
    CString lastQuestion;
    return AttemptReading({u"CDBStructureOdbc::LireQuestions", nullptr, [&] { return lastQuestion; }}, [&] {
        const int version = questionnaire.GetVersion();
        int32_t highestCode = 0;
        CTblQuestionOdbc row(version, &m_database);
        CTblQuestionCaptionOdbc captionRow(version, &m_database);
        for (row.Open(); !row.IsEOF(); row.MoveNext()) {
            // Stands before the check for deleted rows so that their codes count too: codes 3, 9
            // (deleted) and 5 give a maximum of 9, and an empty table gives 0.
            highestCode = std::max(highestCode, row.m_CodeQuestion);
            if (row.m_EstSupprime != 0)
                continue;
            std::unique_ptr<CQuestion> question = QuestionFromRow(row, questionnaire, Coverage::Basic);
            lastQuestion = u' ' + question->GetShortcut();
            if (captions && version >= FileVersion::kLanguages)
                ReadCaptions(captionRow, *question);
            // Hands the question over and leaves the pointer null, so the shortcut and the
            // captions have to be read above.
            questionnaire.AddQuestion(std::move(question));
        }
        questionnaire.SetCodeQuestionMax(highestCode);
    });
}

bool CDBStructureOdbc::LireModalites(CQuestionnaire& questionnaire, bool captions)
{
    return AttemptReading({u"CDBStructureOdbc::LireModalites"}, [&] {
        const int version = questionnaire.GetVersion();
        CTblModaliteOdbc row(version, &m_database);
        CTblResponseCaptionOdbc captionRow(version, &m_database);
        // Goes by the questions in memory and not by the response table, so responses of questions
        // that LireQuestions skipped are never fetched.
        for (int index = 0; index < questionnaire.GetNbreQuestion(); ++index) {
            CQuestion& question = *questionnaire.GetAdrQuestion(index);
            for (row.RequeryQuestion(question.GetCodeQuestion()); !row.IsEOF(); row.MoveNext())
                question.AddModalite(ResponseFromRow(row, questionnaire, Coverage::Basic));
            // Must follow the loop above, as the captions look up their responses by code.
            if (captions && version >= FileVersion::kLanguages)
                ReadCaptions(captionRow, question);
        }
    });
}

bool CDBStructureOdbc::LireFiltres(CQuestionnaire& questionnaire)
{
    return AttemptReading({u"CDBStructureOdbc::LireFiltres"},
                          [&] { ReadRoutingTable(m_database.GetConnection(), questionnaire, Coverage::Basic); });
}

bool CDBStructureOdbc::ReadErrorMessages(CQuestionnaire& questionnaire)
{
    // An older questionnaire counts as read, with nothing added. The test comes before
    // AttemptReading, so this holds for a closed store too.
    if (questionnaire.GetVersion() < FileVersion::kErrorMessages)
        return true;
    return AttemptReading({u"CDBStructureOdbc::ReadErrorMessages"},
                          [&] { ReadErrorMessageTable(m_database.GetConnection(), questionnaire); });
}

bool CDBStructureOdbc::ReadGenerationSettings(CQuestionnaire& questionnaire)
{
    return AttemptReading({u"CDBStructureOdbc::ReadGenerationSettings", &questionnaire},
                          [&] { ReadScreenGroupTable(m_database.GetConnection(), questionnaire, Coverage::Basic); });
}

bool CDBStructureOdbc::LireEcrans(CQuestionnaire& questionnaire)
{
    return AttemptReading({u"CDBStructureOdbc::LireEcrans"},
                          [&] { ReadScreenTable(m_database.GetConnection(), questionnaire, Coverage::Basic); });
}

bool CDBStructureOdbc::LireControles(CQuestionnaire& questionnaire)
{
    return AttemptReading({u"CDBStructureOdbc::LireControles"}, [&] {
        CTblElementOdbc row(questionnaire.GetVersion(), &m_database);
        // Without screens in memory the loop does nothing and the read still succeeds.
        for (CEcran* screen : ScreensOf(questionnaire)) {
            for (row.RequeryScreen(screen->GetCodeEcran()); !row.IsEOF(); row.MoveNext())
                screen->AddElement(ElementFromRow(row, questionnaire, Coverage::Basic));
        }
    });
}

bool CDBStructureOdbc::ReadInternetSettings(CQuestionnaire& questionnaire)
{
    return AttemptReading({u"CDBStructureOdbc::ReadInternetSettings", &questionnaire}, [&] {
        CTblInternetSettingOdbc row(questionnaire.GetVersion(), &m_database);
        row.Open();
        // Only the first row counts; an empty table leaves the options as they were.
        if (!row.IsEOF())
            row.ToLayoutOptions(questionnaire.GetInternetOptions());
    });
}

}  // namespace velto
