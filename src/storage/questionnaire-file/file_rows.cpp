#include "storage/questionnaire-file/file_rows.h"

#include "model/media_resource.h"
#include "model/question.h"
#include "screens/ecran.h"

namespace velto {

CDWordArray VersionsFromText(const CQuestionnaire& questionnaire, const CString& text)
{
    CDWordArray versions;
    questionnaire.StringToVersions(text, versions);
    return versions;
}

std::vector<int32_t> TagsFromText(const CQuestionnaire& questionnaire, const CString& text)
{
    std::vector<int32_t> tags;
    questionnaire.StringToTags(text, tags);
    return tags;
}

int ResourceIndexOf(const CQuestionnaire& questionnaire, int32_t id)
{
    int index = 0;
    return questionnaire.FindResourceById(id, index) ? index : -1;
}

int32_t ResourceIdAt(const CQuestionnaire& questionnaire, int index)
{
    return IsValidIndex(questionnaire.AccessResources(), index) ? questionnaire.GetResource(index).GetId() : 0;
}

int32_t ResourceIdOf(const CQuestionnaire& questionnaire, const CModalite& response)
{
    const int32_t id = ResourceIdAt(questionnaire, response.GetResource());
    return id != 0 && questionnaire.GetResource(response.GetResource()).IsDeleted() ? 0 : id;
}

const CScreenGroup* GroupOf(const CQuestionnaire& questionnaire, const CEcran& screen)
{
    const int group = screen.GetGroup();
    return group >= 0 && group < questionnaire.GetScreenGroupCount() ? &questionnaire.GetScreenGroup(group) : nullptr;
}

std::vector<CModalite*> AllResponsesOf(const CQuestionnaire& questionnaire)
{
    std::vector<CModalite*> responses;
    for (int index = 0; index < questionnaire.GetNbreQuestion(); ++index) {
        CQuestion& question = *questionnaire.GetAdrQuestion(index);
        for (int position = 0; position < question.GetNbreModalite(); ++position)
            responses.push_back(question.GetAdrModalite(position));
    }
    return responses;
}

std::vector<CEcran*> ScreensOf(const CQuestionnaire& questionnaire)
{
    return ListOf(questionnaire, questionnaire.GetNbreEcran(), &CQuestionnaire::GetAdrEcran);
}

}  // namespace velto
