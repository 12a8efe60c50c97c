/*
 * Checks that questions, their responses and semi-opens survive being written and read as an
 * archive, as XML and, for semi-opens, as plain text. FullQuestion supplies a question rich in
 * values other than the defaults, and RoundTrip sends it through an archive of a given version.
 * The QuestionXml fixture pairs Write, which returns the document text, with Read, which adds a
 * question to the questionnaire and fills it from such text. A field that an archive version lacks
 * is expected to show its default, so those checks compare its presence with the version number.
 */
#include "model/media_resource.h"
#include "model/sample_questions.h"
#include "platform/markup.h"
#include "support/archives.h"

namespace velto {
namespace {

/// A closed question whose fields all differ from their defaults.
CQuestion FullQuestion()
{
    CQuestion q = ClosedQuestion({u"A", u"B", u"C", u"D"});
    q.SetShortcut(u"Brands");
    q.SetLongCaption(kEnglish, u"Which <brands>?");
    q.SetLongCaption(kFrench, u"Quelles marques ?");
    q.SetShortCaption(kFrench, u"Marques");
    q.SetMultiple(true);
    q.SetNbMinReponse(2);
    q.SetNbMaxReponse(3);
    q.SetTypeImportation(ImportType::Database);
    q.SetChaineImportation(u"SELECT 1");
    q.SetClosedImportationType(ClosedImportType::ByEntryCode);
    q.SetTypeLiaison(LinkType::NotAnswered);
    q.SetCodeQuestionSource(8);
    q.SetDateType(DateType::TimeOnly);
    q.SetNREntry(u"99");
    q.SetRecording(true);
    q.SetUserData(u"note");
    q.SetVersions({3});
    q.SetRotationSeed(17);
    q.SetAdditionalTables(u"12:1,2");
    q.SetTranslated(true);
    // A separator beyond ASCII and a negative type would not survive a field that is too narrow or
    // unsigned.
    q.SetHierarchicalSeparator(u'\uFF0F');
    q.SetHierarchicalType(static_cast<HierarchicalType>(-2));
    q.SetTags({4, 5});
    q.SetStraightliningType(static_cast<StraightliningType>(2));
    q.SetSemiOpenResponseId(6);
    q.SetMergingPageElementId(7);
    q.SetQuestionClass(3);
    q.SetIVRNumber(u"0800");
    q.SetIncrementQuestionID(21);
    q.SetLinkedModalities(u";4;9");
    q.SetHierarchicalDefaultDisplay(static_cast<HierarchicalDisplay>(1));
    q.SetSystem(true);

    CModalite& response = *q.GetAdrModalite(1);
    response.SetLocalisedLongCaption(kEnglish, u"Other");
    response.SetLocalisedShortCaption(kEnglish, u"Oth.");
    response.SetSelectable(false);
    response.SetSemiOpen(true);
    response.SetSemiOpenQuestionID(9);
    response.SetIndent(2);
    response.SetProbability(0.25);

    auto semiOpen = std::make_unique<CSemiOpen>();
    semiOpen->SetAgentId(12);
    q.AddSemiOpen(std::move(semiOpen));
    return q;
}

TEST(QuestionArchive, CarriesEachFieldFromItsVersionOn)
{
    // The versions lie on both sides of the limits below: 404 comes before 405, 406, 409 and 501,
    // and 502 comes after them.
    for (const int32_t version : {402, 404, 502, 506, 601, 603}) {
        SCOPED_TRACE(version);
        CQuestion stored = FullQuestion(), q;
        RoundTrip(stored, q, version);
        // Straightlining and the probability of a response are stored in 506 and 603 but not in
        // 601, so a plain comparison with 506 would be wrong here.
        const bool has506 = version == 506 || version == 603;

        EXPECT_EQ(q.GetLocalisedLongCaption(kFrench), u"Quelles marques ?");
        EXPECT_EQ(q.GetNbMinReponse(), 2);
        EXPECT_TRUE(q.IsNbMinResponseFixed() && q.IsNbMaxResponseFixed());
        // Before 502 an import by entry code is not restored and reads as an import by caption.
        EXPECT_EQ(q.GetClosedImportationType(),
                  version >= 502 ? ClosedImportType::ByEntryCode : ClosedImportType::ByCaption);
        // At 402 the check accepts a missing semi-open as well as one without its agent id. The &&
        // asks for the first semi-open only when the count is one.
        EXPECT_EQ(q.GetSemiOpenCount() == 1 && q.GetSemiOpen(0).GetAgentId() == 12, version >= 403);
        EXPECT_EQ(q.GetDateType() == DateType::TimeOnly, version >= 403);
        EXPECT_EQ(q.GetNREntry() == u"99", version >= 404);
        EXPECT_EQ(q.IsRecording(), version >= 405);
        EXPECT_EQ(q.GetUserData() == u"note" && q.GetVersions() == CDWordArray{3}, version >= 406);
        EXPECT_EQ(q.GetQuestionClass(), version >= 406 ? 3 : -1);
        EXPECT_EQ(q.GetRotationSeed(), version >= 409 ? 17 : -1);
        EXPECT_EQ(q.GetIVRNumber() == u"0800", version >= 409);
        EXPECT_EQ(q.GetAdditionalTables() == u"12:1,2", version >= 501);
        EXPECT_EQ(q.IsTranslated(), version >= 502);
        EXPECT_EQ(q.GetHierarchicalSeparator(), version >= 503 ? u'\uFF0F' : u'\\');
        EXPECT_EQ(static_cast<int>(q.GetHierarchicalType()), version >= 503 ? -2 : 0);
        EXPECT_EQ(static_cast<int>(q.GetHierarchicalDefaultDisplay()), version >= 503 ? 1 : 0);
        EXPECT_EQ(q.GetIncrementQuestionID() == 21 && q.GetLinkedModalities() == u";4;9", version >= 503);
        EXPECT_EQ(q.GetTags() == stored.GetTags() && q.IsSystem(), version >= 505);
        EXPECT_EQ(static_cast<int>(q.GetStraightliningType()), has506 ? 2 : 0);
        EXPECT_EQ(q.GetSemiOpenResponseId(), version >= 601 ? 6 : -1);
        EXPECT_EQ(q.GetMergingPageElementId(), version >= 603 ? 7 : -1);

        const CModalite& response = q.GetModalite(1);
        // The back pointer must lead to the loaded question, not to the one that was stored.
        EXPECT_EQ(response.GetQuestion(), &q);
        EXPECT_EQ(response.GetEntryCode() == u"B", version >= 406);
        // False was stored, so true before 502 is the default showing through.
        EXPECT_EQ(response.IsSelectable(), version < 502);
        EXPECT_EQ(response.IsSemiOpen() && response.GetIndent() == 2, version >= 503);
        EXPECT_EQ(response.GetLocalisedShortCaption(kEnglish) == u"Oth.", version >= 505);
        EXPECT_EQ(response.GetProbability(), has506 ? 0.25 : kEmptyNumber);
    }
}

TEST(QuestionArchive, MatchesBytesWrittenByHandAndSurvivesEveryCut)
{
    // Numbers stand low byte first: 0B000000 is the response id 11, 09080000 is 2057, the language
    // of the caption, and 000000000000E03F is the double 0.5 set as the value of the response. A
    // string is FFFEFF, a length and two bytes per character. The responses open with the count 1,
    // then FFFF for a class not met before, the schema 1, the length 9 and the name CModalite.
    const std::string bytes =
        Bytes("07000000 FFFEFF01 'Q' 00 0200 0100 0300"                // id, shortcut, loop, indent, preliminary
              "01000000 00000000 00000000 00000000 00000000 00000000"  // don't know ... ranked
              "0200 0000 00000000 00000000 01000000"                   // most responses ... visible
              "0500 0000 0000 00000000 0000 0100"                      // tables, probability, link, rotation
              "000000000000F03F 0000000000000040 FFFFFFFF FFFEFF00"    // bounds, source, visible responses
              "01000000 0000 FFFEFF00 FFFEFF00 01000000"               // pause, import
              "00000000 01000000 01000000 FFFFFFFF 01000000 00000000"  // quota ... array
              "FFFEFF00 FFFEFF00 00000000 01000000"                    // search list, level link
              "01000000 09080000 FFFEFF01 'L' 00 00000000"             // captions
              "0100 FFFF 0100 0900 'CModalite' 0B000000 01000000 0000 000000000000E03F 00000000"
              "0000 0000 FFFEFF00 FFFEFF00");  // semi-opens, date type, unused text, no-answer text

    CQuestion loop;
    loop.SetCodeQuestion(7);
    loop.SetShortcut(u"Q");
    loop.SetTypeElement(ElementKind::Loop);
    loop.SetTypeQuestion(LoopType::Preliminary);
    loop.SetNonReponse(true);
    loop.SetNbMaxReponse(2);
    loop.SetNbMinReponse(1);
    loop.SetBorneMax(2);
    loop.SetNroTableReponse(5);
    loop.SetOrdreReponse(RotationType::Random);
    loop.SetClosedImportationType(ClosedImportType::ByPosition);
    loop.SetLevelLink(true);
    loop.SetLongCaption(kEnglish, u"L");
    AddResponse(loop, 11).SetExclusive(true);
    loop.GetAdrModalite(0)->SetValue(0.5);
    EXPECT_EQ(Hex(StoredBytes(404, [&](CArchiveVersion& archive) { loop.Serialize(archive); })), Hex(bytes));

    // One object takes part in all the loads. The failed ones may leave it half filled, so the
    // single response counted at the end also shows that the full load starts afresh.
    CQuestion loaded;
    const auto load = [&](CArchiveVersion& archive) { loaded.Serialize(archive); };
    // Each prefix, from no bytes at all to all but the last, has to end in EndOfFile rather than
    // load quietly with defaults.
    for (size_t length = 0; length < bytes.size(); ++length)
        EXPECT_EQ(LoadFailure(bytes.substr(0, length), 404, load), CArchiveException::Cause::EndOfFile) << length;
    LoadBytes(bytes, 404, load);
    EXPECT_TRUE(loaded.IsLevelLink());
    EXPECT_FALSE(loaded.IsUppercase());
    EXPECT_EQ(loaded.GetNbreModalite(), 1);
}

class QuestionXml : public ModelInQuestionnaire {
protected:
    static CString Write(const CQuestion& question)
    {
        CMarkup xml;
        xml.AddElem(u"Question");
        question.ToXML(xml, -1);
        // ToXML leaves the position inside Question, and a single step out has to end on the
        // element itself, or whatever is written next would land at the wrong level.
        EXPECT_TRUE(xml.OutOfElem());
        EXPECT_EQ(xml.GetTagName(), u"Question");
        return xml.GetDoc();
    }

    CQuestion& Read(const CString& text)
    {
        CMarkup xml(text);
        EXPECT_TRUE(xml.FindElem(u"Question")) << text;
        CQuestion& question = Add({});
        question.FromXML(xml, kEnglish);
        return question;
    }
};

TEST_F(QuestionXml, WritesEachTypeAsItWasRead)
{
    // A row lists the attributes in the order ToXML writes them, with just those its type has: a
    // date has DateType, an open question MaxChars. The numeric row shows that a bound of 0 is
    // written while an unset one is left out.
    const CString cases[] = {
        uR"(ElementType="chapter" Pause="0" RotationType="2" RotationSeed="5" Visible="0" InAnalyse="0" Quota="1")",
        uR"(ElementType="question" AllowDK="1" Anonymity="2" QuestionType="closed" Multiple="1" MaxResponse="3")"
        uR"( MinResponse="1" SemiOpen="1" SemiOpenMandatory="1" Ordered="1" Straighlining="2" Translated="0")",
        uR"(ElementType="question" AllowDK="0" Anonymity="0" QuestionType="closed" Multiple="0" MaxResponse="1")"
        uR"( MinResponse="0")",
        uR"(ElementType="question" AllowDK="0" Anonymity="0" QuestionType="date" DateType="1" Max="45000.5")",
        uR"(ElementType="question" AllowDK="0" Anonymity="0" QuestionType="open" MaxChars="80" UseAsArray="1")",
        uR"(ElementType="question" AllowDK="0" Anonymity="0" QuestionType="numeric" Min="0" Decimals="2" NREntry="")",
        uR"(ElementType="loop" DevelopInAnalyse="0" QuestionType="table" MaxVisibleIterations="3")",
        uR"(ElementType="loop" AllowDK="1" DevelopInAnalyse="1" QuestionType="preliminary" MaxResponse="4")"
        uR"( MinResponse="2" Pause="0" MaxVisibleIterations="")",
        uR"(ElementType="loop" AllowDK="0" DevelopInAnalyse="1" QuestionType="counter" MaxResponse="4" Pause="0")"
        uR"( MaxVisibleIterations="")",
    };
    for (const CString& attributes : cases) {
        const CString start = uR"(<Question ID="3" Shortcut="Q" )" + attributes;
        const CString written = Write(Read(start + u"/>"));
        // SpanExcluding stops at the first slash or closing bracket, which drops the child
        // elements and both ways of ending the tag. A value in a row therefore must not hold
        // either character.
        EXPECT_EQ(written.SpanExcluding(u"/>").Trim(), start);
    }
}

TEST_F(QuestionXml, CarriesCaptionsImportsLinksAndResponses)
{
    for (const int32_t id : {20, 30}) {
        const auto resource = std::make_shared<CMediaResource>();
        resource->SetId(id);
        m_questionnaire.AddResource(resource);
    }
    // Deleting resource 20 and renumbering turns index 1 into the written index 0, while
    // ResourceID says 30. The renumbering has to come after the deletion and before the writing.
    m_questionnaire.GetAdrResource(0)->SetDeleted(true);
    m_questionnaire.FindResourcesNewIndex();
    CQuestion& original = Add(FullQuestion());
    original.SetVersions({});
    original.SetTags({});
    original.GetAdrModalite(0)->SetResource(1);

    const CString text = Write(original);
    EXPECT_TRUE(text.Contains(uR"(Resource="0" ResourceID="30")")) << text;
    const CQuestion& q = Read(text);
    // The second writing gives the same text only if the response found its resource through the
    // id 30. Taking Resource 0 as an index would lead to the deleted resource 20.
    EXPECT_EQ(Write(q), text);
    EXPECT_EQ(q.GetLocalisedLongCaption(kEnglish), u"Which <brands>?");
    EXPECT_EQ(q.GetLocalisedShortCaption(kFrench), u"Marques");
    EXPECT_EQ(q.GetUserData(), u"note");
    EXPECT_EQ(q.GetChaineImportation(), u"SELECT 1");
    EXPECT_EQ(q.GetCodeQuestionSource(), 8);
    ASSERT_EQ(q.GetNbreModalite(), 4);
    EXPECT_EQ(q.GetModalite(1).GetLocalisedShortCaption(kEnglish), u"Oth.");
    EXPECT_TRUE(q.GetModalite(1).IsSemiOpen());
}

TEST_F(QuestionXml, KeepsTheCaptionsOfResponsesOfAQuestionOutsideAnyQuestionnaire)
{
    CQuestion detached = ClosedQuestion({u"Y"});
    // Without a questionnaire there is no default language, so SetLongCaption files the text under
    // none, whatever language it is given. It is written as a plain LongCaption and comes back as
    // English.
    detached.GetAdrModalite(0)->SetLongCaption(kEnglish, u"Yes");
    detached.GetAdrModalite(0)->SetLocalisedLongCaption(kFrench, u"Oui");
    const CString text = Write(detached);
    EXPECT_TRUE(text.Contains(u"<LongCaption><![CDATA[Yes]]>")) << text;
    const CModalite& response = Read(text).GetModalite(0);
    EXPECT_EQ(response.GetLocalisedLongCaption(kEnglish), u"Yes");
    EXPECT_EQ(response.GetLocalisedLongCaption(kFrench), u"Oui");
}

TEST_F(QuestionXml, ReadsHandWrittenElementsLeniently)
{
    // ElementType and QuestionType match whatever their letter case, and the caption of the
    // question is found although it follows the responses.
    const CQuestion& q = Read(uR"(<Question ElementType="Question" QuestionType="CLOSED" MaxResponse="3"><Modalities>)"
                              uR"(<Modality Resource="2" ResourceID="77" EC=")" +
                              CString(u'x', 300) +
                              uR"("><ShortCaption>Yes</ShortCaption></Modality></Modalities>)"
                              uR"(<LongCaption>Last</LongCaption></Question>)");
    // A MaxResponse above one makes the question multiple even without the Multiple attribute.
    EXPECT_TRUE(q.EstMultiple());
    EXPECT_EQ(q.GetLongCaption(kEnglish), u"Last");
    const CModalite& response = q.GetModalite(0);
    // The 300 characters given are cut to 255.
    EXPECT_EQ(response.GetEntryCode().GetLength(), 255);
    // No resource has the id 77, so the index 2 stays as written.
    EXPECT_EQ(response.GetResource(), 2);
    // A response with just a short caption gets it as its long one.
    EXPECT_EQ(response.GetLocalisedLongCaption(kEnglish), u"Yes");
    EXPECT_EQ(response.GetLocalisedShortCaption(kEnglish), u"");

    EXPECT_TRUE(Read(uR"(<Question ElementType="question"/>)").IsChapter());
    // The format has no name for the closed types with values, so their responses do not come back.
    CQuestion scale = ClosedQuestion({u"1", u"2"});
    scale.SetTypeQuestion(QuestionType::ClosedValues);
    const CString written = Write(Add(scale));
    EXPECT_TRUE(written.Contains(u"<Modality ")) << written;
    const CQuestion& chapter = Read(written);
    EXPECT_TRUE(chapter.IsChapter());
    EXPECT_EQ(chapter.GetNbreModalite(), 0);
    // A missing Pause reads as false, although a fresh question has it true.
    EXPECT_FALSE(Read(u"<Question/>").EstArret());
}

TEST(SemiOpen, TravelsAsTextAndAsXml)
{
    CSemiOpen original;
    original.SetCode(15);
    original.SetCodeQuestion(4);
    original.SetState(SemiOpenState::Kept);
    original.SetTimeCreated({2021, 3, 4, 5, 6, 7});
    original.SetLocalisedLongCaption(kEnglish, u"second");
    // Quotes and angle brackets could end a quoted value or open a tag, so both forms have to
    // protect them.
    original.SetLocalisedLongCaption(kFrench, u"\"first\" <b>");

    CSemiOpen fromText;
    fromText.FromString(original.ToString());
    EXPECT_EQ(fromText.ToString(), original.ToString());
    EXPECT_EQ(fromText.GetCodeInDB(), 15);
    EXPECT_EQ(fromText.GetLocalisedLongCaption(kFrench), u"\"first\" <b>");
    // Spaces around the equals sign are accepted, and fields that the text omits keep their
    // values, as the creation time shows.
    fromText.FromString(uR"(Language = "1031" Caption = "Tee")");
    EXPECT_EQ(fromText.GetLocalisedLongCaption(1031), u"Tee");
    EXPECT_EQ(fromText.GetTimeCreated(), original.GetTimeCreated());

    CMarkup xml;
    xml.AddElem(u"SemiOpen");
    original.ToXML(xml);
    EXPECT_EQ(xml.GetAttrib(u"Created"), u"2021-03-04T05:06:07");
    CSemiOpen fromXml;
    // The reader files the caption under the language it is given, here 1031, although the text
    // was set as French.
    fromXml.FromXML(xml, 1031);
    EXPECT_EQ(fromXml.GetLocalisedLongCaption(1031), u"\"first\" <b>");
    EXPECT_EQ(fromXml.GetTimeCreated(), original.GetTimeCreated());
    EXPECT_EQ(fromXml.GetState(), SemiOpenState::Kept);
}

TEST(SemiOpen, KeepsItsDefaultsWhereAFormHasNoField)
{
    CSemiOpen fromXml;
    EXPECT_EQ(fromXml.GetCodeInto(), kSemiOpenCode);
    EXPECT_EQ(fromXml.GetAgentId(), -1);
    EXPECT_EQ(fromXml.GetLanguageId(), kEnglish);
    CMarkup xml(uR"(<SemiOpen ID="4"/>)");
    ASSERT_TRUE(xml.FindElem(u"SemiOpen"));
    fromXml.FromXML(xml, kEnglish);
    // In XML a missing attribute overwrites the default with 0. The archive differs: at 402 the
    // fields it lacks keep the values of the constructor, such as the agent id -1.
    EXPECT_EQ(fromXml.GetCodeInto(), 0);
    EXPECT_EQ(fromXml.GetAgentId(), 0);
    EXPECT_EQ(fromXml.GetLanguageId(), 0);

    CSemiOpen stored;
    stored.SetCode(4);
    stored.SetCodeInto(7);
    stored.SetAgentId(12);
    stored.SetLanguageId(kFrench);
    stored.SetTimeCreated({2021, 3, 4, 5, 6, 7});
    stored.SetLocalisedLongCaption(kFrench, u"autre");
    // The code set by SetCodeInto and the caption travel in both versions, while agent, language
    // and creation time start at 403.
    for (const int32_t version : {402, 403}) {
        SCOPED_TRACE(version);
        CSemiOpen loaded;
        RoundTrip(stored, loaded, version);
        EXPECT_EQ(loaded.GetCodeInto(), 7);
        EXPECT_EQ(loaded.GetLocalisedLongCaption(kFrench), u"autre");
        EXPECT_EQ(loaded.GetAgentId(), version >= 403 ? 12 : -1);
        EXPECT_EQ(loaded.GetLanguageId(), version >= 403 ? kFrench : kEnglish);
        EXPECT_EQ(loaded.GetTimeCreated(), version >= 403 ? stored.GetTimeCreated() : COleDateTime());
    }
}

}  // namespace
}  // namespace velto
