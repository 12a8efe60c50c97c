#include "merge/unique_shortcuts.h"

#include <iterator>

#include "foundation/static_tools.h"
#include "questionnaire/questionnaire.h"

namespace velto {
namespace {

/// Numbers of more digits are left to the numbering rule alone.
constexpr int kMaxCountedDigits = 15;

}  // namespace

CString UniqueShortcuts::Make(const CString& wanted)
{
    CString result;
    Numbered start;
    if (wanted.IsEmpty() || wanted.GetLength() > m_maxLength || !m_used.contains(wanted) || !Read(wanted, start)) {
        CQuestionnaire::MakeShortcutUnique(wanted, result, m_used, m_maxLength);
        return result;
    }
    // The numbers known to be taken were counted without shortening the stem, so numbering the last of them goes on
    // from where numbering `wanted` would get to.
    const int64_t next = FirstNotKnownTaken(start.stem, start.number + 1);
    const CString from = next > start.number + 1 ? start.stem + CStaticTools::ToString(next - 1) : wanted;
    CQuestionnaire::MakeShortcutUnique(from, result, m_used, m_maxLength);

    // A result of the same stem and a number from `next` on was counted up to: every number before it was taken, and
    // it is taken now. Any other result came of shortening the stem or of starting again from 1.
    Numbered found;
    if (Read(result, found) && found.plain && found.stem == start.stem && found.number >= next)
        RememberTaken(start.stem, start.number + 1, found.number);
    return result;
}

bool UniqueShortcuts::Read(const CString& name, Numbered& numbered)
{
    numbered.stem = name;
    numbered.stem.TrimRight(u"0123456789");
    const CString digits = name.Mid(numbered.stem.GetLength());
    CString significant = digits;
    significant.TrimLeft(u'0');
    if (significant.GetLength() > kMaxCountedDigits)
        return false;
    numbered.number = significant.IsEmpty() ? 0 : CStaticTools::ToLongPtr(significant);
    numbered.plain = significant == digits && !digits.IsEmpty();
    return true;
}

int64_t UniqueShortcuts::FirstNotKnownTaken(const CString& stem, int64_t from) const
{
    const auto runs = m_taken.find(stem);
    if (runs == m_taken.end())
        return from;
    auto run = runs->second.upper_bound(from);
    if (run == runs->second.begin())
        return from;
    --run;
    return run->second >= from ? run->second + 1 : from;
}

void UniqueShortcuts::RememberTaken(const CString& stem, int64_t first, int64_t last)
{
    std::map<int64_t, int64_t>& runs = m_taken[stem];
    // Runs that meet or touch this one become part of it.
    auto run = runs.upper_bound(first);
    if (run != runs.begin() && std::prev(run)->second + 1 >= first)
        --run;
    while (run != runs.end() && run->first <= last + 1) {
        first = std::min(first, run->first);
        last = std::max(last, run->second);
        run = runs.erase(run);
    }
    runs.emplace(first, last);
}

}  // namespace velto
