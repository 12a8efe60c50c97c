/*
 * Builds small quota trees and turns them into bytes for the tests. The Add helpers fill a line or
 * question and hand it to the tree, which answers with a token that later calls use to find the
 * node again. GenderAndAge puts these together into one shared example, and Stored and Load pass a
 * tree through an archive in memory.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/archive.h"
#include "platform/file.h"
#include "quota/quota.h"
#include "support/printers.h"

namespace velto {

using QuotaType = CQuotaConstants::QuotaQuestionType;
using Kind = CQuota::SerializationType;
using Tokens = std::vector<int>;
/// A minimum and a maximum count.
using Targets = std::pair<int, int>;

/// Adds a question with its no-answer lines and gives its token.
inline int AddQuestion(CQuota& quota, int parent, int32_t code, QuotaType type = QuotaType::ClosedSingle)
{
    CQuotaQuestion question;
    question.SetCodeQuestion(code);
    question.SetQuestionType(type);
    // A refused question gives a negative number instead of a token, so a caller that expects
    // success should not use the result unchecked.
    return quota.AddQuestion(parent, question, true, -1, false);
}

inline int AddLine(CQuota& quota, int parent, int32_t code, int minimum, int maximum)
{
    CQuotaResponse line;
    line.SetCodeResponse(code);
    line.SetMinimumTargetCount(minimum);
    line.SetMaximumTargetCount(maximum);
    return quota.AddResponse(parent, line, false);
}

/// Adds the line with one percentage as its minimum and its maximum.
inline int AddWithPercentage(CQuota& quota, int parent, CQuotaResponse&& line, int32_t code, double percentage)
{
    // The line arrives as a reference to its base class, so a numeric line keeps its range. Taking
    // it by value would cut the range off.
    line.SetCodeResponse(code);
    line.SetMinimumTargetPercentage(percentage);
    line.SetMaximumTargetPercentage(percentage);
    return quota.AddResponse(parent, line, false);
}

inline int AddShare(CQuota& quota, int parent, int32_t code, double percentage)
{
    return AddWithPercentage(quota, parent, CQuotaResponse(), code, percentage);
}

inline int AddRange(CQuota& quota, int parent, double from, double to, double percentage)
{
    CQuotaResponseNumeric line;
    line.SetRangeMin(from);
    line.SetRangeMax(to);
    // Range lines share one code and differ by their ends alone, so a lookup by code cannot tell
    // them apart.
    return AddWithPercentage(quota, parent, std::move(line), CQuotaConstants::kRangeCode, percentage);
}

inline Targets TargetsOf(const CQuota& quota, int token)
{
    const CQuotaResponse* line = quota.FindResponse(token);
    // The pair of -99 stands for a token that has no line, which makes a comparison fail instead
    // of reading through null.
    return line ? Targets(line->GetMinimumTargetCount(), line->GetMaximumTargetCount()) : Targets(-99, -99);
}

inline CQuotaAllocation Allocation(int minimum, int maximum, int completed = 0)
{
    CQuotaAllocation allocation;
    allocation.SetMinimumTargetCount(minimum);
    allocation.SetMaximumTargetCount(maximum);
    allocation.SetCompletedCount(completed);
    return allocation;
}

inline std::string Stored(CQuota& quota, Kind kind = Kind::Questionnaire, int32_t agent = -1)
{
    CMemFile file;
    CArchive archive(&file, CArchive::Mode::Store);
    EXPECT_TRUE(quota.Serialize(archive, kind, agent));
    // The archive must be closed before the file gives up its bytes, or data still held in the
    // archive could be missing.
    archive.Close();
    return file.Detach();
}

/// False also when bytes are left over.
inline bool Load(CQuota& quota, const std::string& bytes, Kind kind = Kind::Questionnaire)
{
    CMemFile file(bytes);
    CArchive archive(&file, CArchive::Mode::Load);
    return quota.Serialize(archive, kind, -1) && archive.GetBytesLeft() == 0;
}

/// 200 interviews: half men and half women, the men half aged 18 to 35 and half 35 to 99.
struct GenderAndAge {
    static constexpr int32_t kGenderId = 1;
    static constexpr int32_t kAgeId = 2;
    static constexpr int32_t kManCode = 1;
    static constexpr int32_t kWomanCode = 2;

    GenderAndAge()
    {
        quota.SetMinimumTarget(200);
        // Tokens follow the order of these calls, and tests rely on it: gender has token 1 and man
        // has token 4. Inserting a node earlier would shift them.
        gender = AddQuestion(quota, 0, kGenderId);
        man = AddShare(quota, gender, kManCode, 50);
        woman = AddShare(quota, gender, kWomanCode, 50);
        // Age hangs below man alone, so its percentages are taken of his 100 interviews and young
        // and old get 50 each.
        age = AddQuestion(quota, man, kAgeId, QuotaType::Numeric);
        otherAge = quota.FindQuestion(age, true)->FindResponseByCode(CQuotaConstants::kOtherCode)->GetToken();
        young = AddRange(quota, age, 18, 35, 50);
        old = AddRange(quota, age, 35, 99, 50);
    }

    static CQuota::Category ManAged(double years)
    {
        // The ranges repeat those of young and old and must change together with them, since the
        // category stores the index of a range and not the age.
        return {{{kGenderId, {kManCode}}}, {{kAgeId, CQuota::Category::RangeIndexOf(years, {{18, 35}, {35, 99}})}}};
    }

    CQuota quota;
    // Tokens, not positions. One stops being valid once its node is removed or moved into a group.
    int gender, man, woman, age, otherAge, young, old;
};

}  // namespace velto
