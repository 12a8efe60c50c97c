#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/numbers.h"
#include "quota/quota_constants.h"

namespace velto {

/// A minimum or a maximum. The type says which form is the definition; the other form is -1 until it is derived.
struct QuotaTarget {
    using Type = CQuotaConstants::QuotaTargetType;

    static constexpr int kNotDerived = -1;

    static constexpr QuotaTarget OfCount(int count) { return {Type::Count, count, kNotDerived}; }
    static constexpr QuotaTarget OfPercentage(double percentage) { return {Type::Percentage, kNotDerived, percentage}; }
    static constexpr QuotaTarget NoMinimum() { return {Type::Empty, 0, 0.0}; }
    static constexpr QuotaTarget NoMaximum()
    {
        return {Type::Empty, CQuotaConstants::kUnlimited, CQuotaConstants::kUnlimited};
    }

    bool IsEmpty() const { return type == Type::Empty; }
    bool IsCount() const { return type == Type::Count; }
    bool IsPercentage() const { return type == Type::Percentage; }

    Type type = Type::Empty;
    int count = kNotDerived;
    double percentage = kNotDerived;
};

/// Counts are added in 64 bits and brought back with this, since an empty maximum is the largest count there is.
constexpr int LimitedCount(int64_t count)
{
    return static_cast<int>(std::clamp<int64_t>(count, std::numeric_limits<int>::min(), CQuotaConstants::kUnlimited));
}

/// The interviews in a percentage of `base`, raised a little so that 29.9999999 is not cut to 29.
constexpr double ShareOf(int base, double percentage)
{
    return base * percentage * 0.01 + 0.00001;
}

constexpr int CountFromPercentage(int base, double percentage)
{
    return TruncateTo(ShareOf(base, percentage));
}

/// 0 when the base is below 1.
constexpr double PercentageFromCount(int base, double count)
{
    return base < 1 ? 0.0 : count * 100.0 / base;
}

/// Neither is less than the other, so a value that is not a number equals any.
constexpr bool IsSamePercentage(double left, double right)
{
    return !(left < right) && !(right < left);
}

}  // namespace velto
