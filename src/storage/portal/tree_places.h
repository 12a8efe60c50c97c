#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "storage/ado_recordset.h"
#include "storage/portal/portal_rows.h"

// The model keeps a tree as a list with indents, the portal as rows with a parent and a position. These convert.

namespace velto {

class CModalite;
class CObjet;
class CQuestion;
class CQuestionnaire;

/// Where a row stands.
struct TreePlace {
    int32_t parentId;  ///< The null marker at the top.
    int32_t position;  ///< The number of earlier siblings that are not deleted.
};

/// The places of a questionnaire's questions, or of a question's responses. Asking for an object that is not in the
/// list throws CDatabaseError.
class TreePlaces {
public:
    /// Which items have no parent, in a list that has an indent of 0.
    enum class Top { IndentOne, LowestIndent };

    TreePlaces(const CQuestionnaire& questionnaire, Top top);
    explicit TreePlaces(const CQuestion& question);

    const TreePlace& Of(const CObjet& object) const;

    template <class Object>
    void Require(const std::vector<Object*>& objects) const
    {
        for (const Object* object : objects)
            Of(*object);
    }

    template <class Record>
    void Write(const CObjet& object, Record& row) const
    {
        row.m_parentId = Of(object).parentId;
        row.m_position = Of(object).position;
    }

    /// Gives a stored row that the save at hand does not write the place that the list now gives its item, and says
    /// whether that changed it; a row whose id no item of the list has is left as it is. Deleting, bringing back or
    /// moving one item moves those after it, and the items below it go to its nearest live ancestor or back below it:
    /// the portal application shows nothing below a deleted row, and a read would put the others elsewhere. So every
    /// save, of the whole list or of some of its items, brings the others' rows with it.
    template <class Record>
    bool Mend(Record& row) const
    {
        const auto found = m_placeOfId.find(row.m_id);
        if (found == m_placeOfId.end())
            return false;
        const TreePlace& place = found->second;
        const bool atTop = CADORecordset::IsNull(place.parentId);
        if (CADORecordset::IsNull(row.m_parentId) == atTop && (atTop || row.m_parentId == place.parentId) &&
            row.m_position == place.position)
            return false;
        row.m_parentId = place.parentId;
        row.m_position = place.position;
        return true;
    }

    /// Mends each stored row that the filter selects, in one batch.
    template <class Record>
    void MendRows(const ConnectionPtr& connection, const CString& filter) const
    {
        ChangeRows<Record>(connection, filter, [&](Record& row) {
            if (Mend(row))
                row.ADOUpdate();
        });
    }

private:
    std::unordered_map<const CObjet*, TreePlace> m_places;
    std::unordered_map<int32_t, TreePlace> m_placeOfId;
};

/// These two throw CDatabaseError for an object that stands alone.
const CQuestionnaire& QuestionnaireOf(const CQuestion& question);
const CQuestion& QuestionOf(const CModalite& response);
/// Null for a response that stands alone.
const CQuestionnaire* FindQuestionnaire(const CModalite& response);

struct TreeRow {
    int32_t id;
    int32_t parentId;  ///< 0 at the top.
    int32_t position;
    bool deleted = false;
};

/// Indexes into the rows.
struct TreeStep {
    int row;
    int parent;  ///< -1 at the top, and below a deleted row.
    int16_t indent;
};

/// The rows that are not deleted, each before its descendants; siblings by position, then in the order given. A
/// deleted row is no one's parent in the questionnaire, so what stands below it is walked in its place, with the
/// indent it had. A live row that the top does not lead to names a parent that the survey does not hold, or one below
/// itself: the rows are damaged, so this throws CDatabaseError, naming the row as one of `what`.
std::vector<TreeStep> WalkTree(const std::vector<TreeRow>& rows, std::u16string_view what);

}  // namespace velto
