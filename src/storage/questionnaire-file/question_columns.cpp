/*
 * Translates between the rows of the question and response tables and the CQuestion and CModalite
 * objects. Columns that map directly onto a getter and a setter are listed in the Link templates,
 * and one list serves both directions: IntoObject carries a row into an object, IntoRow an object
 * into a row. Columns that need a conversion are handled by hand, once on the reading side and
 * once on the saving side, so a change to one side needs its mirror on the other. The save
 * functions only fill the record they are given; positioning it and writing it out is left to the
 * caller.
 */
#include "model/question.h"
#include "model/question_class.h"
#include "storage/db_structure_ado.h"
#include "storage/questionnaire-file/file_readers.h"
#include "storage/questionnaire-file/file_rows.h"
#include "storage/questionnaire-file/tbl_modalite_odbc.h"
#include "storage/questionnaire-file/tbl_question_odbc.h"

// What the columns of [Questionnaire] and [Modalite] hold, in both directions.

namespace velto {
namespace {

// These three limits go to FittedToColumn when a short label, a response's user data or an entry
// code is saved. Long captions, versions and tags are stored without such a step.
constexpr int kLongestShortcut = 50;
constexpr int kLongestResponseUserData = 50;
constexpr int kLongestEntryCode = 255;
// Stands in on reading when the separator column is empty.
constexpr char16_t kDefaultSeparator = u'\\';
// Marks a question without a class on both sides: as the position that the object holds and as the
// id that the row holds.
constexpr int kNoClass = -1;

// Row is deduced as const when a row is read and as mutable when one is filled, which lets the
// same list serve both. A line added here is therefore read and saved at once. Columns whose
// stored form differs from the property's type, such as the bounds or the versions, do not belong
// here but in the functions that convert them.
template <class Row, class Link>
void LinkBasicQuestionColumns(Row& row, Link link)
{
    using Q = CQuestion;
    link(row.m_CodeQuestion, &Q::GetCodeQuestion, &Q::SetCodeQuestion);
    link(row.m_Indent, &Q::GetIndent, &Q::SetIndent);
    link(row.m_PictureType, &Q::GetTypeElement, &Q::SetTypeElement);
    link(row.m_EstNonReponse, &Q::EstNonReponse, &Q::SetNonReponse);
    link(row.m_EstEchelle, &Q::EstEchelle, &Q::SetEchelle);
    link(row.m_EstSemiOuverte, &Q::EstSemiOuverte, &Q::SetSemiOuverte);
    link(row.m_NbreDecimal, &Q::GetNbreDecimal, &Q::SetNbreDecimal);
    link(row.m_EstMultiple, &Q::EstMultiple, &Q::SetMultiple);
    link(row.m_NbMaxReponse, &Q::GetNbMaxReponse, &Q::SetNbMaxReponse);
    link(row.m_NroTableReponse, &Q::GetNroTableReponse, &Q::SetNroTableReponse);
    link(row.m_TypeLiaison, &Q::GetTypeLiaison, &Q::SetTypeLiaison);
    link(row.m_CodeQuestionSource, &Q::GetCodeQuestionSource, &Q::SetCodeQuestionSource);
    // The accessor, not the column name, tells what is stored: this column holds whether the
    // question is invisible when imported.
    link(row.m_EstEntete, &Q::IsInvisibleWhenImported, &Q::SetInvisibleWhenImported);
    // Despite its name this column holds the highest number of visible responses, so it cannot be
    // reused for an expression.
    link(row.m_ExpressionCalculee, &Q::GetMaxVisibleResponses, &Q::SetMaxVisibleResponses);
    link(row.m_OrdreReponse, &Q::GetOrdreReponse, &Q::SetOrdreReponse);
    link(row.m_EstVisible, &Q::EstVisible, &Q::SetVisible);
    // This column carries the anonymity setting.
    link(row.m_EstOrthographe, &Q::GetAnonymity, &Q::SetAnonymity);
    link(row.m_EstClasse, &Q::EstClasse, &Q::SetClasse);
    link(row.m_EstArret, &Q::EstArret, &Q::SetArret);
    link(row.m_TypeImportation, &Q::GetTypeImportation, &Q::SetTypeImportation);
    link(row.m_ChaineImportation, &Q::GetChaineImportation, &Q::SetChaineImportation);
    link(row.m_BaseImportation, &Q::GetBaseImportation, &Q::SetBaseImportation);
    // Holds a type of importation for closed questions, so it is not to be treated as a plain yes
    // or no.
    link(row.m_EstImportationParNumero, &Q::GetClosedImportationType, &Q::SetClosedImportationType);
    link(row.m_EstQuota, &Q::EstQuota, &Q::SetQuota);
    link(row.m_EstSauvegarde, &Q::IsSaved, &Q::SetSaved);
    link(row.m_EstVisibleDansAnalyse, &Q::IsInAnalyse, &Q::SetInAnalyse);
    link(row.m_NroTableReponseBoucle, &Q::GetNroTableReponseBoucle, &Q::SetNroTableReponseBoucle);
    link(row.m_EstTableau, &Q::IsTableau, &Q::SetTableau);
    link(row.m_CodeBoucleSource, &Q::GetCodeBoucleSource, &Q::SetCodeBoucleSource);
    link(row.m_EstDevelopperNiveau, &Q::IsDevelopperNiveau, &Q::SetDevelopperNiveau);
    link(row.m_NroTableReponseReference, &Q::GetNroTableReponseReference, &Q::SetNroTableReponseReference);
    link(row.m_FastFinderBase, &Q::GetFastFinderBase, &Q::SetFastFinderBase);
    link(row.m_FastFinderQuery, &Q::GetFastFinderQuery, &Q::SetFastFinderQuery);
    link(row.m_FastFinderMustMatch, &Q::IsFastFinderMustMatch, &Q::SetFastFinderMustMatch);
    link(row.m_IsUppercase, &Q::IsUppercase, &Q::SetUppercase);
    link(row.m_IsLevelLink, &Q::IsLevelLink, &Q::SetLevelLink);
    link(row.m_IsSemiOpenMandatory, &Q::IsSemiOpenMandatory, &Q::SetSemiOpenMandatory);
    link(row.m_NREntry, &Q::GetNREntry, &Q::SetNREntry);
    link(row.m_IsRecording, &Q::IsRecording, &Q::SetRecording);
    link(row.m_IsProbabilityQuestion, &Q::IsProbabilityQuestion, &Q::SetProbabilityQuestion);
    link(row.m_IVRNumber, &Q::GetIVRNumber, &Q::SetIVRNumber);
    link(row.m_AdditionalTables, &Q::GetAdditionalTables, &Q::SetAdditionalTables);
    link(row.m_IsTranslated, &Q::IsTranslated, &Q::SetTranslated);
}

// On reading, these columns are taken only with Coverage::Full, while SaveQuestionInTbl writes
// them every time. A question read with less coverage holds its own initial values here, and those
// are what a save would store.
template <class Row, class Link>
void LinkFurtherQuestionColumns(Row& row, Link link)
{
    using Q = CQuestion;
    link(row.m_RotationSeed, &Q::GetRotationSeed, &Q::SetRotationSeed);
    link(row.m_DateType, &Q::GetDateType, &Q::SetDateType);
    link(row.m_UserData, &Q::GetUserData, &Q::SetUserData);
    link(row.m_IncrementQuestionId, &Q::GetIncrementQuestionID, &Q::SetIncrementQuestionID);
    link(row.m_LinkedModalities, &Q::GetLinkedModalities, &Q::SetLinkedModalities);
    link(row.m_HierarchicalType, &Q::GetHierarchicalType, &Q::SetHierarchicalType);
    link(row.m_HierarchicalDefaultDisplay, &Q::GetHierarchicalDefaultDisplay, &Q::SetHierarchicalDefaultDisplay);
    link(row.m_IsSystem, &Q::IsSystem, &Q::SetSystem);
    link(row.m_StraightliningType, &Q::GetStraightliningType, &Q::SetStraightliningType);
}

template <class Row, class Link>
void LinkResponseColumns(Row& row, Link link)
{
    using R = CModalite;
    link(row.m_IsExclusive, &R::IsExclusive, &R::SetExclusive);
    link(row.m_RotationBehaviour, &R::GetRotationBehaviour, &R::SetRotationBehaviour);
    link(row.m_IsSelectable, &R::IsSelectable, &R::SetSelectable);
    link(row.m_BaseType, &R::GetBaseType, &R::SetBaseType);
    link(row.m_IsTranslated, &R::IsTranslated, &R::SetTranslated);
}

// The row names versions, tags and the class in their stored form, and the questionnaire is what
// resolves them. Its classes have to be loaded before its questions, since a class id that is not
// found leaves the question with kNoClass.
void ReadFurtherColumns(const CTblQuestionOdbc& row, const CQuestionnaire& questionnaire, CQuestion& question)
{
    LinkFurtherQuestionColumns(row, IntoObject<CQuestion>{question});
    question.SetVersions(VersionsFromText(questionnaire, row.m_Versions));
    question.SetTags(TagsFromText(questionnaire, row.m_Tags));
    // Only the first character counts, and the test for an empty text has to come before
    // separator[0] is read. A column holding "/" gives '/', an empty one gives the backslash.
    const CString& separator = row.m_HierarchicalSeparator;
    question.SetHierarchicalSeparator(separator.IsEmpty() ? kDefaultSeparator : separator[0]);
    // The row holds the id of the class but the object holds its position in the questionnaire's
    // list; ClassIdAt makes the opposite step on saving.
    int position = 0;
    question.SetQuestionClass(questionnaire.FindQuestionClassById(row.m_QuestionClassId, position) ? position
                                                                                                   : kNoClass);
}

void ReadFurtherColumns(const CTblModaliteOdbc& row, const CQuestionnaire& questionnaire, CModalite& response)
{
    response.SetVersions(VersionsFromText(questionnaire, row.m_Versions));
    response.SetTags(TagsFromText(questionnaire, row.m_Tags));
    // The object refers to its resource by index while the row has an id, so the resources must be
    // in the questionnaire before the responses are read in full.
    response.SetResource(ResourceIndexOf(questionnaire, row.m_ResourceId));
    // Whether a response is semi-open has no column of its own: it follows from the id of the
    // linked question, which must be set first because the next line reads it back. A column
    // without a value or with 0 gives a response that is not semi-open, a column with 57 gives one
    // that is.
    response.SetSemiOpenQuestionID(ValueOr(row.m_SemiOpenQuestionId, 0));
    response.SetSemiOpen(response.GetSemiOpenQuestionID() != 0);
    response.SetIndent(row.m_Indent);
    // A missing probability becomes kEmptyNumber, so that it is not taken for a value that was
    // entered.
    response.SetProbability(ValueOr(row.m_Probability, kEmptyNumber));
}

/// The column also stands for the fewest responses, which would be lost with a question that has only those set.
double StoredLowerBound(const CQuestion& question)
{
    // A bound that is set takes precedence: with a bound of 5 and at least 2 responses, 5 is
    // stored. Only when the bound is empty and the fewest responses are above zero does
    // GetBorneMinForSave supply the value, which QuestionFromRow turns back through
    // SetMinResponseFromBorneMin.
    const bool onlyResponseCount = question.GetBorneMin() == kEmptyNumber && question.GetNbMinReponse() > 0;
    return onlyResponseCount ? question.GetBorneMinForSave() : question.GetBorneMin();
}

// Turns the position of a class into the id that is stored. With classes of ids 4 and 9, position
// 1 gives 9; position 2, like -1, lies outside the list and gives kNoClass.
int32_t ClassIdAt(const CQuestionnaire& questionnaire, int position)
{
    const bool hasClass = position >= 0 && position < questionnaire.GetQuestionClassCount();
    return hasClass ? questionnaire.GetQuestionClass(position).GetId() : kNoClass;
}

// Takes the code after the highest in the whole table. Rows marked as deleted are counted too,
// since the query does not filter them out, so the code of a removed response at the top is not
// given again. The table is asked anew for each response: if the highest code is 120 the next is
// 121, and that row must be written before another call can return 122.
int32_t NextResponseCode(CADOConnection& connection)
{
    const CRowset highest(connection.Execute(u"SELECT MAX([CodeModalite]) FROM [Modalite]"));
    return static_cast<int32_t>(int64_t{CDBStructureAdo::GetFieldValueLong(highest, 0, 0)} + 1);
}

}  // namespace

// Builds a question that is not yet in the questionnaire; the caller owns it and adds it. The
// questionnaire serves here for its default language and, with full coverage, to resolve what the
// row refers to.
std::unique_ptr<CQuestion> QuestionFromRow(const CTblQuestionOdbc& row, const CQuestionnaire& questionnaire,
                                           Coverage coverage)
{
    auto question = std::make_unique<CQuestion>();
    question->SetQuestionnaire(&questionnaire);
    LinkBasicQuestionColumns(row, IntoObject<CQuestion>{*question});
    question->SetShortcut(row.m_LibelleCourt);
    question->SetTypeQuestion(static_cast<QuestionType>(row.m_TypeQuestion));
    // A bound without a value becomes kEmptyNumber. The lower bound has to be set before
    // SetMinResponseFromBorneMin, because the fewest responses share its column and are recovered
    // from it.
    question->SetBorneMin(ValueOr(row.m_BorneMin, kEmptyNumber));
    question->SetBorneMax(ValueOr(row.m_BorneMax, kEmptyNumber));
    question->SetMinResponseFromBorneMin();
    // The question's own row has one long caption, which counts as that of the default language.
    // Captions in other languages come from the caption table, read later.
    question->SetLocalisedLongCaption(questionnaire.GetDefaultLanguageId(), row.m_LibelleLong);
    if (coverage == Coverage::Full)
        ReadFurtherColumns(row, questionnaire, *question);
    return question;
}

// Fills the record for one question without writing it. Whether the row is new makes no difference
// here, because the question already has its code and the basic columns copy it in either case.
void CDBStructureAdo::SaveQuestionInTbl(const CQuestionnaire& questionnaire, int index, CQuestion& question,
                                        CTblQuestionOdbc& record, bool /*isNewRow*/)
{
    LinkBasicQuestionColumns(record, IntoRow<CQuestion>{question});
    LinkFurtherQuestionColumns(record, IntoRow<CQuestion>{question});
    // Positions count from 0 in memory and from 1 in the file, so the first question is stored
    // with 1. ReadQuestionTable sorts by this column to restore the order.
    record.m_OrdreQuestion = index + 1;
    // A question flagged deleted keeps its row, marked as the row of one taken out of the questionnaire is, so that a
    // read leaves it out as it leaves out those: the others then hang where they hang here, since a deleted item is
    // no one's parent.
    record.m_EstSupprime = question.IsDeleted() ? 1 : 0;
    record.m_LibelleCourt = FittedToColumn(question.GetShortcut(), kLongestShortcut);
    // The number of the enumerator is what the file holds, and reading casts it straight back.
    // Renumbering QuestionType would change the meaning of stored questions.
    record.m_TypeQuestion = static_cast<int16_t>(question.GetTypeQuestion());
    record.m_BorneMin = StoredLowerBound(question);
    record.m_BorneMax = question.GetBorneMax();
    record.m_LibelleLong = question.GetLocalisedLongCaption(questionnaire.GetDefaultLanguageId());
    record.m_Versions = questionnaire.VersionsToString(question.GetVersions());
    record.m_Tags = questionnaire.TagsToString(question.GetTags());
    // Adding the character to an empty CString makes a text of one character, the form from which
    // ReadFurtherColumns takes the first character.
    record.m_HierarchicalSeparator = CString() + question.GetHierarchicalSeparator();
    record.m_QuestionClassId = ClassIdAt(questionnaire, question.GetQuestionClass());
}

// Builds a response that belongs to no question yet; AddModalite on the question does that
// afterwards. All columns in LinkResponseColumns are read whatever the coverage, while versions,
// tags, resource, semi-open link, indent and probability need Coverage::Full.
std::unique_ptr<CModalite> ResponseFromRow(const CTblModaliteOdbc& row, const CQuestionnaire& questionnaire,
                                           Coverage coverage)
{
    auto response = std::make_unique<CModalite>();
    LinkResponseColumns(row, IntoObject<CModalite>{*response});
    response->SetCode(row.m_CodeModalite);
    response->SetLocalisedLongCaption(questionnaire.GetDefaultLanguageId(), row.m_LibelleModalite);
    response->SetValue(ValueOr(row.m_ValeurModalite, kEmptyNumber));
    response->SetEntryCode(row.m_CodeSaisie);
    response->SetUserData(row.m_UserData);
    if (coverage == Coverage::Full)
        ReadFurtherColumns(row, questionnaire, *response);
    return response;
}

// Fills the record for one response, which must already belong to a question because the
// question's code is stored with it. Unlike a question, a response may receive its code here, so
// the object can change during a save.
void CDBStructureAdo::SaveModaliteInTbl(const CQuestionnaire& questionnaire, int index, CModalite& response,
                                        CTblModaliteOdbc& record, bool isNewRow)
{
    // An existing row was found by its code and keeps it. For a new row, files older than
    // kOwnResponseCodes take the next code from the table, and later ones use the code that the
    // response already has. SetGivenCode has to run before GetCode is copied into the record, and
    // before captions are saved under that code.
    if (isNewRow) {
        if (questionnaire.GetVersion() < FileVersion::kOwnResponseCodes)
            response.SetGivenCode(NextResponseCode(Connection()), MarkWork());
        record.m_CodeModalite = response.GetCode();
    }
    LinkResponseColumns(record, IntoRow<CModalite>{response});
    record.m_CodeQuestion = response.GetQuestion()->GetCodeQuestion();
    // The order restarts with each question and is held in 16 bits, so the highest index that fits
    // is 32766, stored as 32767.
    record.m_OrdreModalite = static_cast<int16_t>(index + 1);
    // A response flagged deleted is left out by a read, as one taken out of its question is.
    record.m_EstSupprime = response.IsDeleted();
    record.m_LibelleModalite = response.GetLocalisedLongCaption(questionnaire.GetDefaultLanguageId());
    record.m_ValeurModalite = response.GetValue();
    record.m_CodeSaisie = FittedToColumn(response.GetEntryCode(), kLongestEntryCode);
    record.m_UserData = FittedToColumn(response.GetUserData(), kLongestResponseUserData);
    record.m_Versions = questionnaire.VersionsToString(response.GetVersions());
    record.m_Tags = questionnaire.TagsToString(response.GetTags());
    // Stores the id that the resource has at this moment. If saving the resources later changes
    // ids, DoSaveResources goes over this column again.
    record.m_ResourceId = ResourceIdOf(questionnaire, response);
    record.m_SemiOpenQuestionId = response.GetSemiOpenQuestionID();
    record.m_Indent = response.GetIndent();
    record.m_Probability = response.GetProbability();
}

}  // namespace velto
