/*
 * Replaces each outside stretch of a text by its index between two delimiters, and later exchanges
 * such marks for the stretches again. The stretches stay in the object, so the one that hid a text
 * has to restore it, and it can do so for several pieces of the result.
 */
#include "interview/stand_ins.h"

#include "platform/numbers.h"

namespace velto {

namespace {

// A stand-in is a number between two of the code points that Unicode keeps out of texts.
constexpr std::u16string_view kOpening = u"\uFDD0";
constexpr std::u16string_view kClosing = u"\uFDD1";

}  // namespace

CString CStandIns::Hide(const CMixedText& text)
{
    if (!text.HasOutsideText())
        return text.Text();
    CString plain;
    for (int first = 0, end = 0; first < text.GetLength(); first = end) {
        end = text.StretchEnd(first);
        if (text.IsOutside(first)) {
            plain += kOpening + IntegerText(CountOf(m_hidden)) + kClosing;
            m_hidden.push_back(text.Slice(first, end));
        } else {
            plain += text.Text().View().substr(first, end - first);
        }
    }
    return plain;
}

CMixedText CStandIns::Restore(CMixedText text) const
{
    if (m_hidden.empty())
        return text;
    CMixedText restored;
    int done = 0;
    for (int opening = text.Find(kOpening); opening >= 0; opening = text.Find(kOpening, opening + 1)) {
        const std::u16string_view rest = text.Text().View().substr(opening + 1);
        const ScannedNumber<int32_t> number = ScanInt32(rest);
        // A mark that is incomplete or names no kept stretch stays in the text as it is.
        if (number.length == 0 || !rest.substr(number.length).starts_with(kClosing) ||
            !IsValidIndex(m_hidden, number.value))
            continue;
        restored.Append(text, done, opening);
        restored.Append(m_hidden[number.value]);
        // The 2 counts the delimiters: a mark at 10 with the number 12 fills 10 to 13, so copying
        // goes on at 14.
        done = opening + static_cast<int>(number.length) + 2;
    }
    restored.Append(text, done, text.GetLength());
    return restored;
}

}  // namespace velto
