// Generated questionnaires of every kind through each form the library writes: what is written reads back equal, and
// a file that is cut or damaged anywhere never reads as whole.

#include <gmock/gmock.h>

#include <optional>
#include <random>
#include <regex>
#include <vector>

#include "platform/encoding.h"
#include "platform/file.h"
#include "platform/markup.h"
#include "routing/filtre.h"
#include "screens/ecran.h"
#include "support/archives.h"
#include "support/embedded_documents.h"
#include "support/generated_survey.h"
#include "support/survey_builder.h"
#include "support/temporary_folder.h"

namespace velto {
namespace {

CString SurveyXml(const CQuestionnaire& document)
{
    CMarkup xml;
    document.GetQuestionsAsXML(xml, true, true);
    return xml.GetDoc();
}

std::string Archive(CQuestionnaire& document, int32_t version = -1)
{
    CMemFile file;
    EXPECT_TRUE(document.SaveToExchangeFormat(file, {}, version)) << ToUtf8(document.GetLastError());
    return file.Detach();
}

constexpr int32_t kFirstWithScreenGroups = 410;

/// The first version of each field that an archive may hold, and the newest of both kinds.
constexpr int32_t kArchiveVersions[] = {403, 404, 405, 406, 408, 409, 410, 500, 501,
                                        502, 503, 505, 506, 600, 601, 602, 603, 604};

constexpr uint32_t kSmallDocuments = 2;

TEST(GeneratedQuestionnaires, ReadBackEqualFromTheSurveyXmlAndTheExchangeArchive)
{
    const TemporaryFolder folder;
    for (uint32_t seed = 1; seed <= 500; ++seed) {
        SCOPED_TRACE(seed);
        const std::unique_ptr<CQuestionnaire> original = GeneratedSurvey(seed);
        const CString expected = FieldsOf(*original);

        CQuestionnaire fromXml;
        CMarkup xml(SurveyXml(*original));
        ASSERT_TRUE(fromXml.FromXML(xml)) << ToUtf8(fromXml.GetLastError());
        ASSERT_EQ(ToUtf8(FieldsOf(fromXml, {.resourceBytes = false})),
                  ToUtf8(FieldsOf(*original, {.resourceBytes = false})));
        // And every field that the XML carries, the generator's own and the others, is written back the same.
        ASSERT_EQ(ToUtf8(SurveyXml(fromXml)), ToUtf8(SurveyXml(*original)));

        CQuestionnaire fromArchive;
        ASSERT_TRUE(fromArchive.ReadFromExchangeFormat(folder.Write(u"survey.qex", Archive(*original)), folder.Path()))
            << ToUtf8(fromArchive.GetLastError());
        // The archive keeps no deleted flag of a response: every response reads back live.
        ASSERT_EQ(ToUtf8(FieldsOf(fromArchive)), ToUtf8(FieldsOf(*original, {.deleted = Deleted::Live})));
        // And the archive of what was read is the same again.
        ASSERT_EQ(Archive(fromArchive), Archive(*original));
    }
}

TEST(GeneratedQuestionnaires, ReadBackWhatTheArchiveHoldsAtEachVersion)
{
    const TemporaryFolder folder;
    const auto read = [&](const std::string& archive, CQuestionnaire& document) {
        ASSERT_TRUE(document.ReadFromExchangeFormat(folder.Write(u"survey.qex", archive), folder.Path()))
            << ToUtf8(document.GetLastError());
    };
    for (uint32_t seed = 1; seed <= 100; ++seed) {
        SCOPED_TRACE(seed);
        const std::unique_ptr<CQuestionnaire> original = GeneratedSurvey(seed);
        for (const int32_t version : kArchiveVersions) {
            SCOPED_TRACE(version);
            // Each field that the version holds is read back when the archive of what was read is the same. A version
            // without screen groups reads into a group of its own, which the next archive holds.
            std::string archive = Archive(*original, version);
            if (version < kFirstWithScreenGroups) {
                CQuestionnaire grouped;
                ASSERT_NO_FATAL_FAILURE(read(archive, grouped));
                archive = Archive(grouped);
            }
            CQuestionnaire document;
            ASSERT_NO_FATAL_FAILURE(read(archive, document));
            ASSERT_EQ(document.GetVersion(), version);
            ASSERT_EQ(Archive(document), archive);
        }
    }
}

/// Checks that a read either took the whole file, giving the fields of `original` that the form carries, or failed
/// with a reason and left the document as it was.
class WholeOrUnchanged {
public:
    explicit WholeOrUnchanged(const CQuestionnaire& original) : m_original(original) {}

    static std::unique_ptr<CQuestionnaire> Bystander()
    {
        SurveyBuilder survey;
        survey.Single(u"Kept", {u"a", u"b"});
        return survey.Release();
    }

    /// A changed byte may fall in a text, which then reads as another text: a damaged file is only checked when it
    /// is refused.
    void Expect(const CQuestionnaire& read, bool whole, std::optional<Carried> carried) const
    {
        if (!whole) {
            ASSERT_FALSE(read.GetLastError().IsEmpty());
            ASSERT_EQ(SurveyXml(read), m_kept);
        } else if (carried) {
            ASSERT_EQ(FieldsOf(read, *carried), FieldsOf(m_original, *carried));
        }
    }

    void ExpectArchive(const TemporaryFolder& folder, const std::string& bytes, bool damaged) const
    {
        const auto read = Bystander();
        // A file of its own: rewriting one file makes the system write each version out to the disk.
        const CString path = folder.Write(Formatted(u"read%d.qex", ++m_reads).View(), bytes);
        const bool whole = read->ReadFromExchangeFormat(path, folder.Path());
        Expect(*read, whole, damaged ? std::nullopt : std::optional<Carried>({.deleted = Deleted::Live}));
    }

    /// Also answers whether the text was read whole.
    bool ExpectXml(const std::string& bytes, bool damaged) const
    {
        // What the parser refuses leaves nothing to read, and the read says why.
        CMarkup xml;
        const bool parsed = xml.SetDocBytes(bytes);
        EXPECT_TRUE(parsed || !xml.GetError().IsEmpty());
        const auto read = Bystander();
        const bool whole = read->FromXML(xml);
        EXPECT_TRUE(parsed || !whole);
        Expect(*read, whole, damaged ? std::nullopt : std::optional<Carried>({.resourceBytes = false}));
        return whole;
    }

private:
    const CQuestionnaire& m_original;
    mutable int m_reads = 0;
    const CString m_kept = SurveyXml(*Bystander());
};

TEST(GeneratedQuestionnaires, NeverReadACutOrDamagedFileAsWhole)
{
    const TemporaryFolder folder;
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE(seed);
        const std::unique_ptr<CQuestionnaire> original = GeneratedSurvey(seed);
        const WholeOrUnchanged check(*original);
        const std::string archive = Archive(*original);
        const std::string xml = ToUtf8(SurveyXml(*original));
        // An archive may end just before its highest ids or its quota; the rest of a prefix is refused. Every length
        // of the tail, where those end, and lengths spread over the rest.
        const size_t tail = archive.size() > 200 ? archive.size() - 200 : 0;
        for (size_t size = 0; size < archive.size(); size += size < tail ? 1 + archive.size() / 300 : 1) {
            SCOPED_TRACE(size);
            ASSERT_NO_FATAL_FAILURE(check.ExpectArchive(folder, archive.substr(0, size), false));
        }
        for (size_t size = 0; size < xml.size(); size += 1 + xml.size() / 200) {
            SCOPED_TRACE(size);
            ASSERT_NO_FATAL_FAILURE(check.ExpectXml(xml.substr(0, size), false));
        }
        std::mt19937 random(seed);
        for (int damage = 0; damage < 100; ++damage) {
            SCOPED_TRACE(damage);
            std::string damagedArchive = archive;
            damagedArchive[random() % damagedArchive.size()] = static_cast<char>(random());
            ASSERT_NO_FATAL_FAILURE(check.ExpectArchive(folder, damagedArchive, true));
            std::string damagedXml = xml;
            damagedXml[random() % damagedXml.size()] = static_cast<char>(random());
            ASSERT_NO_FATAL_FAILURE(check.ExpectXml(damagedXml, true));
        }
    }
}

/// Each number attribute of the Survey XML of drawn surveys with a character put after its digits that makes it no
/// number, which leaves the document well-formed: the read is refused and names the attribute, or it passed over the
/// attribute and gave the whole survey. The responses of a condition are a list of such numbers.
TEST(GeneratedQuestionnaires, NeverReadANumberThatHoldsNoNumberAsWhole)
{
    const std::regex number(R"re( ([A-Za-z][A-Za-z0-9]*)="-?[0-9]+(\.[0-9]+)?")re");
    const CString kept = SurveyXml(*WholeOrUnchanged::Bystander());
    int refused = 0;
    int passedOver = 0;
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE(seed);
        const std::unique_ptr<CQuestionnaire> original = GeneratedSurvey(seed);
        const CString fields = FieldsOf(*original, {.resourceBytes = false});
        const std::string xml = ToUtf8(SurveyXml(*original));
        std::mt19937 random(seed);
        for (auto found = std::sregex_iterator(xml.begin(), xml.end(), number); found != std::sregex_iterator();
             ++found) {
            const std::string name = found->str(1);
            if (random() % 3 != 0)
                continue;
            std::string damaged = xml;
            damaged.insert(static_cast<size_t>(found->position() + found->length() - 1), 1, "xO,#"[random() % 4]);
            SCOPED_TRACE(damaged.substr(static_cast<size_t>(found->position()), found->length() + 1));
            CMarkup document;
            ASSERT_TRUE(document.SetDocBytes(damaged));
            const auto read = WholeOrUnchanged::Bystander();
            if (read->FromXML(document)) {
                ++passedOver;
                ASSERT_EQ(ToUtf8(FieldsOf(*read, {.resourceBytes = false})), ToUtf8(fields));
                continue;
            }
            ++refused;
            ASSERT_THAT(ToUtf8(read->GetLastError()),
                        testing::HasSubstr("The document is damaged: the attribute " + name + " of the element"));
            ASSERT_EQ(SurveyXml(*read), kept);
        }
    }
    EXPECT_GT(refused, 1000);
    EXPECT_LT(passedOver, refused / 10);
}

/// One XML document that a form keeps inside a field, as written, and what the reason of a read that refuses it names.
struct Embedded {
    std::u16string_view field;
    CString text;
    const char* reason;
    int screen = -1;  ///< Of the overrides of a screen.
};

std::vector<Embedded> EmbeddedInTheArchive(const CQuestionnaire& document)
{
    std::vector<Embedded> embedded = {{u"web options", document.GetInternetOptions().BuildThemeAndQmxProperties(),
                                       "the theme and page template of the web options cannot be read: "}};
    for (int index = 0; index < document.GetNbreEcran(); ++index)
        embedded.push_back(
            {u"screen", document.GetEcran(index).GetThemeAndQmpAsString(), "the overrides of the screen", index});
    for (int index = 0; index < document.GetNbreFiltre(); ++index) {
        const CFiltre& routing = document.GetFiltre(index);
        CString valueTrue;
        CString valueFalse;
        routing.ToCommonString(valueTrue, valueFalse);
        if (routing.GetTypeFiltre() == RoutingType::WebService)
            embedded.push_back({u"web service", valueTrue, "the web service of the routing"});
        ConditionType type{};
        CString condition;
        CString values;
        routing.GetStoredCondition(type, condition, values, document);
        if (type == ConditionType::Block)
            embedded.push_back({u"condition", condition, "the condition of the routing"});
    }
    std::erase_if(embedded, [](const Embedded& field) { return field.text.IsEmpty(); });
    return embedded;
}

/// Checks a read of a form in which one embedded document was cut or damaged: refused, with a reason that names the
/// field, and the document left as it was; or read, and then a cut one must have lost nothing of what the document
/// holds, and a damaged one must still be XML, as a changed character in a text can leave it.
void ExpectEmbeddedWholeOrUnchanged(const CQuestionnaire& read, bool whole, const Embedded& field,
                                    const CString& changed, bool cut, const CQuestionnaire& original)
{
    static const CString kept = SurveyXml(*WholeOrUnchanged::Bystander());
    if (!whole) {
        ASSERT_THAT(ToUtf8(read.GetLastError()), testing::HasSubstr(field.reason));
        ASSERT_EQ(SurveyXml(read), kept);
    } else if (cut) {
        ASSERT_EQ(ToUtf8(EmbeddedValuesOf(read, field.field)), ToUtf8(EmbeddedValuesOf(original, field.field)));
    } else {
        CMarkup xml;
        ASSERT_TRUE(xml.SetDoc(changed)) << "read as whole although it is not XML";
    }
}

/// The Survey XML with the overrides of one screen, which it keeps as the text of an element, in place of others.
std::string WithScreenOverrides(const CString& document, int screen, const CString& overrides)
{
    CMarkup xml(document);
    for (const char16_t* level : {u"Survey", u"ScreenGroups", u"ScreenGroup", u"Screens"}) {
        EXPECT_TRUE(xml.FindElem(level));
        xml.IntoElem();
    }
    for (int index = 0; index <= screen; ++index)
        EXPECT_TRUE(xml.FindElem(u"Screen"));
    xml.IntoElem();
    EXPECT_TRUE(xml.FindElem(u"ThemeQMP"));
    xml.SetData(overrides);
    return ToUtf8(xml.GetDoc());
}

TEST(GeneratedQuestionnaires, NeverReadAnEmbeddedDocumentThatIsCutOrDamagedAsWhole)
{
    const TemporaryFolder folder;
    int refused = 0;
    int fields = 0;
    int wellFormed = 0;
    int emptyBlocks = 0;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        const std::unique_ptr<CQuestionnaire> original = SurveyWithEmbeddedDocuments(seed);
        const std::string archive = Archive(*original);
        const CString xml = SurveyXml(*original);
        std::mt19937 random(seed);
        for (const Embedded& field : EmbeddedInTheArchive(*original)) {
            SCOPED_TRACE(ToUtf8(field.text));
            // Two fields may hold the same text; the first is changed.
            ++fields;
            for (int change = 0; change < 6; ++change) {
                const bool cut = change % 2 == 0;
                const CString changed = cut ? DrawnCut(random, field.text) : DrawnDamage(random, field.text);
                SCOPED_TRACE(ToUtf8(changed));
                const std::string stored = ArchivedText(field.text);
                std::string bytes = archive;
                bytes.replace(bytes.find(stored), stored.size(), ArchivedText(changed));
                const auto read = WholeOrUnchanged::Bystander();
                const bool whole = read->ReadFromExchangeFormat(folder.Write(u"damaged.qex", bytes), folder.Path());
                refused += !whole;
                ASSERT_NO_FATAL_FAILURE(ExpectEmbeddedWholeOrUnchanged(*read, whole, field, changed, cut, *original));
                if (field.field != u"screen")
                    continue;
                // The Survey XML keeps the other fields as markup of its own, and this one as a text.
                CMarkup document;
                ASSERT_TRUE(document.SetDocBytes(WithScreenOverrides(xml, field.screen, changed)));
                const auto fromXml = WholeOrUnchanged::Bystander();
                const bool xmlWhole = fromXml->FromXML(document);
                refused += !xmlWhole;
                const Embedded inXml = {field.field, field.text, "The overrides of the screen", field.screen};
                ASSERT_NO_FATAL_FAILURE(
                    ExpectEmbeddedWholeOrUnchanged(*fromXml, xmlWhole, inXml, changed, cut, *original));
            }
            // A block that is still XML, but not as any writer gives it, is refused all the same.
            for (int change = 0; field.field == u"condition" && change < 4; ++change) {
                const CString changed = DrawnBlockDamage(random, field.text);
                SCOPED_TRACE(ToUtf8(changed));
                const std::string stored = ArchivedText(field.text);
                std::string bytes = archive;
                bytes.replace(bytes.find(stored), stored.size(), ArchivedText(changed));
                const auto read = WholeOrUnchanged::Bystander();
                ASSERT_FALSE(read->ReadFromExchangeFormat(folder.Write(u"damaged.qex", bytes), folder.Path()));
                ++wellFormed;
                ASSERT_NO_FATAL_FAILURE(ExpectEmbeddedWholeOrUnchanged(*read, false, field, changed, false, *original));
            }
        }
        // And the archive as written reads back every block equal, and so does the Survey XML, which keeps blocks as
        // markup of its own.
        const auto read = WholeOrUnchanged::Bystander();
        ASSERT_TRUE(read->ReadFromExchangeFormat(folder.Write(u"whole.qex", archive), folder.Path()));
        ASSERT_EQ(ToUtf8(EmbeddedValuesOf(*read, u"condition")), ToUtf8(EmbeddedValuesOf(*original, u"condition")));
        CQuestionnaire fromXml;
        CMarkup document(xml);
        ASSERT_TRUE(fromXml.FromXML(document)) << ToUtf8(fromXml.GetLastError());
        ASSERT_EQ(ToUtf8(EmbeddedValuesOf(fromXml, u"condition")), ToUtf8(EmbeddedValuesOf(*original, u"condition")));
        CString blocks = EmbeddedValuesOf(*original, u"condition");
        emptyBlocks += blocks.Replace(uR"(="AND" />)", u"") + blocks.Replace(uR"(="OR" />)", u"");
    }
    // Nearly every change is refused; the rest are damage that leaves XML.
    EXPECT_GT(fields, 60);
    EXPECT_GT(refused, fields * 4);
    EXPECT_GT(wellFormed, 150);
    EXPECT_GT(emptyBlocks, 10) << "blocks without conditions";
}

/// A piece of XML to put after the Survey element, and whether a document may end with it.
struct Tail {
    std::string text;
    bool mayEnd;
};

Tail DrawnTail(std::mt19937& random, const std::string& document)
{
    const auto any = [&](size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(random); };
    const size_t start = any(document.size());
    const std::string part = document.substr(start, 1 + any(std::min<size_t>(40, document.size() - start)));
    switch (any(11)) {
    case 0: return {std::string(" \t\r\n").substr(any(4), 1 + any(3)), true};
    case 1: return {"<!-- " + std::to_string(random()) + " -->", true};
    case 2: return {"<?checked " + std::to_string(random()) + "?>", true};
    case 3: return {"Question " + std::to_string(random()), false};
    case 4: return {"<Survey/>", false};
    case 5: return {"<Questions><Question ID=\"" + std::to_string(random()) + "\"/></Questions>", false};
    case 6: return {"<![CDATA[" + part + "]]>", false};
    case 7: return {std::string(1, '\0'), false};
    case 8: return {"\xEF\xBB\xBF", false};
    case 9: {
        // A byte of any value: a blank, a mark that starts a piece of markup, or text.
        const char byte = static_cast<char>(random());
        return {std::string(1, byte), std::string_view(" \t\r\n").find(byte) != std::string_view::npos};
    }
    default: return {part, part.find_first_not_of(" \t\r\n") == std::string::npos};
    }
}

TEST(GeneratedQuestionnaires, ReadNothingAfterTheSurveyButBlanksCommentsAndInstructions)
{
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE(seed);
        const std::unique_ptr<CQuestionnaire> original = GeneratedSurvey(seed);
        const WholeOrUnchanged check(*original);
        const std::string xml = ToUtf8(SurveyXml(*original));
        const size_t end = xml.rfind("</Survey>");
        ASSERT_NE(end, std::string::npos);
        std::mt19937 random(seed);
        for (int draw = 0; draw < 60; ++draw) {
            SCOPED_TRACE(draw);
            std::string tail;
            bool mayEnd = true;
            for (int piece = std::uniform_int_distribution(1, 3)(random); piece > 0; --piece) {
                const Tail drawn = DrawnTail(random, xml);
                tail += drawn.text;
                mayEnd &= drawn.mayEnd;
            }
            bool whole = false;
            ASSERT_NO_FATAL_FAILURE(whole = check.ExpectXml(xml + tail, false));
            ASSERT_EQ(whole, mayEnd) << tail;
        }
        // A byte changed in the end tag or after it leaves a document that is refused, or that is the same one.
        for (int draw = 0; draw < 30; ++draw) {
            SCOPED_TRACE(draw);
            std::string damaged = xml;
            damaged[end + random() % (damaged.size() - end)] = static_cast<char>(random());
            ASSERT_NO_FATAL_FAILURE(check.ExpectXml(damaged, false));
        }
    }
}

TEST(GeneratedQuestionnaires, ReadEveryPrefixOfASmallFileWholeOrNotAtAll)
{
    const TemporaryFolder folder;
    for (uint32_t seed = 1; seed <= kSmallDocuments; ++seed) {
        SCOPED_TRACE(seed);
        const std::unique_ptr<CQuestionnaire> original = GeneratedSurvey(seed, true);
        const std::string archive = Archive(*original);
        const WholeOrUnchanged check(*original);
        for (size_t size = 0; size < archive.size(); ++size) {
            SCOPED_TRACE(size);
            ASSERT_NO_FATAL_FAILURE(check.ExpectArchive(folder, archive.substr(0, size), false));
        }
        const std::string xml = ToUtf8(SurveyXml(*original));
        for (size_t size = 0; size < xml.size(); ++size) {
            SCOPED_TRACE(size);
            ASSERT_NO_FATAL_FAILURE(check.ExpectXml(xml.substr(0, size), false));
        }
    }
}

}  // namespace
}  // namespace velto
