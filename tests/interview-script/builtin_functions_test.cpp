#include <random>
#include <string>

#include "foundation/crypter.h"
#include "interview-script/scripted_interview.h"
#include "model/media_resource.h"
#include "quota/quota.h"
#include "support/temporary_folder.h"

namespace velto {
namespace {

class InterviewBuiltins : public ScriptedInterview {
protected:
    InterviewBuiltins()
    {
        colour.GetAdrModalite(2)->SetEntryCode(u"x9");
        survey.Open(u"Why");
        survey.BeginLoop(u"Shops", LoopType::Table, {u"a", u"b"});
        survey.Numeric(u"Spent");
        survey.End();
    }

    CQuestion& colour = survey.Single(u"Colour", {u"red", u"green", u"blue"});
};

TEST_F(InterviewBuiltins, ReadTheInterviewAndItsResponses)
{
    Start();
    Interview().SetPassword(CCrypter::CodeNumber16(4711, 3));
    Interview().SetResourcePath(u"media");
    Interview().SetCallCount(4);
    ExpectAt(u"Why", {
                         {u"IntvwId + Seed + CallCount", u"4716"},
                         {u"ResPath", u"media/"},
                         {u"GUID.Length", u"38"},
                         {u"EndInterview = StartInterview", u"1"},
                         {u"Abs(Now - NowUTC) < 1", u"1"},
                         {u"RT(\"Colour\", 2) + RT(\"Colour:1\") + RT(\"Colour\", 4) + RT(\"Colour\")", u"greenred"},
                         {u"RC(\"Colour:2\") + RC(\"Colour\", 3) + RCN(\"Colour\", 3) + RCN(\"Colour\", 2)", u"2x902"},
                         {u"ResponseCount(\"Colour\")", u"3"},
                         {u"QuotaToDo(\"Colour:1\") + MaxQuotaToDo(\"Colour:*\")", u"2"},
                         {u"AvailableQuota(\"Shops:1;Colour:*\")", u"1;2;3"},
                         {u"CurrentItem(1)", u"0"},
                     });
    EXPECT_TRUE(Interview().GetErrors().empty());

    Interview().SetPassword(u"no key");
    ExpectAt(u"Why", {{u"IntvwId", u"-1"}, {u"RT(\"Nope:1\") + OrderOf(\"Nope\").Count", u"0"}});
    ASSERT_FALSE(Interview().GetErrors().empty());
    EXPECT_EQ(Interview().GetErrors().front().text, u"Nope");
}

TEST_F(InterviewBuiltins, DrawTheSameNumbersForTheSameSeedsAndEntry)
{
    Start();
    const auto draw = [&](int entry, const CString& script) {
        CMasqueLanguage dialect(Interview(), entry, 7, nullptr, nullptr);
        return Evaluate(dialect, script);
    };
    EXPECT_EQ(draw(0, u"Random({12;20})"), u"9;1;2;16;18;7;12;5;11;17;8;13");
    EXPECT_NE(draw(1, u"Random({12;20})"), draw(0, u"Random({12;20})"));
    EXPECT_EQ(draw(0, u"Alea(1) + Alea(-5)"), u"2");
    EXPECT_EQ(draw(0, u"Alea({4;3})"), u"");
    EXPECT_NE(draw(0, u"Alea({1;2000000000})"), u"");
}

TEST_F(InterviewBuiltins, GiveTheOrdersThatTheInterviewShows)
{
    colour.SetOrdreReponse(RotationType::Alphabetical);
    survey.BeginChapter(u"Mixed").SetOrdreReponse(RotationType::Random);
    for (const char16_t* shortcut : {u"M1", u"M2", u"M3", u"M4"})
        survey.Numeric(shortcut);
    survey.End();
    Start();
    Interview().NePasPoser(0, walk->Position(u"Shops"), kNoRouting, nullptr);
    ExpectAt(u"Spent:2", {
                             {u"OrderOf(\"Colour\")", u"3;2;1"},
                             {u"\"M\" + OrderOf(\"Mixed\").Join(\" M\")", walk->Layout().Right(11)},
                             {u"CurrentItem(1) * 10 + CurrentItemOrder(1)", u"21"},
                         });
}

TEST_F(InterviewBuiltins, OrderResponsesByWhatTheQuotasStillNeed)
{
    CQuestion& gender = survey.Single(u"Gender", {u"deleted", u"man", u"woman"});
    gender.GetAdrModalite(0)->SetDeleted(true);
    Start();

    CQuota quota;
    const auto addQuestion = [&](int parent, const CQuestion& source) {
        CQuotaQuestion question;
        question.SetCodeQuestion(source.GetCodeQuestion());
        question.SetQuestionType(CQuotaQuestion::Type::ClosedSingle);
        return quota.AddQuestion(parent, question, false, -1, false);
    };
    const auto addLine = [&](int parent, int32_t responseId, int target) {
        CQuotaResponse line;
        line.SetCodeResponse(responseId);
        line.SetMinimumTargetCount(target);
        line.SetMaximumTargetCount(target);
        return quota.AddResponse(parent, line, false);
    };
    quota.SetMaximumTargetCount(100);
    const int genders = addQuestion(CQuotaConstants::kRootToken, gender);
    for (const auto& [position, targets] : {std::pair(2, std::array{1, 5, 0}), std::pair(3, std::array{9, 2, 4})}) {
        const int colours = addQuestion(addLine(genders, ResponseId(gender, position), 50), colour);
        for (int index = 0; index < 3; ++index)
            addLine(colours, ResponseId(colour, index + 1), targets[index]);
    }
    Interview().SetQuota(quota);

    ExpectAt(u"Why",
             {
                 {u"Colour.AvailableQuota(Gender: 2)", u"2;1"},
                 {u"Colour.QuotaList(Gender: 2)", u"2;1;3"},
                 {u"Colour.AvailableQuota(Gender: \"2\", Why: 1)", u"2;1"},
                 {u"Colour.AvailableQuota(\"Gender:2\")", u"1;3;2"},  // This form does not count deleted responses.
                 {u"AvailableQuota(\"Gender:3;Colour:*\")", u"1;3;2"},
                 {u"MaxQuotaToDo(\"Gender:3;Colour:1\", 2)", u"3"},
                 {u"MaxQuotaToDo(\"Gender:2;Colour:*\", 3)", u"-1"},
                 {u"QuotaToDo(\"Gender:3;Colour:3\")", u"4"},
                 {u"IsQuotaFullFor(\"Gender:2;Colour:3\") * 10 + IsQuotaFullFor(\"Gender:2;Colour:2\")", u"10"},
             });
}

TEST_F(InterviewBuiltins, SumDurationsUpToALoopThatEndsTheQuestionnaire)
{
    Start();
    walk->Entry(u"Colour").SetDuration(1);
    walk->Entry(u"Why").SetDuration(2);
    walk->Entry(u"Spent:1").SetDuration(5);
    walk->Entry(u"Spent:2").SetDuration(7);
    ExpectAt(u"Spent:2", {
                             {u"InterviewTime(\"Spent\")", u"12"},
                             {u"InterviewTime(\"Spent\", \"Spent\", 1)", u"7"},
                             {u"InterviewTime(\"Why\", \"Colour\")", u"3"},
                             {u"InterviewTime(\"Why\", \"Spent\")", u"0"},
                         });
}

TEST_F(InterviewBuiltins, SignAnUrlToWhichAnAnswerCannotAddParameters)
{
    Start({{u"Why", u"a&b=!!1!!"}});
    const CString withAnswer = u"https://p.example/end?t=a%26b%3D%21%211%21%21&s=UTwyFE-3F52g8siB8HbDaLjOGAc";
    ASSERT_TRUE(CMasqueLanguage::SetSigningKey(1, "secret"));
    ExpectAt(u"Why", {
                         {u"HMacSHA1(\"https://p.example/end?id=!!6*7!!\", \"s\", 1)",
                          u"https://p.example/end?id=42&s=G-OL09uluMcAzkCNg54xtE5oBWg"},
                         {u"HMacSHA1(\"https://p.example/\u00E9\", \"s\", 9)",
                          u"https://p.example/\u00E9?s=totvSaMHaIJFmzxTWJzWqwMxTy0"},
                         {u"HMacSHA1(\"https://p.example/end?t=??Why??\", \"s\", 1)", withAnswer},
                         {u"HMacSHA1(\"https://p.example/end?\" + ??Why??, \"s\", 1).Split(\"&\")[1]",
                          u"https://p.example/end?a%26b%3D%21%211%21%21"},
                         {u"HMacSHA1(\"https://p.example/\", \"s\", 2)", u"<run error>"},
                     });
    CMasqueLanguage::SetSigningKey(1, {});
}

TEST_F(InterviewBuiltins, SignAnUrlWithAnAnswerNextToItsHostOrInItsParameterNameEncoded)
{
    Start({{u"Why", u"/evil?x=1&y=2#z"}});
    ASSERT_TRUE(CMasqueLanguage::SetSigningKey(1, "secret"));
    const CString encoded = u"%2Fevil%3Fx%3D1%26y%3D2%23z";
    const struct {
        CString script;
        CString unsignedPart;
    } cases[] = {
        {u"HMacSHA1(\"https://panel.example\" + Why.Value, \"sig\", 1)", u"https://panel.example" + encoded + u"?sig="},
        {u"HMacSHA1(\"https://panel.example/end\", Why.Value, 1)", u"https://panel.example/end?" + encoded + u"="},
        {u"HMacSHA1(\"https://panel.example/end\", \"sig\" + Why.Value, 1)",
         u"https://panel.example/end?sig" + encoded + u"="},
    };
    for (const auto& [script, unsignedPart] : cases) {
        CMasqueLanguage dialect(Interview(), walk->Position(u"Why"), 0, nullptr, nullptr);
        const CString signedUrl = Evaluate(dialect, script);
        EXPECT_TRUE(signedUrl.StartsWith(unsignedPart)) << ToUtf8(signedUrl);
        EXPECT_EQ(signedUrl.GetLength(), unsignedPart.GetLength() + 27) << ToUtf8(signedUrl);
    }
    CMasqueLanguage::SetSigningKey(1, {});
}

TEST_F(InterviewBuiltins, SignAnUrlAsTheBrowserSendsItAndNoAnswerThatWouldClimbItsPath)
{
    ASSERT_TRUE(CMasqueLanguage::SetSigningKey(1, "secret"));
    const auto sign = [&](const CString& url) {
        CMasqueLanguage dialect(Interview(), walk->Position(u"Why"), 0, nullptr, nullptr);
        return Evaluate(dialect, u"HMacSHA1(\"" + url + u"\", \"s\", 1)");
    };
    // A browser takes the dot segments out of the path, "%2e" too, and reads a backslash there as a slash: the panel
    // gets the address so, and must find it so signed.
    Start({{u"Why", u"x"}});
    const std::pair<CString, CString> written[] = {
        {u"https://p.example/a/../b?x=1", u"https://p.example/b?x=1"},
        {u"https://p.example/a/./b", u"https://p.example/a/b"},
        {u"HTTPS://p.example/a/%2E%2e/b", u"HTTPS://p.example/b"},
        {u"https://p.example/a\\b/.%2e/c", u"https://p.example/a/c"},
        {u"https://p.example/a/b/..", u"https://p.example/a/"},
        {u"https://p.example/a/.?x=../.#y", u"https://p.example/a/?x=../.#y"},
        {u"https://p.example/../a", u"https://p.example/a"},
        {u"https://p.example/a/??Why??/../b", u"https://p.example/a/b"},
        {u"ftp://p.example/a/../b", u"ftp://p.example/a/../b"},
    };
    for (const auto& [url, sent] : written) {
        EXPECT_TRUE(sign(url).StartsWith(sent + (sent.Contains(u'?') ? u"&s=" : u"?s="))) << ToUtf8(sign(url));
        EXPECT_EQ(sign(url), sign(sent)) << ToUtf8(url);
    }
    // An answer that would make such a segment, alone or with the author's dots, signs nothing.
    const struct {
        CString url;
        CString answer;
        bool isSigned;
    } answers[] = {
        {u"https://p.example/a/??Why??/b", u"..", false},  {u"https://p.example/a/??Why??/b", u".", false},
        {u"https://p.example/a/.??Why??", u".", false},    {u"https://p.example/a/.??Why??", u"..", true},
        {u"https://p.example/a/??Why??/b", u"..x", true},  {u"https://p.example/a/??Why??/b", u"%2e", true},
        {u"https://p.example/a/b?x=??Why??", u"..", true},
    };
    for (const auto& [url, answer, isSigned] : answers) {
        Start({{u"Why", answer}});
        const CString result = sign(url);
        EXPECT_EQ(result != u"<run error>", isSigned)
            << ToUtf8(url) << " with " << ToUtf8(answer) << ": " << ToUtf8(result);
    }
    CMasqueLanguage::SetSigningKey(1, {});
}

/// The segments of the path of an address that ends in a query.
std::vector<CString> PathSegments(const CString& url)
{
    const int pathBegin = url.Find(u'/', CountOf(u"https://") - 1);
    const CString path = url.Mid(pathBegin + 1, url.Find(u'?') - pathBegin - 1);
    std::vector<CString> segments;
    for (int begin = 0, end = 0; end >= 0; begin = end + 1) {
        end = path.Find(u'/', begin);
        segments.push_back(end < 0 ? path.Mid(begin) : path.Mid(begin, end - begin));
    }
    return segments;
}

TEST_F(InterviewBuiltins, SignEveryPathWithTheSegmentsThatTheAuthorGaveItOrNothing)
{
    ASSERT_TRUE(CMasqueLanguage::SetSigningKey(1, "secret"));
    // '@' stands for the answer.
    const char16_t* const pieces[] = {u"a", u".",  u"..", u"%2e", u"%2E.", u".%2e", u"b\\c",
                                      u"@", u".@", u"@.", u"x@y", u"",     u"@@"};
    const char16_t* const answers[] = {u"x", u"..", u".", u"%2e", u"\\", u"/", u"...", u"a/..", u"\\.."};
    const auto sign = [&](const CString& url) {
        CMasqueLanguage dialect(Interview(), walk->Position(u"Why"), 0, nullptr, nullptr);
        return Evaluate(dialect, u"HMacSHA1(\"" + url + u"\", \"s\", 1)");
    };
    constexpr uint32_t kSeed = 43;
    std::mt19937 random(kSeed);
    std::vector<CString> patterns;
    for (int index = 0; index < 400; ++index) {
        CString pattern = u"https://p.example";
        for (int count = 1 + random() % 4; count > 0; --count)
            pattern += CString(u"/") + pieces[random() % std::size(pieces)];
        patterns.push_back(pattern + u"?k=1");
    }
    Start({{u"Why", u"x"}});
    std::vector<CString> harmless;
    for (CString pattern : patterns) {
        pattern.Replace(u"@", u"??Why??");
        harmless.push_back(sign(pattern));
    }
    int signedCount = 0;
    for (const CString answer : answers) {
        Start({{u"Why", answer}});
        for (size_t index = 0; index < patterns.size(); ++index) {
            CString pattern = patterns[index];
            pattern.Replace(u"@", u"??Why??");
            const CString result = sign(pattern);
            if (result == u"<run error>")
                continue;
            ++signedCount;
            // What the panel gets is what was signed: a browser finds no segment to take out, nor a backslash.
            const CString sent = result.Left(result.ReverseFind(u'&'));
            const std::vector<CString> segments = PathSegments(sent);
            const auto trace = [&] {
                return "seed " + std::to_string(kSeed) + ", pattern " + std::to_string(index) + ": " +
                       ToUtf8(patterns[index]) + " with " + ToUtf8(answer) + " gives " + ToUtf8(result);
            };
            EXPECT_EQ(sign(sent), result) << trace();
            EXPECT_FALSE(sent.Contains(u'\\')) << trace();
            for (CString segment : segments) {
                segment.MakeLower();
                EXPECT_TRUE(segment != u"." && segment != u".." && segment != u"%2e" && segment != u".%2e" &&
                            segment != u"%2e." && segment != u"%2e%2e")
                    << trace();
            }
            // And the answer made no segment and took none out.
            EXPECT_EQ(segments.size(), PathSegments(harmless[index]).size()) << trace();
        }
    }
    EXPECT_GT(signedCount, 2000);
    CMasqueLanguage::SetSigningKey(1, {});
}

TEST_F(InterviewBuiltins, ReadFilesFromDiskOrFromTheResources)
{
    const TemporaryFolder folder;
    const CString path = folder.Write(u"a.bin", "\x01\x02\xFF");
    auto resource = std::make_shared<CMediaResource>();
    resource->SetType(ResourceType::Duz);
    resource->SetPath(u"C:\\lib\\Tools.duz");
    const CString source = u"Module Tools\nExport Dim six = 6\nEndModule";
    resource->SetFile(CQuestionnaire::GetMemoryFromScript(source));
    survey.Get().AddResource(resource);
    Start();
    ExpectAt(u"Why", {
                         {u"ReadBinaryFile(\"" + path + u"\")", u".bin:AQL/\n"},
                         {u"ReadBinaryFile(\"" + path + u"x\")", u""},
                         {u"ReadTextFile(\"tools.DUZ\")", source},
                         {u"ImportFile \"tools.duz\"\nTools::six", u"6"},
                     });
}

TEST_F(InterviewBuiltins, SignAnUrlWhoseStructureIsTheAuthorsWhateverTheAnswerHolds)
{
    Start();
    ASSERT_TRUE(CMasqueLanguage::SetSigningKey(1, "secret"));
    const CString spliced = u"HMacSHA1(\"https://panel.example/back/done?pid=\" + Why.Value + \"&st=1\", \"sig\", 1)";
    const CString constants = u"HMacSHA1(\"https://panel.example/back/done?pid=1&st=\" + 1, \"sig\", 1)";
    const CString untouched = u"https://panel.example/back/done?pid=1&st=1&sig=kxZoCEHdX5-pClGsFutXtQwYr8c";
    const struct {
        CString answer;
        CString signedUrl;
    } cases[] = {
        {u"AbC9==", u"https://panel.example/back/done?pid=AbC9%3D%3D&st=1&sig=THkbvpnS77RknZETCMegDtqmakg"},
        {u"a/b", u"https://panel.example/back/done?pid=a%2Fb&st=1&sig=9EM_OjjWS3-lylTVr2oCMbOKcLc"},
        {u"x?y", u"https://panel.example/back/done?pid=x%3Fy&st=1&sig=eeFBfXjkbWTvUIlrlgKSCesyMpU"},
        {u"&", u"https://panel.example/back/done?pid=%26&st=1&sig=uaWrXkZuSz3ulll-ti-xFWYCouU"},
        {u"\u00E9\u4E2D", u"https://panel.example/back/done?pid=%C3%A9%E4%B8%AD&st=1&sig=gGRYKPXzd5bplErQ9Vvf7pgMGv4"},
    };
    for (const auto& [answer, signedUrl] : cases) {
        SCOPED_TRACE(ToUtf8(answer));
        walk->Store(u"Why", answer);
        ExpectAt(u"Why", {
                             {spliced, signedUrl},
                             {u"Dim read = Why.Value\n" + constants, untouched},
                         });
    }
    CMasqueLanguage::SetSigningKey(1, {});
}

TEST_F(InterviewBuiltins, PutASignedUrlIntoAnotherUrlAsItWasSigned)
{
    // A web service's address is translated for a URL: what the signing encoded must not be encoded again, or the
    // peer would check the signature against another address. An answer beside it is still encoded, once.
    Start();
    ASSERT_TRUE(CMasqueLanguage::SetSigningKey(1, "secret"));
    const CString sign = u"HMacSHA1(\"https://panel.example/back/done?pid=\" + Why.Value + \"&st=1\", \"sig\", 1)";
    const struct {
        CString answer;
        CString encoded;
    } cases[] = {
        {u"AbC9==", u"AbC9%3D%3D"},
        {u"x?y&%41", u"x%3Fy%26%2541"},
        {u"\u00E9\u4E2D", u"%C3%A9%E4%B8%AD"},
    };
    for (const auto& [answer, encoded] : cases) {
        SCOPED_TRACE(ToUtf8(answer));
        walk->Store(u"Why", answer);
        CMasqueLanguage dialect(Interview(), walk->Position(u"Why"), 0, nullptr, nullptr);
        const CString signedUrl = Evaluate(dialect, sign);
        ASSERT_TRUE(signedUrl.Contains(u"?pid=" + encoded + u"&st=1&sig="));
        const TranslateContext asUrl{.position = walk->Position(u"Why"), .target = TextTarget::Url};
        EXPECT_EQ(ToUtf8(Interview().Translate(u"!!" + sign + u"!!", asUrl)), ToUtf8(signedUrl));
        EXPECT_EQ(ToUtf8(Interview().Translate(u"!!" + sign + u" + \"&r=\" + Why.Value!!&s=??Why??", asUrl)),
                  ToUtf8(signedUrl + u"&r=" + encoded + u"&s=" + encoded));
    }
    CMasqueLanguage::SetSigningKey(1, {});
}

TEST_F(InterviewBuiltins, WriteKeepsAnAnswerApartFromTheAuthorsTextAlsoThroughTheCache)
{
    Start({{u"Why", u"<'!!>"}});
    CMasqueLanguageContext cache;
    const auto written = [&](const CString& script, TextTarget target) {
        CMasqueLanguage dialect(Interview(), TranslateContext{.position = 0, .target = target}, &cache);
        Evaluate(dialect, u"Write(\"earlier run\")");
        Evaluate(dialect, script);
        return dialect.GetMixedResponseWrite().Escaped(target);
    };
    EXPECT_EQ(written(u"Write(??Why?? )\nWrite(\"!\")", TextTarget::Plain), u"<'!!>!");
    EXPECT_EQ(written(u"Write(??Why?? )\nWrite(\"!\")", TextTarget::Html), u"<'&#33;&#33;>!");
    EXPECT_EQ(written(u"WriteEncoded(\"<'\")\nWriteEncoded(Why.Value)", TextTarget::Sql), u"&lt;''&lt;''!!&gt;");
}

TEST(InterviewKeywords, AreKnownInAnyCaseAndBuiltAgainAfterBeingFreed)
{
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_TRUE(CMasqueLanguage::IsRegisteredKeyword(u"currentQUESTION"));
        EXPECT_TRUE(CMasqueLanguage::IsRegisteredKeyword(u"Abs"));
        EXPECT_FALSE(CMasqueLanguage::IsRegisteredKeyword(u"SetValue"));
        CMasqueLanguage::FreeKeywords();
    }
}

}  // namespace
}  // namespace velto
