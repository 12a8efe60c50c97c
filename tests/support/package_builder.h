#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/media_resource.h"
#include "support/temporary_folder.h"

namespace velto {

/// Builds a design package. All texts are UTF-8; the words are those of Config.xml.
///
///     PackageBuilder control = PackageBuilder::Control("Slider");
///     control.Output("main").Html("<b>{%= CurrentQuestion.Shortcut %}</b>").Content("share", "css", "head", "a.css");
///     element.SetControlId(control.AddTo(questionnaire).GetPortalId());
class PackageBuilder {
public:
    /// A master page with nothing but its placeholders.
    static constexpr std::string_view kMaster = "<velto-head/><velto-form><velto-questions/></velto-form><velto-foot/>";

    static PackageBuilder Control(std::string name) { return PackageBuilder("control", std::move(name)); }
    static PackageBuilder Page(std::string name) { return PackageBuilder("page", std::move(name)); }

    /// Elements that follow the name inside "info".
    PackageBuilder& Info(std::string_view xml);
    /// The last output is the default one. `attributes` is XML.
    PackageBuilder& Output(std::string_view id, std::string_view condition = {}, std::string_view attributes = {});
    /// An output of a page template, with its master page.
    PackageBuilder& Master(std::string_view id, std::string_view html = kMaster, std::string_view condition = {});
    /// A content of the latest output, with its file. `children` is XML.
    PackageBuilder& Content(std::string_view mode, std::string_view type, std::string_view position,
                            std::string_view fileName, std::string_view bytes = {}, std::string_view children = {});
    /// A dynamic file at the question's place.
    PackageBuilder& Html(std::string_view text);
    PackageBuilder& Property(std::string_view id, std::string_view type, std::string_view value,
                             std::string_view attributes = {});
    /// Adds or replaces any file, Config.xml too.
    PackageBuilder& File(const std::string& path, std::string_view bytes);
    PackageBuilder& Without(const std::string& path);

    CByteArray Zip() const;
    /// These two give the path of what they wrote.
    CString WriteZip(const TemporaryFolder& folder, std::u16string_view name) const;
    CString WriteFolder(const TemporaryFolder& folder, std::u16string_view name) const;
    /// Adds a loaded resource whose portal id is its id. Throws when the package does not load.
    CMediaResource& AddTo(CQuestionnaire& questionnaire) const;

private:
    PackageBuilder(std::string root, std::string name) : m_root(std::move(root)), m_name(std::move(name)) {}

    std::string Configuration() const;
    std::map<std::string, std::string> Files() const;

    std::string m_root;
    std::string m_name;
    std::string m_info;
    std::vector<std::string> m_outputs;  ///< Without their closing tags.
    std::string m_properties;
    std::map<std::string, std::string> m_files;
    std::vector<std::string> m_omitted;
};

}  // namespace velto
