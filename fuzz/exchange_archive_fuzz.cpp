// Reads the input as an exchange archive. What reads is saved and read again, and must read the second time; then it is
// prepared for interviewing, as a host does with a survey file.

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "foundation/archive_version.h"
#include "platform/exception.h"
#include "platform/file.h"
#include "questionnaire/questionnaire.h"

namespace velto {
namespace {

/// The load of ReadFromExchangeFormat, from memory and without resource files.
bool Load(CQuestionnaire& document, std::string bytes)
{
    try {
        CMemFile file(std::move(bytes));
        CArchiveVersion archive(&file, CArchive::Mode::Load);
        document.Serialize(archive, {}, -1);
        archive.Close();
        return true;
    } catch (const CException&) {
    } catch (const std::bad_alloc&) {
    }
    return false;
}

}  // namespace
}  // namespace velto

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace velto;
    CQuestionnaire document;
    if (!Load(document, std::string(reinterpret_cast<const char*>(data), size)))
        return 0;
    CMemFile saved;
    if (!document.SaveToExchangeFormat(saved, {}, -1))
        return 0;
    CQuestionnaire again;
    if (!Load(again, saved.Detach()))
        std::abort();  // What was read is lost at its next save.
    again.PrepareSurveyForCollection(true);
    return 0;
}
