// velto-host --print-interview: the file of one interview as XML, for whoever keeps the data folder.

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "host_interview.h"
#include "platform/encoding.h"
#include "platform/markup.h"
#include "velto_host.h"

namespace velto::host {
namespace {

namespace fs = std::filesystem;

/// The survey whose folder of interviews holds the interview's file: a number is given once, whatever the survey.
std::optional<std::string> SurveyOfFile(const fs::path& data, int32_t number)
{
    std::error_code code;
    const std::string file = "Intvw" + std::to_string(number);
    for (const fs::directory_entry& folder : fs::directory_iterator(data / "interviews", code)) {
        if (folder.is_directory(code) && fs::is_regular_file(folder.path() / file, code))
            return folder.path().filename().string();
    }
    return std::nullopt;
}

std::optional<fs::path> SurveyFile(const fs::path& surveys, const std::string& name)
{
    std::error_code code;
    for (const char* extension : {".xml", ".qex", ".zev"}) {
        if (fs::path path = surveys / (name + extension); fs::is_regular_file(path, code))
            return path;
    }
    return std::nullopt;
}

/// A folder of its own for the resources that a survey's packages write, so that those of the data folder, which a
/// running host serves, stay as they are. It goes with the object.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "velto-print-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        if (!m_path.empty())
            fs::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

}  // namespace

bool VeltoHost::PrintInterview(int32_t number, std::ostream& out, std::string& error)
{
    const std::optional<std::string> name = SurveyOfFile(m_settings.data, number);
    if (!name) {
        error = "no interview " + std::to_string(number) + " in " + (m_settings.data / "interviews").string();
        return false;
    }
    const std::optional<fs::path> path = SurveyFile(m_settings.surveys, *name);
    if (!path) {
        error = "interview " + std::to_string(number) + " is of the survey " + *name + ", which is not in " +
                m_settings.surveys.string();
        return false;
    }
    const ScratchFolder resources;
    if (resources.Path().empty()) {
        error = "no folder for the survey's resources in " + fs::temp_directory_path().string();
        return false;
    }
    const std::unique_ptr<HostSurvey> survey =
        SurveyCatalog::LoadSurvey(*this, m_settings, *path, 0, FromUtf8(resources.Path().string()) + u"/", error);
    if (!survey)
        return false;

    HostInterview interview(*survey, number);
    if (CString reason; !m_files.ReadAsSaved(interview, *survey, number, reason)) {
        error = ToUtf8(reason);
        return false;
    }
    CMarkup xml;
    interview.ToXml(xml, false);
    out << ToUtf8(xml.GetDoc());
    return static_cast<bool>(out.flush());
}

}  // namespace velto::host
