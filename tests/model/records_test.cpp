/*
 * Checks how the small record types of the model look up texts, compare, convert units, keep keys,
 * sort and survive an archive. Several archive tests spell out the exact little-endian bytes of a
 * format version, because a load that mirrors a wrong save would still pass a RoundTrip. Text
 * appears there as MFC writes Unicode strings, with FFFEFF and a length before the characters. The
 * tree tests go through SortedItems, which turns rows into positions, sorts them and returns their
 * item numbers.
 */
#include <gmock/gmock.h>

#include <array>

#include "model/language.h"
#include "model/recordset_to_update.h"
#include "model/rect_double.h"
#include "model/revision.h"
#include "model/survey_tag.h"
#include "model/tree_position.h"
#include "model/version.h"
#include "support/archives.h"
#include "support/printers.h"

namespace velto {
namespace {

TEST(Language, TakesItsTextsFromTheTable)
{
    const CLanguage british(2057);
    EXPECT_EQ(british.GetName(), u"English (United Kingdom)");
    EXPECT_EQ(british.GetAbbreviation(), u"ENG");
    EXPECT_EQ(british.GetIETFName(), "en-GB");
    // The low 16 bits of a Windows locale id select the language and higher bits the sort order,
    // so 0x10407 must give the text of 0x0407.
    EXPECT_EQ(CLanguage(0x10407).GetAbbreviation(), u"DEU");
    EXPECT_EQ(CLanguage(3084).GetAbbreviation(), u"FRC");
    // Windows tells the scripts of one culture apart by their codes.
    EXPECT_EQ(CLanguage(0x081A).GetAbbreviation() + CLanguage(0x0C1A).GetAbbreviation(), u"SRLSRB");
    EXPECT_EQ(CLanguage(0x0C1A).GetIETFName(), "sr-CS");
    EXPECT_EQ(CLanguage(0x3FE).GetName(), u"");

    std::vector<std::unique_ptr<CLanguage>> all;
    CLanguage::GetWindowsLanguages(all);
    CLanguage::QuickSort(all);
    EXPECT_EQ(all.at(0)->GetName(), u"Afrikaans");
    for (const auto& language : all)
        EXPECT_EQ(language->GetAbbreviation().GetLength(), 3) << language->GetId();
}

TEST(Language, ArchivesItsCultureAndParentOnlyInNewerVersions)
{
    CLanguage language(1036);
    language.SetDefault(true);
    language.SetIETFName("fr-X");
    language.SetParentLanguageId(9);
    // 1036 is 0x040C, hence 0C040000. The default flag takes four bytes, the name has a two-byte
    // length and one byte per character, and the parent id 9 ends the record.
    EXPECT_EQ(Hex(StoredBytes(506, [&](auto& archive) { language.Serialize(archive); })),
              Hex(Bytes("0C040000 01000000 0400 'fr-X' 09000000")));
    for (const int32_t version : {505, 506}) {
        CLanguage loaded;
        RoundTrip(language, loaded, version);
        EXPECT_TRUE(loaded.IsDefault());
        EXPECT_EQ(loaded.GetAbbreviation(), u"FRA");
        // An archive of version 505 does not bring back the name that was set, so the loaded
        // language shows the table's name for 1036.
        EXPECT_EQ(loaded.GetIETFName(), version == 506 ? "fr-X" : "fr-FR");
    }
}

TEST(Revision, MergesComparesAndArchivesItsLists)
{
    CRevision revision(3, u"A", COleDateTime(2.0), u"6"), later;
    revision.SetQuestionsFromString(u"5;;-1;x;9");
    later.SetQuestionsFromString(u"9;2");
    later.ModifyRouting(4);
    revision.MergeRevision(later);
    // The 9 that both lists hold stays once, at its first place, and 2 is appended. The text
    // leaves out the -1, which the archive still holds as FFFFFFFF among four question ids.
    EXPECT_EQ(revision.GetQuestionsAsString(), u"5;9;2");
    // The date is a four-byte status followed by the double 2.0. Three lists with two-byte counts
    // come after it: four questions, an empty list and the routing 4. The design version 6 is not
    // part of version 504.
    EXPECT_EQ(Hex(StoredBytes(504, [&](auto& archive) { revision.Serialize(archive); })),
              Hex(Bytes("03000000 FFFEFF00 FFFEFF01 'A' 00 00000000 0000000000000040"
                        "0400 05000000 FFFFFFFF 09000000 02000000 0000 0100 04000000")));

    RoundTrip(revision, later, 505);
    EXPECT_EQ(later.GetDesignVersion(), u"6");
    later.SetDate(COleDateTime(2 + 0.4 / kSecondsPerDay));
    EXPECT_TRUE(later == revision);
    later.SetDate(COleDateTime(2 + 0.6 / kSecondsPerDay));
    EXPECT_FALSE(later == revision);
    later.SetDate(COleDateTime(5, COleDateTime::null));
    EXPECT_FALSE(later == revision);
    // Two null dates are equal whatever value lies beneath them, here 5 and 7, but a null date
    // differs from a valid one.
    revision.SetDate(COleDateTime(7, COleDateTime::null));
    EXPECT_TRUE(later == revision);
}

TEST(VersionAndTag, ArchiveTheirIdAndTextsButNotTheIdsOfOtherSystems)
{
    CVersion version;
    version.SetId(4);
    version.SetShortCaption(u"S");
    version.SetLongCaption(u"L");
    version.SetSubPopulationId(7);
    EXPECT_EQ(Hex(StoredBytes(601, [&](auto& archive) { version.Serialize(archive); })),
              Hex(Bytes("04000000 FFFEFF01 'S' 00 FFFEFF01 'L' 00")));
    CVersion readVersion;
    RoundTrip(version, readVersion, 601);
    EXPECT_EQ(std::tuple(readVersion.GetId(), readVersion.GetLongCaption(), readVersion.GetSubPopulationId()),
              std::tuple(4, CString(u"L"), 0));

    CSurveyTag tag;
    tag.SetCaption(u"C");
    tag.SetMarvoltId(12);
    CSurveyTag readTag;
    RoundTrip(tag, readTag, 601);
    EXPECT_EQ(std::tuple(readTag.GetCaption(), readTag.GetMarvoltId()), std::tuple(CString(u"C"), -1));
    EXPECT_EQ(CSurveyTag(tag).GetMarvoltId(), 12);
}

TEST(RectDouble, ConvertsBetweenTwipsAndPixels)
{
    CRectDouble rect;
    rect.FromRect({10, 20, 30, 60});
    EXPECT_EQ(rect, CRectDouble(150, 300, 300, 600));
    rect.Translate(-164, 14);
    // Each edge is converted on its own and cut toward zero: -14 / 15 gives 0, 314 / 15 gives 20,
    // 286 / 15 gives 19 and 914 / 15 gives 60. Rounding down would put the left edge at -1.
    EXPECT_EQ(rect.ToRect(), CRect(0, 20, 19, 60));

    const CRectDouble small(0, 0, 30, 45);
    EXPECT_EQ(std::pair(small.GetWidthInPixels(), small.GetHeightInPixels()), std::pair(2, 3));
    rect.SetRight(rect.GetLeft() - 15);
    EXPECT_EQ(rect.GetWidth(), -15);
}

TEST(RecordsetToUpdate, FindsAKeyOnlyWithAllItsPartsInOrder)
{
    CRecordsetToUpdate keys;
    EXPECT_FALSE(keys.IsModified());
    keys.AddKey({1, 2});
    keys.AddKey({3});
    EXPECT_TRUE(keys.IsModified());
    EXPECT_TRUE(keys.HasKey({1, 2}));
    EXPECT_FALSE(keys.HasKey({2, 1}));
    EXPECT_FALSE(keys.HasKey({1}));
    CDWordArray key{9};
    keys.GetKey(1, key);
    EXPECT_EQ(key, CDWordArray{3});
    EXPECT_THROW(keys.GetKey(2, key), CInvalidArgException);
}

/// Each row is an item, its parent and its predecessor.
std::vector<int64_t> SortedItems(const std::vector<std::array<int, 3>>& rows)
{
    std::vector<std::unique_ptr<CTreePosition>> positions;
    for (const auto& row : rows) {
        CTreePosition& position = *positions.emplace_back(std::make_unique<CTreePosition>());
        position.SetItemData(row[0]);
        position.SetChildOf(row[1]);
        position.SetAfterWhom(row[2]);
    }
    CTreePosition::Sort(positions);
    std::vector<int64_t> items;
    for (const auto& position : positions)
        items.push_back(position->GetItemData());
    return items;
}

TEST(TreePosition, SortsSoundAndDamagedTrees)
{
    // A parent or predecessor of -1 means none. Damaged rows must still give every item once, in a
    // fixed order. Among the orphans, 2 comes before 7 by item number, although 7 stands first in
    // the input; 3 follows its parent 7, and 8 with the parent -2 goes last. The stray brother 3
    // has an absent parent but still lands right behind its predecessor 1.
    const struct {
        const char* name;
        std::vector<std::array<int, 3>> rows;
        std::vector<int64_t> expected;
    } cases[] = {
        {"empty", {}, {}},
        {"sound", {{2, -1, 1}, {3, 1, -1}, {1, -1, -1}}, {1, 3, 2}},
        {"rivals", {{9, -1, -1}, {4, -1, -1}, {6, -1, 9}}, {9, 4, 6}},
        {"chains go by key", {{9, -1, -1}, {4, -1, 77}, {5, -1, 4}}, {4, 5, 9}},
        {"orphans, then set aside", {{8, -2, -1}, {7, 50, -1}, {3, 7, -1}, {2, 60, -1}, {9, -1, -1}}, {9, 2, 7, 3, 8}},
        {"stray brother", {{1, -1, -1}, {2, -1, 1}, {3, 50, 1}}, {1, 3, 2}},
        {"circle", {{1, 2, -1}, {2, 1, -1}}, {1, 2}},
    };
    for (const auto& row : cases)
        EXPECT_EQ(SortedItems(row.rows), row.expected) << row.name;
}

TEST(TreePosition, SortsATreeOfAnyDepth)
{
    std::vector<std::array<int, 3>> rows;
    // Builds one chain of 50000 levels, deepest item first, so that the input order is the reverse
    // of the expected one. A sort that called itself once per level would need as many nested
    // calls.
    for (int item = 49999; item >= 0; --item)
        rows.push_back({item, item - 1, -1});
    const std::vector<int64_t> items = SortedItems(rows);
    EXPECT_EQ(items.size(), rows.size());
    EXPECT_TRUE(std::ranges::is_sorted(items));
}

}  // namespace
}  // namespace velto
