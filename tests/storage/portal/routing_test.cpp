/*
 * Checks that routings survive a trip through the portal store, on the engines that EachEngine
 * gives. A test builds a questionnaire with SurveyBuilder, saves it, reads it into a second
 * questionnaire and compares the two, while SQL on the same database shows which rows were
 * written. Some tests change rows or tables between these steps, to have odd data read or a save
 * fail. Conditions are judged by walking an interview, and a questionnaire that was read must be
 * prepared for collection before that walk.
 */
#include "routing/condition.h"
#include "storage/portal/portal_fixture.h"
#include "support/interview_walker.h"

namespace velto {
namespace {

using PortalRoutings = PortalTest;
// GoogleTest names the suite after this alias, so the tests below are instantiated here, apart
// from those of other files that use PortalTest too.
INSTANTIATE_TEST_SUITE_P(On, PortalRoutings, EachEngine(), EngineName);

// Looks the routing up by its code, which the saved and the read questionnaire share. The result
// belongs to the questionnaire passed in and ends with it, so one loaded as a temporary serves for
// a single expression. A missing routing throws and so ends the test, instead of handing out a
// null.
const CFiltre& RoutingOf(const CQuestionnaire& questionnaire, const CFiltre& original)
{
    const CFiltre* routing = nullptr;
    if (!questionnaire.FindRoutingById(original.GetCodeFiltre(), routing))
        throw std::runtime_error("The routing was not read.");
    return *routing;
}

// Gives a routing of every type from 0 to Complete the same two texts and expects back those that
// its type uses. A type that is in none of the three sets keeps its type and comes back with both
// texts empty.
TEST_P(PortalRoutings, KeepTheirTypeAndItsTexts)
{
    using enum RoutingType;
    const std::set withBothTexts{GoToWithoutSaving, GoToIncomplete, SetValue, SetValueAndSkip, Query,
                                 StartProgram,      WebService};
    const std::set withOneText{IgnoreResponses, OrderQuestions, OrderResponses,
                               StartRecording,  RunScript,      SetQmxProperties};
    // Routings of these types are stored and keep their target, but their type comes back as
    // Unset.
    const std::set withoutCode{ChangeCharset, ConjointCard, ChangeScreenGroup};
    SurveyBuilder survey;
    const CQuestion& start = survey.Numeric(u"Start");
    const CQuestion& target = survey.Numeric(u"Target");
    std::vector<CFiltre*> routings;
    // Counts through the enumerators, so a type placed after Complete is not covered until this
    // bound moves.
    for (int16_t type = 0; type <= static_cast<int16_t>(Complete); ++type) {
        CFiltre& routing = survey.Routing(static_cast<RoutingType>(type), start, nullptr, &target);
        routing.SetValueIfTrue(u"1");
        routing.SetValueIfFalse(u"2");
        // Puts IgnoreResponses in script mode, which is why its expected rows are Mode,Script and
        // Script,1.
        routing.SetIgnoreResponseByGUI(false);
        routings.push_back(&routing);
    }

    const auto read = SaveAndLoad(survey.Get());
    for (const CFiltre* saved : routings) {
        const RoutingType type = saved->GetTypeFiltre();
        SCOPED_TRACE(static_cast<int>(type));
        const CFiltre& routing = RoutingOf(*read, *saved);
        EXPECT_EQ(routing.GetTypeFiltre(), withoutCode.contains(type) ? Unset : type);
        EXPECT_EQ(routing.GetCodeQuestionArrivee(), target.GetCodeQuestion());
        EXPECT_EQ(routing.GetValueIfTrue(), withBothTexts.contains(type) || withOneText.contains(type) ? u"1" : u"");
        EXPECT_EQ(routing.GetValueIfFalse(), withBothTexts.contains(type) ? u"2" : u"");
    }
    // Ids 1 to 6 went to the types 0 to 5, so the stored code is not the enumerator: type 0 is
    // stored as 2 and type 1 as 0. The call needs this-> because the enumerator Query, brought in
    // by using enum, hides the fixture's method of that name.
    EXPECT_EQ(this->Query(u"SELECT ActionType FROM Routings WHERE Id <= 6 ORDER BY Id"), u"2;0;5;3;6;4");

    // The portal application reads these rows too. The other types have none.
    const std::map<RoutingType, CString> parameters{
        {DoNotAsk, u"DiscardData,true"},
        {Message, u"IsBlocking,false"},
        {GoToWithoutSaving, u"ResultCode,1;SubResultCode,2;DiscardData,true"},
        {IgnoreResponses, u"Mode,Script;Script,1"},
        {SetValue, u"SkipQuestion,false;Value,1;ElseValue,2"},
        {Query, u"Database,1;Query,2"},
        {StartProgram, u"Path,1;Parameters,2"},
        {OrderQuestions, u"Order,1"},
        {Invisible, u"DiscardData,false"},
        {SetValueAndSkip, u"SkipQuestion,true;Value,1;ElseValue,2"},
        {StartRecording, u"FilePrefix,1"},
        {GoToIncomplete, u"ResultCode,1;SubResultCode,2;DiscardData,false"},
        {OrderResponses, u"Order,1"},
        {RunScript, u"Script,1"},
        {WebService, u"WebServiceURL;WebServiceMethod;WebServiceIsWait;WebServiceInterfaceType;WebServiceHeaders;"
                     u"WebServiceBody;WebServiceOnSuccess;WebServiceOnError"},
        {SetQmxProperties, u"QmxPropertiesScript,1"},
    };
    for (const CFiltre* saved : routings) {
        const RoutingType type = saved->GetTypeFiltre();
        SCOPED_TRACE(static_cast<int>(type));
        // WebService is compared by the names of its eight parameters alone, the other types by
        // name and value.
        const CString columns = type == WebService ? u"Name" : u"Name, Value";
        const CString rows = this->Query(u"SELECT " + columns + u" FROM RoutingActionParameters WHERE RoutingId = " +
                                         Formatted(u"%ld", saved->GetCodeFiltre()));
        // A type that the map lacks must have no parameter row at all, as Query gives an empty
        // text for no rows.
        EXPECT_EQ(rows, parameters.contains(type) ? parameters.at(type) : CString());
    }
}

TEST_P(PortalRoutings, KeepMessagesMailAndWebServiceSettings)
{
    SurveyBuilder survey;
    const CQuestion& start = survey.Open(u"Start");
    CFiltre& message = survey.Routing(RoutingType::Message, start);
    message.SetMessage(kFrench, u"Arrêt");
    // Expected back as blocking, during and after, although SetAfter(false) follows this call.
    message.SetBloquant(true);
    message.SetAfter(false);
    // The repeated 9 is dropped on the way: 9, 4, 9 comes back as 4, 9.
    message.SetVersions({9, 4, 9});
    CFiltre& mail = survey.Routing(RoutingType::SendMail, start);
    mail.SetLocalisedMailField(kEnglish, CFiltre::RoutingCaptionType::Subject, u"Hello; \"you\"");
    CFiltre& call = survey.Routing(RoutingType::WebService, start);
    // The markup characters test the escaping in the stored XML, and the empty second value must
    // stay paired with Accept instead of vanishing.
    call.SetWsHeaders({u"X-Key", u"Accept"}, {u"a<b&c", u""});
    call.SetWsWait(false);
    call.SetWsInterfaceType(1);
    CFiltre& language = survey.Routing(RoutingType::ChangeLanguage, start);
    language.SetLanguageId(kFrench);
    Save(survey.Get());
    const CString counts = RowCounts();
    // Has to be taken before the second save. That save leaves the row counts as they were, yet
    // six captions then have ids above this one: they were replaced by new rows, not updated in
    // place.
    const CString newestCaption = Query(u"SELECT MAX(Id) FROM Captions");

    const auto read = SaveAndLoad(survey.Get());
    EXPECT_EQ(RowCounts(), counts);
    EXPECT_EQ(Query(u"SELECT COUNT(*) FROM Captions WHERE Id > " + newestCaption), u"6");
    const CFiltre& readMessage = RoutingOf(*read, message);
    EXPECT_EQ(readMessage.GetLocalisedMessage(kFrench), u"Arrêt");
    EXPECT_TRUE(readMessage.EstBloquant() && readMessage.IsDuring() && readMessage.IsAfter());
    EXPECT_THAT(readMessage.GetVersions(), testing::ElementsAre(4, 9));
    EXPECT_EQ(RoutingOf(*read, mail).GetLocalisedMailField(kEnglish, CFiltre::RoutingCaptionType::Subject),
              u"Hello; \"you\"");
    CStringArray names;
    CStringArray values;
    RoutingOf(*read, call).GetWsHeaders(names, values);
    EXPECT_EQ(names, (CStringArray{u"X-Key", u"Accept"}));
    EXPECT_EQ(values, (CStringArray{u"a<b&c", u""}));
    EXPECT_FALSE(RoutingOf(*read, call).IsWsWait());
    EXPECT_EQ(RoutingOf(*read, call).GetWsInterfaceType(), 1);
    EXPECT_EQ(RoutingOf(*read, language).GetLanguageId(), kFrench);
}

// Damages one stored XML text at a time and expects Read to fail with a message that names the
// routing, leaving the questionnaire that it was to fill untouched.
TEST_P(PortalRoutings, RefuseHeadersOrAConditionBlockThatIsNoXmlAndLeaveTheQuestionnaireAsItWas)
{
    SurveyBuilder survey;
    const CQuestion& start = survey.Single(u"Start", {u"a", u"b"});
    CFiltre& call = survey.Routing(RoutingType::WebService, start);
    call.SetWsHeaders({u"X-Key"}, {u"a<b&c"});
    const CFiltre& skip =
        survey.Routing(RoutingType::DoNotAsk, start, Block(BlockLogicType::Or, Has(start, {1}), Has(start, {2})));
    Save(survey.Get());
    const CString id = Formatted(u"%ld", survey.Get().GetId());
    // The first member serves two statements: as it stands it follows UPDATE, and the loop cuts
    // the table and column names for a SELECT out of it.
    const struct {
        CString table;
        CString row;
        CString reason;
    } fields[] = {
        {u"RoutingActionParameters SET Value",
         Formatted(u"RoutingId = %ld AND Name = 'WebServiceHeaders'", call.GetCodeFiltre()),
         Formatted(u"The parameter WebServiceHeaders of the routing %ld cannot be read: ", call.GetCodeFiltre())},
        {u"Routings SET Condition", Formatted(u"Id = %ld", skip.GetCodeFiltre()),
         Formatted(u"The condition of the routing %ld cannot be read: ", skip.GetCodeFiltre())},
    };
    for (const auto& [table, row, reason] : fields) {
        const CString where = u" WHERE SurveyId = " + id + u" AND " + row;
        // For "Routings SET Condition", "SET " is found at 9, so Mid(13) gives the column
        // Condition, and the first space at 8 makes Left give the table Routings.
        const CString text =
            Query(u"SELECT " + table.Mid(table.Find(u"SET ") + 4) + u" FROM " + table.Left(table.Find(u' ')) + where);
        // Makes sure that XML was stored here; otherwise the damage below would prove nothing.
        ASSERT_TRUE(text.StartsWith(u"<")) << ToUtf8(text);
        // Half of the text lacks its closing tags, and the leading x puts text before the root
        // element. Neither is well-formed.
        for (const CString& damaged : {text.Left(text.GetLength() / 2), u"x" + text}) {
            SCOPED_TRACE(ToUtf8(damaged));
            CString quoted = damaged;
            // Doubled quotes keep the text a single SQL literal.
            quoted.Replace(u"'", u"''");
            Query(u"UPDATE " + table + u" = '" + quoted + u"'" + where);
            // A fresh questionnaire with a question of its own for each attempt. After the failed
            // read it must still have that one question and no routing.
            SurveyBuilder bystander;
            bystander.Open(u"Kept");
            CQuestionnaire& read = bystander.Get();
            read.SetId(survey.Get().GetId());
            EXPECT_FALSE(read.Read(true, true, true, false, true, &m_store, 0, true));
            EXPECT_THAT(ToUtf8(read.GetLastError()), testing::HasSubstr(ToUtf8(reason + u"it is not well-formed XML")));
            EXPECT_EQ(std::tuple(read.GetNbreQuestion(), read.GetNbreFiltre(), read.GetQuestion(0).GetShortcut()),
                      std::tuple(1, 0, CString(u"Kept")));
        }
        CString quoted = text;
        quoted.Replace(u"'", u"''");
        // Puts the good text back, so that the next field is tested with its own damage alone and
        // the load after the loop can succeed.
        Query(u"UPDATE " + table + u" = '" + quoted + u"'" + where);
    }
    const auto read = Load(survey.Get().GetId());
    CStringArray names;
    CStringArray values;
    RoutingOf(*read, call).GetWsHeaders(names, values);
    EXPECT_EQ(values, CStringArray{u"a<b&c"});
    EXPECT_EQ(CountOf(RoutingOf(*read, skip).GetConditionObject()->GetLeaves()), 2);

    // The empty text, which another writer of the store may leave, holds no headers.
    Query(u"UPDATE RoutingActionParameters SET Value = ''" + (u" WHERE SurveyId = " + id + u" AND " + fields[0].row));
    // The arrays still hold X-Key and its value from the call above, so GetWsHeaders must empty
    // them and not merely add nothing.
    RoutingOf(*Load(survey.Get().GetId()), call).GetWsHeaders(names, values);
    EXPECT_EQ(names, CStringArray{});
}

TEST_P(PortalRoutings, KeepTheirOwnColumnsAndTargets)
{
    SurveyBuilder survey;
    const CQuestion& start = survey.Single(u"Start", {u"A", u"B", u"C"});
    CFiltre& ignore = survey.Routing(RoutingType::IgnoreResponses, start);
    ignore.SetName(u"Ignore 'them'");
    ignore.SetDescription(u"\u0394\r\nnote");
    ignore.SetBefore(true);
    ignore.SetDuring(false);
    ignore.SetAfter(false);
    ignore.SetEdits(true);
    ignore.SetOnError(true);
    ignore.SetEvenWhenSkipped(true);
    ignore.SetRoutingOrder(7);
    // The codes become target rows: 3 and 5 with TargetType 1, and the ignored response 7 with
    // TargetType 2.
    ignore.SetModalites(u"3;5");
    ignore.SetIgnoredReponses(u"7");
    ignore.SetCodeQuestionArrivee(-1);
    CFiltre& version = survey.Routing(RoutingType::ChangeVersion, start);
    version.SetVersionId(4);
    // A target question of 0 leaves no row: the one target row of this routing is 4,4, for its
    // version 4.
    version.SetCodeQuestionArrivee(0);

    const auto read = SaveAndLoad(survey.Get());
    const CString targets = u"SELECT TargetType, TargetId FROM RoutingTargets WHERE RoutingId = ";
    EXPECT_EQ(Query(targets + Formatted(u"%ld", ignore.GetCodeFiltre())), u"6,1;1,3;1,5;2,7");
    EXPECT_EQ(Query(targets + Formatted(u"%ld", version.GetCodeFiltre())), u"4,4");
    // Puts the compared columns into one text, so a single expectation covers them and a failure
    // shows both sides whole. Arguments and format must stay in step.
    const auto columnsOf = [](const CFiltre& routing) {
        return Formatted(u"%s|%s|%d%d%d%d%d%d|%d|%ld|%s|%s|%ld", routing.GetName(), routing.GetDescription(),
                         routing.IsBefore(), routing.IsDuring(), routing.IsAfter(), routing.IsEdits(),
                         routing.IsOnError(), routing.IsEvenWhenSkipped(), routing.GetRoutingOrder(),
                         routing.GetCodeQuestionDepart(), routing.GetModalites(), routing.GetIgnoredReponses(),
                         routing.GetCodeQuestionArrivee());
    };
    EXPECT_EQ(columnsOf(RoutingOf(*read, ignore)), columnsOf(ignore));
    EXPECT_EQ(RoutingOf(*read, version).GetVersionId(), 4);

    // A code beyond 16 bits must not wrap round to one that names a type.
    m_connection->Execute(u"UPDATE Routings SET ActionType = 65538");
    // 65538 is 65536 + 2. Cut to 16 bits it would be 2, the code that the first test finds stored
    // for type 0, so the code has to be checked before it is narrowed.
    EXPECT_EQ(RoutingOf(*Load(survey.Get().GetId()), ignore).GetTypeFiltre(), RoutingType::Unset);
}

// The same three conditions are stored under two interface types, and each routing skips a numeric
// question of its own. Which questions an interview then asks shows whether the conditions still
// hold.
TEST_P(PortalRoutings, ConditionsHoldAsBeforeWhateverTheirInterfaceType)
{
    SurveyBuilder survey;
    CQuestion& choice = survey.Single(u"Choice", {u"Yes", u"No"});
    survey.SemiOpen(choice, u"Other", u"Which");
    for (const int16_t interfaceType : {-1, 2}) {
        // Built anew on each pass because the routings take the conditions over. All three hold
        // exactly when response 1 is chosen: 1 = 2 is false, so the Or block rests on Has.
        std::unique_ptr<CConditionVirtual> conditions[] = {
            Block(BlockLogicType::Or, Has(choice, {1}), ScriptTest(u"1 = 2")),
            Has(choice, {1}),
            ScriptTest(u"^1^ Has {1}"),
        };
        for (auto& condition : conditions) {
            // Named after the number of questions so far. Choice and Which make two, so the names
            // run from Q2 to Q7.
            const CQuestion& target = survey.Numeric(Formatted(u"Q%d", survey.Get().GetNbreQuestion()));
            survey.Routing(RoutingType::DoNotAsk, choice, std::move(condition), &target)
                .SetConditionInterfaceType(interfaceType);
        }
    }
    // A null condition passed to Routing gives one that holds whatever the answer, so Never is
    // missing from both walks below.
    survey.Routing(RoutingType::DoNotAsk, choice, nullptr, &survey.Numeric(u"Never"));

    const auto read = SaveAndLoad(survey.Prepare());
    // Two interface types times three conditions, plus the routing to Never.
    EXPECT_EQ(Query(u"SELECT COUNT(*) FROM Routings"), u"7");
    read->PrepareSurveyForCollection(true);
    // Answer 1 fulfils the conditions and skips all the numeric questions; answer 2 fulfils none
    // of them and leaves Q2 to Q7 to be asked.
    EXPECT_EQ(InterviewWalker(*read).Finish(u"1"), u"Choice");
    EXPECT_EQ(InterviewWalker(*read).Finish(u"2"), u"Choice Q2 Q3 Q4 Q5 Q6 Q7");
}

TEST_P(PortalRoutings, WithoutAConditionRunAsBefore)
{
    // Without a condition object, one at a question never runs and one without a start question always does.
    SurveyBuilder survey;
    const CQuestion& choice = survey.Single(u"Choice", {u"Yes", u"No"});
    const CQuestion& kept = survey.Numeric(u"Kept");
    const CQuestion& skipped = survey.Numeric(u"Skipped");
    // The null has to be set afterwards, since Routing itself turns a null condition into one that
    // holds. At a start question the routing then does nothing, and Kept is asked.
    survey.Routing(RoutingType::DoNotAsk, choice, nullptr, &kept).SetConditionObject(nullptr);
    survey.Routing(RoutingType::DoNotAsk, kNoStartQuestion, nullptr, &skipped).SetConditionObject(nullptr);

    const auto read = SaveAndLoad(survey.Get());
    // Walks the original as well, so the read questionnaire is measured against the same
    // behaviour. It was saved before Prepare is called on it.
    EXPECT_EQ(InterviewWalker(survey.Prepare()).Finish(u"1"), u"Choice Kept");
    read->PrepareSurveyForCollection(true);
    EXPECT_EQ(InterviewWalker(*read).Finish(u"1"), u"Choice Kept");
}

// SaveAllFiltresLocation writes order and removal, not the other columns. The first attempt is
// made to fail, and the second must still find everything that there is to save.
TEST_P(PortalRoutings, PlacesAloneAreSavedAgainAfterAFailure)
{
    SurveyBuilder survey;
    const CQuestion& start = survey.Open(u"Start");
    CFiltre& moved = survey.Routing(RoutingType::DoNotAsk, start);
    survey.Routing(RoutingType::DoNotAsk, start);
    Save(survey.Get());
    // Taken now, because the routing can no longer be asked for its code once it is removed.
    const CString gone = Formatted(u"%ld", survey.Get().GetFiltre(1).GetCodeFiltre());

    moved.SetRoutingOrder(5);
    moved.SetMoved(true);
    // A change that the save of places must leave out: the stored name is expected to be empty.
    moved.SetName(u"NotSaved");
    survey.Get().RemoveRouting(1);
    // With the table renamed the save fails; renaming it back lets the same call be repeated.
    m_connection->Execute(u"ALTER TABLE Routings RENAME TO Away");
    EXPECT_FALSE(m_store.SaveAllFiltresLocation(survey.Get(), 2));
    m_connection->Execute(u"ALTER TABLE Away RENAME TO Routings");
    // The mark must outlast the failure, as it tells the next attempt what to write. It goes after
    // a save that succeeded.
    EXPECT_TRUE(moved.HasMoved());
    ASSERT_TRUE(m_store.SaveAllFiltresLocation(survey.Get(), 2));
    EXPECT_FALSE(moved.HasMoved());

    EXPECT_EQ(Query(u"SELECT Position, Name, IsDeleted, UpdatedBy FROM Routings WHERE Id = " +
                    Formatted(u"%ld", moved.GetCodeFiltre())),
              u"5,,0,2");
    // The removal was not lost with the failed attempt either. It sets IsDeleted and UpdatedBy,
    // while DeletedBy stays NULL.
    EXPECT_EQ(Query(u"SELECT IsDeleted, DeletedBy, UpdatedBy FROM Routings WHERE Id = " + gone), u"1,NULL,2");
}

TEST_P(PortalRoutings, AFailedSaveReportsAndKeepsNothing)
{
    SurveyBuilder survey;
    survey.Routing(RoutingType::Message, survey.Open(u"Start"));
    // The missing table makes the save fail inside SaveFiltres, the method that the error text
    // names.
    m_connection->Execute(u"DROP TABLE RoutingTargets");
    EXPECT_FALSE(survey.Get().SaveToZevFormat(&m_store));
    // Position 0 means that the message starts with this text; what the database adds in the
    // brackets differs by engine.
    EXPECT_EQ(m_store.GetLastError().Find(u"Error accessing database in CDBStructurePortal::SaveFiltres : ["), 0);
    EXPECT_EQ(survey.Get().GetLastError(), m_store.GetLastError());
    // A connection of its own sees committed rows only, so a zero here shows that the failed save
    // was undone as a whole, down to the survey row.
    EXPECT_EQ(QueryText(*m_database.Connect(), u"SELECT COUNT(*) FROM Routings"), u"0");
    EXPECT_EQ(QueryText(*m_database.Connect(), u"SELECT COUNT(*) FROM Surveys"), u"0");
}

}  // namespace
}  // namespace velto
