/*
 * Maps the record classes for DOM elements and their properties to tables, by pairing column names
 * with members. Each layout is a function-local static, built at the first call and then shared by
 * all records of its class. The constructors pass it to their base, so it has to be ready before
 * any record exists.
 */
#include "storage/portal/element_records.h"

namespace velto {

const TableLayout& CTblElementsPortal::Layout()
{
    // A member that is missing from this list has no column of its own in the table. The deletion
    // stamps that the constructor sets come from the base class and are not listed here.
    static const Column<CTblElementsPortal> kColumns[] = {
        {u"SurveyId", &CTblElementsPortal::m_surveyId, ColumnType::Long},
        {u"Id", &CTblElementsPortal::m_id, ColumnType::Long},
        {u"QuestionId", &CTblElementsPortal::m_questionId, ColumnType::Long},
        {u"ParentId", &CTblElementsPortal::m_parentId, ColumnType::Long},
        {u"Position", &CTblElementsPortal::m_position, ColumnType::Long},
        {u"Type", &CTblElementsPortal::m_type, ColumnType::Long},
        {u"CaptionType", &CTblElementsPortal::m_captionType, ColumnType::Long},
        {u"IsLiveCaption", &CTblElementsPortal::m_isLiveCaption, ColumnType::Boolean},
        {u"ControlId", &CTblElementsPortal::m_controlId, ColumnType::Long},
        {u"PageTemplateId", &CTblElementsPortal::m_pageTemplateId, ColumnType::Long},
        {u"BeforeStart", &CTblElementsPortal::m_beforeStart, ColumnType::Memo},
        {u"AfterStart", &CTblElementsPortal::m_afterStart, ColumnType::Memo},
        {u"BeforeEnd", &CTblElementsPortal::m_beforeEnd, ColumnType::Memo},
        {u"AfterEnd", &CTblElementsPortal::m_afterEnd, ColumnType::Memo},
        {u"Classes", &CTblElementsPortal::m_classes, ColumnType::Memo},
        {u"Attributes", &CTblElementsPortal::m_attributes, ColumnType::Memo},
        {u"Style", &CTblElementsPortal::m_style, ColumnType::Memo},
    };
    // The key needs both columns: element 5 of survey 1 and element 5 of survey 2 are different
    // rows.
    static const TableLayout layout = Audited({u"Elements", kColumns, {RowKey({u"SurveyId", u"Id"})}});
    return layout;
}

const TableLayout& CTblElementThemePropertiesPortal::Layout()
{
    // The second name is the column that links a property to its element.
    static const TableLayout layout = MakeLayout(u"ElementThemeProperties", u"ElementId");
    return layout;
}

const TableLayout& CTblElementExtensionPropertiesPortal::Layout()
{
    static const TableLayout layout = MakeLayout(u"ElementExtensionProperties", u"ElementId");
    return layout;
}

}  // namespace velto
