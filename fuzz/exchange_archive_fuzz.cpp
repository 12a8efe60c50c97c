// Reads the input as an exchange archive file, as a host does with a survey file, with its media files written into a
// folder of their own. What reads is saved beside it and read again, and must read the second time; then it is
// prepared for interviewing.
//
// Each input is read in a folder "run" that the target makes anew, and anything that appears beside it, or in it
// beside the two archives and their two media folders, comes from a media file that was written outside its place.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/encoding.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "questionnaire/questionnaire.h"
#include "support/temporary_folder.h"

namespace velto {
namespace {

namespace fs = std::filesystem;

/// The version that the document read has.
constexpr int32_t kOwnVersion = -1;

/// Made once, and removed at exit unless the run stops on a fault.
const TemporaryFolder& Base()
{
    static const TemporaryFolder base;
    return base;
}

/// Nothing but `kept` may lie in `folder`.
void CheckHolds(const CString& folder, const std::vector<std::string>& kept)
{
    for (const fs::directory_entry& entry : fs::directory_iterator(ToUtf8(folder))) {
        if (std::find(kept.begin(), kept.end(), entry.path().filename().string()) == kept.end())
            std::abort();
    }
}

}  // namespace
}  // namespace velto

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace velto;
    const CString run = Base().PathOf(u"run");
    RemoveFolderTree(run);
    const CString media = JoinPath(run, u"media/");
    const CString mediaAgain = JoinPath(run, u"media-again/");
    CreateFolders(media);
    CreateFolders(mediaAgain);
    const CString path = Base().Write(u"run/survey.qex", std::string_view(reinterpret_cast<const char*>(data), size));
    const CString pathAgain = JoinPath(run, u"again.qex");

    CQuestionnaire document;
    if (document.ReadFromExchangeFormat(path, media) && document.SaveToExchangeFormat(pathAgain, media, kOwnVersion)) {
        CQuestionnaire again;
        if (!again.ReadFromExchangeFormat(pathAgain, mediaAgain))
            std::abort();  // What was read is lost at its next save.
        again.PrepareSurveyForCollection(true);
    }
    CheckHolds(Base().Path(), {"run"});
    CheckHolds(run, {"survey.qex", "media", "again.qex", "media-again"});
    return 0;
}
