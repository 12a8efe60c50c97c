/*
 * Answers membership and count queries over borrowed lists, unites number arrays and draws
 * distinct ordinals. The two searches scan at first and later fill a hash up to a cursor, so items
 * added at the end are hashed by the next lookup that needs them. Items behind the cursor are not
 * read into the hash again, so they must stay unchanged while the search lives. Both searches
 * charge the run's budget before they do the work.
 */
#include "script/value_sets.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/random.h"

namespace velto {
namespace {

// A set of 32 or fewer is scanned every time and its searches are not counted. A set of 33 is
// scanned 16 times and hashed from the 17th search on.
bool IsWorthHashing(size_t size, size_t& searches)
{
    constexpr size_t kLargestScannedSet = 32;
    constexpr size_t kScansBeforeHashing = 16;
    return size > kLargestScannedSet && ++searches > kScansBeforeHashing;
}

}  // namespace

bool NumberSearch::Contains(double number)
{
    if (!IsWorthHashing(m_numbers.size(), m_searches)) {
        CRunBudget::CountNumbers(CountOf(m_numbers));
        return std::ranges::find(m_numbers, number) != m_numbers.end();
    }
    if (!m_hashed)
        m_hashed = std::make_unique<std::unordered_set<double>>(m_numbers.size());
    // Only the numbers not yet hashed are charged: with 100 numbers and 40 hashed, 60.
    CRunBudget::CountValues(CountOf(m_numbers) - static_cast<int64_t>(m_hashedCount));
    for (; m_hashedCount < m_numbers.size(); ++m_hashedCount) {
        // NaN equals nothing, so a scan would not find it either, and each one inserted would take
        // an entry of its own.
        if (!std::isnan(m_numbers[m_hashedCount]))
            m_hashed->insert(m_numbers[m_hashedCount]);
    }
    return m_hashed->contains(number);
}

bool ValueSearch::CanLookUp(const CTokenRunValue& value)
{
    if (!value.IsPlainString() || !IsWorthHashing(m_values.size(), m_searches))
        return false;
    CRunBudget::CountValues(CountOf(m_values) - static_cast<int64_t>(m_hashedCount));
    // The first value that is not a plain string stops the cursor, and text searches then fall
    // back to comparing one by one. The keys are views, so the texts they show must outlive the
    // map.
    for (; m_hashedCount < m_values.size() && m_values[m_hashedCount]->IsPlainString(); ++m_hashedCount)
        ++m_textCounts[m_values[m_hashedCount]->GetRunStringValue()];
    return m_hashedCount == m_values.size();
}

bool ValueSearch::CanLookUpNumber(const CTokenRunValue& value)
{
    if (!value.IsPlainNumber() || !IsWorthHashing(m_values.size(), m_numberSearches))
        return false;
    CRunBudget::CountValues(CountOf(m_values) - static_cast<int64_t>(m_numberedCount));
    // Unlike the text lookup, this one copes with a mixed list: what has no plain number goes to
    // m_others, which the callers compare separately.
    for (; m_numberedCount < m_values.size(); ++m_numberedCount) {
        const CTokenRunValue& other = *m_values[m_numberedCount];
        if (!other.IsPlainNumberOrBoolean())
            m_others.push_back(&other);
        else if (!std::isnan(other.GetValue()))
            ++m_numberCounts[other.GetValue()];
    }
    return true;
}

size_t ValueSearch::CountEqual(const CTokenRunValue& value, const CTokenRunValue::ValueList& values, bool stopAtFirst)
{
    // The whole list is charged even when the first match ends the comparison early.
    CRunBudget::Work(CRunBudget::kComparisonWork * CountOf(values));
    if (stopAtFirst)
        return std::ranges::any_of(values, [&](const CTokenRunValue* other) { return value == *other; }) ? 1 : 0;
    return std::ranges::count_if(values, [&](const CTokenRunValue* other) { return value == *other; });
}

bool ValueSearch::Contains(const CTokenRunValue& value)
{
    if (CanLookUp(value))
        return m_textCounts.contains(value.GetRunStringValue());
    if (CanLookUpNumber(value))
        return m_numberCounts.contains(value.GetValue()) || CountEqual(value, m_others, true) > 0;
    return CountEqual(value, m_values, true) > 0;
}

size_t ValueSearch::Count(const CTokenRunValue& value)
{
    if (CanLookUp(value)) {
        const auto found = m_textCounts.find(value.GetRunStringValue());
        return found == m_textCounts.end() ? 0 : found->second;
    }
    if (CanLookUpNumber(value)) {
        const auto found = m_numberCounts.find(value.GetValue());
        // Two plain 5s in the map and one array in m_others that equals 5 give 3.
        return (found == m_numberCounts.end() ? 0 : found->second) + CountEqual(value, m_others, false);
    }
    return CountEqual(value, m_values, false);
}

void GrowingNumberSet::Unite(CTokenRunValue& set, std::span<const double> items)
{
    const auto remember = [this](std::span<const double> numbers) {
        for (const double number : numbers) {
            if (!std::isnan(number))
                m_numbers.insert(number);
        }
    };
    // Only the size tells whether the set was changed elsewhere, so a caller must not replace
    // numbers between calls while keeping their count.
    if (!m_isKnown || m_count != set.GetCompactNumbers().size()) {
        m_numbers.clear();
        remember(set.GetCompactNumbers());
    }
    std::vector<double> added;
    for (const double number : items) {
        // The new numbers are remembered only after this loop, which is what keeps repeats: {1, 2}
        // united with {2, 3, 3} gains both 3s. A NaN is never found and so is appended each time.
        if (!m_numbers.contains(number))
            added.push_back(number);
    }
    set.AppendNumbers(added);
    // If the set is no longer an array after the append, the next call learns its numbers afresh.
    m_isKnown = set.IsArray();
    if (!m_isKnown)
        return;
    remember(added);
    m_count = set.GetCompactNumbers().size();
    // A node and a bucket for each number.
    constexpr int64_t kBytesPerNumber = 48;
    m_memory.Resize(kBytesPerNumber * CountOf(m_numbers));
}

std::vector<int> DrawOrdinals(int size, int count)
{
    // Each draw takes the chosen one of the numbers left in order. A Fenwick tree of how many are left below each
    // point finds it, and takes it out, in log time, where removing it from a list would make the draw quadratic.
    const int total = std::max(size, 0);
    std::vector<int> left(static_cast<size_t>(total) + 1);
    // Each node passes its finished sum to its parent, which builds the tree in linear time. For a
    // total of 6, node 4 ends with 4 and node 6 with 2.
    for (int node = 1; node <= total; ++node) {
        left[node] += 1;
        if (const int parent = node + (node & -node); parent <= total)
            left[parent] += left[node];
    }
    int highestStep = 1;
    while (highestStep * 2 <= total)
        highestStep *= 2;
    // A step through a large tree waits for memory.
    constexpr int64_t kStepWork = 16;
    CRunBudget::Work(kStepWork * std::clamp(count, 0, total) * std::bit_width(static_cast<unsigned>(total)));

    std::vector<int> drawn;
    for (int remaining = total; remaining > 0 && CountOf(drawn) < count; --remaining) {
        // The product is taken in 64 bits to avoid overflow; the rank runs from 1 to `remaining`.
        int rank = static_cast<int>(int64_t{Rand()} * remaining / (kRandMax + 1)) + 1;
        int node = 0;
        // Finds the last node with fewer than `rank` numbers left up to it. Nodes count from 1, so
        // that node is itself the ordinal drawn. With 6 numbers and rank 5, step 4 leads to node 4
        // with rank 1, the smaller steps fail, and 4 is drawn. Rank 5 in the next draw gives 5.
        for (int step = highestStep; step > 0; step /= 2) {
            if (node + step <= total && left[node + step] < rank) {
                node += step;
                rank -= left[node];
            }
        }
        drawn.push_back(node);
        for (int taken = node + 1; taken <= total; taken += taken & -taken)
            --left[taken];
    }
    return drawn;
}

}  // namespace velto
