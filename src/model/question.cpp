/*
 * Implements a question's copying, merging, kind tests, date handling, captions and semi-open
 * list. Copying clones the responses and semi-opens rather than sharing them. The kind tests
 * decide which fields UpdateQuestion takes over and what the saved minimum means. Setters for the
 * code, shortcut, kind, indent and deleted flag report through the list link. Semi-opens are
 * edited directly, except in UpdateSemiOpen, which swaps in a new list under a unit of work so
 * that a rollback brings the former one back.
 */
#include "model/question.h"

#include <algorithm>

#include "model/memory_usage.h"
#include "platform/numbers.h"

namespace velto {

const CRuntimeClass CQuestion::kRuntimeClass = CRuntimeClass::Of<CQuestion, CObjet>("CQuestion");

namespace {

// Of a longer caption, only the start is fetched ahead.
constexpr size_t kPrefetchedCaptionUnits = 128;

// Rounds the start down to its cache line, so that a range that straddles lines is covered: 100
// bytes from address 4144 touch the lines at 4096, 4160 and 4224, three rather than two.
void PrefetchMemory(const void* start, size_t bytes)
{
    constexpr uintptr_t kLine = 64;
    const auto begin = reinterpret_cast<uintptr_t>(start);
    for (uintptr_t line = begin & ~(kLine - 1); line < begin + bytes; line += kLine)
        __builtin_prefetch(reinterpret_cast<const void*>(line));
}

}  // namespace

// A copy is a question of its own, so its stamps start empty.
CQuestion::CQuestion(const CQuestion& other) : CObjet(other), CAuditStamps()  // NOLINT(bugprone-copy-constructor-init)
{
    // CopyProperties brings the other question's stamps along, so they are cleared after it, not
    // before.
    CopyProperties(other);
    ClearStamps();
}

CQuestion& CQuestion::operator=(const CQuestion& other)
{
    // Copying onto itself would destroy the responses first and then find none left to clone.
    if (this != &other)
        CopyProperties(other);
    return *this;
}

void CQuestion::CopyPropertiesNotModalities(const CQuestion& other)
{
    CAuditStamps::operator=(other);
    m_core = other.m_core;
    m_settings = other.m_settings;
    m_captions = other.m_captions;
    m_questionSource = nullptr;
    m_listLink.KeyChanged();
}

void CQuestion::CopyProperties(const CQuestion& other)
{
    CopyPropertiesNotModalities(other);
    DetruireModalites();
    for (const auto& response : other.m_responses)
        AddModalite(std::make_unique<CModalite>(*response));
    m_semiOpens.Edit().clear();
    for (const auto& semiOpen : other.m_semiOpens.Get())
        AddSemiOpen(std::make_unique<CSemiOpen>(*semiOpen));
}

// The source's kind is taken over first, because the tests that follow ask this question for its
// kind and choose the fields by it. The code, indent and deleted flag stay its own.
void CQuestion::UpdateQuestion(const CQuestion& source, CQuestionnaire* questionnaire)
{
    Core& core = m_core;
    const Core& fromCore = source.m_core;
    Settings& own = m_settings;
    const Settings& from = source.m_settings;
    SetShortcut(from.shortcut);
    SetTypeElement(fromCore.typeElement);
    if (IsQuestion() || IsLoop()) {
        core.nonReponse = fromCore.nonReponse;
        core.typeQuestion = fromCore.typeQuestion;
    }

    if (Is(QuestionType::Closed) || Is(LoopType::Iteration) || Is(LoopType::Preliminary)) {
        core.nbMaxReponse = fromCore.nbMaxReponse;
        core.nbMinReponse = fromCore.nbMinReponse;
    } else if (Is(LoopType::Counter)) {
        core.nbMaxReponse = fromCore.nbMaxReponse;
    } else if (EstDate() || EstOuverte() || Is(QuestionType::Numeric)) {
        // Such a question takes one answer, whatever the source says: a maximum of 5 there becomes
        // 1 here.
        core.nbMaxReponse = 1;
    }
    if (Is(QuestionType::Closed))
        core.multiple = fromCore.multiple;
    if (EstDate())
        own.dateType = from.dateType;
    if (EstOuverte() || Is(QuestionType::Numeric))
        core.nbreDecimal = fromCore.nbreDecimal;
    if (Is(QuestionType::Numeric)) {
        own.borneMin = from.borneMin;
        own.borneMax = from.borneMax;
    }
    if (IsChapter() || Is(LoopType::Preliminary) || Is(LoopType::Counter))
        core.arret = fromCore.arret;

    core.visible = fromCore.visible;
    m_listLink.ValueChanged();
    own.translated = from.translated;
    own.versions = from.versions;
    own.tags = from.tags;
    // The whole set is replaced, so a language that the source lacks is dropped here.
    m_captions = source.m_captions;
    if (EstAModalite())
        UpdateModalities(source, questionnaire);
}

void CQuestion::SetCodeQuestion(int32_t value)
{
    m_core.codeQuestion = value;
    m_listLink.KeyChanged();
}

void CQuestion::SetShortcut(const CString& value)
{
    m_settings.shortcut = value;
    m_listLink.KeyChanged();
}

void CQuestion::SetTypeElement(ElementKind value)
{
    m_core.typeElement = value;
    m_listLink.KeyChanged();
}

void CQuestion::SetIndent(int16_t value)
{
    if (value == m_core.indent)
        return;
    m_core.indent = value;
    SetCurrentlyMoving(true);
    m_listLink.KeyChanged();
}

// An equal value returns early, so that it does not mark the question as moved.
void CQuestion::SetDeleted(bool value)
{
    if (value == m_core.deleted)
        return;
    m_core.deleted = value;
    SetMoved(true);
    m_listLink.KeyChanged();
}

void CQuestion::SetMergingPageElementId(int32_t value)
{
    if (value != m_settings.mergingPageElementId)
        SetMergeChanged(true);
    m_settings.mergingPageElementId = value;
}

// UpdateQuestion and both conversions of the minimum below rely on this, so a new kind with
// responses must be added here. A counter loop is not among them.
[[gnu::hot]] bool CQuestion::EstAModalite() const
{
    return Is(QuestionType::Closed) || Is(QuestionType::ClosedValues) || Is(QuestionType::ClosedRanges) ||
           Is(QuestionType::ClosedOther) || Is(LoopType::Table) || Is(LoopType::Iteration) || Is(LoopType::Preliminary);
}

// Overlaps EstAModalite: value and range questions have responses and also count as numeric, while
// a plain closed one does so only when it is a scale.
bool CQuestion::EstNumerique() const
{
    return Is(QuestionType::Numeric) || Is(QuestionType::ClosedValues) || Is(QuestionType::ClosedRanges) ||
           (Is(QuestionType::Closed) && EstEchelle());
}

// Rests on the order of LinkType: a value inserted between the two ends counts as top level.
bool CQuestion::IsLinkTopLevel() const
{
    return GetTypeLiaison() >= LinkType::TopLevelAll &&
           GetTypeLiaison() <= LinkType::TopLevelAnsweredAnywhereAndExclusive;
}

// For a question with responses, the lower bound carries the minimum number of responses: 2 with a
// maximum of 5 gives 2, but 3 with a maximum of 1 gives the empty number.
double CQuestion::GetBorneMinForSave() const
{
    if (!EstAModalite())
        return GetBorneMin();
    return GetNbMinReponse() > GetNbMaxReponse() ? kEmptyNumber : GetNbMinReponse();
}

// Reverses GetBorneMinForSave, so the kind and the maximum must be set before the call. A bound of
// 2 with a maximum of 5 gives 2; an empty bound, or one of 7, gives 0.
void CQuestion::SetMinResponseFromBorneMin()
{
    const int16_t minimum = TruncateTo<int16_t>(GetBorneMin());
    const bool usable = GetBorneMin() != kEmptyNumber && EstAModalite() && minimum <= GetNbMaxReponse();
    SetNbMinReponse(usable ? minimum : int16_t{0});
}

// The result is null when the leading part is missing: the time for TimeOnly, the date for the
// other kinds. DateAndTime with a date but no time reaches the last branch and gives the date
// alone.
COleDateTime CQuestion::CombineDateTime(DateType dateType, const COleDateTime& date, const COleDateTime& time)
{
    COleDateTime result = COleDateTime::Null();
    if (dateType == DateType::TimeOnly) {
        if (!time.IsNull())
            result.SetTime(time.GetHour(), time.GetMinute(), time.GetSecond());
    } else if (date.IsNull()) {
        return result;
    } else if (dateType == DateType::DateAndTime && !time.IsNull()) {
        result.SetDateTime(date.GetYear(), date.GetMonth(), date.GetDay(), time.GetHour(), time.GetMinute(),
                           time.GetSecond());
    } else if (dateType == DateType::DateAndTime || dateType == DateType::DateOnly) {
        result.SetDate(date.GetYear(), date.GetMonth(), date.GetDay());
    }
    return result;
}

CString CQuestion::FormatDateTime(const COleDateTime& value, int32_t languageId) const
{
    const auto locale = static_cast<LCID>(languageId);
    switch (GetDateType()) {
    case DateType::DateAndTime: return value.Format(0, locale);
    case DateType::DateOnly: return value.Format(VAR_DATEVALUEONLY, locale);
    case DateType::TimeOnly: return value.Format(VAR_TIMEVALUEONLY, locale);
    }
    return {};
}

const CString& CQuestion::EmptyString()
{
    // Static, since callers get a reference that must outlive the call.
    static const CString empty;
    return empty;
}

const CString& CQuestion::GetLocalisedLongCaption(int32_t languageId) const
{
    return FindCaption(m_captions.longTexts, languageId);
}

const CString& CQuestion::GetLocalisedShortCaption(int32_t languageId) const
{
    return FindCaption(m_captions.shortTexts, languageId);
}

const CString& CQuestion::GetLongCaption(int32_t languageId) const
{
    return FindCaptionOrDefault(m_captions.longTexts, languageId, m_questionnaire);
}

const CString& CQuestion::GetShortCaption(int32_t languageId) const
{
    return FindCaptionOrDefault(m_captions.shortTexts, languageId, m_questionnaire);
}

void CQuestion::PrefetchForPage() const
{
    // The few lines that a page reads are spread from the start of the object to the summaries at its end (see the
    // layout beside the members), so the whole object is fetched.
    PrefetchMemory(this, sizeof(CQuestion));
}

// A caption of 300 units fetches 256 bytes, and one of 20 fetches 40. A language without a text of
// its own fetches nothing, as the default language is not tried.
void CQuestion::PrefetchCaptionForPage(int32_t languageId) const
{
    if (const CString* caption = m_captions.longTexts.Find(languageId))
        PrefetchMemory(caption->GetString(), std::min<size_t>(caption->GetLength(), kPrefetchedCaptionUnits) * 2);
}

// A short caption wins even when it comes from the default language: with a short text only in the
// default and a long one in the requested language, the short one is returned.
const CString& CQuestion::GetRunTimeCaption(int32_t languageId) const
{
    const CString& shortCaption = GetShortCaption(languageId);
    return shortCaption.IsEmpty() ? GetLongCaption(languageId) : shortCaption;
}

void CQuestion::SetLocalisedLongCaption(int32_t languageId, const CString& text)
{
    StoreCaption(m_captions.longTexts, languageId, text);
}

void CQuestion::SetLocalisedShortCaption(int32_t languageId, const CString& text)
{
    StoreCaption(m_captions.shortTexts, languageId, text);
}

void CQuestion::GetAllLocalisedTexts(std::vector<int32_t>& languages, CStringArray& longTexts,
                                     CStringArray& shortTexts) const
{
    m_captions.List(languages, longTexts, shortTexts);
}

int CQuestion::AddSemiOpen(std::unique_ptr<CSemiOpen> semiOpen)
{
    // The question is set before the move, which leaves the pointer empty.
    semiOpen->SetQuestion(this);
    m_semiOpens.Edit().push_back(std::move(semiOpen));
    return GetSemiOpenCount() - 1;
}

void CQuestion::SetSemiOpens(const std::vector<std::unique_ptr<CSemiOpen>>& semiOpens)
{
    // The argument holds another pointer type than the member, so it cannot be this question's own
    // list, and clearing first loses nothing from it.
    m_semiOpens.Edit().clear();
    for (const auto& semiOpen : semiOpens)
        AddSemiOpen(std::make_unique<CSemiOpen>(*semiOpen));
}

// Works on a copy of the list and replaces a pointer, never the object behind it, because the
// former list must stay intact for a rollback. With codes 5 and 8, an update of 8 keeps the shared
// 5 and puts in a new 8, while an update of 9 is appended.
void CQuestion::UpdateSemiOpen(const CSemiOpen& semiOpen, CWorkMark work)
{
    std::vector<std::shared_ptr<CSemiOpen>> semiOpens = m_semiOpens.Get();
    auto copy = std::make_shared<CSemiOpen>(semiOpen);
    copy->SetQuestion(this);
    const auto known = std::ranges::find(semiOpens, semiOpen.GetCode(), &CSemiOpen::GetCode);
    if (known == semiOpens.end())
        semiOpens.push_back(std::move(copy));
    else
        *known = std::move(copy);
    m_semiOpens.Set(std::move(semiOpens), std::move(work));
}

// The out parameter is left alone when nothing matches, and the question keeps ownership of what
// it points to.
bool CQuestion::FindSemiOpenById(int32_t id, const CSemiOpen*& found) const
{
    const auto known = std::ranges::find(m_semiOpens.Get(), id, &CSemiOpen::GetCode);
    if (known == m_semiOpens.Get().end())
        return false;
    found = known->get();
    return true;
}

uint32_t CQuestion::CalculateMemoryUsage(bool withoutSelf) const
{
    const Settings& s = m_settings;
    uint32_t usage = EstimateMemory(*this, withoutSelf, s.shortcut, GetAdditionalTables(), s.nrEntry,
                                    s.maxVisibleResponses, s.chaineImportation, s.baseImportation, s.fastFinderBase,
                                    s.fastFinderQuery, s.userData, s.ivrNumber, s.linkedModalities, s.versions, s.tags);
    // Responses live outside the question's own record, so each one counts its own size as well.
    for (const auto& response : m_responses)
        usage += response->CalculateMemoryUsage(false);
    for (const auto& semiOpen : m_semiOpens.Get())
        usage += semiOpen->CalculateMemoryUsage(false);
    return usage + m_captions.CalculateMemoryUsage();
}

}  // namespace velto
