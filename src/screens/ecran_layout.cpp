/*
 * Groups a screen's elements into lines by position and builds on that grouping: live captions are
 * listed and numbered in reading order, and captions that need more height push the lines below
 * them down. TrouverLignes is the shared step; it gives indexes into m_elements, so its result
 * holds until elements are added, removed or reordered. Captions are also put into another
 * language here, through the question that an element names. ApplyAutoHeight measures the caption
 * held at that moment, so translation has to come first if the heights are to fit the translated
 * text.
 */
#include <algorithm>
#include <cmath>

#include "model/question.h"
#include "platform/display_dc.h"
#include "platform/numbers.h"
#include "questionnaire/questionnaire.h"
#include "screens/ecran.h"
#include "screens/html_drawer.h"

namespace velto {
namespace {

/// Elements whose tops are closer than this many twips share a line.
constexpr double kLineTolerance = 100;
// In pixels: CalculateCaptionHeight adds it after converting from twips.
constexpr int kCaptionMargin = 10;

/// The response of a question or of the questions that it is linked to; null when there is none.
const CModalite* FindResponseThroughLinks(const CQuestion* question, int32_t code, const CQuestionnaire& questionnaire)
{
    const CModalite* response = nullptr;
    std::vector<const CQuestion*> visited;
    // A pass that finds nothing follows one link. FindQuestionById moves `question` on before
    // IndexOf tests it, so a circle ends: with A linked to B and B back to A, the second pass
    // arrives at A, already visited, and gives null.
    while (!question->FindModaliteById(code, response)) {
        visited.push_back(question);
        if (question->GetTypeLiaison() == LinkType::None ||
            !questionnaire.FindQuestionById(question->GetCodeQuestionSource(), question) ||
            IndexOf(visited, question) >= 0)
            return nullptr;
    }
    return response;
}

bool ShowsResponseCaption(ScreenElementType type)
{
    using enum ScreenElementType;
    return type == Caption || type == OptionButton || type == CheckBox || type == ExclusiveCheckBox;
}

void TranslateElement(CElement& element, const CQuestion& question, int32_t languageId,
                      const CQuestionnaire& questionnaire)
{
    // The two special codes are tested before the responses, so they take the questionnaire's own
    // texts. When no response is found either, the caption stays as it was.
    const int32_t code = element.GetCodeModalite();
    if (element.GetType() == ScreenElementType::Caption && code == 0)
        element.SetLibelle(question.GetLongCaption(languageId));
    else if (code == kDontKnowCode)
        element.SetLibelle(questionnaire.GetDKCaption(languageId));
    else if (code == kSemiOpenCode)
        element.SetLibelle(questionnaire.GetOtherSpecifyCaption(languageId));
    else if (const CModalite* response = FindResponseThroughLinks(&question, code, questionnaire))
        element.SetLibelle(response->GetLongCaption(languageId));
}

}  // namespace

// Expects `lines` to be empty or already in this order. With lines at tops 0 and 250, an element
// at 120 is 120 below the first and 130 above the second, so it gets a line of its own between
// them; at 180 it is only 70 above the second and joins it.
void CEcran::TrouverLignes(std::vector<CDWordArray>& lines) const
{
    const auto positionOf = [this](uint32_t index) -> const CRectDouble& {
        return At(m_elements, index)->GetPosition();
    };
    for (uint32_t index = 0; index < m_elements.size(); ++index) {
        if (m_elements[index]->EstSupprime())
            continue;
        const CRectDouble& position = positionOf(index);
        // A line is as high on the screen as its leftmost element.
        const auto distanceTo = [&](const CDWordArray& line) {
            return position.GetTop() - positionOf(At(line, 0)).GetTop();
        };
        const auto line = std::ranges::find_if(lines, [&](const auto& it) { return distanceTo(it) < kLineTolerance; });
        if (line == lines.end() || distanceTo(*line) <= -kLineTolerance) {
            lines.insert(line, CDWordArray{index});
            continue;
        }
        // Equal left edges keep the order of the indexes. An element put in front becomes the one
        // whose top later elements are compared with.
        const auto isToTheRight = [&](uint32_t other) { return positionOf(other).GetLeft() > position.GetLeft(); };
        line->insert(std::ranges::find_if(*line, isToTheRight), index);
    }
}

CDWordArray CEcran::FindLiveCaptionIndexes() const
{
    using enum ScreenElementType;
    std::vector<CDWordArray> lines;
    TrouverLignes(lines);
    CDWordArray captions;
    for (const CDWordArray& line : lines) {
        for (const uint32_t index : line) {
            const CElement& element = *m_elements[index];
            const ScreenElementType type = element.GetType();
            if (element.IsCaptionUpdate() && (type == Caption || type == OptionButton || type == CheckBox))
                captions.push_back(index);
        }
    }
    return captions;
}

std::vector<const CElement*> CEcran::FindLiveCaptions() const
{
    std::vector<const CElement*> captions;
    for (const uint32_t index : FindLiveCaptionIndexes())
        captions.push_back(m_elements[index].get());
    return captions;
}

// Counts through the same list as FindLiveCaptions, so number n is entry n - 1 there while
// positions, types and flags stay unchanged.
void CEcran::NumberLiveCaptions()
{
    int number = 0;
    for (const uint32_t index : FindLiveCaptionIndexes())
        m_elements[index]->SetLiveCaptionNumber(++number);
}

void CEcran::TranslateScreen(int32_t languageId, const CQuestionnaire& questionnaire)
{
    for (const auto& element : m_elements) {
        const CQuestion* question = nullptr;
        if (!element->EstSupprime() && element->IsDynamicCaption() && ShowsResponseCaption(element->GetType()) &&
            element->GetCodeQuestion() > 0 && questionnaire.FindQuestionById(element->GetCodeQuestion(), question))
            TranslateElement(*element, *question, languageId, questionnaire);
    }
}

void CEcran::ApplyAutoHeight()
{
    CDisplayDC display;
    ApplyAutoHeight(display);
}

void CEcran::ApplyAutoHeight(CDC& device)
{
    std::vector<CDWordArray> lines;
    TrouverLignes(lines);
    double offset = 0;
    // A line moves by the summed growth of the lines above it, and a line's growth is that of its
    // fastest-growing caption: growths of 300 and 450 twips move the next lines by 450. Elements
    // without a dynamic caption move too, but are not measured.
    for (const CDWordArray& line : lines) {
        double growth = 0;
        for (const uint32_t index : line) {
            CElement& element = *m_elements[index];
            CRectDouble& position = *element.GetAdrPosition();
            position.Translate(0, offset);
            if (!element.IsDynamicCaption())
                continue;
            // Taken first, since the call below rewrites the position in place. Rounding to pixels
            // can leave it slightly lower; the maximum with 0 keeps later lines from moving up.
            const double height = position.GetHeight();
            CalculateCaptionHeight(kCaptionMargin, element.GetLibelle(), element.GetPolice(), position, device);
            growth = std::max(growth, position.GetHeight() - height);
        }
        offset += growth;
    }
}

void CEcran::CalculateCaptionHeight(int margin, const CString& caption, const CPolice& font, CRectDouble& rect,
                                    CDC& device)
{
    constexpr double kPixel = CRectDouble::kTwipsPerPixel;
    const double left = rect.GetLeft() / kPixel;
    const double top = rect.GetTop() / kPixel;
    // The edges are truncated, not the size: a left of 10.6 and a width of 20.6 pixels give edges
    // 10 and 31, so a width of 21.
    const CRect pixels(TruncateTo(left), TruncateTo(top), TruncateTo(rect.GetWidth() / kPixel + left),
                       TruncateTo(rect.GetHeight() / kPixel + top));

    CRect text = pixels;
    text.left = TruncateTo(std::trunc(left) + margin);
    // The text is measured without the left margin, but the result keeps the full width. The old
    // height is the minimum.
    const int height = std::max(CHTMLDrawer().FindHeight(&device, caption, font, text), pixels.Height());
    rect = CRectDouble(pixels.left * kPixel, pixels.top * kPixel, pixels.Width() * kPixel, height * kPixel);
}

}  // namespace velto
