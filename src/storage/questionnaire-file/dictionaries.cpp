/*
 * Moves the short lists of a questionnaire between the model and the tables of a questionnaire
 * file. Each read turns rows into new objects that the questionnaire then owns. Saves of
 * languages, versions, tags and question classes go through SaveList, which matches rows to
 * objects by id, while revisions are numbered by their position and written by SaveRevisionsFrom.
 * Every member method returns false when the file is not open, and a save that the file's version
 * has no place for returns true without writing.
 */
#include "model/language.h"
#include "model/question_class.h"
#include "model/revision.h"
#include "model/survey_tag.h"
#include "model/version.h"
#include "platform/encoding.h"
#include "storage/db_structure_ado.h"
#include "storage/questionnaire-file/file_readers.h"
#include "storage/questionnaire-file/file_rows.h"
#include "storage/questionnaire-file/tbl_language_odbc.h"
#include "storage/questionnaire-file/tbl_question_class_odbc.h"
#include "storage/questionnaire-file/tbl_revision_odbc.h"
#include "storage/questionnaire-file/tbl_tag_odbc.h"
#include "storage/questionnaire-file/tbl_version_odbc.h"

// The short lists of a questionnaire: its languages, versions, tags, question classes and revisions.

namespace velto {
namespace {

// SaveLanguages cuts longer names to this many characters.
constexpr int kLongestIetfName = 10;
// SaveTags fits captions to this length before storing them.
constexpr int kLongestTagCaption = 255;

// Pairs each column with its getter and setter, so that a single list serves both directions:
// IntoRow copies the object into the row, IntoObject the row into the object. A column added here
// is both read and saved. The id is left to the callers.
template <class Row, class Link>
void LinkVersionColumns(Row& row, Link link)
{
    using V = CVersion;
    link(row.m_LongCaption, &V::GetLongCaption, &V::SetLongCaption);
    link(row.m_ShortCaption, &V::GetShortCaption, &V::SetShortCaption);
}

// Works like the version columns. The id is kept out because a saved revision's row number comes
// from its position and not from the object.
template <class Row, class Link>
void LinkRevisionColumns(Row& row, Link link)
{
    using R = CRevision;
    link(row.m_Description, &R::GetDescription, &R::SetDescription);
    link(row.m_Author, &R::GetAuthor, &R::SetAuthor);
    link(row.m_Date, &R::GetDate, &R::SetDate);
    link(row.m_Questions, &R::GetQuestionsAsString, &R::SetQuestionsFromString);
    link(row.m_Modalities, &R::GetModalitiesAsString, &R::SetModalitiesFromString);
    link(row.m_Routings, &R::GetRoutingsAsString, &R::SetRoutingsFromString);
    link(row.m_DesignVersion, &R::GetDesignVersion, &R::SetDesignVersion);
}

/// Makes the table hold exactly the objects, each in the row of its id as `fill(object)` sets it. `rowId` is a member
/// of `row`. Where it is an auto-number, an object that had no row takes the id of its new one.
template <class Record, class Object, class Filler>
void SaveList(const ConnectionPtr& connection, Record& row, int32_t& rowId, const std::vector<Object*>& objects,
              Filler fill)
{
    // Called for rows already in the table. A null object means that no object in the list claims
    // the row, so it is deleted; otherwise the row is refilled and updated in place.
    const auto updateOrDelete = [&](const Object* object) {
        if (!object) {
            row.ADODelete();
            return;
        }
        fill(*object);
        row.ADOUpdate();
    };
    // Looks at the first column of the layout only, so the id has to be the first column for this
    // to answer the right question.
    const bool isAutoNumbered = Record::Table().layout.GetColumns().front().options.autoNumber;
    // What EditStoredRows returns are the objects for which no stored row was found; each gets a
    // new row here.
    for (Object* object :
         EditStoredRows(connection, row, rowId, objects, &Object::GetId, RowOwner::First, updateOrDelete)) {
        row.AddBlankRow();
        rowId = static_cast<int32_t>(object->GetId());
        fill(*object);
        row.ADOUpdate();
        if (isAutoNumbered) {
            // The number is assigned when the row is stored, so the row is read back. As rowId
            // refers to a member of the row, it then holds the new number, which the object takes
            // over.
            row.ReadData(false);
            // Of the dictionaries, question classes alone are numbered by their rows.
            if constexpr (requires { object->SetGivenId(rowId, connection->MarkWork()); })
                object->SetGivenId(rowId, connection->MarkWork());
            else
                object->SetId(rowId);
        }
    }
}

/// A revision's row is numbered by its position, whatever its own id.
void SaveRevisionsFrom(int first, const ConnectionPtr& connection, const CQuestionnaire& questionnaire)
{
    CTblRevisionOdbc row(questionnaire.GetVersion());
    // Limits the open rows to those about to be written. With five revisions and `first` at 4, the
    // filter is "[RevisionId] > 4" and the loop writes row 5 alone; with `first` at 0 it covers
    // every row.
    row.m_strFilter = Formatted(u"[RevisionId] > %d", first);
    row.ADOOpen(connection);
    for (int position = first; position < questionnaire.GetRevisionCount(); ++position) {
        // Positions count from 0 and row ids from 1, hence the added one here and in the id below.
        EditOrAddRow(row, position + 1);
        row.m_RevisionId = position + 1;
        LinkRevisionColumns(row, IntoRow<CRevision>{questionnaire.GetRevision(position)});
        row.ADOUpdate();
    }
}

// A true result also guarantees at least one revision, which SaveLastRevision relies on when it
// subtracts one from the count.
bool HasRevisionsToSave(const CQuestionnaire& questionnaire)
{
    return questionnaire.GetVersion() >= FileVersion::kSavedRevisions && questionnaire.GetRevisionCount() > 0;
}

}  // namespace

// Adds a language for each row. The id and default flag are read under any coverage; the IETF name
// and the parent language only under Coverage::Full.
void ReadLanguageTable(const ConnectionPtr& connection, CQuestionnaire& questionnaire, Coverage coverage)
{
    CTblLanguageOdbc row(questionnaire.GetVersion());
    row.ForEachRow(connection, [&] {
        auto language = std::make_unique<CLanguage>(static_cast<uint32_t>(row.m_LanguageId));
        language->SetDefault(row.m_IsDefault);
        if (coverage == Coverage::Full) {
            // An empty column leaves the name that the new CLanguage has by itself.
            if (!row.m_IETFName.IsEmpty())
                language->SetIETFName(ToWindows1252(row.m_IETFName));
            // A null parent is read as 0.
            language->SetParentLanguageId(ValueOr(row.m_ParentLanguageId, 0));
        }
        questionnaire.AddLanguage(std::move(language));
    });
}

bool CDBStructureAdo::ReadLanguages(CQuestionnaire& questionnaire)
{
    if (!m_isOpen)
        return false;
    return Attempt({u"CDBStructureAdo::ReadLanguages", &questionnaire},
                   [&] { ReadLanguageTable(m_connection, questionnaire, Coverage::Full); });
}

bool CDBStructureAdo::SaveLanguages(CQuestionnaire& questionnaire)
{
    if (!m_isOpen)
        return false;
    // Files older than this version count as saved, with nothing written, so that saving to an old
    // format does not fail.
    if (questionnaire.GetVersion() < FileVersion::kLanguages)
        return true;
    return AttemptWriting({u"CDBStructureAdo::SaveLanguages", &questionnaire}, [&] {
        CTblLanguageOdbc row(questionnaire.GetVersion());
        const auto languages = ListOf(questionnaire, questionnaire.GetLanguageCount(), &CQuestionnaire::GetAdrLanguage);
        SaveList(m_connection, row, row.m_LanguageId, languages, [&](const CLanguage& language) {
            row.m_LanguageName = language.GetName();
            row.m_IsDefault = language.IsDefault();
            // The name is converted first and cut afterwards, so the limit counts characters of
            // the stored text: "ca-ES-valencia" becomes "ca-ES-vale".
            row.m_IETFName = FromWindows1252(language.GetIETFName()).Left(kLongestIetfName);
            row.m_ParentLanguageId = language.GetParentLanguageId();
        });
    });
}

bool CDBStructureAdo::ReadVersions(CQuestionnaire& questionnaire)
{
    if (!m_isOpen)
        return false;
    return Attempt({u"CDBStructureAdo::ReadVersions", &questionnaire}, [&] {
        CTblVersionOdbc row(questionnaire.GetVersion());
        row.ForEachRow(m_connection, [&] {
            // The object is filled completely before it is handed over, as the pointer is empty
            // after the move.
            auto version = std::make_unique<CVersion>();
            version->SetId(row.m_VersionId);
            LinkVersionColumns(row, IntoObject<CVersion>{*version});
            questionnaire.AddVersion(std::move(version));
        });
    });
}

bool CDBStructureAdo::SaveVersions(CQuestionnaire& questionnaire)
{
    if (!m_isOpen)
        return false;
    if (questionnaire.GetVersion() < FileVersion::kScenarios)
        return true;
    return AttemptWriting({u"CDBStructureAdo::SaveVersions", &questionnaire}, [&] {
        CTblVersionOdbc row(questionnaire.GetVersion());
        const auto versions = ListOf(questionnaire, questionnaire.GetVersionCount(), &CQuestionnaire::GetAdrVersion);
        // SaveList sets the id itself, so the callback fills only the captions.
        SaveList(m_connection, row, row.m_VersionId, versions,
                 [&](const CVersion& version) { LinkVersionColumns(row, IntoRow<CVersion>{version}); });
    });
}

bool CDBStructureAdo::ReadTags(CQuestionnaire& questionnaire)
{
    if (!m_isOpen)
        return false;
    return Attempt({u"CDBStructureAdo::ReadTags", &questionnaire}, [&] {
        CTblTagOdbc row(questionnaire.GetVersion());
        row.ForEachRow(m_connection, [&] {
            auto tag = std::make_unique<CSurveyTag>();
            tag->SetId(row.m_TagId);
            tag->SetCaption(row.m_Caption);
            tag->SetDescription(row.m_Description);
            questionnaire.AddTag(std::move(tag));
        });
        // The rows are read without a sort order, so the tags are put in order once all of them
        // have been added.
        questionnaire.SortTags();
    });
}

bool CDBStructureAdo::SaveTags(CQuestionnaire& questionnaire)
{
    if (!m_isOpen)
        return false;
    if (questionnaire.GetVersion() < FileVersion::kTags)
        return true;
    return AttemptWriting({u"CDBStructureAdo::SaveTags", &questionnaire}, [&] {
        CTblTagOdbc row(questionnaire.GetVersion());
        const auto tags = ListOf(questionnaire, questionnaire.GetTagCount(), &CQuestionnaire::GetAdrTag);
        SaveList(m_connection, row, row.m_TagId, tags, [&](const CSurveyTag& tag) {
            // Only the caption is fitted to a length; the description is stored as it is.
            row.m_Caption = FittedToColumn(tag.GetCaption(), kLongestTagCaption);
            row.m_Description = tag.GetDescription();
        });
    });
}

bool CDBStructureAdo::ReadQuestionClasses(CQuestionnaire& questionnaire)
{
    if (!m_isOpen)
        return false;
    return Attempt({u"CDBStructureAdo::ReadQuestionClasses", &questionnaire}, [&] {
        CTblQuestionClassOdbc row(questionnaire.GetVersion());
        row.ForEachRow(m_connection, [&] {
            auto questionClass = std::make_unique<CQuestionClass>();
            questionClass->SetId(row.m_QuestionClassId);
            questionClass->SetCaption(row.m_Caption);
            questionnaire.AddQuestionClass(std::move(questionClass));
        });
    });
}

bool CDBStructureAdo::SaveQuestionClasses(CQuestionnaire& questionnaire)
{
    if (!m_isOpen)
        return false;
    if (questionnaire.GetVersion() < FileVersion::kQuestionClasses)
        return true;
    return AttemptWriting({u"CDBStructureAdo::SaveQuestionClasses", &questionnaire}, [&] {
        CTblQuestionClassOdbc row(questionnaire.GetVersion());
        const auto classes =
            ListOf(questionnaire, questionnaire.GetQuestionClassCount(), &CQuestionnaire::GetAdrQuestionClass);
        // Through SaveList a class without a row may receive a new id from the table, so ids held
        // elsewhere from before this save may no longer match.
        SaveList(m_connection, row, row.m_QuestionClassId, classes,
                 [&](const CQuestionClass& questionClass) { row.m_Caption = questionClass.GetCaption(); });
    });
}

bool CDBStructureAdo::ReadRevisions(CQuestionnaire& questionnaire)
{
    if (!m_isOpen)
        return false;
    return Attempt({u"CDBStructureAdo::ReadRevisions", &questionnaire}, [&] {
        CTblRevisionOdbc row(questionnaire.GetVersion());
        // The order matters: SaveRevisionsFrom numbers rows by position, so reading them by
        // RevisionId puts each revision back at the position it was saved from.
        row.m_strSort = u"RevisionId";
        row.ForEachRow(m_connection, [&] {
            auto revision = std::make_unique<CRevision>();
            revision->SetId(row.m_RevisionId);
            LinkRevisionColumns(row, IntoObject<CRevision>{*revision});
            questionnaire.AddRevision(std::move(revision));
        });
    });
}

bool CDBStructureAdo::SaveAllRevisions(CQuestionnaire& questionnaire)
{
    if (!m_isOpen)
        return false;
    if (!HasRevisionsToSave(questionnaire))
        return true;
    // Starting at 0 writes the whole list again, each revision to the row of its position.
    return AttemptWriting({u"CDBStructureAdo::SaveAllRevisions", &questionnaire},
                          [&] { SaveRevisionsFrom(0, m_connection, questionnaire); });
}

// Writes just the row of the last revision, for when one has been appended. Earlier rows are not
// touched, so changes to earlier revisions need SaveAllRevisions.
bool CDBStructureAdo::SaveLastRevision(CQuestionnaire& questionnaire)
{
    if (!m_isOpen)
        return false;
    if (!HasRevisionsToSave(questionnaire))
        return true;
    return AttemptWriting({u"CDBStructureAdo::SaveLastRevision", &questionnaire}, [&] {
        SaveRevisionsFrom(questionnaire.GetRevisionCount() - 1, m_connection, questionnaire);
    });
}

}  // namespace velto
