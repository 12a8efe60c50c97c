// The older scheme of interview keys: 16 letters, of which three at fixed places hold a seed code. The seed code
// decides where the number's five base-26 digits and two check letters stand; the other six letters are filling.
// Keys that were issued depend on every constant here.

#include <algorithm>
#include <array>
#include <ctime>
#include <utility>
#include <vector>

#include "foundation/crypter.h"
#include "platform/collections.h"
#include "platform/random.h"

namespace velto {

namespace {

constexpr int kLetters = 26;
constexpr int kKeyLength = 16;
constexpr int kNumberDigits = 5;
constexpr int32_t kLargestNumber = kLetters * kLetters * kLetters * kLetters * kLetters - 1;

constexpr std::array<int, 3> kSeedPlaces = {2, 7, 13};
constexpr std::array<int, kNumberDigits> kCheckWeights = {3, 37, 101, 229, 461};
constexpr uint32_t kNumberMixer = 7919;

/// A key as values from 0 to 25.
using Letters = std::array<int, kKeyLength>;
using Digits = std::array<int, kNumberDigits>;

/// What follows from the seed code of a key.
class CLayout {
public:
    explicit CLayout(const Letters& key)
    {
        uint32_t seedCode = 0;
        for (size_t i = 0; i < kSeedPlaces.size(); ++i) {
            m_seedLetters[i] = key[kSeedPlaces[i]];
            seedCode = seedCode * kLetters + m_seedLetters[i];
        }
        std::vector<int> freePlaces;
        for (int place = 0; place < kKeyLength; ++place) {
            if (IndexOf(kSeedPlaces, place) < 0)
                freePlaces.push_back(place);
        }
        CRandomGenerator generator(seedCode);
        for (int& place : m_places) {
            const int chosen = generator.Next() % CountOf(freePlaces);
            place = freePlaces[chosen];
            RemoveAt(freePlaces, chosen);
        }
    }

    void Write(const Digits& digits, Letters& key) const
    {
        int check = m_seedLetters[0];
        for (int i = 0; i < kNumberDigits; ++i) {
            key[m_places[i]] = (digits[i] + Shift(i)) % kLetters;
            check += digits[i] * kCheckWeights[i];
        }
        key[m_places[kNumberDigits]] = check % kLetters;
        key[m_places[kNumberDigits + 1]] = check / kLetters % kLetters;
    }

    Digits Read(const Letters& key) const
    {
        Digits digits;
        for (int i = 0; i < kNumberDigits; ++i)
            digits[i] = (key[m_places[i]] + kLetters - Shift(i)) % kLetters;
        return digits;
    }

private:
    int Shift(int digitIndex) const { return m_seedLetters[digitIndex % m_seedLetters.size()]; }

    std::array<int, kSeedPlaces.size()> m_seedLetters{};
    std::array<int, kNumberDigits + 2> m_places{};  ///< Of the digits, then of the check letters.
};

}  // namespace

CString CCrypter::CodeNumber16_old(int32_t number, uint32_t seed)
{
    if (number < 0 || number > kLargestNumber)
        return {};
    if (seed == 0)
        seed = static_cast<uint32_t>(std::time(nullptr));

    // A generator of its own leaves the thread's sequence to the interview.
    CRandomGenerator generator(seed + static_cast<uint32_t>(number) * kNumberMixer);
    Letters letters;
    for (int& letter : letters)
        letter = generator.Next() % kLetters;

    Digits digits;
    for (int& digit : digits)
        digit = std::exchange(number, number / kLetters) % kLetters;
    CLayout(letters).Write(digits, letters);

    std::array<char16_t, kKeyLength> key;
    std::ranges::transform(letters, key.begin(), [](int letter) { return static_cast<char16_t>(u'A' + letter); });
    return CString(key.data(), kKeyLength);
}

bool CCrypter::DecodeNumber16_old(const CString& key, int32_t& number)
{
    if (key.GetLength() < kKeyLength)
        return false;
    Letters letters;
    for (int place = 0; place < kKeyLength; ++place) {
        if (key[place] < u'A' || key[place] > u'Z')
            return false;
        letters[place] = key[place] - u'A';
    }

    const CLayout layout(letters);
    const Digits digits = layout.Read(letters);
    Letters expected = letters;
    layout.Write(digits, expected);
    if (expected != letters)
        return false;

    number = 0;
    for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit)
        number = number * kLetters + *digit;
    return true;
}

}  // namespace velto
