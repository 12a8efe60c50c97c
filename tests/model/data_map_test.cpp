/*
 * Checks how a data map lays out questions in a record line, where a question inside loops gets
 * one place per combination of iterations. The fixture builds a questionnaire with nested loops
 * and then lets the map derive its columns from it; the tests export some of them, save and read
 * the definition as XML, and compare positions, names and codes.
 */
#include "model/data_map.h"

#include "model/sample_questions.h"
#include "platform/wnd.h"
#include "support/temporary_folder.h"

namespace velto {
namespace {

// Answers IsDAOFormat with no and inherits the rest, constructors included, so the tests exercise
// the code of the base class.
class FileDataMap : public CDataMapVirtual {
public:
    using CDataMapVirtual::CDataMapVirtual;
    bool IsDAOFormat() const override { return false; }
};

/// A table loop of three responses around a counter loop of four around "Inner", then "Outer" at the top level.
class DataMap : public ModelInQuestionnaire {
protected:
    DataMap()
    {
        CQuestion& table = AddElement(ClosedQuestion({u"", u"", u""}), u"Table", 1);
        table.SetTypeElement(ElementKind::Loop);
        table.GetAdrModalite(1)->SetLongCaption(kEnglish, u"Tea");
        CQuestion& counter = AddElement({}, u"Counter", 2);
        counter.SetTypeElement(ElementKind::Loop);
        counter.SetTypeQuestion(LoopType::Counter);
        counter.SetNbMaxReponse(4);
        AddElement(ClosedQuestion({u"7", u"8"}), u"Inner", 3).SetNonReponse(true);
        AddElement(ClosedQuestion(), u"Outer", 1);
        // The questions must be complete by now. No definition file exists yet, so the columns
        // come from the questionnaire alone.
        m_map.ReadColumnsDefinition();
    }

    CQuestion& AddElement(const CQuestion& question, const CString& shortcut, int16_t indent)
    {
        CQuestion& added = Add(question);
        added.SetShortcut(shortcut);
        added.SetIndent(indent);
        return added;
    }

    CDataMapCol& Export(int index, int32_t start, int32_t length)
    {
        CDataMapCol& column = *m_map.GetAdrColumn(index);
        column.SetExported(true);
        column.SetStart(start);
        column.SetLength(length);
        return column;
    }

    TemporaryFolder m_folder;
    // Takes a path from m_folder, which must therefore be declared before it.
    FileDataMap m_map{&m_questionnaire, m_folder.PathOf(u"data")};
};

TEST_F(DataMap, NamesOneOccurrenceForEachCombinationOfIterations)
{
    ASSERT_EQ(m_map.GetColumnCount(), 3);
    EXPECT_EQ(m_map.GetColumn(0).GetOccurrenceCount(), 3);
    EXPECT_EQ(m_map.GetColumn(2).GetOccurrenceCount(), 1);
    const CDataMapCol& inner = m_map.GetColumn(1);
    // Three responses times four counts give 12 occurrences. The two answers and the no-answer
    // make 3 choices.
    EXPECT_EQ(inner.GetOccurrenceCount(), 12);
    EXPECT_EQ(inner.GetNbModalite(), 3);
    // Occurrences count from 0 and the inner loop runs fastest: 5 = 1 * 4 + 1 is the second
    // response and second count, and 6 is the second response and third count. Tea was set in
    // English and also serves for French.
    EXPECT_EQ(CDataMapVirtual::GetOccurrenceName(inner, 5, false), u"_2_2");
    EXPECT_EQ(CDataMapVirtual::GetOccurrenceCaption(inner, 6, kFrench), u"Tea3");

    CQuestion& table = *m_questionnaire.GetAdrQuestion(0);
    table.GetAdrModalite(2)->SetEntryCode(u"30");
    // The entry code 30 is two characters wide, so the number of the second response is padded to
    // match. The last argument asks for plain positions instead.
    EXPECT_EQ(CDataMapVirtual::GetOccurrenceName(inner, 5, false), u"_02_2");
    EXPECT_EQ(CDataMapVirtual::GetOccurrenceName(inner, 5, true), u"_2_2");

    table.DetruireModalites();
    table.SetNonReponse(true);
    m_questionnaire.GetAdrQuestion(1)->SetNbMaxReponse(0);
    // Neither loop has an iteration left, yet occurrence 0 must still have a name.
    EXPECT_EQ(CDataMapVirtual::GetOccurrenceName(inner, 0, false), u"_1_1");
    EXPECT_EQ(CDataMapVirtual::GetOccurrenceCaption(inner, 0, kEnglish), u"");
}

TEST_F(DataMap, GivesAContestedPositionToTheFirstColumn)
{
    Export(0, 2, 1);
    Export(2, 4, 3);
    int32_t length = 0;
    std::vector<int> occupation;
    m_map.GetMapOccupation(length, occupation);
    EXPECT_EQ(length, 6);
    // The vector is indexed by position, with index 0 unused, and holds the column number plus
    // one, or 0 where nothing lies. The first column fills 2 to 4 with its three occurrences, so
    // the last one keeps just 5 and 6 of its 4 to 6.
    EXPECT_THAT(occupation, testing::ElementsAre(0, 0, 1, 1, 1, 3, 3));
}

TEST_F(DataMap, ReadsBackWhatItSaved)
{
    Export(1, 3, 2).SetSpacing(1);
    Export(2, 30, 4).SetSpacing(1);
    m_map.GetAdrColumn(2)->SetBinary(true);
    ASSERT_TRUE(m_map.SaveColumnDefinition(true));
    EXPECT_TRUE(
        m_folder.Read(u"data.map.xml")
            .starts_with("\xFF\xFE" + ToUtf16Le(u"<?xml version=\"1.0\" encoding=\"Unicode\" ?>\r\n<Questions")));

    FileDataMap read(&m_questionnaire, m_folder.PathOf(u"data"));
    read.ReadColumnsDefinition();
    EXPECT_FALSE(read.GetColumn(0).IsExported());
    const CDataMapCol* inner = nullptr;
    ASSERT_TRUE(read.IsQuestionExported(m_questionnaire.GetQuestion(2), inner));
    EXPECT_EQ(std::tuple(inner->GetStart(), inner->GetLength(), inner->GetSpacing()), std::tuple(3, 2, 1));
    EXPECT_TRUE(read.GetColumn(2).IsBinary());
    // The spacing of 1 given to this binary column is not kept, while the one of Inner is.
    EXPECT_EQ(read.GetColumn(2).GetSpacing(), 0);
    // The last column ends the line at 30 + 4 - 1 = 33.
    EXPECT_EQ(read.GetLineLength(), 33);
}

TEST_F(DataMap, ReportsABadFileAndKeepsItsColumns)
{
    CStringArray messages;
    const MessageBoxHook previous = SetMessageBoxHook([&](const CString& text, uint32_t) {
        messages.push_back(text);
        return IDOK;
    });
    Export(2, 1, 5);
    const CString valid = uR"(<Questions><Question Shortcut="Outer" Start="1" Length="9"/></Questions>)";
    // UTF-16 without a byte order mark is rejected as XML. The last argument suppresses the
    // message, so the two calls with true add nothing to the list.
    EXPECT_FALSE(m_map.ReadFromXML(m_folder.Write(u"a", ToUtf16Le(valid)), false));
    EXPECT_FALSE(m_map.ReadFromXML(m_folder.Write(u"a", "<Other/>"), false));
    EXPECT_FALSE(m_map.ReadFromXML(m_folder.PathOf(u"missing"), true));
    EXPECT_FALSE(m_map.SaveToXML(m_folder.PathOf(u"missing/a"), true));
    // "Inner" has twelve occurrences, which the line holds one after the other.
    for (const CString column : {u"Outer\" Start=\"-5\" Length=\"2147483647\"", u"Outer\" Start=\"1\" Length=\"-2\"",
                                 u"Outer\" Start=\"999999\" Length=\"9\"", u"Inner\" Start=\"1\" Length=\"100000\""}) {
        EXPECT_FALSE(m_map.ReadFromXML(
            m_folder.Write(u"a", ToUtf8(u"<Questions><Question Shortcut=\"" + column + u"/></Questions>")), false));
    }
    EXPECT_EQ(messages, (CStringArray{u"Invalid XML file", u"Invalid file - token Questions",
                                      u"The column of Outer lies outside a record line of 1000000 characters",
                                      u"The column of Outer lies outside a record line of 1000000 characters",
                                      u"The column of Outer lies outside a record line of 1000000 characters",
                                      u"The column of Inner lies outside a record line of 1000000 characters"}));
    // The length still comes from the column exported above, so the failed reads changed nothing.
    EXPECT_EQ(m_map.GetLineLength(), 5);

    EXPECT_TRUE(m_map.ReadFromXML(m_folder.Write(u"a", ToUtf8(valid)), false));
    EXPECT_EQ(m_map.GetLineLength(), 9);
    // The hook refers to the local messages, so it must be put back before they go out of scope.
    SetMessageBoxHook(previous);
}

TEST_F(DataMap, BuildsItsOwnColumnsBesideADefinitionOutsideARecordLine)
{
    // Inner now has 3 * 30000 occurrences, and with 999990 characters for each the total no longer
    // fits 32 bits. The definition must be refused as a whole, including the valid entry for
    // Outer, while the columns are still built.
    m_questionnaire.GetAdrQuestion(1)->SetNbMaxReponse(30'000);
    m_folder.Write(u"data.map.xml", R"(<Questions><Question Shortcut="Outer" Start="1" Length="2"/>)"
                                    R"(<Question Shortcut="Inner" Start="3" Length="999990"/></Questions>)");
    FileDataMap read(&m_questionnaire, m_folder.PathOf(u"data"));
    EXPECT_TRUE(read.ReadColumnsDefinition());
    ASSERT_EQ(read.GetColumnCount(), 3);
    EXPECT_FALSE(read.IsColumnExported());
    EXPECT_EQ(read.GetLineLength(), 0);
}

TEST_F(DataMap, PreparesPositionsOrExportCodes)
{
    // The codes are appended after what the array holds. The no-answer takes the next position, 3,
    // or 0 if zero is set, unless a text such as X is given, which makes the result non-numeric. A
    // width of 2 pads with zeros, and export codes replace positions by 7 and 8.
    const struct {
        bool zero;
        CString noAnswer;
        bool exportCodes;
        int width;
        CStringArray expected;
        bool numeric;
    } cases[] = {
        {false, u"", false, 0, {u"kept", u"1", u"2", u"3"}, true},
        {true, u"", false, 2, {u"kept", u"01", u"02", u"00"}, true},
        {true, u"X", false, 0, {u"kept", u"1", u"2", u"X"}, false},
        {true, u"", true, 0, {u"kept", u"7", u"8", u"0"}, true},
    };
    for (const auto& row : cases) {
        CStringArray codes{u"kept"};
        EXPECT_EQ(CDataMapVirtual::PrepareEntryCodes(m_questionnaire.GetQuestion(2), codes, row.zero, row.noAnswer,
                                                     row.exportCodes, row.width),
                  row.numeric);
        EXPECT_EQ(codes, row.expected);
    }
}

}  // namespace
}  // namespace velto
