/*
 * Checks how an interview becomes a record of bytes or a file, and how it comes back. The fixture
 * builds a three-question survey whose version picks the record's format, and Started fills an
 * interview on it. Most tests then write that interview with RecordOf, cut, change or extend the
 * bytes, and feed them through ReadRecord to a second interview on the same survey. The format has
 * to be set before the interview is started, written or read. Bytes are compared as hex, and a
 * reader is judged by three things: its result, the text of its last error, and the fields it ends
 * up with.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <set>

#include "foundation/time_tools.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "quota/quota.h"
#include "quota/quota_question.h"
#include "support/archives.h"
#include "support/interview_walker.h"
#include "support/machine_zone.h"
#include "support/printers.h"
#include "support/survey_builder.h"
#include "support/temporary_folder.h"
#include "web-pages/internet_options.h"

namespace velto {
namespace {

// A failed save is reported through EXPECT, so the test goes on with whatever bytes were written,
// and the writer's own error text appears in the output. Detach hands over the memory file's
// content as a string.
std::string RecordOf(CMasqueSaisie& interview)
{
    CMemFile file;
    EXPECT_TRUE(interview.SaveToFile(file)) << interview.GetLastError();
    return file.Detach();
}

// Reports nothing itself: many callers expect a refusal, so they check the result and GetLastError
// on their own.
bool ReadRecord(CMasqueSaisie& interview, std::string bytes)
{
    CMemFile file(std::move(bytes));
    return interview.ReadFromFile(file);
}

// Member order matters here: the zone is set before anything else is built and is restored last,
// and the question references are bound to the survey declared above them. Tests start in format
// 506 unless they call SetFormat.
class InterviewFile : public testing::Test {
protected:
    InterviewFile() { SetFormat(506); }

    // Splits the number into major and minor, so 506 gives 5 and 6, and 604 gives 6 and 4. An
    // interview that is already filled can be written in another format by calling this again.
    void SetFormat(int version)
    {
        survey.Get().SetMajorVersion(version / 100);
        survey.Get().SetMinorVersion(version % 100);
    }

    /// Stands at the last question, with something in most fields.
    CMasqueSaisie& Started(int32_t seed = 7)
    {
        // emplace destroys the walker of an earlier call together with its interview, so a
        // reference from a previous Started must not be used after the next one. Loops over
        // formats rely on this to begin afresh in each round.
        InterviewWalker& walker = walk.emplace(survey.Prepare(), seed);
        // Two of the three questions are answered, which leaves position 2, Age, as the active
        // entry. Later tests use 2 as the answer of GetFirstEntryToAsk when no earlier entry is
        // held back.
        walker.Answer(u"Zoé");
        walker.Answer(u"2");
        walker.Entry(u"Name").SetDuration(10);
        walker.Entry(u"Age").SetDuration(5);
        CMasqueSaisie& interview = walker.Interview();
        interview.AddSemiOpen(&colour, u"teal");
        // 45000.5 is noon on day 45000. Halves and eighths of a day are exact in a double, so
        // tests can compare the times with EXPECT_EQ.
        interview.SetStartTime(COleDateTime(45000.5), CTimeTools::GetCurrentUTCOffsetLocal());
        interview.SetSecondaryInterviewCode(-2);
        interview.SetWebResolution(u"screen-width:1280");
        interview.SetDeviceId(u"tablet");
        // Overridden by tests that look at the forced state. In formats 506 and 604 this value
        // makes the reader report IsForcedIncomplete; in the other formats tested it is lost.
        interview.SetCompletionState(ForcedCompletionState::NoSave);
        interview.SetExternalCallsFromJson(uR"([{"type":1,"input":["GET"],"output":["200","x"]}])");
        interview.SetFraudInformationFromJson(
            uR"({"durationMedian":2,"questions":[{"questionID":3,"questionCoefficient":1}]})");
        interview.SetClickCount(4);
        interview.IncrementRevision();
        return interview;
    }

    // Counts the Colour question directly under the root, using the code that tests later pass to
    // IsContainsQuestion. Whether the quota reaches the record is decided separately, by
    // SetStoreQuotasInDat or by the interview's quota type.
    void GiveQuota(CMasqueSaisie& interview)
    {
        CQuotaQuestion counted;
        counted.SetCodeQuestion(colour.GetCodeQuestion());
        interview.GetQuota().AddQuestion(CQuotaConstants::kRootToken, counted, false, -1, false);
    }

    // Tokyo is nine hours ahead of UTC without daylight saving, so conversions between local time
    // and UTC give the same numbers on whatever machine and day the tests run.
    MachineZone zone{"Asia/Tokyo"};
    SurveyBuilder survey;
    CQuestion& name = survey.Open(u"Name");
    CQuestion& colour = survey.Single(u"Colour", {u"Red", u"Blue"});
    CQuestion& age = survey.Numeric(u"Age");
    // Empty until Started is called. It owns the interview that Started returns by reference.
    std::optional<InterviewWalker> walk;
};

TEST_F(InterviewFile, KeepsWhatEachFormatHolds)
{
    // The list steps over the formats in which fields were added, so each expectation below is
    // tested on both sides of its boundary.
    for (const int version : {305, 402, 403, 501, 502, 503, 504, 506, 600, 604}) {
        // The sign of the seed has to survive the trip as well, so each format is tried with both.
        for (const int32_t seed : {7, -7}) {
            SCOPED_TRACE(testing::Message() << version << " " << seed);
            SetFormat(version);
            CMasqueSaisie& written = Started(seed);
            const std::string record = RecordOf(written);

            CMasqueSaisie read(&survey.Get());
            ASSERT_TRUE(ReadRecord(read, record));
            EXPECT_EQ(read.GetLastError(), u"");
            // Writing the interview again and comparing all bytes also covers fields that have no
            // getter checked below.
            EXPECT_EQ(Hex(RecordOf(read)), Hex(record));
            EXPECT_TRUE(read.IsCreated());
            EXPECT_EQ(read.GetSeed(), seed);
            EXPECT_EQ(read.GetReponseActive(), 2);
            for (int position = 0; position < 3; ++position)
                EXPECT_TRUE(read.GetReponse(position) == written.GetReponse(position));
            // The reader shares the survey with the writer, so the semi-open answer must point at
            // the very same question object.
            EXPECT_EQ(read.GetSemiOpens().at(0)->GetQuestion(), &colour);
            EXPECT_EQ(read.GetStartTimeUTC().m_dt, 45000.5);

            // Being newer is not enough: 600 is above 506 yet lacks the calls and the forced
            // state, which 506 and 604 carry. The next three fields do follow the number: the
            // secondary code from 502, the resolution from 503 and the device id from 504.
            const bool full = version == 506 || version == 604;
            EXPECT_EQ(read.GetSecondaryInterviewCode(), version >= 502 ? -2 : 0);
            EXPECT_EQ(read.GetResolutionX(), version >= 503 ? 1280 : 0);
            EXPECT_EQ(read.GetDeviceId(), version >= 504 ? u"tablet" : u"");
            EXPECT_EQ(read.GetExternalCallsAsJson(), full ? written.GetExternalCallsAsJson() : CString(u"null"));
            EXPECT_EQ(read.IsForcedIncomplete(), full);
            EXPECT_EQ(read.GetDuration(), full ? 0 : 10);
        }
    }
}

// Which values no committed page gave follows the record's last field, where readers of the record stop: an older
// reader, or a peer, reads the record that it always read. A record cut inside that part leaves no value that is to
// be asked again for a link to pass.
TEST_F(InterviewFile, CarriesTheValuesThatNoCommittedPageGave)
{
    for (const int version : {402, 503, 504, 506, 600, 604}) {
        SCOPED_TRACE(version);
        SetFormat(version);
        CMasqueSaisie& written = Started();
        for (const int position : {0, 1})
            written.GetAdrReponse(position)->SetTypeReponse(EntryState::AskAgain);
        // Taken while entries 0 and 1 are to be asked again but neither is marked as coming from
        // an uncommitted page, so it shows where the ordinary record ends. Marking entry 1 must
        // leave these bytes as they are and add something behind them.
        const std::string plain = RecordOf(written);
        written.GetAdrReponse(1)->SetFromUncommittedPage(true);
        const std::string record = RecordOf(written);
        ASSERT_GT(record.size(), plain.size());
        EXPECT_EQ(Hex(record.substr(0, plain.size())), Hex(plain));

        CMemFile memory;
        ASSERT_TRUE(written.SaveToMemoryFile(memory));
        // Both ways of saving are read back, since a memory file may leave zeros behind the record
        // that the reader has to accept.
        for (const std::string& bytes : {record, memory.Detach()}) {
            CMasqueSaisie read(&survey.Get());
            ASSERT_TRUE(ReadRecord(read, bytes));
            EXPECT_EQ(read.GetLastError(), u"");
            EXPECT_FALSE(read.GetReponse(0).IsFromUncommittedPage());
            EXPECT_TRUE(read.GetReponse(1).IsFromUncommittedPage());
            // Entry 0 is also to be asked again, but the block does not name it, so it is passed
            // and entry 1 is the first one held.
            EXPECT_EQ(read.GetFirstEntryToAsk(), 1);
            EXPECT_EQ(Hex(RecordOf(read)), Hex(record));
        }
        // The mark lives in the entry, not just in the bytes, so the copy constructor has to carry
        // it too.
        const CMasqueSaisie copy(written);
        EXPECT_TRUE(copy.GetReponse(1).IsFromUncommittedPage());
        EXPECT_EQ(copy.GetFirstEntryToAsk(), 1);

        // Inside the count of positions, and inside the last position.
        for (const size_t length : {plain.size() + 9, record.size() - 1}) {
            // The block starts with an 8-byte tag and a 2-byte count, so 9 bytes end between the
            // two bytes of the count. The read still succeeds, but as nothing tells which entries
            // were named, entry 0 is held as well and becomes the first to ask.
            CMasqueSaisie torn(&survey.Get());
            ASSERT_TRUE(ReadRecord(torn, record.substr(0, length)));
            EXPECT_EQ(torn.GetFirstEntryToAsk(), 0) << length;
        }
    }
}

// Behind the last field of a record an older writer wrote nothing, or, into a memory file, zeros: such a record names
// no value that no committed page gave. A block that is cut or damaged cannot say which values it names, so that
// none of those to be asked again is passed by a link, and the fields before it read as they always did.
TEST_F(InterviewFile, ReadsTheValuesThatNoCommittedPageGaveOnlyFromAWholeBlock)
{
    // Copies the value's bytes from memory, so the argument's type sets the width: uint16_t gives
    // the 2 bytes of the count and int32_t the 4 bytes of a position. It assumes a little-endian
    // machine, like the records.
    const auto number = [](auto value) { return std::string(reinterpret_cast<const char*>(&value), sizeof value); };
    const std::string tag = number(int64_t{0x5e0d'c0ff'ee41'a7b3});
    const std::string one = number(uint16_t{1});
    // The expected entry tells how the tail was understood. 2 means that it names nothing, so both
    // earlier entries are passed; 1 means that a whole block named entry 1; 0 means that the tail
    // is not usable, so every entry to be asked again is held. Zeros count as empty room, but a
    // single other byte among them makes the tail damaged. Valid positions are 0 to 2, each named
    // once.
    const struct {
        const char* what;
        std::string after;
        int firstToAsk;
    } cases[] = {
        {"nothing", "", 2},
        {"the room of a memory file", std::string(3 * 66, '\0'), 2},
        {"the block", tag + one + number(int32_t{1}), 1},
        {"the block, then room", tag + one + number(int32_t{1}) + std::string(40, '\0'), 1},
        {"a tag cut short", tag.substr(0, 5), 0},
        {"another tag", number(int64_t{0x5e0d'c0ff'ee41'a7b2}) + one + number(int32_t{1}), 0},
        {"a byte in the room", std::string(20, '\0') + "\x01" + std::string(20, '\0'), 0},
        {"a count cut short", tag + "\x01", 0},
        {"a huge count", tag + Bytes("FFFF FFFFFFFF FFFFFFFF FFFFFFFF") + number(int32_t{1}), 0},
        {"a position cut short", tag + one + "\x01\x00", 0},
        {"an entry that does not exist", tag + one + number(int32_t{3}), 0},
        {"a negative entry", tag + one + number(int32_t{-1}), 0},
        {"an entry twice", tag + number(uint16_t{2}) + number(int32_t{1}) + number(int32_t{1}), 0},
    };
    // The last field differs between these formats, so the tail is found behind several different
    // endings.
    for (const int version : {402, 503, 506, 600}) {
        SetFormat(version);
        CMasqueSaisie& written = Started();
        for (const int position : {0, 1})
            written.GetAdrReponse(position)->SetTypeReponse(EntryState::AskAgain);
        // As every writer that knew no block wrote it.
        const std::string plain = RecordOf(written);
        for (const auto& [what, after, firstToAsk] : cases) {
            SCOPED_TRACE(testing::Message() << version << ", " << what);
            CMasqueSaisie read(&survey.Get());
            ASSERT_TRUE(ReadRecord(read, plain + after));
            // A damaged tail is not reported as an error. It shows itself through the entries that
            // are held.
            EXPECT_EQ(read.GetLastError(), u"");
            EXPECT_EQ(read.GetFirstEntryToAsk(), firstToAsk);
            // Entry 2 is not to be asked again, so even a tail that holds everything back must
            // leave it unmarked.
            EXPECT_EQ(read.GetReponse(2).IsFromUncommittedPage(), false);
            // Just the front part is compared, because an interview with marked entries writes a
            // block of its own behind it.
            EXPECT_EQ(Hex(RecordOf(read).substr(0, plain.size())), Hex(plain));
        }
    }
}

TEST_F(InterviewFile, RefusesPositionsOutsideItsEntries)
{
    CMasqueSaisie& written = Started();
    const std::string record = RecordOf(written);
    const int32_t count = written.GetNbreReponse();
    // With three entries, -1 stands before the first and 3 behind the last, and both are allowed
    // places. One step further on either side, -2 or 4, is refused.
    const std::pair<int32_t, bool> cases[] = {
        {-1, true}, {count, true}, {-2, false}, {count + 1, false}, {std::numeric_limits<int32_t>::min(), false}};
    for (const auto& [position, readable] : cases) {
        // After the format, the seed and the interview's id.
        std::string changed = record;
        // Format, seed and id take 4 bytes each, which puts the position at offset 12.
        std::memcpy(changed.data() + 12, &position, sizeof position);
        CMasqueSaisie read(&survey.Get());
        EXPECT_EQ(ReadRecord(read, changed), readable) << position;
        std::set<int> executed;
        if (readable) {
            // Being readable is not enough for the two edge positions: moving on from them must
            // work without an index outside the entries.
            EXPECT_NO_THROW(read.Avancer(executed, nullptr, true));
        }
    }
    // The entry that an entry takes its responses from.
    for (const auto& [linked, readable] : {std::pair(-1, true), {count - 1, true}, {count, false}, {-2, false}}) {
        // The writer stores the link unchecked, so the refusal has to come from the reader. Unlike
        // the position, a link equal to the count, 3, is refused, because it has to name an
        // existing entry or be -1.
        written.GetAdrReponse(1)->SetLiaisonReponse(linked);
        CMasqueSaisie read(&survey.Get());
        EXPECT_EQ(ReadRecord(read, RecordOf(written)), readable) << linked;
    }
}

TEST_F(InterviewFile, ReadsAndWritesTheOldestLayout)
{
    // A date is a 4-byte status followed by an 8-byte number, here both zero.
    const std::string noDate = "00000000 0000000000000000";
    // Written by hand, so that a change made to writer and reader alike still shows. Numbers are
    // little-endian: 0C040000 is 0x040C, or 1036. Texts are FFFEFF, a length in characters, then
    // two bytes for each character. The position is 1 with a single entry, so the interview stands
    // behind its last one.
    const std::string record =
        Bytes("07000000 09000000 01000000 0200 FFFEFF01 'x'00"       // seed, id, position, error language, address
              "00000000 0000000010F9E540 02000000 0000000000000000"  // local start, no end
              "01000000 03000000 0400 FFFEFF02 '4'00'2'00"           // one entry: Age, answered
              "0000 FFFFFFFF FFFFFFFF 00000000 01000000 01000000 FFFF FFFF FFFEFF00 05000000"
              "A0860100 00000000 FFFFFFFF FFFFFFFF"                             // no semi-open, no completion routing
              "0C000000 0D000000 0C040000 FFFEFF00 0E000000 0F000000 FFFEFF00"  // agent, panel, language, call, charset
              "10000000 11000000 12000000"                                      // keystrokes, errors, scenario
              "01000000 02000000 03000000 04000000 05000000 06000000 07000000 08000000 09000000" +
              noDate + noDate +
              "0A000000 0B000000 0C000000"  // the keying record
              "13000000 FFFFFFFF");         // list, screen group
    SetFormat(402);
    CMasqueSaisie interview(&survey.Prepare());
    ASSERT_TRUE(ReadRecord(interview, record));
    EXPECT_EQ(interview.GetLastId(), 9);
    // The record holds local time. Noon in Tokyo, 45000.5, less nine hours, 0.375 of a day, gives
    // 45000.125 in UTC.
    EXPECT_EQ(interview.GetStartTimeUTC().m_dt, 45000.125);
    EXPECT_EQ(interview.GetQuestionParNroReponse(0), &age);
    EXPECT_EQ(interview.GetReponse(0).GetReponse(), u"42");
    // The values run from 12 to 19 apart from the language, so two fields that changed places
    // would show.
    EXPECT_EQ((std::vector{interview.GetAgentId(), interview.GetPanelId(), interview.GetLanguageId(),
                           interview.GetCallId(), interview.GetCharset(), interview.GetKeyStrokeCount(),
                           interview.GetErrorsOnVerifyCount(), interview.GetVersionId(), interview.GetListId()}),
              (std::vector{12, 13, 1036, 14, 15, 16, 17, 18, 19}));
    EXPECT_TRUE(interview.GetKeyInSession().IsForVerify());
    EXPECT_EQ(interview.GetKeyInSession().GetKeyStrokeCount(), 9);
    EXPECT_EQ(interview.GetKeyInSession().GetLocationID(), 12);
    // Covers the fields not looked at above, and shows that the writer still produces this layout
    // byte for byte.
    EXPECT_EQ(Hex(RecordOf(interview)), Hex(record));
}

TEST_F(InterviewFile, EndsWithTheCallsTheFraudStateAndTheEffort)
{
    const std::string record = RecordOf(Started());
    // Follows the values given in Started: one call of type 1 with the input GET and the outputs
    // 200 and x, each text behind a 2-byte length. Then the median 2 as a double, one question
    // with id 3 and coefficient 1, the click count 4 and, as the last four bytes, the revision 1.
    const std::string end = Bytes("0100 0100 0100 0300'GET' 0200 0300'200' 0100'x'"
                                  "0000000000000040 0000000000000000 0100 03000000 000000000000F03F 0000"
                                  "04000000 0000000000000000 0000000000000000 00000000 0300 01000000");
    // The record opens with the format negated: 06 FE FF FF is -506 as a little-endian 32-bit
    // number. The seed 7 follows.
    EXPECT_EQ(Hex(record.substr(0, 8)), "06 FE FF FF 07 00 00 00");
    EXPECT_EQ(Hex(record.substr(record.size() - end.size())), Hex(end));
}

TEST_F(InterviewFile, WritesTheOutcomeAndTheWebFieldsInTheirOrder)
{
    // Only 506-compatible records hold the secondary code in 32 bits.
    for (const auto& [version, secondary] : {std::pair{506, "FEFFFFFF"}, std::pair{600, "FEFF"}}) {
        // The secondary code is still the -2 set by Started: four bytes FEFFFFFF in format 506,
        // two bytes FEFF in format 600.
        SCOPED_TRACE(version);
        SetFormat(version);
        CMasqueSaisie& interview = Started();
        interview.SetMainInterviewCode(3);
        interview.SetCallCount(4);
        interview.SetQuestionnaireRevision(5);
        // Replaces the NoSave state from Started, so that the incomplete byte is written as 01.
        interview.SetCompletionState(ForcedCompletionState::Incomplete);
        interview.SetWebIdentity(u"i");
        interview.SetWebResolution(u"r");
        interview.SetWebCapabilities(u"c");
        interview.SetCompleted(true);
        interview.SetBrokerId(u"b", u"p");
        interview.SetLatitude(1);
        interview.SetLongitude(2);
        // Different signs show that the offsets are stored signed: 60 is 3C000000 and -120 is
        // 88FFFFFF.
        interview.SetStartTimeUTCOffset(60);
        interview.SetEndTimeUTCOffset(-120);
        const std::string record = RecordOf(interview);
        const std::string fields =
            Bytes(std::string("0300") + secondary +
                  "04000000 05000000"                                // codes, calls, revision
                  "01 FFFEFF01'i'00 FFFEFF01'r'00 FFFEFF01'c'00 01"  // incomplete, identity, resolution, capabilities
                  "FFFEFF01'b'00 FFFEFF01'p'00 000000000000F03F 0000000000000040"  // broker, panel, latitude, longitude
                  "3C000000 88FFFFFF FFFEFF06't'00'a'00'b'00'l'00'e'00't'00");     // offsets, no quota, device
        // 0x26 is 38, the length of a GUID with its braces. It is the landmark just before the
        // fields under test.
        const size_t guid = record.find(Bytes("FFFEFF26 '{'00"));
        ASSERT_NE(guid, std::string::npos);
        // Skips the 4-byte prefix and 38 characters of two bytes each, 80 bytes in all.
        const std::string rest = record.substr(guid + 4 + 2 * 38);
        EXPECT_EQ(Hex(rest.substr(0, fields.size())), Hex(fields));
        // A record that is not 506-compatible ends with the device.
        EXPECT_EQ(rest.size() == fields.size(), version == 600);
    }
}

TEST_F(InterviewFile, TellsARecordThatEndsEarlyFromADamagedOne)
{
    const std::string record = RecordOf(Started());
    // The marker before the semi-open answers, followed by their count of one. The entries end
    // where it begins.
    const size_t semiOpens = record.find(Bytes("A1860100 01000000"));
    const size_t guid = record.find(Bytes("FFFEFF26 '{'00"));
    const size_t resolution = record.find(Bytes("'s'00'c'00'r'00"));
    const size_t device = record.find(Bytes("'t'00'a'00'b'00"));
    // The flag is the expected result of the read. An end between two parts may be accepted, and
    // so may a cut inside the resolution or the device id, but a number or GUID cut in its middle
    // is refused. For instance, the 8 bytes from guid - 32 to guid - 24 are a date's number: a cut
    // before them fails, one behind them is read.
    const std::pair<size_t, bool> cuts[] = {
        {0, false},
        {semiOpens - 8, false},  // Between two values of the last entry.
        {semiOpens, true},
        {semiOpens + 2, false},
        {semiOpens + 8, false},  // Behind a count of one.
        {guid - 24, true},       // Inside the keying record, behind its dates.
        {guid - 32, false},      // Between a date's status and its number.
        {guid, true},
        {guid + 1, false},
        {guid + 3, false},
        {guid + 4, false},
        {resolution + 3, true},
        {device + 3, true},
        {record.size() - 4, true},
        {record.size() - 1, false},
    };
    for (const auto& [length, readable] : cuts) {
        CMasqueSaisie interview(&survey.Get());
        EXPECT_EQ(ReadRecord(interview, record.substr(0, length)), readable) << length;
        // Holds for the accepted cuts too: true together with a text means that the record was
        // read but ended early.
        EXPECT_NE(interview.GetLastError(), u"") << length;
        // The entries lie wholly before this point, so they are there even when the read fails
        // later on.
        if (length >= semiOpens) {
            EXPECT_EQ(interview.GetNbreReponse(), 3) << length;
        }
    }

    // Read as a signed number these counts are -1 and 2147483647. They replace the count 4 bytes
    // behind the marker, and both have to be refused rather than used as a size.
    for (const char* count : {"FFFFFFFF", "FFFFFF7F"}) {
        CMasqueSaisie interview(&survey.Get());
        EXPECT_FALSE(ReadRecord(interview, std::string(record).replace(semiOpens + 4, 4, Bytes(count))));
    }

    // The text is what tells the two apart, so each read gives its own: after a read that failed or ended early, a
    // whole record reads without one, and a missing file with its own.
    const TemporaryFolder folder;
    CMasqueSaisie again(&survey.Get());
    // The three lengths leave the interview in three states: failed, ended early, and read whole
    // without a text.
    for (const size_t length : {size_t{0}, guid, record.size()}) {
        ReadRecord(again, record.substr(0, length));
        const CString earlier = again.GetLastError();
        ASSERT_TRUE(ReadRecord(again, record));
        EXPECT_EQ(again.GetLastError(), u"") << length;
        // Brings back the state of this round before the absent file is tried. The result is
        // ignored, since what matters is the text left behind.
        ReadRecord(again, record.substr(0, length));
        EXPECT_FALSE(again.Read(folder.PathOf(u"missing.dat")));
        EXPECT_NE(again.GetLastError(), earlier) << length;
        EXPECT_NE(again.GetLastError(), u"") << length;
        EXPECT_TRUE(again.Read(folder.Write(u"whole.dat", record)));
        EXPECT_EQ(again.GetLastError(), u"") << length;
    }
}

TEST_F(InterviewFile, ReadsA503RecordThatEndsBeforeItsWebFields)
{
    SetFormat(503);
    CMasqueSaisie& written = Started();
    const std::string record = RecordOf(written);
    // The marked-incomplete byte and the empty web identity stand before the resolution's prefix.
    const size_t webFields = record.find(Bytes("'s'00'c'00'r'00")) - 4 - 4 - 1;
    CMasqueSaisie read(&survey.Get());
    // Both values differ from what the written interview holds, which shows how the reader treats
    // fields that the record does not reach: the forced state is cleared, while the resolution
    // stays at 640.
    read.SetCompletionState(ForcedCompletionState::Incomplete);
    read.SetWebResolution(u"screen-width:640");
    ASSERT_TRUE(ReadRecord(read, record.substr(0, webFields)));
    // In format 503 an end at this point counts as a complete record, so no text is left.
    EXPECT_EQ(read.GetLastError(), u"");
    EXPECT_EQ(read.GetNbreReponse(), 3);
    EXPECT_EQ(read.GetSecondaryInterviewCode(), -2);
    EXPECT_FALSE(read.IsForcedIncomplete());
    EXPECT_EQ(read.GetResolutionX(), 640);
    const int offset = CTimeTools::GetCurrentUTCOffsetLocal();
    EXPECT_EQ(read.GetStartTimeUTCOffset(), offset);
    EXPECT_EQ(read.GetEndTimeUTCOffset(), offset);
    // Without the web fields the record has no offsets, so both become the current local one, and
    // the stored 45000.5 is taken as local time.
    EXPECT_EQ(read.GetStartTimeUTC().m_dt, CTimeTools::DateTimeLocalToUTC_offset(COleDateTime(45000.5), offset).m_dt);
}

// The bytes after damage have no expected meaning. A read must either fail with a text or leave an
// interview that can be written again, and do so without crashing.
TEST_F(InterviewFile, SurvivesRandomDamageInEveryFormat)
{
    survey.Get().GetInternetOptions().SetStoreQuotasInDat(true);
    // The fixed seed repeats the same sequence of damage, so the format and round in a failure
    // message are enough to find the case again.
    std::mt19937 random(11);
    for (const int version : {402, 503, 504, 506, 600, 604}) {
        SetFormat(version);
        CMasqueSaisie& written = Started(version == 402 ? -3 : 3);
        GiveQuota(written);
        const std::string record = RecordOf(written);
        for (int round = 0; round < 300; ++round) {
            std::string damaged = record;
            // One to four changes are stacked on the same record. The loop stops once a cut has
            // emptied it, as size() - 1 would wrap around on an empty string.
            for (int change = std::uniform_int_distribution(1, 4)(random); change > 0 && !damaged.empty(); --change) {
                const size_t at = std::uniform_int_distribution<size_t>(0, damaged.size() - 1)(random);
                switch (std::uniform_int_distribution(0, 3)(random)) {
                case 0: damaged[at] = static_cast<char>(random()); break;
                // Puts the largest 32-bit number where a count or length may stand. Near the end
                // fewer than four bytes are replaced, so the record grows: at 98 of 100 bytes, two
                // go and four come, which makes 102.
                case 1: damaged.replace(at, std::min<size_t>(4, damaged.size() - at), "\xFF\xFF\xFF\x7F"); break;
                case 2: damaged.insert(at, 1, static_cast<char>(random())); break;
                default: damaged.resize(at); break;
                }
            }
            CMasqueSaisie interview(&survey.Get());
            if (ReadRecord(interview, damaged))
                RecordOf(interview);
            else
                EXPECT_NE(interview.GetLastError(), u"") << version << " " << round;
        }
    }
}

// Complements the random test by going through each byte of a 506 record in turn. Inverting all
// eight bits makes sure that the byte really changes.
TEST_F(InterviewFile, SurvivesAnyDamagedByte)
{
    survey.Get().GetInternetOptions().SetStoreQuotasInDat(true);
    CMasqueSaisie& written = Started();
    GiveQuota(written);
    const std::string record = RecordOf(written);
    for (size_t index = 0; index < record.size(); ++index) {
        std::string damaged = record;
        damaged[index] = static_cast<char>(~damaged[index]);
        CMasqueSaisie interview(&survey.Get());
        if (ReadRecord(interview, damaged))
            RecordOf(interview);
        else
            EXPECT_NE(interview.GetLastError(), u"");
    }
}

TEST_F(InterviewFile, HoldsTheQuotaOnRequestAndDropsAnUnreadableOne)
{
    survey.Get().GetInternetOptions().SetStoreQuotasInDat(false);
    CMasqueSaisie& written = Started();
    GiveQuota(written);
    const std::string without = RecordOf(written);
    // The interview's own quota type gets the quota written even though the survey option is off.
    written.GetQuota().SetInterviewQuotaType(CQuotaConstants::InterviewQuotaType::StoredWithInterview);
    const std::string with = RecordOf(written);

    CMasqueSaisie read(&survey.Get());
    ASSERT_TRUE(ReadRecord(read, with));
    EXPECT_TRUE(read.GetQuota().IsContainsQuestion(colour.GetCodeQuestion()));
    EXPECT_EQ(read.GetDeviceId(), u"tablet");
    // Read into the same object on purpose: the quota left by the previous record has to go when
    // the new one holds none.
    ASSERT_TRUE(ReadRecord(read, without));
    EXPECT_FALSE(read.HasQuota());

    // Each of the two markers has grown by one character.
    const size_t block = without.find(Bytes("FFFEFF06 't'00")) + 4;
    CMasqueSaisie dropped(&survey.Get());
    // Ends five bytes into the quota. The read succeeds and leaves a text, but the quota is
    // dropped, and the device id behind it stays empty.
    EXPECT_TRUE(ReadRecord(dropped, with.substr(0, block + 5)));
    EXPECT_FALSE(dropped.HasQuota());
    EXPECT_NE(dropped.GetLastError(), u"");
    EXPECT_EQ(dropped.GetDeviceId(), u"");
    // The offsets stand before the quota, so they are still read.
    EXPECT_EQ(dropped.GetCurrentUTCOffset(), written.GetEndTimeUTCOffset());
}

// Behind a quota block that cannot be read the fields that follow cannot be found, and with them the block of values
// that no committed page gave: none of those to be asked again is taken for an answer, whichever byte of the quota
// was damaged.
TEST_F(InterviewFile, TakesNoValueToBeAskedAgainForAnAnswerBehindAnUnreadableQuota)
{
    survey.Get().GetInternetOptions().SetStoreQuotasInDat(true);
    for (const int version : {504, 506, 600}) {
        SetFormat(version);
        CMasqueSaisie& written = Started();
        for (const int position : {0, 1})
            written.GetAdrReponse(position)->SetTypeReponse(EntryState::AskAgain);
        // Has to be written before GiveQuota, since it serves to locate the place where the quota
        // will begin.
        const std::string without = RecordOf(written);
        GiveQuota(written);
        written.GetAdrReponse(1)->SetFromUncommittedPage(true);
        const std::string record = RecordOf(written);
        // Each of the two markers has grown by one character; the device id follows the quota.
        const size_t device = without.find(Bytes("FFFEFF06 't'00"));
        const size_t first = device + 4;
        const size_t last = record.find(Bytes("FFFEFF06 't'00"), first);
        ASSERT_NE(device, std::string::npos);
        ASSERT_NE(last, std::string::npos);
        int unreadable = 0;
        for (size_t index = first; index < last; ++index) {
            std::string damaged = record;
            damaged[index] = static_cast<char>(~damaged[index]);
            CMasqueSaisie read(&survey.Get());
            ASSERT_TRUE(ReadRecord(read, damaged));
            // Some changed bytes still give a readable quota, and then the fields behind it can be
            // found as usual. The test is about the others.
            if (read.HasQuota())
                continue;
            ++unreadable;
            EXPECT_EQ(read.GetFirstEntryToAsk(), 0) << version << " " << index;
            EXPECT_TRUE(read.GetReponse(1).IsFromUncommittedPage()) << version << " " << index;
            EXPECT_FALSE(read.GetReponse(2).IsFromUncommittedPage()) << version << " " << index;
        }
        // Keeps the test from passing without having met a single unreadable quota.
        EXPECT_GT(unreadable, 0) << version;
    }
}

// A record that ends inside one of its last fields was cut, or a length in it was damaged, and the block of values
// that no committed page gave may have stood behind it: none of those to be asked again is taken for an answer. A
// record that ends cleanly before a field, as an older writer's does, had no such block.
TEST_F(InterviewFile, TakesNoValueToBeAskedAgainForAnAnswerInARecordCutInsideItsLastFields)
{
    survey.Get().GetInternetOptions().SetStoreQuotasInDat(true);
    for (const int version : {504, 506, 600}) {
        SetFormat(version);
        CMasqueSaisie& written = Started();
        for (const int position : {0, 1})
            written.GetAdrReponse(position)->SetTypeReponse(EntryState::AskAgain);
        GiveQuota(written);
        written.GetAdrReponse(1)->SetFromUncommittedPage(true);
        const std::string record = RecordOf(written);
        // 0x11 is 17, the length of screen-width:1280.
        const size_t resolution = record.find(Bytes("FFFEFF11 's'00"));
        const size_t device = record.rfind(Bytes("FFFEFF06 't'00"));
        ASSERT_NE(resolution, std::string::npos) << version;
        ASSERT_NE(device, std::string::npos) << version;
        std::string longDevice = record;
        // The byte behind FFFEFF is the length. 7F claims 127 characters, or 254 bytes, instead of
        // 6, which reaches past the end of the record.
        longDevice[device + 3] = '\x7F';
        // Where the block was read, only the entry that it names is held; where it cannot have been there, none.
        constexpr int kAsNamed = 1, kEveryOne = 0, kNone = 2;
        const struct {
            const char* what;
            std::string bytes;
            int firstToAsk;
        } cases[] = {
            {"whole", record, kAsNamed},
            {"cut inside the web resolution", record.substr(0, resolution + 9), kEveryOne},
            {"cut inside the device id", record.substr(0, device + 7), kEveryOne},
            {"a device id longer than the record", longDevice, kEveryOne},
            // The calls and effort follow the device id in this format alone.
            {"ended before the device id", record.substr(0, device), version == 506 ? kEveryOne : kNone},
        };
        for (const auto& [what, bytes, firstToAsk] : cases) {
            SCOPED_TRACE(testing::Message() << version << ", " << what);
            CMasqueSaisie read(&survey.Get());
            ASSERT_TRUE(ReadRecord(read, bytes));
            EXPECT_EQ(read.GetFirstEntryToAsk(), firstToAsk);
            // Entry 1 is marked both when the block names it and when everything is held back. It
            // stays unmarked just where the record ended cleanly.
            EXPECT_EQ(read.GetReponse(1).IsFromUncommittedPage(), firstToAsk != kNone);
            EXPECT_FALSE(read.GetReponse(2).IsFromUncommittedPage());
        }
    }
}

TEST_F(InterviewFile, IsSavedCompletedAndDeletedByNumber)
{
    const TemporaryFolder folder;
    CMasqueSaisie& interview = Started(-5);
    interview.SetDirectory(folder.Path());
    CMasqueSaisie read(&survey.Get());
    read.SetDirectory(folder.Path());

    // Saved under 0, the interview seeded with -5 is found as number 5, without the sign. It can
    // be read as a working file, but not yet as a completed one.
    ASSERT_TRUE(interview.Save(0));
    EXPECT_TRUE(read.Lire(5, false));
    EXPECT_FALSE(read.Lire(5, true));
    EXPECT_NE(read.GetLastError(), u"");
    EXPECT_TRUE(interview.RenameAsCompleted(0, true));
    const std::string completed = folder.Read(u"Intvw5_ToRDQ.dat");

    // Saves a different content under the same number, so that an overwritten completed file would
    // show. The second rename has to be refused and leave the first result alone.
    interview.SetDeviceId(u"phone");
    ASSERT_TRUE(interview.Save(5));
    EXPECT_FALSE(interview.RenameAsCompleted(0, true));
    EXPECT_EQ(folder.Read(u"Intvw5_ToRDQ.dat"), completed);
    // The number is accepted with its sign, and the second call fails because the file is already
    // gone.
    EXPECT_TRUE(interview.DeleteFile(-5, false));
    EXPECT_FALSE(interview.DeleteFile(-5, false));

    // The three numbers are joined by dashes, so -2 gives a double dash in the name. The content
    // is a real record taken from the completed file.
    folder.Write(u"PIntvw-1--2-3.dat", completed);
    EXPECT_TRUE(read.Lire(1, -2, 3, true));
}

TEST_F(InterviewFile, KeepsTheOldFileWhenSavingFails)
{
    // Writes the whole record, flushes it and then throws, so the failure comes when the new bytes
    // have already left the archive. The using line for Serialize keeps the base class's other
    // overloads from being hidden by the override.
    struct FailingInterview : CMasqueSaisie {
        using CMasqueSaisie::CMasqueSaisie;
        using CMasqueSaisie::Serialize;
        void Serialize(CArchiveVersion& archive) override
        {
            CMasqueSaisie::Serialize(archive);
            archive.Flush();
            throw CFileException(CFileException::Cause::DiskFull);
        }
    };
    const TemporaryFolder folder;
    CMasqueSaisie& saved = Started();
    saved.SetDirectory(folder.Path());
    ASSERT_TRUE(saved.Save(1));
    const std::string old = folder.Read(u"Intvw1");
    // Has none of the answers in the saved interview, so any byte of it in the old file would be
    // noticed.
    FailingInterview interview(&survey.Get());
    interview.SetDirectory(folder.Path());
    EXPECT_FALSE(interview.Save(1));
    EXPECT_NE(interview.GetLastError(), u"");
    EXPECT_EQ(folder.Read(u"Intvw1"), old);
    // Nothing besides the old file may remain, so a partly written one has to be removed as well.
    EXPECT_EQ(ListFolder(folder.Path()).size(), 1u);
    CMasqueSaisie read(&survey.Get());
    read.SetDirectory(folder.Path());
    ASSERT_TRUE(read.Lire(1, false));
    EXPECT_EQ(read.GetDeviceId(), u"tablet");
}

TEST_F(InterviewFile, MovesOntoAnotherQuestionnaireByQuestionId)
{
    SurveyBuilder other;
    // Placed before Name, so that matching by position would put the answer on the wrong question.
    other.Open(u"Added").SetCodeQuestion(9);
    CQuestion& sameName = other.Open(u"Name");
    sameName.SetCodeQuestion(name.GetCodeQuestion());
    CMasqueSaisie moved(&other.Prepare());
    moved.UpdateQuestionnaire(Started());
    EXPECT_EQ(moved.GetQuestionParNroReponse(0), &sameName);
    EXPECT_EQ(moved.GetReponse(0).GetReponse(), u"Zoé");
    // The entry for Age is kept in its place, but the new questionnaire has no such question, so
    // it points to none.
    EXPECT_EQ(moved.GetQuestionParNroReponse(2), nullptr);
}

TEST_F(InterviewFile, CopiesAreEqualAndIndependent)
{
    survey.Get().GetInternetOptions().SetStoreQuotasInDat(true);
    CMasqueSaisie& original = Started();
    GiveQuota(original);
    const std::string record = RecordOf(original);
    // Copying an interview onto itself must change nothing. The comparisons with the record taken
    // before show it.
    original.Copy(original);

    CMasqueSaisie copy(original);
    EXPECT_EQ(Hex(RecordOf(copy)), Hex(record));
    EXPECT_EQ(copy.TrouverCodeQuestion(age.GetCodeQuestion(), SearchDirection::FromStart, -1), 2);
    // The longer text forces the copy to hold its own string, and &#235; is the character
    // reference for ë, which UncodeUnicodeStrings turns into the letter.
    ASSERT_TRUE(StoreAnswer(copy, 0, u"Zo&#235; and a much longer name"));
    copy.UncodeUnicodeStrings();
    EXPECT_EQ(copy.GetReponse(0).GetReponse(), u"Zoë and a much longer name");
    EXPECT_GT(copy.CalculateMemoryUsage(false), original.CalculateMemoryUsage(false));
    // Changes made to the copy must not reach the original through anything that the two share.
    EXPECT_EQ(Hex(RecordOf(original)), Hex(record));
}

}  // namespace
}  // namespace velto
