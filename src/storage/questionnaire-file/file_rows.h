#pragma once

#include <unordered_map>
#include <unordered_set>

#include "questionnaire/questionnaire.h"
#include "storage/questionnaire-file/file_record.h"
#include "storage/questionnaire-file/file_versions.h"
#include "storage/row_mapping.h"

// What the readers and writers of a questionnaire file's tables have in common. Failures throw CDatabaseError.

namespace velto {

// ---- References: in memory they are lists and indexes, in the file texts and ids ----

CDWordArray VersionsFromText(const CQuestionnaire& questionnaire, const CString& text);
std::vector<int32_t> TagsFromText(const CQuestionnaire& questionnaire, const CString& text);
/// -1 when no resource has the id.
int ResourceIndexOf(const CQuestionnaire& questionnaire, int32_t id);
/// 0 for an index outside the list.
int32_t ResourceIdAt(const CQuestionnaire& questionnaire, int index);
/// 0 for a resource that is deleted, too.
int32_t ResourceIdOf(const CQuestionnaire& questionnaire, const CModalite& response);
/// Null for a screen without one.
const CScreenGroup* GroupOf(const CQuestionnaire& questionnaire, const CEcran& screen);

std::vector<CModalite*> AllResponsesOf(const CQuestionnaire& questionnaire);
std::vector<CEcran*> ScreensOf(const CQuestionnaire& questionnaire);

// ---- Matching rows with objects ----

/// Which of several objects with one id is the one that has the id's row.
enum class RowOwner { First, Last };

template <class Object, class IdOf>
std::unordered_map<int32_t, Object*> IndexById(const std::vector<Object*>& objects, IdOf idOf, RowOwner owner)
{
    std::unordered_map<int32_t, Object*> index(objects.size());
    for (Object* object : objects) {
        Object*& entry = index[static_cast<int32_t>(std::invoke(idOf, *object))];
        if (!entry || owner == RowOwner::Last)
            entry = object;
    }
    return index;
}

/// Null for an id that the index lacks.
template <class Object>
Object* LookUp(const std::unordered_map<int32_t, Object*>& index, int32_t id)
{
    const auto found = index.find(id);
    return found == index.end() ? nullptr : found->second;
}

/// Calls `edit(object)` with each stored row in the members of `row`, among which is `rowId`; the object is null when
/// none has that id. Gives the objects that have no row, in their order, and leaves the record open to take them.
template <class Object, class IdOf, class Editor>
std::vector<Object*> EditStoredRows(const ConnectionPtr& connection, CTableRecord& row, const int32_t& rowId,
                                    std::vector<Object*> objects, IdOf idOf, RowOwner owner, Editor edit)
{
    const auto index = IndexById(objects, idOf, owner);
    std::unordered_set<const Object*> stored;
    row.EditEachRow(connection, [&] {
        Object* object = LookUp(index, rowId);
        stored.insert(object);
        edit(object);
    });
    std::erase_if(objects, [&](const Object* object) { return stored.contains(object); });
    return objects;
}

/// Deletes each row for which `isWanted()` is false while the members hold it.
template <class Test>
void KeepOnlyRows(const ConnectionPtr& connection, CTableRecord& row, Test isWanted)
{
    row.EditEachRow(connection, [&] {
        if (!isWanted())
            row.ADODelete();
    });
}

/// Loads the row with that id into the open record, or else begins a blank one. True for a new row.
template <class Record>
bool EditOrAddRow(Record& row, int32_t id)
{
    const bool isNew = id < 1 || !row.FindById(id);
    if (isNew)
        row.AddBlankRow();
    else
        row.ADOEdit();
    return isNew;
}

/// Writes the row and loads it again, so that a new one shows its auto-number.
inline void UpdateAndReload(CTableRecord& row)
{
    row.ADOUpdate();
    row.ReadData(false);
}

inline void DeleteRowWithId(CTableRecord& row, int32_t id)
{
    if (id > 0 && row.FindById(id))
        row.ADODelete();
}

}  // namespace velto
