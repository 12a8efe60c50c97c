// One writer for each kind of screen element.

#include "web-pages/element_items.h"

#include <algorithm>

#include "model/question.h"
#include "screens/element.h"
#include "web-pages/field_names.h"
#include "web-pages/input_controls.h"
#include "web-pages/media_markup.h"
#include "web-pages/question_handlers.h"
#include "web-pages/response_block_markup.h"
#include "web-pages/response_inputs.h"

namespace velto {
namespace {

using Type = ScreenElementType;

/// Writes one element. The writers that need its question are called only when there is one.
class ItemWriter {
public:
    // Keeps references to the page and the item, so both must outlive the writer. `question` may
    // be null for the kinds that do not ask for one in kItemKinds.
    ItemWriter(PageRecord& page, ElementItem& item, const CQuestion* question)
        : m_page(page),
          m_item(item),
          m_element(item.element),
          m_question(question),
          m_entry(item.element.GetPositionSaisie()),
          m_code(item.element.GetCodeModalite())
    {}

    // A caption can stand without a question, so this writer tests m_question before use, unlike
    // those whose kind has kNeedsQuestion.
    CString PrepareScreen_GetItemCaption()
    {
        if (m_element.GetCodeQuestion() > 0 && m_question && m_question->IsChapter())
            AddHandlerForChapter(m_page, m_entry, *m_question);
        const MediaMarkup media = DisplayMediaResource(m_page, m_element);
        if (!media.ownControlWanted)
            return MediaAlone(media);

        CMixedText classes;
        // Moves the classes of the cell into `classes`, where the caption's own are added, and one
        // class attribute is written back at the end. Two class attributes on a tag would not
        // work, as a browser ignores the second.
        ExtractClassAttributeFromTD(m_item.cell, classes);
        // Entry 4 without a response code gives "velto-caption4 velto-question-label
        // velto-question-4"; with a code above 0 the middle word is velto-response.
        if (m_entry >= 0)
            AppendWord(classes, Formatted(u"velto-caption%d %s velto-question-%d", m_entry,
                                          m_code > 0 ? u"velto-response" : u"velto-question-label", m_entry));
        AddLiveClass(classes);
        if (!classes.IsEmpty())
            AppendAll(m_item.cell, m_item.cell.IsEmpty() ? u"" : u" ", GetClassAttribute(classes));
        return Translate(
            Join(m_item.texts.before, Finished(m_element.GetLibelle() + media.html), m_item.texts.after, u"\r\n"));
    }

    // Serves both option buttons and check boxes. The question, not the element's type, decides
    // which input is drawn: a question that behaves as a multiple gets a check box.
    CString PrepareScreen_GetItemModality()
    {
        const MediaMarkup media = DisplayMediaResource(m_page, m_element);
        if (!media.ownControlWanted)
            return MediaAlone(media);
        // Registered after the media test, so an element whose input is replaced by the media's
        // control adds no handler here.
        AddHandlerForClosed(m_page, m_entry, *m_question);

        ResponseInput input{m_item.texts, Finished(m_element.GetLibelle())};
        // Classes are taken out of the control's text first and written back last, once the
        // attribute builders and the live class have had their turn, so the input has a single
        // class attribute.
        ExtractClassAttributeFromTD(input.texts.inControl, input.classes);
        CMixedText attributes = m_question->EstCommeUneMultiple() ? CheckBoxAttributes(input) : RadioAttributes(input);
        AddLiveClass(input.classes);
        attributes.Append(input.GetNameAttribute());
        attributes.Append(GetClassAttribute(input.classes));

        CString html = Translate(input.Around(GetSingleTag(u"input", attributes), media.html));
        // The cell is translated before the class names are added, so those names do not pass
        // through the translation.
        m_item.cell = Finished(Translate(m_item.cell));
        AddClasses(m_item.cell, Formatted(u"velto-response velto-question-%d", GetKey()));
        return html;
    }

    // Draws a check box that is marked exclusive without asking IsExclusive. Its classes come from
    // the cell and not from the control's text as in PrepareScreen_GetItemModality.
    CString PrepareScreen_GetItemCheckboxDK()
    {
        ResponseInput input{m_item.texts, Finished(m_element.GetLibelle())};
        ExtractClassAttributeFromTD(m_item.cell, input.classes);
        // Comes before the media test, so the question has its handler even when the media's
        // control replaces this input.
        AddHandlerForMultiple(m_page, m_entry, *m_question);
        input.ImpactSkin(m_page, m_item.style, false);
        const MediaMarkup media = DisplayMediaResource(m_page, m_element);
        if (!media.ownControlWanted)
            return MediaAlone(media);

        const CString exclusive = input.MarkExclusive(m_page);
        const CMixedText attributes = Join(GetHTMLAttr(u"type", u"checkbox"), GetHTMLAttr(u"name", CheckBoxName()),
                                           exclusive, GetCheckedAttribute(m_element), input.texts.inControl,
                                           input.GetNameAttribute(), GetClassAttribute(input.classes));
        return Translate(input.Around(GetSingleTag(u"input", attributes), media.html));
    }

    CString PrepareScreen_GetItemComboBox()
    {
        AddHandlerForSingle(m_page, m_entry, *m_question);
        return Translate(AddComboBoxControl(m_page, Control()));
    }

    // Whether several lines can be selected follows the question, as the choice between check box
    // and radio does.
    CString PrepareScreen_GetItemListBox()
    {
        AddHandlerForClosed(m_page, m_entry, *m_question);
        return Translate(AddListBoxControl(m_page, Control(), m_question->EstCommeUneMultiple()));
    }

    CString PrepareScreen_GetItemRanking()
    {
        AddHandlerForMultiple(m_page, m_entry, *m_question);
        return Translate(AddRankControl(Control()));
    }

    CString PrepareScreen_GetItemGauge()
    {
        AddHandlerForNumeric(m_page, m_entry, *m_question);
        return Translate(AddGaugeControl(Control()));
    }

    // Can run without a question, and so registers no handler itself. The media's markup and the
    // input's visibility are handed on for the block to place.
    CString PrepareScreen_GetItemResponseBlock()
    {
        const MediaMarkup media = DisplayMediaResource(m_page, m_element);
        if (!media.ownControlWanted)
            return MediaAlone(media);
        return GetResponseBlockCode(m_page, m_element, media.html, media.inputVisible, m_item.height);
    }

    CString PrepareScreen_GetItemNumeric()
    {
        AddHandlerForNumeric(m_page, m_entry, *m_question);
        return WithMedia(AddNumericControl);
    }

    CString PrepareScreen_GetItemOpen()
    {
        AddHandlerForOpen(m_page, m_entry, *m_question);
        return WithMedia(AddOpenControl);
    }

    // The question may be null here, as the kind does not require one, so m_question must not be
    // used without a test.
    CString PrepareScreen_GetItemSemiOpen() { return Translate(AddSemiOpenControl(Control())); }

    CString PrepareScreen_GetItemDate()
    {
        // Registering the handler also produces the button's markup, so it has to happen before
        // the control is written. The lambda may hold the button by reference because WithMedia
        // runs it before returning.
        const CString calendarButton = AddHandlerForDate(m_page, m_entry, *m_question);
        return WithMedia([&](const InputControl& control) { return AddDateControl(control, calendarButton); });
    }

    // Shares the date's handler but drops the calendar button that the call returns.
    CString PrepareScreen_GetItemTime()
    {
        AddHandlerForDate(m_page, m_entry, *m_question);
        return WithMedia(AddTimeControl);
    }

    CString PrepareScreen_GetItemModalityFilter() { return WithMedia(AddModalityFilterControl); }

    CString PrepareScreen_GetItemHierarchicalFilter()
    {
        return WithMedia([&](const InputControl& control) {
            return AddHierarchicalFilterControl(m_page, control, m_question->GetHierarchicalSeparator());
        });
    }

    CString PrepareScreen_GetItemRecording() { return WithMedia(AddRecordingControl); }
    CString PrepareScreen_GetItemBroadcast()
    {
        return WithMedia([&](const InputControl& control) { return AddBroadcastControl(m_page, control); });
    }

    CString PrepareScreen_GetItemSelectMedia()
    {
        return WithMedia([&](const InputControl& control) { return AddMediaControl(m_page, control); });
    }

private:
    CString Translate(const CMixedText& text) const { return m_page.Translate(text, m_entry, m_code); }
    InputControl Control() const { return {m_element, m_item.texts, m_element.GetHTMLInputType()}; }
    /// The question's id stands in for a missing entry.
    int GetKey() const { return m_entry == -1 ? m_element.GetCodeQuestion() : m_entry; }
    CString CheckBoxName() const { return FieldName(FieldKind::Multiple, GetKey(), m_code); }

    /// For a question control that takes the place of the element's own input.
    CString MediaAlone(const MediaMarkup& media) const
    {
        return m_item.texts.before.Text() + media.html + m_item.texts.after.Text() + u"\r\n";
    }

    // Shared frame for the writers that differ only in their control: it fetches the media, stops
    // if that replaces the input, and otherwise hands the media's markup and visibility to
    // `write`. Being a template, it takes a plain function such as AddOpenControl as well as a
    // lambda that needs more than the InputControl.
    template <class WriteControl>
    CString WithMedia(WriteControl write)
    {
        const MediaMarkup media = DisplayMediaResource(m_page, m_element);
        if (!media.ownControlWanted)
            return MediaAlone(media);
        return Translate(
            write({m_element, m_item.texts, m_element.GetHTMLInputType(), media.html, media.inputVisible}));
    }

    // An element without a live class leaves `classes` untouched, so no empty word is added.
    void AddLiveClass(CMixedText& classes)
    {
        if (const CString live = m_page.LiveClassOf(m_element); !live.IsEmpty())
            AppendWord(classes, live);
    }

    // A code that the question lists follows the setting of its response. A code it does not list
    // is exclusive only when it is kDontKnowCode.
    bool IsExclusive() const
    {
        const CModalite* response = nullptr;
        return m_question->FindModaliteById(m_code, response) ? response->IsExclusive() : m_code == kDontKnowCode;
    }

    // The radios of one question share a name and differ by value, which makes the browser keep a
    // single one selected. Check boxes carry the code in the name instead.
    CMixedText RadioAttributes(ResponseInput& input) const
    {
        input.ImpactSkin(m_page, m_item.style, true);
        return Join(GetHTMLAttr(u"type", u"radio"), GetHTMLAttr(u"name", FieldName(FieldKind::Single, m_entry)),
                    GetHTMLAttr(u"value", m_code), GetCheckedAttribute(m_element), AfterBlank(input.texts.inControl),
                    GetResponseIdAttribute(m_page.options, m_code));
    }

    CMixedText CheckBoxAttributes(ResponseInput& input) const
    {
        CString name = CheckBoxName();
        // With order fields, a hidden input takes the plain name and the check box gets a prefixed
        // one. A browser does not post an unticked box, but it posts the hidden value in either
        // case. The hidden input must be built before the prefix is inserted, since both use
        // `name`.
        if (HasOrderFields(m_page.options, *m_question)) {
            input.prefix = GetSingleTag(u"input", Join(GetHTMLAttr(u"type", u"hidden"), GetHTMLAttr(u"name", name),
                                                       GetValueAttribute(m_element.GetValeur()),
                                                       GetResponseIdAttribute(m_page.options, m_code)));
            name.Insert(0, kOrderedCheckBoxPrefix);
        }
        input.ImpactSkin(m_page, m_item.style, false);
        const CString exclusive = IsExclusive() ? input.MarkExclusive(m_page) : CString();
        return Join(GetHTMLAttr(u"type", u"checkbox"), GetHTMLAttr(u"name", name), exclusive,
                    GetCheckedAttribute(m_element), AfterBlank(input.texts.inControl));
    }

    PageRecord& m_page;
    // Some writers change the item's cell, by taking out its classes or adding new ones, so the
    // caller must use the cell only after WriteItem has returned.
    ElementItem& m_item;
    const CElement& m_element;
    const CQuestion* const m_question;
    // Below 0 when the element has no entry, -1 being the value that GetKey replaces.
    const int m_entry;
    const int32_t m_code;
};

// Bits that combine in ItemKind::traits: a date has kNeedsQuestion | kIsControl, which is 3, and a
// recording has 1 | 4, which is 5.
enum ItemTraits : unsigned {
    kNeedsQuestion = 1,
    kIsControl = 2,
    kNeedsDesktopProgram = 4,
};

struct ItemKind {
    Type type;
    CString (ItemWriter::*write)();
    unsigned traits;
};

// A type without a row here writes nothing and does not count as a control. A new row whose writer
// uses m_question without a test must have kNeedsQuestion, because that flag is what keeps a null
// question away from it. Option buttons and check boxes do not have kIsControl, nor do the two
// filters.
constexpr ItemKind kItemKinds[] = {
    {Type::Caption, &ItemWriter::PrepareScreen_GetItemCaption, 0},
    {Type::OptionButton, &ItemWriter::PrepareScreen_GetItemModality, kNeedsQuestion},
    {Type::CheckBox, &ItemWriter::PrepareScreen_GetItemModality, kNeedsQuestion},
    {Type::Numeric, &ItemWriter::PrepareScreen_GetItemNumeric, kNeedsQuestion | kIsControl},
    {Type::Open, &ItemWriter::PrepareScreen_GetItemOpen, kNeedsQuestion | kIsControl},
    {Type::SemiOpen, &ItemWriter::PrepareScreen_GetItemSemiOpen, kIsControl},
    {Type::ComboBox, &ItemWriter::PrepareScreen_GetItemComboBox, kNeedsQuestion | kIsControl},
    {Type::ListBox, &ItemWriter::PrepareScreen_GetItemListBox, kNeedsQuestion | kIsControl},
    {Type::Ranking, &ItemWriter::PrepareScreen_GetItemRanking, kNeedsQuestion | kIsControl},
    {Type::Gauge, &ItemWriter::PrepareScreen_GetItemGauge, kNeedsQuestion | kIsControl},
    {Type::Date, &ItemWriter::PrepareScreen_GetItemDate, kNeedsQuestion | kIsControl},
    {Type::Time, &ItemWriter::PrepareScreen_GetItemTime, kNeedsQuestion | kIsControl},
    {Type::Recording, &ItemWriter::PrepareScreen_GetItemRecording, kNeedsQuestion | kNeedsDesktopProgram},
    {Type::ResponseBlock, &ItemWriter::PrepareScreen_GetItemResponseBlock, kIsControl},
    {Type::Broadcast, &ItemWriter::PrepareScreen_GetItemBroadcast, kNeedsQuestion | kNeedsDesktopProgram},
    {Type::ExclusiveCheckBox, &ItemWriter::PrepareScreen_GetItemCheckboxDK, kNeedsQuestion | kIsControl},
    {Type::ResponseFilter, &ItemWriter::PrepareScreen_GetItemModalityFilter, kNeedsQuestion},
    {Type::HierarchicalFilter, &ItemWriter::PrepareScreen_GetItemHierarchicalFilter, kNeedsQuestion},
    {Type::SelectPicture, &ItemWriter::PrepareScreen_GetItemSelectMedia, kNeedsQuestion | kNeedsDesktopProgram},
    {Type::SelectVideo, &ItemWriter::PrepareScreen_GetItemSelectMedia, kNeedsQuestion | kNeedsDesktopProgram},
    {Type::SelectSound, &ItemWriter::PrepareScreen_GetItemSelectMedia, kNeedsQuestion | kNeedsDesktopProgram},
};

const ItemKind* FindItemKind(Type type)
{
    const ItemKind* kind = std::ranges::find(kItemKinds, type, &ItemKind::type);
    return kind == std::end(kItemKinds) ? nullptr : kind;
}

}  // namespace

// An empty result means that nothing is to be drawn: the type is unknown, it needs the desktop
// program and the page runs elsewhere, or its question is not found. The tests that need only the
// table and the options come before the search for the question.
CString WriteItem(PageRecord& page, ElementItem& item)
{
    const ItemKind* kind = FindItemKind(item.element.GetType());
    if (!kind || ((kind->traits & kNeedsDesktopProgram) && !page.options.IsUsedInLocal()))
        return {};
    const CQuestion* question = page.FindQuestion(item.element);
    if ((kind->traits & kNeedsQuestion) && !question)
        return {};
    ItemWriter writer(page, item, question);
    // The arrow binds tighter than the member-pointer operator, so kind->write is read first. The
    // outer parentheses are needed because a call would otherwise bind before it.
    return (writer.*kind->write)();
}

// Reads the same table as WriteItem but looks at the type alone, so it can be true for an element
// that WriteItem leaves empty because its question is missing.
bool CountsAsControl(ScreenElementType type)
{
    const ItemKind* kind = FindItemKind(type);
    return kind && (kind->traits & kIsControl);
}

}  // namespace velto
