/*
 * Computes normal, Student and chi-square probabilities and prepares lists of numbers for ranking
 * and for moments. LoiNormale is the base of the others: its inverse searches over it, and the
 * Student and chi-square functions call it. The list helpers skip empty values, and no state is
 * kept between calls.
 */
#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "script/shared_builtins.h"
#include "script/velto_language.h"

namespace velto {
namespace {

/// The sum of `count` terms, of which each is the one before it times x / (divisor + k * step), k counting from 1.
double Series(double term, int32_t count, double x, double divisor, double step)
{
    double sum = 0;
    // A term of 0 makes all later ones 0, and a sum that is no longer finite cannot recover, so
    // both end the loop early.
    for (int32_t index = 0; index < count && term != 0 && std::isfinite(sum); ++index) {
        sum += term;
        divisor += step;
        term *= x / divisor;
    }
    return sum;
}

}  // namespace

// Abramowitz and Stegun, formula 26.2.17.
double CVeltoLanguage::LoiNormale(double x)
{
    const double a = std::abs(x);
    const double t = 1 / (1 + 0.2316419 * a);
    const double polynomial =
        t * (0.31938153 + t * (-0.356563782 + t * (1.781477937 + t * (-1.821255978 + t * 1.330274429))));
    // The upper tail for |x|; the return uses symmetry for the sign. From 4.9 on the result is
    // exactly 1 or 0.
    const double tail = a >= 4.9 ? 0 : std::exp(-a * a / 2) / std::sqrt(2 * std::numbers::pi) * polynomial;
    return x >= 0 ? 1 - tail : tail;
}

double CVeltoLanguage::LoiNormaleInv(double probability)
{
    // Subtracting from 0 keeps a zero result from becoming negative zero.
    if (probability > 0 && probability < 0.5)
        return 0 - LoiNormaleInv(1 - probability);
    double low = 0;
    double high = 6.25;
    // Twenty halvings bring 6.25 below 1e-5.
    while (high - low >= 1e-5) {
        const double middle = (low + high) / 2;
        (probability >= LoiNormale(middle) ? low : high) = middle;
    }
    return low;
}

// The normal approximation of Hill (1970).
double CVeltoLanguage::LoiStudent(double t, double degreesOfFreedom)
{
    // Squaring drops the sign of t: the result is the two-sided probability.
    double y = t * t / degreesOfFreedom;
    if (y > 1e-6)
        y = std::log(1 + y);
    const double a = degreesOfFreedom - 0.5;
    const double b = 48 * a * a;
    y *= a;
    const double correction = (((0.4 * y + 3.3) * y + 24) * y + 85.5) / (0.8 * y * y + 100 + b) - y - 3;
    return 2 * LoiNormale(std::sqrt(y) * (correction / b - 1));
}

// The lower probability. For x = 4 and 6 degrees the series is 1 + 2 + 2 = 5, giving 1 - 5 *
// exp(-2), about 0.323.
double CVeltoLanguage::LoiKhi2(double x, int32_t degreesOfFreedom)
{
    const double decay = std::exp(-x / 2);
    if (degreesOfFreedom % 2 == 0)
        return 1 - decay * Series(1, degreesOfFreedom / 2, x / 2, 0, 1);
    const double root = std::sqrt(x);
    const double sum = Series(root, (degreesOfFreedom - 1) / 2, x, 1, 2);
    return 1 - (2 * (1 - LoiNormale(root)) + std::sqrt(2 / std::numbers::pi) * decay * sum);
}

// Needs a position for each value. Equal values keep their order.
void CVeltoLanguage::QuickSortIndex(std::vector<double>& values, std::vector<int>& positions)
{
    using Pair = std::pair<double, int>;
    std::vector<Pair> pairs;
    for (size_t index = 0; index < values.size(); ++index)
        pairs.emplace_back(values[index], At(positions, index));
    std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.first < b.first; });
    for (size_t index = 0; index < pairs.size(); ++index) {
        values[index] = pairs[index].first;
        positions[index] = pairs[index].second;
    }
}

RankedNumbers::RankedNumbers(const CTokenRunValue& value)
{
    // Counts empty values too: 5, empty, 3 gives numbers 3, 5 at positions 3, 1.
    int position = 0;
    for (const double number : value.GetNumbers()) {
        ++position;
        if (number != CTokenRunValue::kEmpty) {
            numbers.push_back(number);
            positions.push_back(position);
        }
    }
    CVeltoLanguage::QuickSortIndex(numbers, positions);
}

Moments::Moments(const std::vector<double>& numbers)
{
    for (const double number : numbers) {
        if (number != CTokenRunValue::kEmpty) {
            ++count;
            sum += number;
            sumOfSquares += number * number;
        }
    }
}

}  // namespace velto
