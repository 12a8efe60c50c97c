// The controls and questions of a classic screen as XML, for a host that lays the page out itself.

#include <algorithm>

#include "model/question.h"
#include "platform/markup.h"
#include "platform/numbers.h"
#include "questionnaire/questionnaire.h"
#include "screens/element.h"
#include "web-pages/internet_options.h"

namespace velto {
namespace {

using Type = ScreenElementType;

/// Takes the place of a question id that has been counted.
constexpr int kCounted = -1;

// Leaves the new Control as the current element, so that AddXMLControl can add attributes to it
// and CreateXMLControlData can step into it.
void AddControlElement(CMarkup& xml, const CElement& element, const CString& text)
{
    const CRectDouble& place = element.GetPosition();
    xml.AddElem(u"Control", text);
    xml.SetAttrib(u"Type", IntegerText(static_cast<int>(element.GetType())));
    xml.SetAttrib(u"X", DoubleText(place.GetLeft()));
    xml.SetAttrib(u"Y", DoubleText(place.GetTop()));
    xml.SetAttrib(u"W", DoubleText(place.GetWidth()));
    xml.SetAttrib(u"H", DoubleText(place.GetHeight()));
}

// Relies on the order of the enumerators: a type inserted between Caption and Time is described as
// well.
bool IsDescribedOnScreen(Type type)
{
    return type >= Type::Caption && type <= Type::Time;
}

// Ends earlier than the range for the screen, so the combo box has to be named separately.
bool IsDescribedInBlock(Type type)
{
    return (type >= Type::Caption && type <= Type::Open) || type == Type::ComboBox;
}

bool StandsForResponse(Type type)
{
    return type == Type::OptionButton || type == Type::CheckBox || type == Type::Ranking;
}

// The first test that fits decides, so a question with responses is single or multiple whatever
// the later tests would say. One that fits none of them is a label.
std::u16string_view KindOf(const CQuestion& question)
{
    if (question.EstAModalite())
        return question.EstCommeUneMultiple() ? u"multiple" : u"single";
    if (question.EstNumeriqueLibre())
        return u"numeric";
    if (question.EstOuverte())
        return u"open";
    return question.EstDate() ? u"date" : u"label";
}

}  // namespace

// The three vectors run in parallel, one index for each entry, and grow from call to call. The
// same three have to be passed for the whole screen, or the iterations start again from 0.
void CInternetOptions::AddXMLControl(const CElement& element, CMarkup& xml, bool withQuestion, bool withResponse,
                                     const CQuestionnaire& questionnaire, std::vector<int>& entries,
                                     std::vector<int>& questionIds, std::vector<int>& occurrences) const
{
    AddControlElement(xml, element, element.GetLibelle());
    if (withQuestion && element.GetPositionSaisie() >= 0 && element.GetCodeQuestion() != 0) {
        // An entry that is not found gives an index equal to the size, so `known` is false and the
        // vectors are not read at it.
        const auto index = std::ranges::find(entries, element.GetPositionSaisie()) - entries.begin();
        const bool known = index < CountOf(entries);
        const int32_t id = known ? At(questionIds, index) : element.GetCodeQuestion();
        if (const CQuestion* question = nullptr; questionnaire.FindQuestionById(id, question)) {
            // Counts the entries already recorded for this question, so iterations start at 0. If
            // question 10 stands for entries 4 and 5, entry 6 gets 2, while another control of
            // entry 5 gets its 1 again.
            const int occurrence =
                known ? At(occurrences, index) : static_cast<int>(std::ranges::count(questionIds, id));
            // Reached only when the question exists, which keeps unknown questions out of the list
            // that AddXMLQuestions works through.
            if (!known) {
                entries.push_back(element.GetPositionSaisie());
                questionIds.push_back(id);
                occurrences.push_back(occurrence);
            }
            xml.SetAttrib(u"Shortcut", question->GetShortcut());
            xml.SetAttrib(u"Iteration", IntegerText(occurrence));
        }
    }
    if (withResponse) {
        xml.SetAttrib(u"Modality", IntegerText(element.GetCodeModalite()));
        if (element.GetType() == Type::OptionButton)
            xml.SetAttrib(u"Exclusive", u"1");
    }
}

// The order of the elements and of their panes decides which entry of a question gets which
// iteration.
void CInternetOptions::CreateXMLControlData(const std::vector<std::unique_ptr<CElement>>& elements, CMarkup& xml,
                                            const CQuestionnaire& questionnaire, std::vector<int>& entries,
                                            std::vector<int>& questionIds, std::vector<int>& occurrences) const
{
    // A pane's caption belongs to the question of its block.
    const auto describe = [&](const CElement& control, const CElement& owner) {
        const bool withQuestion = control.GetType() != Type::Caption || owner.GetCodeQuestion() > 0;
        AddXMLControl(control, xml, withQuestion, StandsForResponse(control.GetType()), questionnaire, entries,
                      questionIds, occurrences);
    };
    for (const auto& element : elements) {
        if (IsDescribedOnScreen(element->GetType())) {
            describe(*element, *element);
        } else if (element->GetType() == Type::ResponseBlock) {
            // The block becomes a Control without text that holds the controls of its panes.
            // IntoElem and OutOfElem have to stay paired, or the next element would end up inside
            // the block.
            AddControlElement(xml, *element, {});
            xml.IntoElem();
            for (const auto& pane : element->GetPanes()) {
                if (const CElement* control = pane->GetElement(); control && IsDescribedInBlock(control->GetType()))
                    describe(*control, *element);
            }
            xml.OutOfElem();
        }
    }
}

// Has to run after the controls are described, since it lists the questions they recorded. It uses
// questionIds up by overwriting repeated ids, so AddXMLControl can no longer count with that
// vector afterwards.
void CInternetOptions::AddXMLQuestions(CMarkup& xml, const CQuestionnaire& questionnaire, std::vector<int>& entries,
                                       std::vector<int>& questionIds, std::vector<int>& /*occurrences*/) const
{
    // FindElem searches onward from the current position, so a page element already passed would
    // be missed without the reset.
    xml.ResetMainPos();
    if (!xml.FindElem(u"VeltoPage") || !xml.FindChildElem(u"Questions"))
        return;
    // The first step makes Questions the current element and the second goes inside it, where the
    // new elements are added. The two OutOfElem calls at the end undo both.
    xml.IntoElem();
    xml.IntoElem();
    for (int index = 0; index < CountOf(entries); ++index) {
        const int32_t id = At(questionIds, index);
        if (id == kCounted)
            continue;
        // Starts behind the current index, hence the 1 added to the count. With ids 10, 11, 10, 10
        // the first round counts 3 and overwrites the last two, the second counts 1 for question
        // 11, and the remaining two are skipped.
        const auto later = questionIds.begin() + index + 1;
        const auto count = 1 + std::count(later, questionIds.end(), id);
        std::replace(later, questionIds.end(), id, kCounted);
        if (const CQuestion* question = nullptr; questionnaire.FindQuestionById(id, question)) {
            xml.AddElem(u"Question");
            xml.SetAttrib(u"Shortcut", question->GetShortcut());
            xml.SetAttrib(u"Iterations", IntegerText(count));
            xml.SetAttrib(u"Type", KindOf(*question));
        }
    }
    xml.OutOfElem();
    xml.OutOfElem();
}

}  // namespace velto
