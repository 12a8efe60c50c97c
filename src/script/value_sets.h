#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "script/run_budget.h"
#include "script/token_run_value.h"

// The searched side of a set operation. Most sets are a handful of response codes, for which a scan is quickest; a
// large one is hashed once it has been searched often enough to repay that.

namespace velto {

/// Searches numbers that it borrows. They match exactly, with 0 and -0 as one number.
class NumberSearch {
public:
    explicit NumberSearch(std::span<const double> numbers) : m_numbers(numbers) {}

    bool Contains(double number);
    /// The borrowed list has grown at its end, and may have moved.
    void Extend(std::span<const double> numbers) { m_numbers = numbers; }

private:
    std::span<const double> m_numbers;
    size_t m_searches = 0;
    size_t m_hashedCount = 0;
    std::unique_ptr<std::unordered_set<double>> m_hashed;
};

/// Searches values that it borrows. They match by operator==. Texts among texts, and numbers among numbers and
/// booleans, are found through a hash; every other value is compared with every other, against the run's budget.
class ValueSearch {
public:
    explicit ValueSearch(CTokenRunValue::ValueList values = {}) : m_values(std::move(values)) {}

    void Add(const CTokenRunValue& value) { m_values.push_back(&value); }
    bool Contains(const CTokenRunValue& value);
    size_t Count(const CTokenRunValue& value);

private:
    bool CanLookUp(const CTokenRunValue& value);
    bool CanLookUpNumber(const CTokenRunValue& value);
    /// The matches among `values`, compared one by one.
    static size_t CountEqual(const CTokenRunValue& value, const CTokenRunValue::ValueList& values, bool stopAtFirst);

    CTokenRunValue::ValueList m_values;
    size_t m_searches = 0;
    size_t m_hashedCount = 0;
    std::unordered_map<std::u16string_view, size_t> m_textCounts;
    size_t m_numberSearches = 0;
    size_t m_numberedCount = 0;
    /// The plain numbers and booleans by their number, which is what a number matches in them.
    std::unordered_map<double, size_t> m_numberCounts;
    /// The values that a number may match otherwise, such as arrays that hold it.
    CTokenRunValue::ValueList m_others;
};

/// The numbers of a compact number array to which a loop keeps adding, so that each addition costs only its own size.
class GrowingNumberSet {
public:
    /// Appends to `set` the numbers of `items` that it lacked, as the union of two number arrays does: a repeat within
    /// `items` is kept.
    void Unite(CTokenRunValue& set, std::span<const double> items);

private:
    std::unordered_set<double> m_numbers;  ///< Of the first m_count numbers of the set, which NaN never equals.
    size_t m_count = 0;
    bool m_isKnown = false;
    CRunBudget::Reservation m_memory;
};

/// Draws `count` of the numbers 0 to `size` - 1, at most all of them, from the thread's generator and without repeats.
std::vector<int> DrawOrdinals(int size, int count);

}  // namespace velto
