/*
 * Checks one answer entry: its response ids kept as text, the grouping of its states, its duration
 * and its archive layouts. The last test needs a questionnaire, because Serialize translates
 * between the positions an entry holds in memory and the ids in the archive. It compares the saved
 * bytes with a written-out layout and then loads that same layout, so both directions are tied to
 * the format and not just to each other.
 */
#include "model/reponse.h"

#include "model/sample_questions.h"
#include "routing/filtre.h"
#include "support/archives.h"

namespace velto {
namespace {

static_assert(sizeof(CReponse) <= 96, "An interview holds one entry for every question in every iteration.");

TEST(AnswerEntry, HoldsResponseIdsAsTextAndReportsOnlyRealChanges)
{
    CReponse entry;
    bool changed = false;
    entry.SetReponseAModalite(CDWordArray{4, static_cast<uint32_t>(kSemiOpenCode)}, changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(entry.GetReponse(), u"4;-3");
    // The form that returns a single id has no answer for two of them and gives kNoResponseCode.
    EXPECT_EQ(entry.GetReponseAModalite(), kNoResponseCode);

    std::vector<int32_t> ids{99};
    entry.GetReponseAModalite(ids);
    EXPECT_THAT(ids, testing::ElementsAre(4, kSemiOpenCode));
    // The flag is still true from the first call and has to be cleared to show that storing the
    // same ids does not raise it.
    changed = false;
    entry.SetReponseAModalite(ids, changed);
    EXPECT_FALSE(changed);
    entry.SetReponseAModalite(12, changed);
    EXPECT_EQ(entry.GetReponseAModalite(), 12);
}

TEST(AnswerEntry, GroupsItsStatesAndKeepsItsDurationFromGoingBelowZero)
{
    // The letters stand for: to fill, with information, readable, modifiable, skipped.
    const char* const expected[] = {"FM", "MS", "L", "IL", "FILM", "FILM", "ILMS"};
    for (int16_t state = 0; state < 7; ++state) {
        CReponse entry;
        entry.SetTypeReponse(static_cast<EntryState>(state));
        const std::string letters =
            std::string(entry.EstTypeReponseARemplir(), 'F') + std::string(entry.EstTypeReponseAvecInformation(), 'I') +
            std::string(entry.EstTypeReponseLisible(), 'L') + std::string(entry.EstTypeReponseModifiable(), 'M') +
            std::string(entry.EstTypeReponseSautee(), 'S');
        EXPECT_EQ(letters, expected[state]) << state;
    }

    CReponse entry;
    entry.SetDuration(-3.5);
    EXPECT_EQ(entry.GetDuration(), 0);
    // Only the setter stops at zero. An increment is added as it is, so 0 and -3.5 give -3.5.
    entry.IncrementDuration(-3.5);
    EXPECT_EQ(entry.GetDuration(), -3.5);
}

TEST_F(ModelInQuestionnaire, AnswerEntryNamesItsQuestionAndRoutingAsItsVersionDoes)
{
    Add({});
    Add({});
    auto routing = std::make_unique<CFiltre>();
    routing->SetCodeFiltre(40);
    m_questionnaire.AddFiltre(std::move(routing));

    CReponse entry;
    bool changed = false;
    // This is a position: the second question has the id 101, which the archive holds as 65000000.
    entry.SetNroQuestion(1);
    entry.SetTypeReponse(EntryState::Hidden);
    entry.SetReponse(u"7", changed);
    entry.SetReponseSource(2);
    entry.SetVisible(true);
    entry.SetFilteringResponse(3);
    entry.SetFiltreID(40);

    const std::string start = "65000000 0600 FFFEFF01 '7' 00 0000 FFFFFFFF 02000000 00000000 00000000 01000000";
    // Up to 501 the routing is stored as its two-byte position 0, in 506 and 601 as its id 40,
    // which is 28000000. The duration is absent in 310, a whole number in 501 and 601, and a
    // double in 506.
    const struct {
        int32_t version;
        const char* rest;
        double duration;
    } cases[] = {
        {310, "0300 0000 FFFEFF00", 0},
        {501, "0300 0000 FFFEFF00 02000000", 2},
        {601, "03000000 28000000 FFFEFF00 02000000", 2},
        {506, "03000000 28000000 0000000000000440", 2.5},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.version);
        const std::string bytes = Bytes(start + row.rest);
        entry.SetDuration(2.5);
        EXPECT_EQ(Hex(StoredBytes(row.version, [&](auto& archive) { entry.Serialize(archive, m_questionnaire); })),
                  Hex(bytes));
        CReponse loaded;
        LoadBytes(bytes, row.version, [&](auto& archive) { loaded.Serialize(archive, m_questionnaire); });
        // Gives the entry the duration that this version can hold, so that the comparison covers
        // all the other fields. The next pass sets 2.5 again.
        entry.SetDuration(row.duration);
        EXPECT_TRUE(loaded == entry);
    }

    // No question has the position 9999, so it must come back as -1. The missing routing has to
    // stay -1 in a version that stores positions, where 0 would name the first routing.
    entry.SetNroQuestion(9999);
    entry.SetFiltreID(-1);
    const auto serialize = [&](CArchiveVersion& archive) { entry.Serialize(archive, m_questionnaire); };
    LoadBytes(StoredBytes(501, serialize), 501, serialize);
    EXPECT_EQ(entry.GetNroQuestion(), -1);
    EXPECT_EQ(entry.GetFiltreID(), -1);
}

}  // namespace
}  // namespace velto
