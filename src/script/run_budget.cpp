/*
 * Counts held bytes and work for each thread, and throws once a run passes the limits that its
 * outermost scope has set.
 */
#include "script/run_budget.h"

#include <limits>

namespace velto {
namespace {

struct BudgetState {
    int64_t held = 0;
    int64_t limit = std::numeric_limits<int64_t>::max();
    int64_t work = 0;
    int runs = 0;
};

thread_local BudgetState budget;

}  // namespace

[[gnu::hot]] CRunBudget::Scope::Scope()
{
    BudgetState& state = budget;
    // Only the outermost scope starts a budget: with 100 bytes held, the limit is 100 +
    // kMaxRunBytes.
    if (state.runs++ == 0) {
        state.limit = state.held + kMaxRunBytes;
        state.work = 0;
    }
}

[[gnu::hot]] CRunBudget::Scope::~Scope()
{
    BudgetState& state = budget;
    if (--state.runs == 0)
        state.limit = std::numeric_limits<int64_t>::max();
}

void CRunBudget::Charge(int64_t bytes)
{
    BudgetState& state = budget;
    state.held += bytes;
    // Giving memory back never throws, even above the limit.
    if (bytes > 0 && state.held > state.limit)
        throw Exceeded();
}

void CRunBudget::Work(int64_t units)
{
    BudgetState& state = budget;
    state.work += units;
    if (state.runs > 0 && state.work > kMaxRunWork)
        throw Exceeded();
}

}  // namespace velto
