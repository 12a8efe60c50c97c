#include "script/run_budget.h"

#include <limits>

namespace velto {
namespace {

struct BudgetState {
    int64_t held = 0;
    int64_t limit = std::numeric_limits<int64_t>::max();
    int64_t comparisons = 0;
    int runs = 0;
};

thread_local BudgetState budget;

}  // namespace

CRunBudget::Scope::Scope()
{
    BudgetState& state = budget;
    if (state.runs++ == 0) {
        state.limit = state.held + kMaxRunBytes;
        state.comparisons = 0;
    }
}

CRunBudget::Scope::~Scope()
{
    BudgetState& state = budget;
    if (--state.runs == 0)
        state.limit = std::numeric_limits<int64_t>::max();
}

void CRunBudget::Charge(int64_t bytes)
{
    BudgetState& state = budget;
    state.held += bytes;
    if (bytes > 0 && state.held > state.limit)
        throw Exceeded();
}

void CRunBudget::Compare(int64_t comparisons)
{
    BudgetState& state = budget;
    state.comparisons += comparisons;
    if (state.runs > 0 && state.comparisons > kMaxRunComparisons)
        throw Exceeded();
}

}  // namespace velto
