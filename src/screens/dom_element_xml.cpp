/*
 * Writes a DOM tree as XML for one question at a time and reads it back into a questionnaire.
 * Elements of no question are written under every question, so the reader has to recognise a
 * merging page it has already built and add only what the next question brings. TreeReader does
 * this by id, going down the XML and the tree together. Attributes and texts are handled by
 * matching pairs of functions whose names and defaults must agree. The markup object holds a
 * current position, so each step into an element needs a step out.
 */
#include <algorithm>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/xml_tool.h"
#include "model/media_resource.h"
#include "model/xml_attribute.h"
#include "questionnaire/questionnaire.h"
#include "screens/dom_element.h"

namespace velto {

namespace {

// Reader and writer share these names, so changing one makes XML written before unreadable for
// that part.
constexpr std::u16string_view kElement = u"DOMElement";
constexpr std::u16string_view kChildren = u"Children";
constexpr std::u16string_view kExtensions = u"Extensions";
constexpr std::u16string_view kThemes = u"Themes";
constexpr std::u16string_view kProperty = u"Property";
constexpr std::u16string_view kCaptions = u"Captions";
constexpr std::u16string_view kCaption = u"Caption";

/// The id of an element that the questionnaire numbers once everything is read.
constexpr int32_t kUnnumbered = 0;

// Ties the name of a child element to its getter and setter, so that one row serves both writing
// and reading.
struct TextElement {
    std::u16string_view name;
    const CString& (CDOMElement::*get)() const;
    void (CDOMElement::*set)(const CString&);
};

constexpr TextElement kTextElements[] = {
    {u"BeforeStart", &CDOMElement::GetBeforeStart, &CDOMElement::SetBeforeStart},
    {u"AfterStart", &CDOMElement::GetAfterStart, &CDOMElement::SetAfterStart},
    {u"BeforeEnd", &CDOMElement::GetBeforeEnd, &CDOMElement::SetBeforeEnd},
    {u"AfterEnd", &CDOMElement::GetAfterEnd, &CDOMElement::SetAfterEnd},
    {u"Classes", &CDOMElement::GetClasses, &CDOMElement::SetClasses},
    {u"Attributes", &CDOMElement::GetAttributes, &CDOMElement::SetAttributes},
    {u"Style", &CDOMElement::GetStyle, &CDOMElement::SetStyle},
    {u"RotationScript", &CDOMElement::GetRotationScript, &CDOMElement::SetRotationScript},
};

// Lets an attribute be read inside an expression, with the default standing in when it is absent.
template <class Value>
Value Attribute(const CMarkup& xml, std::u16string_view name, Value byDefault)
{
    Value value{};
    CXMLTool::XMLReadAttrib(xml, name, value, byDefault);
    return value;
}

/// A group element with one item for each text, whose key is an attribute. An empty map writes nothing.
template <class Key>
void MapStringToXML(CMarkup& xml, const std::map<Key, CString>& texts, std::u16string_view group,
                    std::u16string_view item, std::u16string_view keyAttribute)
{
    if (texts.empty())
        return;
    xml.AddElem(group);
    xml.IntoElem();
    for (const auto& [key, text] : texts) {
        xml.AddElem(item, text);
        // The attribute goes to the item just added, which is still the current element, so this
        // has to follow AddElem.
        CXMLTool::XMLWriteAttrib(xml, keyAttribute, key);
    }
    xml.OutOfElem();
}

// The counterpart of MapStringToXML: a missing group gives an empty map, just as an empty map
// wrote no group.
template <class Key>
std::map<Key, CString> MapStringFromXML(CMarkup& xml, std::u16string_view group, std::u16string_view item,
                                        std::u16string_view keyAttribute)
{
    std::map<Key, CString> texts;
    if (!CXMLTool::FindChild(xml, group))
        return texts;
    xml.IntoElem();
    while (xml.FindChildElem(item)) {
        xml.IntoElem();
        // A later item with the same key replaces the earlier one, and an item without the key
        // attribute falls under the default key.
        texts[Attribute(xml, keyAttribute, Key())] = xml.GetData();
        xml.OutOfElem();
    }
    xml.OutOfElem();
    return texts;
}

/// The XML names a resource by its place among the exported ones.
void WriteResource(CMarkup& xml, std::u16string_view name, int resource, const CQuestionnaire& questionnaire)
{
    // The default of -1 is also what ReadResourceId takes for a missing attribute.
    CXMLTool::XMLWriteAttribOptional(xml, name, questionnaire.GetResourceNewIndex(resource), -1);
}

// Turns the place back into an id of this questionnaire. With three resources, 0 to 2 give an id,
// while 3 or a missing attribute gives -1.
int32_t ReadResourceId(const CMarkup& xml, std::u16string_view name, const CQuestionnaire& questionnaire)
{
    const int32_t index = Attribute(xml, name, -1);
    return index >= 0 && index < questionnaire.GetResourceCount() ? questionnaire.GetResource(index).GetId() : -1;
}

// The question id has the current question as default. Under question 7 an element of question 7
// leaves it out, while an element of no question writes -1, or it would be read back as belonging
// to 7.
void WriteAttributes(CMarkup& xml, const CDOMElement& element, int32_t questionId, const CQuestionnaire& questionnaire)
{
    CXMLTool::XMLWriteAttrib(xml, u"Id", element.GetId());
    CXMLTool::XMLWriteAttribOptional(xml, u"QuestionId", element.GetQuestionId(), questionId);
    CXMLTool::XMLWriteAttrib(xml, u"Type", static_cast<int32_t>(element.GetType()));
    // GetControlResource would answer an id of -1 with the default control. Writing that would
    // turn a default into a fixed choice, so the attribute is left out.
    if (element.GetControlId() != -1)
        WriteResource(xml, u"ControlId", element.GetControlResource(questionnaire), questionnaire);
    if (element.GetPageTemplateId() != -1)
        WriteResource(xml, u"PageId", element.GetQMPResource(questionnaire), questionnaire);
    CXMLTool::XMLWriteAttribOptional(xml, u"RotationType", int32_t{element.GetRotationType()}, 0);
    CXMLTool::XMLWriteAttribOptional(xml, u"RotationSeed", element.GetRotationSeed(), -1);
    CXMLTool::XMLWriteAttribOptional(xml, u"LiveCaption", element.IsLiveCaption(), false);
}

// The defaults mirror those in WriteAttributes. The id is not read here, because ReadElement first
// has to see whether it is free.
void ReadAttributes(const CMarkup& xml, CDOMElement& element, int32_t questionId, const CQuestionnaire& questionnaire)
{
    element.SetQuestionId(Attribute(xml, u"QuestionId", questionId));
    element.SetType(CDOMElement::Type{Attribute<int16_t>(xml, u"Type", 0)});
    element.SetControlId(ReadResourceId(xml, u"ControlId", questionnaire));
    // The id read is that of a resource in this questionnaire, so the portal flag has to be off
    // for GetControlResource to search by the right kind of id. The same holds for the page
    // template below.
    element.SetControlInPortal(false);
    element.SetPageTemplateId(ReadResourceId(xml, u"PageId", questionnaire));
    element.SetPageInPortal(false);
    element.SetRotationType(Attribute<int16_t>(xml, u"RotationType", 0));
    element.SetRotationSeed(Attribute(xml, u"RotationSeed", -1));
    element.SetLiveCaption(Attribute(xml, u"LiveCaption", false));
}

void WriteTexts(CMarkup& xml, const CDOMElement& element)
{
    for (const TextElement& text : kTextElements)
        CXMLTool::XMLWriteOptional(xml, text.name, (element.*text.get)(), CString());
    MapStringToXML(xml, element.GetExtensionProperties(), kExtensions, kProperty, u"Name");
    MapStringToXML(xml, element.GetThemeProperties(), kThemes, kProperty, u"Name");
    MapStringToXML(xml, element.GetMapLanguageCaption(), kCaptions, kCaption, u"Lang");
}

void ReadTexts(CMarkup& xml, CDOMElement& element)
{
    for (const TextElement& text : kTextElements)
        (element.*text.set)(ReadChildText(xml, text.name));
    element.SetExtensionProperties(MapStringFromXML<CString>(xml, kExtensions, kProperty, u"Name"));
    element.SetThemeProperties(MapStringFromXML<CString>(xml, kThemes, kProperty, u"Name"));
    element.SetMapLanguageCaption(MapStringFromXML<int>(xml, kCaptions, kCaption, u"Lang"));
}

// An element counts as within itself, and a null element is within nothing.
bool IsWithin(const CDOMElement* element, const CDOMElement* root)
{
    while (element && element != root)
        element = element->GetParent();
    return element != nullptr;
}

CDOMElement* ChildWithId(const CDOMElement& parent, int32_t id)
{
    // Several new elements can share the id 0 until they are numbered, so it cannot tell one child
    // from another.
    if (id <= 0)
        return nullptr;
    const auto found = std::ranges::find(parent.GetChildren(), id, &CDOMElement::GetId);
    return found != parent.GetChildren().end() ? *found : nullptr;
}

/// Reads the elements under one question.
class TreeReader {
public:
    TreeReader(CMarkup& xml, int32_t questionId, CQuestionnaire& questionnaire)
        : m_xml(xml), m_questionId(questionId), m_questionnaire(questionnaire)
    {}

    /// Reads the current element into the parent at that position, or last.
    CDOMElement* ReadElement(CDOMElement* parent, int64_t position = -1)
    {
        // A missing id is read as 0 and gets a new element. A free id is kept. An id already taken
        // leads to the existing element if that is a merging page outside the current branch, and
        // otherwise to a new element with id 0.
        const int32_t id = Attribute(m_xml, u"Id", kUnnumbered);
        CDOMElement* holder = nullptr;
        const bool idTaken = id != kUnnumbered && m_questionnaire.FindDOMElementById(id, holder);
        // A merging page named again inside itself cannot be meant: it would become its own descendant.
        const bool reused = idTaken && holder->GetType() == CDOMElement::Type::MergingPage && !IsWithin(parent, holder);

        CDOMElement* element = reused ? holder : AddElement(idTaken ? kUnnumbered : id);
        // A reused page is adopted as well, which moves it from its former parent to this one.
        // With no parent given it stays where it hangs.
        if (parent)
            parent->RawAdoptChild(position, element);
        // The reused flag makes the children merge into those already there instead of being added
        // a second time.
        ReadChildren(*element, reused);
        return element;
    }

private:
    CDOMElement* AddElement(int32_t id)
    {
        // The questionnaire becomes the owner, so the plain pointer is taken before the move and
        // stays good for linking. Adding happens before the children are read, so they can be
        // adopted by an element that already has its owner.
        auto element = std::make_unique<CDOMElement>();
        element->SetId(id);
        ReadAttributes(m_xml, *element, m_questionId, m_questionnaire);
        ReadTexts(m_xml, *element);
        CDOMElement* added = element.get();
        m_questionnaire.AddDOMElement(std::move(element));
        return added;
    }

    void ReadChildren(CDOMElement& parent, bool reused)
    {
        // Without a group of children the position has not gone in, so there is nothing to step
        // out of.
        if (!CXMLTool::FindChild(m_xml, kChildren))
            return;
        m_xml.IntoElem();
        // The ids are gathered beforehand because placing a child needs those that come after it.
        // For a new element the list stays empty and is not indexed.
        const std::vector<int32_t> ids = reused ? ChildIds() : std::vector<int32_t>();
        for (size_t index = 0; m_xml.FindChildElem(kElement); ++index) {
            m_xml.IntoElem();
            // The children that belong to no question are written under every question of a merging page, each time
            // with that question's own elements inside them.
            CDOMElement* known = reused ? ChildWithId(parent, ids[index]) : nullptr;
            // A known child keeps its attributes and texts from the first reading, and just its
            // children are merged. Anything else is read as an element of its own and placed among
            // the existing ones.
            if (known)
                ReadChildren(*known, true);
            else
                ReadElement(&parent, reused ? PlaceAmongEarlierQuestions(parent, ids, index) : -1);
            m_xml.OutOfElem();
        }
        m_xml.OutOfElem();
    }

    /// The ids of the children of the current element, whose first child comes next again.
    std::vector<int32_t> ChildIds()
    {
        std::vector<int32_t> ids;
        while (m_xml.FindChildElem(kElement)) {
            m_xml.IntoElem();
            ids.push_back(Attribute(m_xml, u"Id", kUnnumbered));
            m_xml.OutOfElem();
        }
        // The search has run to the last child, so without this the loop in ReadChildren would
        // find none.
        m_xml.ResetChildPos();
        return ids;
    }

    /// Where a question's own child of a reused element goes: just before the first child that the XML gives after it
    /// and an earlier question brought, else last, so that it keeps its place before the elements of no question that
    /// stand after it.
    static int64_t PlaceAmongEarlierQuestions(const CDOMElement& parent, const std::vector<int32_t>& ids, size_t index)
    {
        // Say the first question left children 10, 20 and 11, and the second lists 10, 21 and 11.
        // For 21 the next known id is 11 at index 2, so the children become 10, 20, 21 and 11.
        for (size_t later = index + 1; later < ids.size(); ++later) {
            if (const CDOMElement* known = ChildWithId(parent, ids[later]))
                return std::ranges::find(parent.GetChildren(), known) - parent.GetChildren().begin();
        }
        // No later child is known, and -1 makes RawAdoptChild append.
        return -1;
    }

    CMarkup& m_xml;
    int32_t m_questionId;
    CQuestionnaire& m_questionnaire;
};

}  // namespace

// Leaves out deleted elements and those of other questions together with everything below them.
// Elements of no question are written for each question, which is how the branches under one
// merging page reach the XML of all its questions.
void CDOMElement::ToXML(CMarkup& xml, int32_t questionId, const CQuestionnaire& questionnaire) const
{
    if (IsDeleted() || (GetQuestionId() != -1 && GetQuestionId() != questionId))
        return;
    xml.AddElem(kElement);
    WriteAttributes(xml, *this, questionId, questionnaire);
    xml.IntoElem();
    WriteTexts(xml, *this);
    // Tests the list and not what gets written, so a group can be empty when every child is left
    // out. The reader takes that as no children.
    if (!m_children.empty()) {
        xml.AddElem(kChildren);
        xml.IntoElem();
        for (const CDOMElement* child : m_children)
            child->ToXML(xml, questionId, questionnaire);
        xml.OutOfElem();
    }
    xml.OutOfElem();
}

// Reads the next element and returns null when there is none. The position is back at the caller's
// level afterwards, so calls can follow one another. The questionnaire owns the element returned.
CDOMElement* CDOMElement::FromXML(CMarkup& xml, int32_t questionId, CQuestionnaire* questionnaire, CDOMElement* parent)
{
    if (!xml.FindChildElem(kElement))
        return nullptr;
    xml.IntoElem();
    CDOMElement* element = TreeReader(xml, questionId, *questionnaire).ReadElement(parent);
    xml.OutOfElem();
    return element;
}

}  // namespace velto
