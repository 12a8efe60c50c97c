/*
 * Checks that quota trees survive being stored and read back in each format they support: binary
 * archives in three kinds, a zipped client blob, XML, and the old text string, with JSON and the
 * change report checked as output only. A test builds a tree through the fixtures or reads fixed
 * bytes or text, then looks at nodes by token and, where the format can be written, compares what
 * is written again. Tokens matter throughout, because a reader may keep them, number nodes afresh
 * or extend the numbering. Failed reads are tested as well, since what is left in the object
 * afterwards is part of the behaviour.
 */
#include <algorithm>

#include "foundation/data_object.h"
#include "platform/markup.h"
#include "platform/zip.h"
#include "quota_trees.h"
#include "support/archives.h"

namespace velto {
namespace {

using View = CQuota::AllocationType;

/// With a group, agents and counts.
struct RichTree : GenderAndAge {
    RichTree()
    {
        // The token is kept because tests need it to find the group again, both here and in copies
        // read from an archive.
        group = quota.AddGroup(u"Adults", {young, old});
        // Agent 4 gets a face range of 20 to 30 and, on the next line, a web range of 0 to 10. The
        // two differ on purpose in value, so a test can tell which allocation was used: a cut with
        // targets 20 and 30 came from the face one. The third argument is the completed count.
        quota.SetAllocationForFaceAgent(4, Allocation(20, 30, 3), true, true);
        quota.SetAllocationForWebAgent(4, Allocation(0, 10), true, true);
        quota.FindResponse(man)->SetAllocationForFaceAgent(4, Allocation(8, 9, 2), true, true);
        quota.UpdateInterviewCounts(ManAged(20), 1, 5, 2);
        quota.UpdateCountsAndPercentages();
    }

    int group;
};

CString Xml(const CQuota& quota, View view = View::Quota, int32_t agent = 0)
{
    CString text;
    quota.ToXML(text, view, agent);
    return text;
}

// View and agent are passed as variables because FromXML writes back through them; another test
// sees the view change from Web to Quota. They are dropped here, so callers learn only whether the
// read succeeded.
bool ReadXml(CQuota& quota, const CString& text)
{
    View view = View::Quota;
    int32_t agent = 0;
    return quota.FromXML(text, nullptr, view, agent);
}

TEST(QuotaArchive, TheFullFormComesBackEqualAndNoPartOfItLoads)
{
    RichTree t;
    const std::string bytes = Stored(t.quota);
    CQuota copy;
    // Besides preparing the comparison, this fills the copy with nodes. The first failing load
    // below therefore has an old tree to drop, and FindResponse(2) would still find a node if it
    // were kept.
    ASSERT_TRUE(Load(copy, bytes));
    CString report;
    EXPECT_TRUE(CQuota::CompareTree(t.quota, copy, report)) << report;
    EXPECT_EQ(Stored(copy), bytes);
    EXPECT_EQ(copy.FindResponse(t.group)->GetResponseShortCaption(), u"Adults");
    for (const Kind kind : {Kind::Questionnaire, Kind::Client, Kind::Interview}) {
        const std::string stored = Stored(t.quota, kind);
        // Tries each proper prefix, starting with the empty one and stopping one byte short of the
        // whole. Each must be refused, and afterwards response 2 must be absent, so a reader that
        // fails late may not leave the nodes it had already built.
        for (size_t size = 0; size < stored.size(); ++size) {
            ASSERT_FALSE(Load(copy, stored.substr(0, size), kind)) << size;
            ASSERT_EQ(copy.FindResponse(2), nullptr);
        }
    }
    EXPECT_FALSE(copy.DeSerializeClient({1, 2, 3}));
}

TEST(QuotaArchive, ReadsVersion5OfTheFullForm)
{
    const std::string bytes =
        Bytes("0500 02000000 01000000 01 00 01000000 00 01 03000000"
              "64000000 02000000 FFFFFFFF 0000000000805B40"
              "01000000 04000000 0A000000 000000000000F0BF 00 14000000 000000000000F0BF 00 03000000 01000000"
              "00000000"
              "05000000 06000000 07000000 08000000 09000000 0A000000 0B000000 0C000000 0D000000"
              "0E000000 0F000000 10000000 11000000"
              "01000000 00000000 01000000 0C000000 02000000 FFFEFF01 'x' 00 0200 0300 01000000"
              "00000000 01000000 02000000 07000000 FFFEFF01 'M' 00"
              "02000000 FFFFFFFF 0000000000003940 01000000 1E000000 000000000000F0BF"
              "00000000 01000000 05000000 FFFFFFFF 0000000000004940 01 02000000 000000000000F0BF 00 01000000 00000000"
              "0100 00000000"
              "15000000 16000000 17000000 18000000 19000000 1A000000 1B000000 1C000000 1D000000"
              "1E000000 1F000000 20000000 21000000 00000000 00000000");
    CQuota quota;
    ASSERT_TRUE(Load(quota, bytes));
    EXPECT_TRUE(quota.IsIncludeRunning() && !quota.IsSingleTarget() && quota.IsSaveRunningCounts());
    EXPECT_EQ(quota.GetDefaultAllowOverQuota(), CQuotaConstants::AllowOverQuotaType::Always);
    // The maximum is held as a percentage here, so the count getter called with false gives -1 and
    // not a number worked out from the 110 percent checked on the next line.
    EXPECT_EQ(Targets(quota.GetMinimumTarget(), quota.GetMaximumTargetCount(false)), Targets(100, -1));
    EXPECT_EQ(quota.GetMaximumTargetPercentage(false), 110.0);
    CQuotaAllocation face = Allocation(10, 20, 3);
    // The completed count goes in through Allocation, but the incompleted count needs its own
    // setter before the whole allocation can be compared with the loaded one.
    face.SetIncompletedCount(1);
    EXPECT_EQ(*quota.GetAllocationForFaceAgent(4), face);
    EXPECT_EQ(quota.GetCompletedCount(), 5);
    EXPECT_EQ(quota.GetAllocatedForWebMaximumCount(), 17);

    const CQuotaQuestion& question = *quota.GetQuestion(0);
    EXPECT_EQ(question.GetQuestionType(), QuotaType::ClosedMultiple);
    EXPECT_EQ(question.GetQuestionImport(), u"x");
    EXPECT_EQ(question.GetQuestionClosedImportType(), 3);
    const CQuotaResponse& line = *quota.FindResponse(2);
    EXPECT_EQ(line.GetResponseShortCaption(), u"M");
    EXPECT_EQ(line.GetMinimumTargetPercentage(), 25.0);
    EXPECT_EQ(line.GetMaximumTargetCount(), 30);
    EXPECT_EQ(line.GetPriority(), 1);
    EXPECT_EQ(line.GetReservedCount(), 26);
    EXPECT_EQ(line.GetAllocatedForWebMaximumCount(), 33);
    const CQuotaAllocation& web = *line.GetAllocationForWebAgent(5);
    // Minimum and maximum choose between count and percentage independently: this allocation has a
    // percentage minimum of 50 beside a maximum that is a count.
    EXPECT_TRUE(web.IsMinimumTargetPercentage() && !web.IsMaximumTargetPercentage());
    EXPECT_EQ(web.GetMinimumTargetPercentage(), 50.0);
    EXPECT_EQ(web.GetCompletedCount(), 1);
    // Writing must give back the same bytes, so a change to the written layout shows up here even
    // if reading still works. Comparing both sides through Hex keeps the two in the same form.
    EXPECT_EQ(Hex(Stored(quota)), Hex(bytes));
    // Numbering goes on after the loaded nodes. Response 2 is in the tree already, so the next
    // question gets token 3; a counter that restarted would hand out a token in use.
    EXPECT_EQ(AddQuestion(quota, 0, 9), 3);
}

TEST(QuotaArchive, TheClientBlobHoldsOneZippedEntryOfAnyName)
{
    RichTree t;
    const std::string bytes = Stored(t.quota, Kind::Client);
    CByteArray blob;
    ASSERT_TRUE(t.quota.SerializeClient(blob));
    const std::unique_ptr<CZipReader> unzipped = CZipReader::OpenMemory(blob);
    ASSERT_TRUE(unzipped && unzipped->GetEntries().size() == 1);
    EXPECT_EQ(unzipped->GetEntries()[0].name, u"data");
    // The zipped entry is exactly the client archive, with nothing around it. That is why the
    // second half of the test can build an equally valid blob by zipping the same bytes itself.
    EXPECT_EQ(unzipped->Unzip(0), CByteArray(bytes.begin(), bytes.end()));

    CQuota client;
    ASSERT_TRUE(client.DeSerializeClient(blob));
    // The client form leaves out some of the full form: there are no face allocations, and the
    // group's caption comes back empty. Its name survives only through AsGroup, whereas the full
    // form also gives it as the short caption.
    EXPECT_TRUE(client.GetAllocationForFace().empty());
    EXPECT_EQ(client.FindResponse(t.group)->GetResponseShortCaption(), u"");
    EXPECT_EQ(client.FindResponse(t.group)->AsGroup()->GetName(), u"Adults");
    // A zip may lose the last bytes of its end record and keep every entry whole.
    for (size_t size = 0; size < blob.size(); ++size) {
        // A fresh object for each prefix means that nothing from an earlier, longer or shorter
        // read can make the comparison pass. A shortened blob may be accepted, but then it has to
        // yield the same tree as the whole one.
        CQuota truncated;
        if (truncated.DeSerializeClient(CByteArray(blob.begin(), blob.begin() + size))) {
            ASSERT_EQ(Stored(truncated, Kind::Client), Stored(client, Kind::Client)) << size;
        }
    }

    CZipWriter zip;
    // The entry is called quota here and data in the blob made by SerializeClient. Both must load,
    // so the reader cannot depend on the entry name.
    ASSERT_TRUE(zip.AddBytes(u"quota", CByteArray(bytes.begin(), bytes.end())));
    const std::optional<CByteArray> renamed = zip.Finish();
    ASSERT_TRUE(renamed);
    CQuota other;
    ASSERT_TRUE(other.DeSerializeClient(*renamed));
    EXPECT_EQ(Stored(other, Kind::Client), Stored(client, Kind::Client));
}

TEST(QuotaArchive, ReadsVersion1OfTheClientForm)
{
    CQuota quota;
    // This form leaves the root's reserved count alone: the 9 set here is still expected after the
    // load. The line's reserved count is expected to be 0, as that node is created by the load.
    quota.SetReservedCount(9);
    ASSERT_TRUE(Load(quota,
                     Bytes("0100 02000000 01000000 00 01 03000000"
                           "C8000000 01000000 FA000000 000000000000F0BF"
                           "01000000 02000000 03000000 04000000 05000000 06000000 07000000 08000000"
                           "00000000 00000000 00000000 00000000 01000000"
                           "00000000 01000000 0C000000 02000000 FFFEFF01 'x' 00 0200 01000000"
                           "05000000 01000000 02000000 07000000 02000000 0000000000003940 07000000 0500 01000000"
                           "0B000000 0C000000 0D000000 0E000000 0F000000 10000000 11000000 12000000"
                           "00000000 00000000 00000000 00000000 00000000 00000000"),
                     Kind::Client));
    const auto counts = [](const QuotaCounts& c) {
        return std::vector{c.completed,    c.appointmentsInQuota,   c.running,         c.reserved, c.incompleted,
                           c.appointments, c.availableForTelephony, c.availableForWeb, c.available};
    };
    // Only the fourth value, reserved, is out of sequence; the others run from 1 to 8 so that
    // swapped fields are noticed. The line below differs in order: its incompleted 13 and
    // appointments 14 come before its running 15, while the root has running 3 before incompleted
    // 4.
    EXPECT_EQ(counts(quota.GetCounts()), (std::vector{1, 2, 3, 9, 4, 5, 6, 7, 8}));
    EXPECT_TRUE(quota.IsSingleTarget() && !quota.IsIncludeRunning());
    EXPECT_EQ(quota.GetMaximumTargetPercentage(false), 125.0);
    EXPECT_EQ(quota.GetQuestion(0)->GetQuestionImport(), u"x");
    // An import type of -1 is what a question has when this version supplies none; the full form
    // test reads 3 from its own data.
    EXPECT_EQ(quota.GetQuestion(0)->GetQuestionClosedImportType(), -1);
    EXPECT_EQ(TargetsOf(quota, 2), Targets(50, CQuotaConstants::kUnlimited));
    EXPECT_EQ(counts(quota.FindResponse(2)->GetCounts()), (std::vector{11, 12, 15, 0, 13, 14, 16, 17, 18}));
}

// Shared start of the interview streams. It covers the root only, so each test appends its own
// questions and responses.
const std::string kInterviewRoot = "0500 01 00 01000000 00 00 02000000 0A000000 01000000 0C000000 0000000000005E40"
                                   "01000000 02000000 03000000 04000000";

TEST(QuotaArchive, ReadsAndWritesVersion5OfTheInterviewForm)
{
    const std::string bytes =
        Bytes(kInterviewRoot + "01000000 00000000 01000000 0C000000 01000000"
                               "01000000 01000000 02000000 01000000 05000000 00000000 0300 02000000"
                               "06000000 00000000 01000000"
                               "02000000 02000000 04000000 FDFFFFFF 0000000000003240 0000000000804140"
                               "00000000 01000000 07000000 0300 02000000 06000000 01000000 00000000 00000000"
                               "00000000");
    CQuota quota;
    ASSERT_TRUE(Load(quota, bytes, Kind::Interview));
    EXPECT_EQ(quota.GetReservedCount(), 4);
    EXPECT_TRUE(quota.GetQuestion(0)->IsNumeric());
    EXPECT_EQ(quota.FindResponse(4)->AsRange()->GetRangeMax(), 35.0);
    EXPECT_EQ(TargetsOf(quota, 4), Targets(0, 7));
    // The interview form must also be written byte for byte as it was read, range response and
    // nested question included.
    EXPECT_EQ(Hex(Stored(quota, Kind::Interview)), Hex(bytes));
}

TEST(QuotaArchive, NodesAddedAfterALoadGetTokensOfTheirOwn)
{
    RichTree t;
    for (const Kind kind : {Kind::Questionnaire, Kind::Client, Kind::Interview}) {
        CQuota copy;
        ASSERT_TRUE(Load(copy, Stored(t.quota, kind), kind));
        // Adds at two depths, a question with a line under the root and a question under the first
        // loaded response, because both draw on the numbering that the load must have moved past
        // the stored tokens.
        AddLine(copy, AddQuestion(copy, 0, 99), 1, 0, 0);
        AddQuestion(copy, copy.GetQuestion(0)->GetResponse(0)->GetToken(), 98, QuotaType::Numeric);
        std::vector<int> tokens;
        copy.GetAllTokens(tokens);
        // adjacent_find only sees equal neighbours, so the tokens have to be sorted for a repeated
        // one to be found.
        std::ranges::sort(tokens);
        const auto twice = std::ranges::adjacent_find(tokens);
        // The streamed part runs only when the expectation fails. Then twice points at a repeated
        // token, so the end iterator is not dereferenced when all tokens differ.
        EXPECT_TRUE(twice == tokens.end()) << "kind " << static_cast<int>(kind) << ", token " << *twice;
    }
}

TEST(QuotaArchive, SurvivesEndlessNestingAndCircularParents)
{
    // A group that names itself as its parent, with one member.
    const std::string group = "01000000 02000000 02000000 00000000 00000000 0300 02000000 00000000 00000000";
    // Builds a question holding the given number of groups, one inside the other. The zero bytes
    // at the end grow with the depth, so a deep stream is as complete as a shallow one. All groups
    // come from the same text and thus share one token and one parent.
    const auto nested = [&](int groups) {
        std::string hex = kInterviewRoot + "01000000 00000000 01000000 0C000000";
        for (int i = 0; i < groups; ++i)
            hex += "01000000" + group;
        return Bytes(hex) + std::string(4 * (groups + 1), '\0');
    };
    CQuota quota;
    // The limit lies between 999 and 1000 groups. Both streams are built alike, so the refusal
    // comes from the depth and not from missing data.
    EXPECT_FALSE(Load(quota, nested(1000), Kind::Interview));
    ASSERT_TRUE(Load(quota, nested(999), Kind::Interview));
    std::list<int> path;
    // Following parents upwards from token 2 leads back to token 2. These three calls have to give
    // up and report nothing found or false instead of walking the circle forever.
    EXPECT_EQ(quota.FindQuestionForResponse(2), nullptr);
    EXPECT_FALSE(quota.GetTokenPath(2, false, path));
    EXPECT_FALSE(quota.CheckAllParentsImported(2));
}

TEST(QuotaArchive, TheCutForAnAgentHoldsItsAllocations)
{
    RichTree t;
    CQuota cut;
    ASSERT_TRUE(Load(cut, Stored(t.quota, Kind::Client, 4), Kind::Client));
    // In the cut the agent's allocation takes the place of the node's own targets: 20 to 30 with 3
    // completed at the root, 8 to 9 with 2 completed for the man. The woman has no allocation for
    // agent 4, which gives 0 and 0, not her targets from the full tree.
    EXPECT_EQ(Targets(cut.GetMinimumTarget(), cut.GetMaximumTargetCount(false)), Targets(20, 30));
    EXPECT_EQ(cut.GetCompletedCount(), 3);
    EXPECT_EQ(TargetsOf(cut, t.man), Targets(8, 9));
    EXPECT_EQ(cut.FindResponse(t.man)->GetCompletedCount(), 2);
    EXPECT_EQ(TargetsOf(cut, t.woman), Targets(0, 0));
}

TEST(QuotaReaders, ForgetTheNodesThatTheyReplace)
{
    GenderAndAge t;
    CQuota& quota = t.quota;
    // Looks the node up before the reload, so that anything the lookup remembers would point to a
    // replaced node. Comparing with the node reached through its question then shows that the
    // lookup finds the current one.
    ASSERT_NE(quota.FindResponse(2), nullptr);
    ASSERT_TRUE(Load(quota, Stored(quota)));
    EXPECT_EQ(quota.FindResponse(2), quota.GetQuestion(0)->GetResponse(0));
    quota.SetOldQuotaString(u"x;9@1@0", false, false);
    EXPECT_EQ(quota.FindResponse(2), quota.GetQuestion(0)->GetResponse(0));
    // A document with another root tag is refused before the tree is touched: question 9 from the
    // old string is still there.
    EXPECT_FALSE(ReadXml(quota, u"<Other/>"));
    EXPECT_TRUE(quota.IsContainsQuestion(9));
    ASSERT_TRUE(ReadXml(quota, Xml(quota)));
    // The XML read replaces the tree again, and this time no node has token 2. A remembered entry
    // would return the node that was just replaced.
    EXPECT_EQ(quota.FindResponse(2), nullptr);
}

TEST(QuotaXml, ReadsWhatCanBeAddedAndWritesItBack)
{
    // Not everything here is taken over. The second range, 1 to 2, overlaps 0 to 1.5 and is
    // missing from the output together with its nested question, as is the question of type 0.
    // Token 7 is not kept either: the question is written with token 1.
    CMarkup xml(uR"(<Header><Quota MinTarget="100" MaxTarget="-1" Revision="3" AppCount="2">
        <Question Token="7" Type="3" Code="5">
          <Response Type="1" Name="G" MinTarget="40" Priority="1">
            <Response Type="2" Code="-3" RangeMin="0" RangeMax="1.5" MaxTarget="9" Completed="4"/>
          </Response>
          <Response Type="2" Code="-3" RangeMin="1" RangeMax="2"><Question Type="1" Code="6"/></Response>
        </Question>
        <Question Type="0" Code="8"><Response Code="1"/></Question>
        </Quota></Header>)");
    CQuota quota;
    // Starts from values other than the result, so the check below proves that the reader sets the
    // view itself.
    View view = View::Web;
    int32_t agent = 1;
    ASSERT_TRUE(quota.FromXML(xml, nullptr, view, agent, false));
    EXPECT_EQ(xml.GetTagName(), u"Header");
    EXPECT_EQ(view, View::Quota);
    // A response's MinTarget is read as a percentage, while the root's 100 is a count. The root's
    // MaxTarget of -1 is written back as 2147483647.
    EXPECT_EQ(quota.FindResponse(2)->GetMinimumTargetPercentage(), 40.0);
    EXPECT_NE(quota.FindResponse(4)->GetLineState(), 0);
    // Parsing the expected text and taking GetDoc gives it the same form as the real output, so
    // single quotes can be used here for readability.
    const CMarkup expected(
        u"<Quota IncludeRunning='0' SingleTarget='0' InterviewQuotaType='0' Revision='3' ShowQuotaInVeltoClient='0' "
        "MinTarget='100' MaxTarget='2147483647' Completed='0' AppCount='2'><Question Token='1' Type='3' Code='5'>"
        "<Response Token='2' Priority='1' Type='1' Name='G' MinTarget='40' Completed='0'>"
        "<Response Token='4' Type='2' Code='-3' RangeMin='0' RangeMax='1.5' MaxTarget='9' Completed='4'/>"
        "</Response></Question></Quota>");
    EXPECT_EQ(Xml(quota), expected.GetDoc());
}

TEST(QuotaXml, AnAgentsViewHoldsOnlyItsAllocations)
{
    RichTree t;
    const CString face = Xml(t.quota, View::Face, 4);
    EXPECT_TRUE(face.Contains(uR"(MinTarget="20" MaxTarget="30" Completed="3" Type="1" Agent="4")")) << face;
    EXPECT_TRUE(face.Contains(uR"(Code="1" MinTarget="8" MaxTarget="9" Completed="2")")) << face;
    EXPECT_FALSE(face.Contains(u"RunningCount"));
    // Agent 4 does have a web allocation, yet the web view gives the same text as the plain quota
    // view; only the face view is cut down to the agent.
    EXPECT_EQ(Xml(t.quota, View::Web, 4), Xml(t.quota));
}

TEST(QuotaJson, DescribesEveryLevel)
{
    CQuota quota;
    quota.SetUpdateStateLocked(true);
    quota.SetMinimumTarget(200);
    quota.SetCompletedCount(20);
    quota.SetRunningCount(1);
    CQuotaQuestion question;
    question.SetCodeQuestion(5);
    CQuotaResponse& line =
        *quota.FindResponse(AddRange(quota, quota.AddQuestion(0, question, false, -1, false), 1, 2.5, 25));
    line.SetMaximumTargetCount(60);
    line.SetCompletedCount(12);
    line.SetAppointmentInQuotaCount(5);
    CDataObject json;
    quota.ToJson(json);
    CString text = json.ToJson();
    // Dropping the quotes keeps the expected text readable, but strings and numbers then look
    // alike and an empty string shows as nothing after the colon.
    text.Remove(u'"');
    // The root has 200 - 20 = 180 available, and 179 for telephony after the running interview.
    // The line's minimum is 25 percent of 200, or 50, so 50 - 12 = 38 are available despite the
    // maximum of 60. Its 5 appointments lower telephony to 33 and raise the observed count to 12 +
    // 5 = 17.
    EXPECT_EQ(text,
              u"{AppointmentsCount:0,AppointmentsInQuotaCount:0,AvailableContactsCount:180,"
              "AvailableContactsForTelephonyCount:179,AvailableContactsForWebCount:0,IncludeRunningInterviews:true,"
              "InterviewQuotaType:1,InterviewsCompletedCount:20,InterviewsIncompletedCount:0,InterviewsRunningCount:1,"
              "LineState:0,MaximumTargetPercentage:100,MaximumTargetType:2,MinimumTargetCount:200,Questions:[{"
              "QuestionId:5,QuestionImport:,QuestionImportationType:-1,QuestionShortcut:,QuestionType:1,Responses:[{"
              "AllowOverQuota:2,AppointmentsCount:0,AppointmentsInQuotaCount:5,AvailableContactsCount:38,"
              "AvailableContactsForTelephonyCount:33,AvailableContactsForWebCount:0,InterviewsCompletedCount:12,"
              "InterviewsIncompletedCount:0,InterviewsObservedCount:17,InterviewsRunningCount:0,IsGroup:false,"
              "IsNumeric:true,LineState:0,MaximumTargetCount:60,MaximumTargetType:1,MinimumTargetPercentage:25,"
              "MinimumTargetType:2,Priority:3,Questions:[],RangeMax:2.5,RangeMin:1,ResponseId:-3,"
              "ResponseShortCaption:,Responses:[],Token:2}],Token:1}],SingleTarget:false,Token:0,TrackChanges:false,"
              "Version:0}");
}

TEST(QuotaComparison, ReportsEachKindOfChange)
{
    CQuota before;
    const int question = AddQuestion(before, 0, 1);
    CQuota after = before;
    AddQuestion(before, 0, 2);
    AddLine(after, question, 7, 1, 2);
    after.FindResponse(2)->SetPriority(1);
    before.SetAllocationForWebAgent(4, Allocation(1, 2), true, true);
    // Same agent and same range as in the other tree, but one completed interview more, which is
    // enough to mark the web allocations as changed.
    after.SetAllocationForWebAgent(4, Allocation(1, 2, 1), true, true);

    CString report;
    EXPECT_FALSE(CQuota::CompareTree(before, after, report));
    const CMarkup expected(
        u"<Quota Revision='0' Change='modified'><AllocatedForFace/><AllocatedForWeb Change='child modified'/>"
        "<Questions Change='modified'><Question CodeQuestion='1' Change='child modified'><Responses Change='modified'>"
        "<Response CodeResponse='-1' Priority='1' Change='modified'>"
        "<AllocatedForFace/><AllocatedForWeb/><Questions/><Responses/></Response>"
        "<Response CodeResponse='7' Change='added' MinimumTargetType='count' MinimumTargetCount='1' "
        "MinimumTargetPercentage='0' MaximumTargetType='count' MaximumTargetCount='2' MaximumTargetPercentage='0' "
        "Priority='3' AllowOverQuota='2'><AllocatedForFace MinimumAllocatedCount='0' MaximumAllocatedCount='0'/>"
        "<AllocatedForWeb MinimumAllocatedCount='0' MaximumAllocatedCount='0'/><Questions/><Responses/></Response>"
        "</Responses></Question><Question CodeQuestion='2' Change='deleted'/></Questions></Quota>");
    EXPECT_EQ(report, expected.GetDoc());
}

TEST(OldQuotaString, MarkersChooseTheLinesThatQuestionsHangUnder)
{
    using Allow = CQuotaConstants::AllowOverQuotaType;
    CQuota quota;
    quota.SetOldQuotaString(
        uR"(7#x;1@1@0@50:1:0:1:4 = "6"|30.9:2:1:2|9:4:7:3;8@2@0;0@2@1;0@2@1;8@5@0;2@3@2@5:0:2:4;0@2@1;0@2@1;8@3@0)",
        false, false);
    EXPECT_EQ(quota.GetTreeRevisionNumber(), 7);
    EXPECT_TRUE(quota.IsSingleTarget());
    EXPECT_FALSE(quota.IsContainsQuestion(8));
    // Token 6 is the line with code 2 in the table below, so this question hangs under a line and
    // not under the root.
    EXPECT_EQ(quota.FindQuestionByCode(2, true)->GetParentToken(), 6);
    const struct {
        int token, code, priority;
        Allow allow;
        Targets targets;
        bool hasAgent;
    } lines[] = {
        {2, -1, 3, Allow::Never, {0, CQuotaConstants::kUnlimited}, false},
        {4, 1, 3, Allow::Never, {50, 50}, true},
        {6, 2, 1, Allow::WithSecondFlag, {30, 30}, true},
        {8, 3, 3, Allow::Never, {0, CQuotaConstants::kUnlimited}, true},
        {12, 4, 5, Allow::WithFirstFlag, {5, 5}, false},
    };
    for (const auto& expected : lines) {
        SCOPED_TRACE(expected.token);
        const CQuotaResponse& line = *quota.FindResponse(expected.token);
        EXPECT_EQ(line.GetCodeResponse(), expected.code);
        EXPECT_EQ(line.GetPriority(), expected.priority);
        EXPECT_EQ(line.GetAllowOverQuota(), expected.allow);
        EXPECT_EQ(TargetsOf(quota, expected.token), expected.targets);
        EXPECT_EQ(line.GetAllocatedForFaceMinimumCount(), expected.hasAgent ? 6 : 0);
    }

    // The root minimum has to be known before the string is read. With both flags true, 25 is
    // taken as a percentage, giving 25 percent of 200 = 50 for both targets, and the last number,
    // 17, becomes the completed count.
    quota.SetMinimumTarget(200);
    quota.SetOldQuotaString(u"x;1@1@0@25:1:0:1:17", true, true);
    EXPECT_EQ(TargetsOf(quota, 4), Targets(50, 50));
    EXPECT_EQ(quota.FindResponse(4)->GetCompletedCount(), 17);
}

}  // namespace
}  // namespace velto
