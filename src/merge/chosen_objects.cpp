/*
 * Adds chosen responses to a question under fresh ids, and resolves chosen files to resources by
 * file name, loading their content from the original or from a copy in a resource folder.
 */
#include "merge/chosen_objects.h"

#include "model/media_resource.h"
#include "model/question.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "questionnaire/list_helpers.h"
#include "questionnaire/questionnaire.h"

namespace velto {

CModalite& InsertChosenResponse(CQuestionnaire& survey, CQuestion& question, int position, const CModalite& chosen)
{
    auto response = std::make_unique<CModalite>(chosen);
    int32_t highestId = survey.GetCodeModaliteMax();
    response->SetCode(NextId(highestId));
    // The raised maximum goes back to the survey; otherwise the next insertion would hand out the
    // same id.
    survey.SetCodeModaliteMax(highestId);
    question.InsertModalite(position, std::move(response));
    return *question.GetAdrModalite(position);
}

bool IsUsableResourcePath(const CString& path)
{
    return CMediaResource::IsValidURL(path) || GetFileStatus(path).has_value();
}

CString ResourceNameOf(const CString& path)
{
    // "logo.v2.png" gives "logo", and a name that starts with a dot gives an empty text.
    return FileNameOf(path).SpanExcluding(u".");
}

int FindResourceOfSameFileName(const CQuestionnaire& survey, const CString& path)
{
    const CString fileName = FileNameOf(path);
    const auto matches = [&](const CMediaResource& resource) {
        return !resource.IsDeleted() && EqualsNoCase(resource.GetFileName(), fileName);
    };
    int index = 0;
    return FindFirst(survey.AccessResources(), index, matches) ? index : -1;
}

void LoadChosenFile(CMediaResource& resource, const CString& path, const CString& resourceFolder)
{
    // The folder is joined as it stands, so it must end with its own separator.
    const CString copy = resourceFolder + FileNameOf(path);
    // Copying a file onto itself fails, and leaves it intact.
    if (resourceFolder.IsEmpty() || !CopyFile(path, copy, IfExists::Replace)) {
        resource.SetPath(path);
        if (resource.ReadToMemory() || resourceFolder.IsEmpty())
            return;
    }
    // Reached after a successful copy, or when neither copying nor reading the original worked; a
    // file already in the folder under that name then serves.
    resource.SetPath(copy);
    resource.ReadToMemory();
}

}  // namespace velto
