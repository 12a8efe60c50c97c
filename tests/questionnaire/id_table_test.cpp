#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <random>

#include "questionnaire/id_table.h"

namespace velto {
namespace {

TEST(IdTable, AgreesWithAMapThroughAnyMixOfAddingAndRemoving)
{
    // Runs of neighbours, ids that share their low bits, and the extremes, so that probes wrap and removals shift.
    std::vector<int32_t> pool;
    for (int32_t id = -20; id < 60; ++id)
        pool.push_back(id);
    for (int32_t step = 1; step <= 64; ++step) {
        pool.push_back(step * 8);
        pool.push_back(step * 65'536);
        pool.push_back(-step * 1'024);
    }
    pool.push_back(std::numeric_limits<int32_t>::min());
    pool.push_back(std::numeric_limits<int32_t>::max());

    std::mt19937 random(7);
    CIdTable<int> table;
    std::map<int32_t, int> expected;
    for (int step = 0; step < 20'000; ++step) {
        const int32_t id = pool[random() % pool.size()];
        if (random() % 3 == 0) {
            table.Erase(id);
            expected.erase(id);
        } else {
            table.Emplace(id, step) += 1;
            expected.try_emplace(id, step).first->second += 1;
        }
        if (step % 97 != 0)
            continue;
        ASSERT_EQ(table.GetCount(), std::ssize(expected)) << step;
        for (const int32_t probe : pool) {
            const auto found = expected.find(probe);
            const int* value = table.Find(probe);
            ASSERT_EQ(value != nullptr, found != expected.end()) << step << " " << probe;
            if (value) {
                ASSERT_EQ(*value, found->second) << step << " " << probe;
            }
        }
    }
    table.Clear();
    EXPECT_EQ(table.Find(pool.front()), nullptr);
    EXPECT_EQ(table.Emplace(5, 3), 3);
}

TEST(IdTable, KeepsKeysThatShareAnIdApart)
{
    // As when the ids are hashes of texts kept elsewhere: a slot holds a key's number and a count, and seven ids, the
    // extremes among them, are shared by all keys, so that each probe passes over slots of other keys with its id.
    struct Counted {
        int key = 0;
        int count = 0;
    };
    const auto idOf = [](int key) {
        constexpr int32_t kIds[] = {
            0, 1, 9, -8, 4096, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
        return kIds[key % 7];
    };
    constexpr int kKeyCount = 150;

    std::mt19937 random(11);
    CIdTable<Counted> table;
    std::map<int, int> expected;
    for (int step = 0; step < 20'000; ++step) {
        const int key = static_cast<int>(random() % kKeyCount);
        const auto same = [key](const Counted& counted) { return counted.key == key; };
        if (random() % 3 == 0) {
            table.Erase(idOf(key), same);
            expected.erase(key);
        } else {
            table.Emplace(idOf(key), {key, step}, same).count += 1;
            expected.try_emplace(key, step).first->second += 1;
        }
        if (step % 97 != 0)
            continue;
        ASSERT_EQ(table.GetCount(), std::ssize(expected)) << step;
        for (int probe = 0; probe < kKeyCount; ++probe) {
            const auto found = expected.find(probe);
            const Counted* counted =
                table.Find(idOf(probe), [probe](const Counted& candidate) { return candidate.key == probe; });
            ASSERT_EQ(counted != nullptr, found != expected.end()) << step << " " << probe;
            if (counted) {
                ASSERT_EQ(counted->count, found->second) << step << " " << probe;
            }
        }
    }
}

}  // namespace
}  // namespace velto
