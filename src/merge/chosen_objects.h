#pragma once

#include "platform/string.h"

// Bringing the responses and files that were chosen in the wizard into a survey, for either kind of template.

namespace velto {

class CMediaResource;
class CModalite;
class CQuestion;
class CQuestionnaire;

/// Inserts a copy of `chosen` under the survey's next response id. The survey's highest response id must not lag
/// behind those in use (merge/id_counters.h).
CModalite& InsertChosenResponse(CQuestionnaire& survey, CQuestion& question, int position, const CModalite& chosen);

/// Whether the text is an address, or the path of something that exists.
bool IsUsableResourcePath(const CString& path);
/// The file name up to its first dot.
CString ResourceNameOf(const CString& path);
/// The index of the first resource, not deleted, whose file has the name of the one at `path` in any case; else -1.
int FindResourceOfSameFileName(const CQuestionnaire& survey, const CString& path);
/// Gives the resource the path and content of a file or, with a folder, of its copy there. A file that can be read but
/// not copied is used where it is.
void LoadChosenFile(CMediaResource& resource, const CString& path, const CString& resourceFolder);

}  // namespace velto
