/*
 * Runs three bulk jobs on the portal database, each in one of two ways. HasOwnProcedures is asked
 * first: on SQL Server the whole job goes out as one EXEC with bound parameters, on another engine
 * the statements are run one by one inside a CTransaction that is committed at the end. Only the
 * captions job needs its XML parsed here, through InsertEach; translations arrive as structs and
 * become XML only for the procedure.
 */
#include "storage/portal/stored_procedures.h"

#include "foundation/static_tools.h"
#include "platform/database/sql_lexer.h"
#include "platform/markup.h"
#include "storage/portal/entity_rows.h"
#include "storage/portal/portal_schema.h"

namespace velto {
namespace {

bool HasOwnProcedures(const ConnectionPtr& connection)
{
    return Opened(connection).GetEngine() == DatabaseEngine::SqlServer;
}

/// Calls `insert(xml)` with each child of the document's root as the child position, all or nothing.
template <class Inserter>
void InsertEach(const ConnectionPtr& connection, const CString& procedure, const CString& document, Inserter insert)
{
    if (HasOwnProcedures(connection)) {
        connection->Execute(Formatted(u"EXEC %s @strXML = ?", procedure), {document});
        return;
    }
    CMarkup xml;
    // Parsed before the transaction is opened, so a malformed document throws with nothing begun.
    if (!xml.SetDoc(document))
        throw CDatabaseError(CDatabaseError::Code::Failed, xml.GetError(), procedure);
    CTransaction transaction(*connection);
    // Each call moves the child position on to the next child, whatever its name. A root without
    // children inserts nothing and still commits.
    while (xml.FindChildElem())
        insert(xml);
    transaction.Commit();
}

int32_t Number(const CMarkup& xml, std::u16string_view attribute)
{
    return CStaticTools::ToLong(xml.GetChildAttrib(attribute));
}

COleVariant Date(const CMarkup& xml, std::u16string_view attribute)
{
    return ConvertToColumnType(xml.GetChildAttrib(attribute), DataType::TimeStamp);
}

CString CDataSections(CString text)
{
    for (char16_t& unit : text.Units()) {
        if (unit < u' ' && unit != u'\t' && unit != u'\n' && unit != u'\r')
            unit = u'\uFFFD';
    }
    // A CDATA section ends at the first "]]>", so that sequence is split over two sections:
    // "a]]>b" becomes one holding "a]]" and one holding ">b". This must come before the wrapping
    // below, whose own end mark would otherwise be split too.
    text.Replace(u"]]>", u"]]]]><![CDATA[>");
    return u"<![CDATA[" + text + u"]]>";
}

bool HasSurveyId(const TableLayout& table)
{
    return std::ranges::any_of(table.GetColumns(), [](const auto& column) { return column.name == u"SurveyId"; });
}

}  // namespace

void InsertCaptionsByXml(const ConnectionPtr& connection, const CString& document)
{
    InsertEach(connection, u"sp_InsertCaptionsByXML", document, [&](CMarkup& xml) {
        // The values are bound by position, so their order must stay that of the column list.
        connection->Execute(
            u"INSERT INTO [Captions]([EntityType],[SurveyId],[EntityId],[Type],[CreatedBy],[CreatedAt],[UpdatedBy],"
            u"[UpdatedAt],[IsDeleted]) VALUES(?,?,?,?,?,?,?,?,?)",
            {Number(xml, u"EntityType"), Number(xml, u"SurveyId"), Number(xml, u"EntityId"), Number(xml, u"Type"),
             Number(xml, u"CreatedBy"), Date(xml, u"CreatedAt"), Number(xml, u"UpdatedBy"), Date(xml, u"UpdatedAt"),
             Number(xml, u"IsDeleted") != 0});
    });
}

CString TranslationsDocument(const std::vector<Translation>& translations)
{
    CString elements;
    for (const Translation& row : translations) {
        elements.AppendFormat(u"<Translation CaptionId=\"%ld\" LanguageId=\"%ld\"><Text>%s</Text></Translation>",
                              row.captionId, row.languageId, CDataSections(row.text));
    }
    return Formatted(u"<Translations>%s</Translations>", elements);
}

void InsertTranslations(const ConnectionPtr& connection, const std::vector<Translation>& translations)
{
    if (HasOwnProcedures(connection)) {
        connection->Execute(u"EXEC sp_InsertTranslationsByXML @strXML = ?", {TranslationsDocument(translations)});
        return;
    }
    // Not through a document, which could not hold every text of a caption.
    CTransaction transaction(*connection);
    for (const Translation& row : translations) {
        connection->Execute(u"INSERT INTO [Translations]([CaptionId],[LanguageId],[Text]) VALUES(?,?,?)",
                            {row.captionId, row.languageId, row.text});
    }
    transaction.Commit();
}

void HardDeleteSurveyRows(const ConnectionPtr& connection, int32_t surveyId, bool withSurveyRow)
{
    if (HasOwnProcedures(connection)) {
        connection->Execute(u"EXEC sp_Hard_Delete_Survey @SurveyToDeleteId = ?, @IsDeleteSurveyRecord = ?",
                            {surveyId, withSurveyRow});
        return;
    }
    CTransaction transaction(*connection);
    // Captions of the survey's error messages are also found by EntityId, so they go even where
    // their SurveyId differs. For survey 7 the filter is SurveyId = 7, or that entity type with
    // EntityId = 7.
    DeleteCaptions(connection, Formatted(u"SurveyId = %ld OR (EntityType = %d AND EntityId = %ld)", surveyId,
                                         StoredCode(CaptionEntityType::SurveyErrorMessage), surveyId));
    // A table without a SurveyId column is passed over. That includes Surveys, which names its key
    // Id and is handled on its own below.
    for (const TableLayout* table : PortalTables()) {
        if (HasSurveyId(*table))
            connection->Execute(Formatted(u"DELETE FROM %s WHERE %s", SqlName(table->GetName()), OfSurvey(surveyId)));
    }
    if (withSurveyRow)
        connection->Execute(u"DELETE FROM [Surveys] WHERE " + WithId(surveyId));
    transaction.Commit();
}

}  // namespace velto
