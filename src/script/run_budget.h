#pragma once

#include <cstdint>
#include <new>

namespace velto {

/// The memory that the values of one run may hold together. Each value may hold only so much, but many values near
/// that size would still fill the memory of the process, so the values of a thread count the heap memory that they
/// take and give back, and a run may add only so much to that count before it is stopped.
///
/// The count is kept per thread and only its growth during a run is measured: a value that another thread made and
/// this one frees, or one that outlives its run, leaves no error in the count.
class CRunBudget {
public:
    /// Some thousand times what the largest questionnaire's scripts hold, and a small part of a server's memory even
    /// when every thread runs a script that reaches it.
    static constexpr int64_t kMaxRunBytes = int64_t{1} << 30;
    /// The work that a run may do where the step limit does not measure it: some seconds, and hundreds of times what
    /// the largest questionnaire's scripts do. A move of the matcher of a regular expression is one unit.
    static constexpr int64_t kMaxRunWork = int64_t{1} << 31;
    /// A comparison of two values, where no hash can find one among the others.
    static constexpr int64_t kComparisonWork = 8;

    /// Thrown where a run would pass its budget. It is a failed allocation, so that what survives one survives this.
    /// The run stops.
    class Exceeded : public std::bad_alloc {
    public:
        const char* what() const noexcept override { return "the run holds too much memory"; }
    };

    /// Measures the growth of the count while it lives. A run inside another belongs to the outer one.
    class Scope {
    public:
        Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        ~Scope();
    };

    /// Memory that a temporary of a run takes for as long as this lives.
    class Reservation {
    public:
        Reservation() = default;
        explicit Reservation(int64_t bytes) { Resize(bytes); }
        Reservation(const Reservation&) = delete;
        Reservation& operator=(const Reservation&) = delete;
        ~Reservation() { Charge(-m_bytes); }

        void Resize(int64_t bytes)
        {
            const int64_t added = bytes - m_bytes;
            m_bytes = bytes;
            Charge(added);
        }

    private:
        int64_t m_bytes = 0;
    };

    /// Adds memory to the count of the thread, or with a negative number gives it back. Growth inside a run that
    /// passes the budget throws Exceeded; the memory then counts all the same, until it is given back.
    static void Charge(int64_t bytes);
    /// Counts work. Inside a run past its budget it throws Exceeded.
    static void Work(int64_t units);
    /// The work of an operation that writes or reads so many text units, numbers, or values on the heap.
    static void CountTexts(int64_t units)
    {
        if (units > kFreeUnits) [[unlikely]]
            Work(units / 4);
    }
    static void CountNumbers(int64_t numbers)
    {
        if (numbers > kFreeUnits) [[unlikely]]
            Work(numbers * 2);
    }
    static void CountValues(int64_t values)
    {
        if (values > kFreeValues) [[unlikely]]
            Work(values * 8);
    }

    /// Below these, what one token does is left to the step limit.
    static constexpr int64_t kFreeUnits = 4096;
    static constexpr int64_t kFreeValues = 512;
};

}  // namespace velto
