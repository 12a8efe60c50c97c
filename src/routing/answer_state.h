#pragma once

#include "model/reponse.h"

namespace velto {

/// Whether a condition takes an entry in this state for a question that was not asked.
constexpr bool CountsAsNotAsked(EntryState state)
{
    return state == EntryState::ToAsk || state == EntryState::Skipped || state == EntryState::ReadOnly;
}

}  // namespace velto
