// Reading the names of posted fields, and writing their values back into a screen.

#include "web-pages/posted_fields.h"

#include "foundation/static_tools.h"
#include "interview/masque_saisie.h"
#include "model/question.h"
#include "screens/ecran.h"
#include "web-pages/internet_options.h"
#include "web-server/isapi_parameter.h"

namespace velto {
namespace {

std::vector<int32_t> NumbersIn(std::u16string_view text, char16_t separator)
{
    std::vector<int32_t> numbers;
    CStaticTools::FindTokensLong(text, separator, numbers);
    return numbers;
}

// Takes the entry and then the code. A name with one number alone gets code 0, and any other count
// than one or two returns false with both outputs untouched.
bool TakeEntryAndCode(const std::vector<int32_t>& numbers, int32_t& entry, int32_t& code)
{
    if (numbers.empty() || numbers.size() > 2)
        return false;
    entry = numbers[0];
    code = numbers.size() == 2 ? numbers[1] : 0;
    return true;
}

/// A field that a page shows twice is posted twice, and the parameters keep the second as "M2 4_1". Only a name that
/// holds its code after a blank can be told apart from one whose numbers are separated by "_".
std::u16string_view WithoutRepeatNumber(std::u16string_view rest)
{
    // For "2 4_1" the mark is at 3 and the blank at 1, so "2 4" is left. For "2_4" the search for
    // a blank gives npos, which is greater than any mark, and the text stays whole. It also stays
    // whole when something other than digits, or nothing at all, follows the mark.
    const size_t mark = rest.rfind(u'_');
    if (mark == std::u16string_view::npos || rest.find(u' ') > mark || mark + 1 == rest.size() ||
        rest.find_first_not_of(u"0123456789", mark + 1) != std::u16string_view::npos)
        return rest;
    return rest.substr(0, mark);
}

/// The elements of one entry on a screen.
class EntryControls {
public:
    EntryControls(CEcran& screen, int entry, int32_t questionId)
        : m_screen(screen), m_entry(entry), m_questionId(questionId)
    {}

    // Writes one posted value into the control that shows it. A value without a matching control
    // on the screen is dropped silently.
    void Show(FieldKind kind, int32_t code, const CString& value)
    {
        using Type = ScreenElementType;
        switch (kind) {
        case FieldKind::Numeric: return ShowText(Type::Numeric, 0, value);
        case FieldKind::Open: return ShowText(Type::Open, 0, value);
        case FieldKind::SemiOpen: return ShowText(Type::SemiOpen, 0, value);
        case FieldKind::Date: return ShowText(Type::Date, 0, value);
        case FieldKind::Time: return ShowText(Type::Time, 0, value);
        case FieldKind::Rank: return ShowText(Type::Ranking, code, value);
        case FieldKind::DropDown: return SelectItem(CStaticTools::ToLong(value));
        case FieldKind::Multiple:
            // A response of a multiple question may be drawn as an option button instead, which is
            // tried only when the screen has no check box for the code.
            if (!ShowChoice(Type::CheckBox, code, value))
                ShowChoice(Type::OptionButton, code, value);
            return;
        case FieldKind::Single:
            // The name of a single choice holds just the entry, so the response is read from the
            // value and replaces the `code` passed in. A value that is no number checks nothing.
            if (CStaticTools::EstLong(value, code))
                ShowChoice(Type::OptionButton, code, value);
            return;
        case FieldKind::List:
        case FieldKind::HierarchicalFilter: return;
        }
    }

private:
    CElement* Find(ScreenElementType type, int32_t code)
    {
        CElement* element = nullptr;
        return m_screen.FindControl(type, m_entry, m_questionId, code, element) ? element : nullptr;
    }

    void ShowText(ScreenElementType type, int32_t code, const CString& value)
    {
        if (CElement* element = Find(type, code))
            element->SetValeur(value);
    }

    bool ShowChoice(ScreenElementType type, int32_t code, const CString& value)
    {
        CElement* element = Find(type, code);
        if (element) {
            // Any value that is not empty checks the control, whatever it says; an empty one
            // clears it.
            element->SetChecked(!value.IsEmpty());
            element->SetValeur(value);
        }
        return element != nullptr;
    }

    void SelectItem(int32_t code)
    {
        CElement* list = Find(ScreenElementType::ComboBox, 0);
        // Each item is set, not just the match, so an earlier selection is cleared in the same
        // pass. Without a list the loop ends at once.
        for (int index = 0; list && index < list->GetItemCount(); ++index)
            list->GetAdrItem(index)->SetSelected(list->GetItem(index).GetCode() == code);
    }

    CEcran& m_screen;
    int m_entry;
    int32_t m_questionId;
};

}  // namespace

// Splits a name into its letter, entry and code: "M2 4" gives entry 2 and code 4. The code stays
// -1 for kinds whose names hold none. For a list it is the number of the repeat and no response:
// "L3_2" gives entry 3 and code 2. `letter` and `code` are written even when the result is false,
// so callers must check the result first.
bool CInternetOptions::IsEntryField(const CString& name, char16_t& letter, int32_t& entry, int32_t& code)
{
    if (name.IsEmpty())
        return false;
    letter = name[0];
    code = -1;
    const std::u16string_view rest = name.View().substr(1);
    switch (FieldKind{letter}) {
    case FieldKind::DropDown:
    case FieldKind::Numeric:
    case FieldKind::Date:
    case FieldKind::SemiOpen:
    case FieldKind::Open:
    case FieldKind::Time:
    case FieldKind::Single: return CStaticTools::EstLong(rest, entry);
    // A list posts one field for each choice, and the repeats are numbered: L3, L3_1, L3_2.
    case FieldKind::List: return TakeEntryAndCode(NumbersIn(rest, u'_'), entry, code);
    case FieldKind::Multiple:
    case FieldKind::Rank: {
        // The form with a blank is tried first. If it yields no numbers, the rest is split at "_"
        // with nothing removed, so a second number counts as the code and a third makes the name
        // invalid.
        const std::vector<int32_t> numbers = NumbersIn(WithoutRepeatNumber(rest), u' ');
        return TakeEntryAndCode(numbers.empty() ? NumbersIn(rest, u'_') : numbers, entry, code);
    }
    default: return false;
    }
}

CPostedFields::CPostedFields(const CIsapiParameter& parameters)
{
    // The stored fields refer to this name and value, so the loop must bind the map's own pairs;
    // copies would leave dangling references. The order of the map becomes the order within each
    // entry.
    for (const auto& [name, value] : parameters.GetMap()) {
        char16_t letter = 0;
        int32_t entry = -1;
        int32_t code = -1;
        if (CInternetOptions::IsEntryField(name, letter, entry, code))
            m_fieldsByEntry[entry].push_back({FieldKind{letter}, code, name, value});
    }
}

const std::vector<CPostedFields::Field>& CPostedFields::Of(int entry) const
{
    // An entry without fields gets this shared empty list, so the returned reference stays valid
    // and the lookup adds nothing to the map.
    static const std::vector<Field> kNone;
    const auto found = m_fieldsByEntry.find(entry);
    return found == m_fieldsByEntry.end() ? kNone : found->second;
}

void CInternetOptions::DisplayPreviousEntries(CEcran* screen, CMasqueSaisie& interview,
                                              const CIsapiParameter& parameters)
{
    CMasqueSaisie::PreviousEntries previous;
    for (const auto& [name, value] : parameters.GetMap()) {
        char16_t letter = 0;
        int32_t entry = -1;
        int32_t code = -1;
        if (!IsEntryField(name, letter, entry, code))
            continue;
        // The entry number comes from the posted name, so it may belong to no question. Such a
        // field is neither shown nor kept.
        if (const CQuestion* question = interview.GetQuestionParNroReponse(entry)) {
            previous[name] = value;
            EntryControls(*screen, entry, question->GetCodeQuestion()).Show(FieldKind{letter}, code, value);
        }
    }
    // Handed over once, after the loop, and also when nothing was found. It includes lists, which
    // Show leaves out of the screen.
    interview.SetPreviousEntries(previous);
}

}  // namespace velto
