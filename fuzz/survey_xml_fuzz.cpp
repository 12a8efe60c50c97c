// Reads the input as a "Survey" XML file and prepares what reads for interviewing, as a host does with a survey file.

#include <cstdint>
#include <string_view>

#include "platform/markup.h"
#include "questionnaire/questionnaire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace velto;
    CMarkup xml;
    if (!xml.SetDocBytes(std::string_view(reinterpret_cast<const char*>(data), size)))
        return 0;
    CQuestionnaire questionnaire;
    if (questionnaire.FromXML(xml))
        questionnaire.PrepareSurveyForCollection(true);
    return 0;
}
