#pragma once

#include <string>

#include "platform/string.h"

namespace velto {

class CMasqueSaisie;
class CQuestionnaire;

/// Every field of a questionnaire: its whole Survey XML, and what only memory holds beside it, which a store changes as
/// it writes: the ids, the moved and being-moved flags, the marks of a change since a merge, the stamps, the codes and
/// portal ids of the resources, the placements of the answers and the response tables, the typed texts that the
/// questions know, the structure marks, what each revision lists as changed, the ids and change marks of the settings
/// of screen groups, and whether the lookup by id finds each response and routing under its id. Two states are equal
/// when the objects are, field by field.
CString StateOf(const CQuestionnaire& questionnaire);
/// Every field of an interview's entries and typed texts as a reader finds them in memory, without writing anything,
/// with the key that a write gave it and whether it holds codes of a write that a rollback took back.
CString EntriesOf(const CMasqueSaisie& interview);
/// Every field of an interview: its entries as EntriesOf reads them, and then its record as its file holds it.
CString StateOf(const CMasqueSaisie& interview);
/// The same text with every time in it, as the states and database snapshots write them, replaced by "<time>": what
/// two runs store apart from the moments at which they ran. A time of these years as a day number counts as one.
CString WithoutTimes(const CString& text);
/// The lines of `after` that `before` lacks, and those of `before` that `after` lacks, for a message that shows where
/// two long states part.
std::string LinesApart(const CString& after, const CString& before);

}  // namespace velto
