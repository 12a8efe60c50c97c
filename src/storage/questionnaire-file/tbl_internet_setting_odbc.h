#pragma once

#include "storage/questionnaire-file/file_record.h"
#include "web-pages/internet_settings.h"

namespace velto {

class CInternetOptions;

/// The questionnaire's web options, which are the table's first row. The plain settings are members through
/// InternetSettings.
class CTblInternetSettingOdbc : public CFileRecord<CTblInternetSettingOdbc>, public InternetSettings {
public:
    explicit CTblInternetSettingOdbc(int version, CDatabase* database = nullptr);

    static const FileTable& Table();
    void FromInternetOptions(const CInternetOptions& options);
    void ToInternetOptions(CInternetOptions& options) const;
    /// Only the settings of the page's text and layout, which are all that the read-only store takes.
    void ToLayoutOptions(CInternetOptions& options) const;

    int32_t m_SettingId = 0;
    CString m_Name;
    bool m_isHTMLTable = false;    ///< Unused.
    CString m_QmxPropertiesAsXML;  ///< The theme and the page template.

private:
    void CopySettingsTo(CInternetOptions& options) const;
};

}  // namespace velto
