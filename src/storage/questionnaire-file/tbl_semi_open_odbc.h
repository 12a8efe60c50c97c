#pragma once

#include "storage/table_record.h"

namespace velto {

/// A semi-open answer. A questionnaire file has one such table, a server one for each survey. The single-table store
/// uses the "new format", in which the table and its first three columns have English names.
class CTblSemiOpenOdbc : public CTableRecord {
public:
    CTblSemiOpenOdbc(int version, int32_t surveyId, bool newFormat, CDatabase* database = nullptr);

    static constexpr int32_t kLongestCaption = 255;

    static CString GetTableName(int32_t surveyId, bool newFormat);
    /// Creates the table, wholly or not at all, with ten rows of no question that reserve the ids 1 to 10.
    static bool CreateTableADO(const ConnectionPtr& connection, const CatalogPtr& catalog, int32_t version,
                               bool isAccess, int32_t surveyId, bool newFormat, CString& error);

    CString GetDefaultSQL() override;
    CString GetDefaultConnect() override { return u"ODBC;DSN=Fichier Velto10"; }

    int32_t m_SemiOpenID = 0;
    int32_t m_QuestionID = 0;
    CString m_Caption;
    COleDateTime m_DateCreation;
    int16_t m_Confirmed = 0;  ///< The answer's state.
    int32_t m_CodeInto = 0;
    int32_t m_AgentId = 0;
    int32_t m_LanguageId = 0;

private:
    int32_t m_surveyId;
    bool m_isNewFormat;
};

}  // namespace velto
