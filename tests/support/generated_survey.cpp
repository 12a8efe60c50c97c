/*
 * Draws a questionnaire from a seed and describes a questionnaire as text, so that a document and
 * what a stored form gives back can be compared. Generator adds the items first, because links,
 * routings, the picture and the pages refer to them, and collects the questions with responses in
 * m_closed for those later steps. FieldsOf writes one line per object, leaving out or adapting
 * what `carried` says a form can't keep. Where a form loses indents below deleted items,
 * LiveIndents works out the indents to expect.
 */
#include "support/generated_survey.h"

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "model/language.h"
#include "routing/condition.h"
#include "routing/filtre.h"
#include "screens/ecran.h"
#include "support/document_outlines.h"

namespace velto {
namespace {

constexpr int32_t kGerman = 1031;
// The order matters: a survey uses the first one, two or three. Make adds languages from index 1
// on, and Translate starts there too, so the first stands for the language that the survey has
// without being told.
constexpr int32_t kLanguages[] = {SurveyBuilder::kEnglish, SurveyBuilder::kFrench, kGerman};

// For one use, as Make releases the survey. The draws share one engine, so a change in the number
// or order of Pick calls changes what a seed gives from that point on.
class Generator {
public:
    Generator(uint32_t seed, bool small) : m_random(seed), m_small(small) {}

    std::unique_ptr<CQuestionnaire> Make()
    {
        const int languages = 1 + Pick(3);
        for (int index = 1; index < languages; ++index)
            m_survey.Language(kLanguages[index]);
        m_languages.assign(std::begin(kLanguages), std::begin(kLanguages) + languages);
        // One or two items at the top for a small survey, three to eight otherwise. The size of
        // chapters and loops does not depend on m_small.
        AddItems(0, m_small ? 1 + Pick(2) : 3 + Pick(6));
        AddLinks();
        AddRoutings();
        AddPicture();
        // A survey gets either pages or classic screens, each in about half of the seeds.
        if (Pick(2) == 0)
            AddPages();
        else
            m_survey.Screens();
        return m_survey.Release();
    }

private:
    // Gives 0 to count - 1; `count` must be positive. Callers that pick from a list check first
    // that it has entries.
    int Pick(int count) { return static_cast<int>(m_random() % static_cast<uint32_t>(count)); }

    // One running number for all depths, so no two items share a shortcut. Named depends on that,
    // since it finds questions by shortcut.
    CString Name() { return Formatted(u"Q%d", ++m_count); }

    // The captions hold characters that markup must escape.
    CStringArray Captions(int count)
    {
        CStringArray captions;
        for (int index = 0; index < count; ++index)
            captions.push_back(Formatted(u"r%d <&> %d", index + 1, Pick(100)));
        return captions;
    }

    void Translate(CQuestion& question)
    {
        for (size_t index = 1; index < m_languages.size(); ++index) {
            question.SetLongCaption(m_languages[index],
                                    Formatted(u"%s in %ld", question.GetShortcut(), m_languages[index]));
            for (int response = 0; response < question.GetNbreModalite(); ++response)
                question.GetAdrModalite(response)->SetLongCaption(m_languages[index], Formatted(u"t%d", response));
        }
    }

    // Called for loops with responses as well as for plain questions, so a loop can become the
    // source of a link, the start of a routing or the question that shows the picture.
    void Decorate(CQuestion& question)
    {
        for (int index = 0; index < question.GetNbreModalite(); ++index) {
            CModalite& response = *question.GetAdrModalite(index);
            if (Pick(3) == 0)
                response.SetEntryCode(Formatted(u"E%d", index));
            // Drawn for each response by itself, so a question can end up with all of its
            // responses deleted.
            if (Pick(5) == 0)
                response.SetDeleted(true);
            // Below the one before, which may be deleted.
            if (index > 0 && Pick(4) == 0)
                response.SetIndent(2);
        }
        Translate(question);
        // The pointer is kept until the end of Make, so the survey must not move its questions
        // while later ones are added.
        if (question.EstAModalite())
            m_closed.push_back(&question);
    }

    /// Some items are deleted, chapters and loops among them, whose items stay live.
    void AddItems(int depth, int count)
    {
        for (int item = 0; item < count; ++item) {
            const bool deleted = Pick(6) == 0;
            // The index that the item is about to get. It is noted before the item is added
            // because the items inside a chapter or loop follow it, and the last index would then
            // be that of a child.
            const int before = m_survey.Get().GetNbreQuestion();
            // Kinds 5 to 9 open a chapter or loop. From depth 2 on they can't be drawn, so the
            // recursion ends with at most two containers around a question.
            const int kind = Pick(depth < 2 ? 10 : 5);
            switch (kind) {
            case 0: Decorate(m_survey.Single(Name(), Captions(2 + Pick(3)))); break;
            case 1: Decorate(m_survey.Multiple(Name(), Captions(2 + Pick(4)))); break;
            case 2: Decorate(m_survey.Numeric(Name(), 0, 10 + Pick(90))); break;
            case 3: Decorate(m_survey.Open(Name())); break;
            case 4: Decorate(m_survey.Date(Name())); break;
            case 5:
                Translate(m_survey.BeginChapter(Name()));
                AddItems(depth + 1, 1 + Pick(3));
                m_survey.End();
                break;
            case 6:
                Translate(m_survey.BeginCounterLoop(Name(), static_cast<int16_t>(1 + Pick(5))));
                AddItems(depth + 1, 1 + Pick(3));
                m_survey.End();
                break;
            default: {
                // Kinds 7, 8 and 9 pick entries 0, 1 and 2. A further kind needs a further entry
                // here, or the index runs past the end.
                const LoopType types[] = {LoopType::Table, LoopType::Iteration, LoopType::Preliminary};
                Decorate(m_survey.BeginLoop(Name(), types[kind - 7], Captions(1 + Pick(3))));
                AddItems(depth + 1, 1 + Pick(3));
                m_survey.End();
                break;
            }
            }
            if (deleted)
                m_survey.Get().GetAdrQuestion(before)->SetDeleted(true);
        }
    }

    /// Some links point forward, which the structure check reports and every form keeps.
    void AddLinks()
    {
        // A link needs two different questions.
        if (m_closed.size() < 2)
            return;
        for (int link = Pick(3); link > 0; --link) {
            CQuestion& linked = *m_closed[static_cast<size_t>(Pick(CountOf(m_closed)))];
            const CQuestion& source = *m_closed[static_cast<size_t>(Pick(CountOf(m_closed)))];
            // A question linked to itself, or one that already has a link, is passed over without
            // a new draw, so there may be fewer links than drawn.
            if (&linked == &source || linked.GetTypeLiaison() != LinkType::None)
                continue;
            linked.SetTypeLiaison(LinkType::All);
            linked.SetCodeQuestionSource(source.GetCodeQuestion());
        }
    }

    void AddRoutings()
    {
        for (const CQuestion* question : m_closed) {
            // About one in three gets a routing, and one without responses gets none, as the
            // condition names response 1.
            if (Pick(3) != 0 || question->GetNbreModalite() == 0)
                continue;
            m_survey.Routing(RoutingType::DoNotAsk, *question, Has(*question, {1}));
        }
    }

    void AddPicture()
    {
        if (Pick(2) != 0)
            return;
        CQuestionnaire& document = m_survey.Get();
        auto picture = std::make_shared<CMediaResource>();
        picture->SetPath(Formatted(u"picture%d.png", Pick(10)));
        // Four bytes, the last one drawn, so that contents differ between seeds. They are no
        // readable picture, just data to be carried.
        picture->SetFile({'P', 'N', 'G', static_cast<uint8_t>(Pick(256))});
        const int index = document.AddResource(std::move(picture));
        if (m_closed.empty())
            return;
        // A response shows it.
        CQuestion& question = *m_closed[static_cast<size_t>(Pick(CountOf(m_closed)))];
        // The response refers to the picture by its index in the document and not by its id;
        // FieldsOf turns the one into the other.
        if (question.GetNbreModalite() > 0)
            question.GetAdrModalite(Pick(question.GetNbreModalite()))->SetResource(index);
    }

    void AddPages()
    {
        CQuestionnaire& document = m_survey.Get();
        // Comes first: the steps below look up the page of a question and need it to exist.
        GivePages(document);
        std::vector<CQuestion*> top;
        for (int index = 0; index < document.GetNbreQuestion(); ++index) {
            CQuestion& question = *document.GetAdrQuestion(index);
            if (question.GetIndent() == 1 && question.IsQuestion())
                top.push_back(&question);
        }
        // There is nothing to merge, and the document keeps one page for each question.
        if (top.size() < 2)
            return;
        CDOMElement& mergingPage = AppendElement(document, CDOMElement::Type::MergingPage);
        CDOMElement& shared = AppendElement(document, CDOMElement::Type::Container);
        for (const CQuestion* question : {top[0], top[1]}) {
            int index = 0;
            document.FindDOMElementPageByQuestionId(question->GetCodeQuestion(), index);
            // Page and question have to agree: the page becomes a child of the merging page, and
            // the question records the id of that page.
            mergingPage.RawAdoptChild(-1, document.GetAdrDOMElement(index));
            Named(document, question->GetShortcut()).SetMergingPageElementId(mergingPage.GetId());
            // True just after the first page was adopted. The children end up as first page,
            // shared container, second page, and the container receives the captions of both
            // questions.
            if (mergingPage.GetChildren().size() == 1)
                mergingPage.RawAdoptChild(-1, &shared);
            CDOMElement& caption = AppendElement(document, CDOMElement::Type::Caption);
            caption.SetQuestionId(question->GetCodeQuestion());
            shared.RawAdoptChild(-1, &caption);
        }
        // A deleted element on a page hides what stands below it: one put there, or the merging page that a page
        // deserted, which keeps the shared element below it.
        if (const int deleted = Pick(3); deleted == 1) {
            // The last child is the page of top[1], because the shared container went in before
            // it.
            CDOMElement* deserter = mergingPage.GetChild(static_cast<int>(mergingPage.GetChildren().size()) - 1);
            deserter->Orphan();
            // Clears the question's side of the link as well; the page alone was taken off the
            // tree by Orphan. The merging page is tried for deletion after both are done.
            Named(document, top[1]->GetShortcut()).SetMergingPageElementId(-1);
            document.TryDeleteDesertedMergingPage(&mergingPage);
        } else if (deleted == 2) {
            int index = 0;
            document.FindDOMElementPageByQuestionId(top[static_cast<size_t>(Pick(CountOf(top)))]->GetCodeQuestion(),
                                                    index);
            CDOMElement& gone = AppendElement(document, CDOMElement::Type::Container);
            // Pick(2) - 1 is -1 or 0: behind the other children or before them.
            document.GetAdrDOMElement(index)->RawAdoptChild(Pick(2) - 1, &gone);
            gone.SetDeleted(true);
            // The element put below stays live, which makes it one that a deleted element hides.
            gone.RawAdoptChild(-1, &AppendElement(document, CDOMElement::Type::Container));
        }
    }

    std::mt19937 m_random;
    SurveyBuilder m_survey;
    std::vector<int32_t> m_languages;
    std::vector<CQuestion*> m_closed;
    int m_count = 0;
    bool m_small = false;
};

/// Whether a live element stands anywhere below `element`.
bool HidesALiveElement(const CDOMElement& element)
{
    // Goes deeper below deleted children alone, since a live child settles the answer. The element
    // itself is not looked at, so the caller tests whether it is deleted.
    return std::ranges::any_of(element.GetChildren(), [](const CDOMElement* child) {
        return !child->IsDeleted() || HidesALiveElement(*child);
    });
}

/// The indent that each item of a list reads back with from a form that cannot carry an indent below a deleted item:
/// one below its nearest live ancestor.
template <class Item>
std::vector<int> LiveIndents(const std::vector<const Item*>& items)
{
    std::vector<std::pair<const Item*, int>> open;  // The ancestors of the next item, with the indents they read at.
    std::vector<int> indents;
    for (const Item* item : items) {
        // Drops items at the same indent or deeper, which can't be ancestors of this one. What is
        // left is the chain above it, nearest last.
        while (!open.empty() && open.back().first->GetIndent() >= item->GetIndent())
            open.pop_back();
        int indent = item->GetIndent();
        // Indents 1 (deleted), 2 and 3 read back as 1, 1 and 2: the second item has no live
        // ancestor, and the third stands one below the second. An item that skips a level, such as
        // 3 straight below 1, keeps its own indent.
        if (open.empty() || open.back().first->GetIndent() == indent - 1) {
            indent = 1;
            for (auto above = open.rbegin(); above != open.rend(); ++above) {
                if (!above->first->IsDeleted()) {
                    indent = above->second + 1;
                    break;
                }
            }
            // Matters for an item whose own indent is below 1: it keeps that indent and is not
            // raised to 1.
            indent = std::min<int>(indent, item->GetIndent());
        }
        // Deleted items are pushed too. Later items need them to find their place, though the
        // search above passes over them.
        open.emplace_back(item, indent);
        indents.push_back(indent);
    }
    return indents;
}

}  // namespace

// Both sides of a comparison have to be described with the same `carried`, because it changes
// which lines are written and what they say.
CString FieldsOf(const CQuestionnaire& document, Carried carried)
{
    // A store keeps the languages by their ids, in no order of their own.
    std::vector<int32_t> languages;
    for (int index = 0; index < document.GetLanguageCount(); ++index)
        languages.push_back(static_cast<int32_t>(document.GetLanguage(index).GetId()));
    std::ranges::sort(languages);
    CString text;
    for (const int32_t id : languages)
        text += Formatted(u"language %ld %d\n", id, id == document.GetDefaultLanguageId());
    std::vector<const CQuestion*> questions;
    for (int index = 0; index < document.GetNbreQuestion(); ++index)
        questions.push_back(&document.GetQuestion(index));
    // Worked out over all questions, deleted ones included, before any is skipped. That keeps the
    // list in step with `index` and lets deleted ancestors count. The responses below are treated
    // the same way.
    const std::vector<int> questionIndents = LiveIndents(questions);
    for (int index = 0; index < document.GetNbreQuestion(); ++index) {
        const CQuestion& question = document.GetQuestion(index);
        if (carried.deleted == Deleted::LeftOut && question.IsDeleted())
            continue;
        std::vector<const CModalite*> responses;
        for (int at = 0; at < question.GetNbreModalite(); ++at)
            responses.push_back(&question.GetModalite(at));
        const std::vector<int> responseIndents = LiveIndents(responses);
        // A chapter has no question type.
        text += Formatted(
            u"question %ld %s kind %d type %d indent %d deleted %d link %d from %ld\n", question.GetCodeQuestion(),
            question.GetShortcut(), static_cast<int>(question.GetTypeElement()),
            question.IsChapter() ? 0 : static_cast<int>(question.GetTypeQuestion()),
            carried.indentBelowDeleted ? question.GetIndent() : questionIndents[static_cast<size_t>(index)],
            carried.deleted == Deleted::Kept && question.IsDeleted(), static_cast<int>(question.GetTypeLiaison()),
            question.GetTypeLiaison() == LinkType::None ? 0 : question.GetCodeQuestionSource());
        for (const int32_t id : languages)
            text += Formatted(u"  caption %ld %s\n", id, question.GetLongCaption(id));
        for (int at = 0; at < question.GetNbreModalite(); ++at) {
            const CModalite& response = question.GetModalite(at);
            if (carried.deleted == Deleted::LeftOut && response.IsDeleted())
                continue;
            // Written as the id of the resource, so that a form may put the resources in another
            // order. An index outside the list gives -1, the same as no picture.
            const int resource = response.GetResource();
            const int32_t media =
                resource >= 0 && resource < document.GetResourceCount() ? document.GetResource(resource).GetId() : -1;
            text += Formatted(
                u"  response %ld code %s indent %d deleted %d media %ld", response.GetCode(), response.GetEntryCode(),
                carried.indentBelowDeleted ? response.GetIndent() : responseIndents[static_cast<size_t>(at)],
                carried.deleted == Deleted::Kept && response.IsDeleted(), media);
            for (const int32_t id : languages)
                text += u" " + response.GetLongCaption(id);
            text += u"\n";
        }
    }
    for (int index = 0; index < document.GetNbreFiltre(); ++index) {
        const CFiltre& routing = document.GetFiltre(index);
        text += Formatted(u"routing %ld type %d from %ld to %ld\n", routing.GetCodeFiltre(),
                          static_cast<int>(routing.GetTypeFiltre()), routing.GetCodeQuestionDepart(),
                          routing.GetCodeQuestionArrivee());
        if (const CConditionVirtual* condition = routing.GetConditionObject()) {
            // Lists the leaves alone: two conditions that differ just in how their blocks are
            // nested or joined give the same text.
            for (const CCondition* leaf : condition->GetLeaves()) {
                text +=
                    Formatted(u"  leaf %d on %ld", static_cast<int>(leaf->GetConditionType()), leaf->GetQuestionId());
                for (const int32_t id : leaf->GetResponseIds())
                    text += Formatted(u" %ld", id);
                text += u"\n";
            }
        }
    }
    for (int index = 0; carried.screens && index < document.GetNbreEcran(); ++index) {
        const CEcran& screen = document.GetEcran(index);
        text += Formatted(u"screen %ld %s elements %d\n", screen.GetCodeEcran(), screen.GetCaption(document),
                          CountOf(screen.GetElements()));
    }
    if (carried.pages)
        text += u"pages " + TreesOf(document) + u"\n";
    // TreesOf leaves out deleted elements with what stands below them, so a loss there would go
    // unseen. This adds a line for each deleted element that has a live one below it.
    for (int index = 0; carried.hiddenElements && index < document.GetDOMElementCount(); ++index) {
        const CDOMElement& element = document.GetDOMElement(index);
        if (element.IsDeleted() && HidesALiveElement(element))
            text += Formatted(u"hidden %s\n", TreeOf(element));
    }
    for (int index = 0; index < document.GetResourceCount(); ++index) {
        const CMediaResource& resource = document.GetResource(index);
        if (resource.IsDeleted())
            continue;
        // A read puts the files in its own folder.
        const CString& path = resource.GetPath();
        // The name behind the last slash: "a/p1.png" gives "p1.png". Without a slash ReverseFind
        // gives -1, and Mid(0) keeps the whole path. Of the contents, the size is compared and not
        // the bytes.
        text += Formatted(u"resource %ld %s %d\n", resource.GetId(), path.Mid(path.ReverseFind(u'/') + 1),
                          carried.resourceBytes ? resource.GetFileSize() : 0);
    }
    return text;
}

std::unique_ptr<CQuestionnaire> GeneratedSurvey(uint32_t seed, bool small)
{
    return Generator(seed, small).Make();
}

}  // namespace velto
