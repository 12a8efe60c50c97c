/*
 * Checks what becomes of a source questionnaire's resources when they are merged into a target,
 * and how text files are read. The merge tests build both questionnaires in memory, call
 * AddResources, and compare the map it fills, source index to target index, with the resources the
 * target then holds. The target's own resources keep their indexes, so added ones are read from
 * the first index after them.
 */
#include <memory>
#include <string>

#include "foundation/static_tools.h"
#include "merge_fixture.h"
#include "model/media_resource.h"
#include "questionnaire/questionnaire.h"
#include "support/package_builder.h"
#include "support/temporary_folder.h"

namespace velto::merge_test {
namespace {

using namespace std::string_literals;

TEST(MergeTextFiles, AreReadInEitherEncodingAndRefusedWhenBinary)
{
    const TemporaryFolder folder;
    const std::string japanese = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";  // three characters of three bytes
    std::string longJapanese;
    for (int i = 0; i < 20; ++i)
        longJapanese += japanese;
    // The s suffix keeps the bytes after a zero, where a plain literal would end, and the split
    // after \xFE keeps the A from being read as another hex digit. The 180 bytes of longJapanese
    // hold no ASCII and must still pass as text, while one zero among 100 bytes is refused.
    const struct {
        std::string bytes;
        bool read;
        CString text;
    } cases[] = {
        {"caf\xC3\xA9", true, u"caf\u00E9"},
        {"\xFF\xFE"
         "A\0B\0"s,
         true, u"AB"},
        {"\xFF\xFE"
         "A\0\0\0B\0"s,
         true, u"A"},
        {"abcd\0efgh\x01"s, true, u"abcd"},  // ten bytes are never too few
        {longJapanese, true, u"\u65E5\u672C\u8A9E\u65E5"},
        {"abcde\0"s + std::string(94, 'x'), false, u"abcde"},
    };
    for (const auto& [bytes, read, text] : cases) {
        CString result;
        CString error;
        EXPECT_EQ(CMergeQuestionnaire::ReadTextFile(folder.Write(u"file.txt", bytes), result, error), read) << bytes;
        if (read)
            EXPECT_EQ(result.Left(text.GetLength()), text);
        else
            EXPECT_EQ(error, u"Error converting file to string (may contain binary data)");
    }
    CString result;
    CString error;
    EXPECT_FALSE(CMergeQuestionnaire::ReadTextFile(folder.PathOf(u"missing.txt"), result, error));
    EXPECT_FALSE(error.IsEmpty());
}

TEST(MergeResourceCodes, FollowTheHighestCode)
{
    CQuestionnaire questionnaire;
    EXPECT_EQ(Merger::FindUniqueResourceCode(questionnaire), 1);
    // The highest code counts, not the last one added or the number of resources: 7 + 1 = 8.
    for (const int code : {3, 7, 0}) {
        auto resource = std::make_shared<CMediaResource>();
        resource->SetCode(code);
        questionnaire.AddResource(resource);
    }
    EXPECT_EQ(Merger::FindUniqueResourceCode(questionnaire), 8);
}

// The returned reference relies on the questionnaire sharing ownership, since the local pointer
// ends with this function.
CMediaResource& AddResource(CQuestionnaire& survey, const CString& path, int code = 0, const CString& name = {})
{
    auto resource = std::make_shared<CMediaResource>();
    resource->SetPath(path);
    resource->SetCode(code);
    resource->SetName(name);
    resource->SetType(ResourceType::Image);
    survey.AddResource(resource);
    return *resource;
}

TEST(MergeResources, ReuseTheSameFileAndAddTheOthersWithSharedCodes)
{
    CQuestionnaire target;
    AddResource(target, u"img/logo.png", 7);
    AddResource(target, u"img/logo1.png");
    CQuestionnaire source;
    AddResource(source, u"C:\\other\\Logo.PNG", 7);
    AddResource(source, u"new.png", 3);
    AddResource(source, u"other.gif", 3);
    AddResource(source, u"y/logo1.png", 5).SetFile({'x'});

    CMergeQuestionnaire::ResourceMap resources;
    // Files match by name, whatever their folder or case, so Logo.PNG maps to index 0. LOGO1.png
    // is in the list of names to duplicate, so y/logo1.png is added although the target has that
    // name. new.png and other.gif share code 3 and so share the next free code, 8; the duplicate
    // then gets 9.
    ASSERT_TRUE(Merger().AddResources(target, source, u"a.gif,LOGO1.png", resources, {}, false, nullptr));
    EXPECT_EQ(resources, (CMergeQuestionnaire::ResourceMap{{0, 0}, {1, 2}, {2, 3}, {3, 4}}));
    ASSERT_EQ(target.GetResourceCount(), 5);
    EXPECT_EQ(target.GetResource(2).GetCode(), 8);
    EXPECT_EQ(target.GetResource(3).GetCode(), 8);
    const CMediaResource& duplicate = target.GetResource(4);
    // The duplicate takes the folder of the target's file, img and not y, and the new number goes
    // into its name too.
    EXPECT_EQ(duplicate.GetPath() + u"|" + duplicate.GetName(), u"img/logo2.png|logo2");
    EXPECT_EQ(duplicate.GetCode(), 9);
    EXPECT_EQ(duplicate.GetFileSize(), 1);
    EXPECT_EQ(target.GetResource(0).GetFileSize(), 0);
}

// Each duplicate is numbered past the titles of every resource added before it, duplicates or not, whatever the
// case of the extension.
TEST(MergeResources, NumberEachDuplicatePastTheTitlesAddedBeforeIt)
{
    CQuestionnaire target;
    AddResource(target, u"img/logo.png");
    AddResource(target, u"img/logo1.png");
    CQuestionnaire source;
    for (const char16_t* path : {u"a/logo.png", u"logo3.png", u"b/LOGO.png", u"c/logo.PNG"})
        AddResource(source, path);

    CMergeQuestionnaire::ResourceMap resources;
    ASSERT_TRUE(Merger().AddResources(target, source, u"logo.png", resources, {}, false, nullptr));
    CString paths;
    for (int index = 2; index < target.GetResourceCount(); ++index)
        paths += target.GetResource(index).GetPath() + u" ";
    // a/logo.png becomes logo2; logo3.png is not listed and keeps its name, so b/LOGO.png goes on
    // at 4 and c/logo.PNG at 5. The folder comes from the target, the letter case from the source.
    EXPECT_EQ(paths, u"img/logo2.png logo3.png img/LOGO4.png img/logo5.PNG ");
}

/// Packages with another version or code have other bytes.
CMediaResource& AddControl(CQuestionnaire& survey, const std::string& version, int code)
{
    // Version 1.2 writes 1.24 into the file under code 4 and 1.29 under code 9, so equal versions
    // still differ in bytes and an unwanted update would show.
    CMediaResource& control = PackageBuilder::Control("Slider")
                                  .Info("<version>" + version + "</version>")
                                  .File("version.txt", version + std::to_string(code))
                                  .AddTo(survey);
    control.SetPath(u"controls/slider.qmc");
    control.SetCode(code);
    control.SetCheckSum(CStaticTools::GetChecksumForMemory(control.GetFile(), control.GetFileBytes().size()));
    return control;
}

TEST(MergeResources, UpdateAPackageOnlyFromANewerVersion)
{
    struct Reporter : Merger {
        void HandleUpdateResource(const CMediaResource&) override { ++updates; }
        int updates = 0;
    };
    // Versions compare number by number: 1.10 is newer than 1.2 because 10 is more than 2, though
    // as text it would sort first, and 1.1.5 is older despite its third part.
    for (const auto& [version, updated] :
         {std::pair{"1.2", false}, std::pair{"1.1.5", false}, std::pair{"1.10", true}}) {
        CQuestionnaire target;
        const CMediaResource& present = AddControl(target, "1.2", 4);
        CQuestionnaire source;
        const CMediaResource& offered = AddControl(source, version, 9);
        Reporter reporter;
        CMergeQuestionnaire::ResourceMap resources;
        EXPECT_TRUE(reporter.AddResources(target, source, {}, resources, {}, false, nullptr));
        EXPECT_EQ(resources, (CMergeQuestionnaire::ResourceMap{{0, 0}}));
        EXPECT_EQ(reporter.updates, updated ? 1 : 0) << version;
        // An update replaces the bytes of the existing object, which keeps the target's code.
        EXPECT_EQ(present.GetCode(), 4);
        EXPECT_EQ(present.GetFileBytes() == offered.GetFileBytes(), updated) << version;
    }
}

TEST(MergeResources, FindDashedNamesAmongTheTargetsAndLeaveOutWhatIsNotNeeded)
{
    CQuestionnaire target;
    AddResource(target, u"a.png", 0, u"Other");
    AddResource(target, u"b.png", 0, u"Brand");
    CQuestionnaire source;
    AddResource(source, u"z.png", 0, u"-Brand");
    AddResource(source, u"unneeded.png", 0, u"-Missing");

    CMergeQuestionnaire::ResourceMap resources;
    const CMergeQuestionnaire::IdSet needed{source.GetResource(0).GetId()};
    // -Brand is looked up by name without its dash and finds index 1, although the paths differ.
    // The resource outside the needed set maps to -1 without an error.
    EXPECT_TRUE(Merger().AddResources(target, source, {}, resources, {}, true, &needed));
    EXPECT_EQ(resources, (CMergeQuestionnaire::ResourceMap{{0, 1}, {1, -1}}));
    // With no set given, -Missing is needed too, and finding no target for it fails the merge.
    EXPECT_FALSE(Merger().AddResources(target, source, {}, resources, {}, true, nullptr));
    EXPECT_EQ(target.GetResourceCount(), 2);
}

}  // namespace
}  // namespace velto::merge_test
