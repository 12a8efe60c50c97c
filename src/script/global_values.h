#pragma once

#include <map>
#include <vector>

#include "script/precompiled_script.h"
#include "script/token_run_value.h"

namespace velto {

/// The values of one invocation of a postfix stack: a run of a script, the globals of a module, or a function call.
///
/// Every token has a value of its own and a slot, which points at that value or at another one: a variable, an
/// argument, an element or a member. Slots point into other such records, so a record is never copied or moved.
struct CPrecompiledScript::CGlobalValues {
    /// What a slot knows beyond where it points.
    struct Link {
        /// Keeps the element or member that the slot points at alive.
        CTokenRunValue::Handle held;
        /// For a placeholder that stands for a variable declared elsewhere: where that is.
        CGlobalValues* owner = nullptr;
        int position = 0;
        /// The slot points at a by-reference argument that is no variable, and assignments are copied into it.
        bool isArgument = false;
    };

    CGlobalValues() = default;
    CGlobalValues(const CGlobalValues&) = delete;
    CGlobalValues& operator=(const CGlobalValues&) = delete;

    /// Gives every token of the stack an unset value and points its slot at it. The modules stay.
    void Allocate(const CPrecompiledScript& compiled);
    /// Points every slot back at its own value and releases the references.
    void Dereference();
    /// Releases everything but the storage, which a later Allocate uses again, and points every slot at its own value.
    void Release();

    /// Points a slot at a value. The new reference is taken before the old one is released.
    void Point(int index, CTokenRunValue* value)
    {
        if (slots[index] != value)
            Repoint(index, value, value->IsReference());
    }
    /// Point for an index that the caller has checked against the slots.
    void PointChecked(int index, CTokenRunValue* value)
    {
        if (slots.data()[index] != value)
            Repoint(index, value, value->IsReference());
    }
    /// Point for an element or a member, which becomes a shared value.
    void Share(int index, CTokenRunValue* value) { Repoint(index, value, true); }
    /// Points a slot back at its own value, and gives that.
    CTokenRunValue& Own(int index)
    {
        Point(index, &values[index]);
        return values[index];
    }
    /// The link of a slot, for a change. Every change goes through here or Point, so that a run that changed none
    /// has none to reset.
    Link& ChangeLink(int index)
    {
        m_linksChanged = true;
        return links[index];
    }

    const CPrecompiledScript* script = nullptr;
    std::vector<CTokenRunValue> values;  ///< At least one for each slot.
    SlotList slots;
    std::vector<Link> links;
    /// In a run's record: the globals of its modules. They are found by module, since two modules may share a name.
    std::map<const CPrecompiledScript*, CGlobalValues> modules;

private:
    void Repoint(int index, CTokenRunValue* value, bool hold);
    void ClearValues();

    bool m_linksChanged = false;
};

}  // namespace velto
