/*
 * Builds a small survey in memory, renders it and searches the HTML for the script line of each
 * question. The fixture places the controls on one shared screen, so the questions meet on one
 * page and take numbers 0 to 3 in creation order. A question with two option buttons must still
 * yield a single line.
 */
#include "page_fixture.h"

namespace velto {
namespace {

using testing::AllOf;
using testing::Not;

class QuestionHandlers : public PageTest {
protected:
    CElement& Add(Type type, const CQuestion& question, int32_t responseCode = 0)
    {
        return SurveyBuilder::Element(screen, type, &question, responseCode);
    }

    // The base class is constructed before this initializer runs, so survey can already supply the
    // screen.
    CEcran& screen = survey.Screen({});
};

TEST_F(QuestionHandlers, GiveEachEntryOneLineWithTheArgumentsOfItsKind)
{
    CQuestion& single = survey.Single(u"One", {u"A", u"B"});
    // In the expected script string the CR LF pair becomes an escaped n, the apostrophe gains a
    // backslash and the italic tags stay unchanged.
    single.SetLongCaption(SurveyBuilder::kEnglish, u"It's\r\n<i>one</i>");
    Add(Type::OptionButton, single, ResponseId(single, 1));
    Add(Type::OptionButton, single, ResponseId(single, 2));
    CQuestion& multiple = survey.Multiple(u"Some", {u"A", u"B"});
    multiple.SetNbMaxReponse(3);
    multiple.SetNonReponse(true);
    Add(Type::CheckBox, multiple, ResponseId(multiple, 1));
    Add(Type::CheckBox, multiple, ResponseId(multiple, 2));
    // The empty bound is written as null, which keeps 10 in the last position.
    Add(Type::Numeric, survey.Numeric(u"Cups", kEmptyNumber, 10));
    Add(Type::Date, survey.Date(u"Day"));
    Start();

    const CString html = Html();
    EXPECT_THAT(html, AllOf(Holds(u"\t\tQuestionHandler.add(new Question(0,'One','It\\'s\\n<i>one</i>',"
                                  u"eQuestionType.single,false,false)).init();\r\n"
                                  u"\t\tQuestionHandler.add(new Question(1,'Some','Some',"
                                  u"eQuestionType.multiple,true,false,null,3)).init();\r\n"
                                  u"\t\tQuestionHandler.add(new Question(2,'Cups','Cups',"
                                  u"eQuestionType.numeric,false,false,null,10)).init();\r\n"
                                  u"\t\tQuestionHandler.add(new Question(3,'Day','Day',"
                                  u"eQuestionType.date,false,false)).init();\r\n"),
                            Not(Holds(u"btnD3"))));

    // Html() renders again with the new option: the handler lines go, but the date input stays.
    options.SetGenerateVeltoScript(false);
    EXPECT_THAT(Html(), AllOf(Not(Holds(u"QuestionHandler.add")), Not(Holds(u"btnD3")),
                              Holds(u"<input type=\"text\" name=\"D3\" size=\"40\" value=\"\" />\r\n")));
}

}  // namespace
}  // namespace velto
