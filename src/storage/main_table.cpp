/*
 * Carries the interview's background data to and from the main response table. One table of
 * columns, kMainFields, drives their creation, listing, writing and reading; its rows point to
 * small adapters that convert between a variant and a getter or setter of the interview. The
 * questionnaire's version decides which columns take part. WriteBackgroundData expects a row that
 * is already being edited and leaves the update to its caller, and ReadBackgroundData returns the
 * last seen position for the caller to apply.
 */
#include "storage/main_table.h"

#include "foundation/static_tools.h"
#include "interview/masque_saisie.h"
#include "platform/numbers.h"
#include "questionnaire/questionnaire.h"
#include "quota/quota.h"
#include "storage/db_structure_virtual.h"

namespace velto {
namespace {

using Interview = CMasqueSaisie;

constexpr int32_t kQuotaCategorySize = 32;
constexpr int32_t kQuotaSize = 524288;
constexpr int32_t kDeviceIdSize = 255;
// StoredPosition also falls back on this limit when the table reports no size for the column.
constexpr int32_t kLastSeenQuestionSize = 255;

int32_t LongOf(const COleVariant& value, int32_t fallback = 0)
{
    return TruncateTo(CVeltoRecordset::NumberOr(value, fallback));
}

/// A position cut short names another entry, "Q:1" for "Q:12", or none; one that its column cannot hold whole is
/// not kept, and a read leaves the interview where it would without one. The column of a table that an upgrade gave
/// it is narrower than that of a new table.
CString StoredPosition(const Interview& interview, int32_t columnSize)
{
    CString position = interview.GetCurrentPositionAsString();
    // With a column of 50 characters, a position of 50 is kept and one of 51 is dropped.
    if (position.GetLength() > (columnSize > 0 ? columnSize : kLastSeenQuestionSize))
        position.Empty();
    // An empty text is still written, so that it replaces the position of an earlier save.
    return position;
}

CString TextOf(const COleVariant& value)
{
    return CStaticTools::VariantToString(value, true);
}

// The getter is a template argument, so that each instance is a plain function whose address can
// stand in the constant table.
template <auto getter>
COleVariant Get(const Interview& interview)
{
    return COleVariant((interview.*getter)());
}

// Casts first, so that a getter of another type, such as the one for the mode, still gives a
// 32-bit number.
template <auto getter>
COleVariant GetLong(const Interview& interview)
{
    return static_cast<int32_t>((interview.*getter)());
}

// The fallback is what the setter receives when the column gives no number: 0 unless the table
// names another, as CallId and LastSubResult do with -1.
template <auto setter, int32_t fallback = 0>
void SetLong(Interview& interview, const COleVariant& value)
{
    (interview.*setter)(LongOf(value, fallback));
}

template <auto setter>
void SetDouble(Interview& interview, const COleVariant& value)
{
    (interview.*setter)(CVeltoRecordset::NumberOr(value, 0));
}

template <auto setter>
void SetText(Interview& interview, const COleVariant& value)
{
    (interview.*setter)(TextOf(value));
}

// Spelling out the setter's type selects the overload that takes a date, should the setter have
// several.
template <void (Interview::*setter)(const COleDateTime&)>
void SetDate(Interview& interview, const COleVariant& value)
{
    (interview.*setter)(StoredDate(value));
}

/// Without a UTC time, the one that was worked out from the local time stays.
template <auto setter>
void SetUtcDate(Interview& interview, const COleVariant& value)
{
    if (const COleDateTime date = StoredDate(value); date.IsValid())
        (interview.*setter)(date);
}

// An interview without a valid end writes NULL, which clears an end that an earlier save stored.
COleVariant GetEnd(const Interview& interview)
{
    const COleDateTime end = interview.GetEndTime();
    return end.IsValid() ? COleVariant(end) : COleVariant::Null();
}

// Here a missing end gives an empty variant instead of NULL; WriteBackgroundData skips it and the
// column keeps its value.
COleVariant GetUtcEnd(const Interview& interview)
{
    return interview.GetEndTimeUTC().IsValid() ? COleVariant(interview.GetEndTimeUTC()) : COleVariant();
}

COleVariant GetQuota(const Interview& interview)
{
    CByteArray bytes;
    // NULL stands both for an interview without a quota and for a quota that could not be
    // serialized.
    return interview.HasQuota() && interview.GetQuota().SerializeClient(bytes) ? COleVariant(std::move(bytes))
                                                                               : COleVariant::Null();
}

void SetQuota(Interview& interview, const COleVariant& value)
{
    // The quota is reset before the test, so that a row without one does not leave the interview
    // with the quota it had. Only a quota that was read is completed from the questionnaire.
    CQuota& quota = interview.GetQuota() = CQuota();
    if (!value.GetBytes().empty()) {
        quota.DeSerializeClient(value.GetBytes());
        quota.FillMissingInfo(*interview.GetQuestionnaire());
    }
}

void SetCompleted(Interview& interview, const COleVariant& value)
{
    // Any number but zero counts as true, so a database that gives -1 for true and one that gives
    // 1 read alike.
    interview.SetCompleted(LongOf(value) != 0);
}

void SetLanguage(Interview& interview, const COleVariant& value)
{
    interview.SetLanguageId(LongOf(value));
    // The language of the error messages has no column of its own and follows the interview's
    // language.
    interview.SetCurrentErrorLanguage(interview.GetLanguageId());
}

void SetResult(Interview& interview, const COleVariant& value)
{
    // A missing result reads as -1, since 0 could be a stored code; the number is then narrowed to
    // 16 bits.
    interview.SetMainInterviewCode(static_cast<int16_t>(LongOf(value, -1)));
}

void SetBroker(Interview& interview, const COleVariant& value)
{
    // SetBrokerId takes both texts at once, so each of the two setters passes a copy of the other
    // text back. The order in which the two columns are read therefore does not matter.
    interview.SetBrokerId(TextOf(value), CString(interview.GetBrokerPanelId()));
}

void SetBrokerPanelId(Interview& interview, const COleVariant& value)
{
    interview.SetBrokerId(CString(interview.GetBroker()), TextOf(value));
}

void SetMode(Interview& interview, const COleVariant& value)
{
    interview.SetMode(static_cast<InterviewMode>(LongOf(value)));
}

using enum ColumnType;
using enum FieldGroup;

// Columns are read in this order, and the UTC times must stay below the local ones, whose setters
// would otherwise replace them with times worked out from local time. A null getter keeps the
// column out of the writing loop: some of these columns are written by name in
// WriteBackgroundData, and Seed is written where the row is added. A null setter likewise keeps
// the column out of the reading loop.
constexpr MainField kMainFields[] = {
    {u"CodeEnqueteur", Base, Long, 0, nullptr, SetLong<&Interview::SetAgentId>},
    {u"DebutInterview", Base, Date, 0, Get<&Interview::GetStartTime>, SetDate<&Interview::SetStartTime>},
    {u"FinInterview", Base, Date, 0, GetEnd, SetDate<&Interview::SetEndTime>},
    {u"Seed", Base, Long},
    {u"CallId", Base, Long, 0, nullptr, SetLong<&Interview::SetCallId, -1>},
    {u"IPAddress", Base, Text, 50, Get<&Interview::GetIPAddress>, SetText<&Interview::SetIPAddress>},
    {u"Completed", Base, Boolean, 0, nullptr, SetCompleted},
    {u"LanguageId", Base, Long, 0, Get<&Interview::GetLanguageId>, SetLanguage},
    {u"Quotas", Base, Memo},
    {u"QuotasToDo", Base, Memo},
    {u"KeyStrokeCount", Base, Long, 0, Get<&Interview::GetKeyStrokeCount>, SetLong<&Interview::SetKeyStrokeCount>},
    {u"ErrorsOnVerifyCount", Base, Long, 0, Get<&Interview::GetErrorsOnVerifyCount>,
     SetLong<&Interview::SetErrorsOnVerifyCount>},

    {u"Guid", V502, Guid},
    {u"LastResult", V502, Long, 0, GetLong<&Interview::GetMainInterviewCode>, SetResult},
    {u"LastSubResult", V502, Long, 0, Get<&Interview::GetSecondaryInterviewCode>,
     SetLong<&Interview::SetSecondaryInterviewCode, -1>},
    {u"CallCount", V502, Long, 0, Get<&Interview::GetCallCount>, SetLong<&Interview::SetCallCount>},
    {u"Revision", V502, Long, 0, Get<&Interview::GetQuestionnaireRevision>,
     SetLong<&Interview::SetQuestionnaireRevision>},

    {u"WebIdentity", V503, Memo, 0, Get<&Interview::GetWebIdentity>, SetText<&Interview::SetWebIdentity>},
    {u"Resolution", V503, Memo, 0, Get<&Interview::GetWebResolution>, SetText<&Interview::SetWebResolution>},
    {u"Capabilities", V503, Memo, 0, Get<&Interview::GetWebCapabilities>, SetText<&Interview::SetWebCapabilities>},
    {u"Broker", V503, Text, 50, Get<&Interview::GetBroker>, SetBroker},
    {u"BrokerPanelId", V503, Text, 50, Get<&Interview::GetBrokerPanelId>, SetBrokerPanelId},
    {u"Longitude", V503, Double, 0, Get<&Interview::GetLongitude>, SetDouble<&Interview::SetLongitude>},
    {u"Latitude", V503, Double, 0, Get<&Interview::GetLatitude>, SetDouble<&Interview::SetLatitude>},
    {u"PanelId", V503, Long, 0, Get<&Interview::GetPanelId>, SetLong<&Interview::SetPanelId>},
    {u"ListId", V503, Long, 0, Get<&Interview::GetListId>, SetLong<&Interview::SetListId>},
    {u"StartInterviewUTC", V503, Date, 0, Get<&Interview::GetStartTimeUTC>, SetUtcDate<&Interview::SetStartTimeUTC>},
    {u"EndInterviewUTC", V503, Date, 0, GetUtcEnd, SetUtcDate<&Interview::SetEndTimeUTC>},
    {u"StartInterviewUTCOffset", V503, Long, 0, Get<&Interview::GetStartTimeUTCOffset>,
     SetLong<&Interview::SetStartTimeUTCOffset>},
    {u"EndInterviewUTCOffset", V503, Long, 0, Get<&Interview::GetEndTimeUTCOffset>,
     SetLong<&Interview::SetEndTimeUTCOffset>},

    {u"QuotaCategory", V504, Binary, kQuotaCategorySize},
    {u"Quota", V504, LongBinary, kQuotaSize, GetQuota, SetQuota},
    {u"LastSeenQuestion", V504, Text, kLastSeenQuestionSize},
    {u"DeviceId", V504, Text, kDeviceIdSize},

    {u"ClickCount", V506, Long, 0, Get<&Interview::GetClickCount>, SetLong<&Interview::SetClickCount>},
    {u"Speed", V506, Double, 0, Get<&Interview::GetSpeed>, SetDouble<&Interview::SetSpeed>},
    {u"Duration", V506, Double, 0, Get<&Interview::GetDuration>, SetDouble<&Interview::SetDuration>},
    {u"FraudInformation", V506, Memo, 0, Get<&Interview::GetFraudInformationAsJson>,
     SetText<&Interview::SetFraudInformationFromJson>},
    {u"ExternalCalls", V506, Memo, 0, Get<&Interview::GetExternalCallsAsJson>,
     SetText<&Interview::SetExternalCallsFromJson>},
    {u"CollectionMode", V506, Long, 0, GetLong<&Interview::GetMode>, SetMode},
};

bool IsWrittenIn(int version, FieldGroup group)
{
    // The value of a group is compared as the lowest version that has its columns; for V506 the
    // questionnaire class decides instead.
    return group == V506 ? CQuestionnaire::IsCompatible506(version) : version >= static_cast<int>(group);
}

/// A 5.02 table may have the fields of 5.03 already.
bool IsExpectedIn(int version, FieldGroup group)
{
    // For a 5.02 questionnaire, Longitude is thus listed, and read if present, but never written.
    return IsWrittenIn(version, group == V503 ? V502 : group);
}

/// A questionnaire file keeps a zero after each category.
CByteArray Widened(const CByteArray& categories)
{
    // The new array starts as zeros and only the even places are filled: {3, 7} becomes {3, 0, 7,
    // 0}.
    CByteArray wide(categories.size() * 2);
    for (size_t i = 0; i < categories.size(); ++i)
        wide[2 * i] = categories[i];
    return wide;
}

/// Bytes that Widened cannot have made stay as they are.
CByteArray Narrowed(const CByteArray& stored)
{
    CByteArray categories;
    for (size_t i = 0; i < stored.size(); i += 2)
        categories.push_back(stored[i]);
    // Widening the result again proves the guess: {3, 0, 7, 0} gives {3, 7}, while {3, 7} would
    // give {3}, which widens to {3, 0}, and so is returned unchanged.
    return Widened(categories) == stored ? categories : stored;
}

}  // namespace

std::span<const MainField> MainFields()
{
    // The span views a constant that lasts as long as the program, so callers may keep it.
    return kMainFields;
}

CStringArray ListedMainFields(int version, bool serverLayout)
{
    CStringArray names;
    for (const MainField& field : kMainFields) {
        if (!IsExpectedIn(version, field.group))
            continue;
        // Names come in table order, and the extra one directly follows DeviceId, so it too
        // appears only from V504 on.
        names.emplace_back(field.name);
        // No response table has this column, but hosts count on finding it in the lists, spelt just so.
        if (field.name == u"DeviceId")
            names.emplace_back(serverLayout ? u"IPADDressEncrypted" : u"IpAddressEncrypted");
    }
    return names;
}

COleDateTime StoredDate(const COleVariant& value)
{
    // Bytes are refused along with NULL and empty values, because they hold no date that could be
    // converted.
    if (value.IsNullOrEmpty() || value.GetType() == kVariantBytes)
        return COleDateTime::Invalid();
    // A number counts days, with the time as the fraction: 2.25 is six in the morning, two days
    // after the OLE epoch. Text is parsed afterwards and sets the date anew.
    COleDateTime date(value.GetDouble());
    if (value.GetType() == VT_BSTR)
        date.ParseDateTime(value.GetText());
    return date;
}

bool CDBStructureVirtual::CreateMainResponseTableFields(CVeltoTableDef& table)
{
    bool complete = true;
    // Creates the columns of all groups, whatever the version. The &= does not short-circuit, so
    // one failed column does not keep the later ones from being tried, but the result is then
    // false.
    for (const MainField& field : kMainFields)
        complete &= TryCreateField(table, field.name, field.type, field.size, false);
    return complete;
}

bool CDBStructureVirtual::WriteBackgroundData(CVeltoRecordset& mainTable, int32_t interviewerCode, int32_t callId,
                                              bool completed, const CMasqueSaisie& interview)
{
    return Attempt({u"CDBStructureVirtual::WriteBackgroundData"}, [&] {
        const int version = interview.GetQuestionnaire()->GetVersion();
        // These three come from the caller and not from the interview, which is why their rows in
        // the table have no getter.
        mainTable.SetFieldValue(u"CodeEnqueteur", interviewerCode);
        mainTable.SetFieldValue(u"CallId", callId);
        mainTable.SetFieldValue(u"Completed", int16_t{completed});
        for (const MainField& field : kMainFields) {
            if (!field.get || !IsWrittenIn(version, field.group))
                continue;
            COleVariant value = field.get(interview);
            // A server would refuse the whole interview for a link parameter that is too long for its column.
            if (field.type == ColumnType::Text && value.GetType() == VT_BSTR)
                value = FittedToColumn(value.GetText(), field.size);
            // Empty means "leave the column alone", whereas NULL passes this test and is written.
            if (value.GetType() != VT_EMPTY)
                mainTable.SetFieldValue(field.name, value);
        }

        if (IsWrittenIn(version, V502))
            mainTable.SetFieldValue(u"Guid", GetGUIDAsString(interview.GetGUID()));
        // Whether a table has these two depends on how it came to its version.
        if (IsWrittenIn(version, V503) && mainTable.FieldExists(u"LastSeenQuestion"))
            mainTable.SetFieldValue(u"LastSeenQuestion",
                                    StoredPosition(interview, mainTable.GetFieldSize(u"LastSeenQuestion")));
        // The table places DeviceId in V504, but a 5.03 table that has the column is filled too.
        if (IsWrittenIn(version, V503) && mainTable.FieldExists(u"DeviceId"))
            mainTable.SetFieldValue(u"DeviceId", FittedToColumn(interview.GetDeviceId(), kDeviceIdSize));
        if (IsWrittenIn(version, V504)) {
            const CByteArray& categories = interview.GetQuotaCategory();
            // An Access database keeps the widened form, which ReadBackgroundData narrows again;
            // the others store the categories as they are.
            mainTable.SetFieldValue(u"QuotaCategory", IsAccessDB() ? Widened(categories) : categories);
        }
    });
}

// ReadMasque calls this once the interview is created and before it hands the recordset on to the
// reader of the answers. It applies the returned position only after the answers are in.
CString CDBStructureVirtual::ReadBackgroundData(CVeltoRecordset& mainTable, CMasqueSaisie& interview)
{
    const int version = interview.GetQuestionnaire()->GetVersion();
    for (const MainField& field : kMainFields) {
        if (!field.set || !IsExpectedIn(version, field.group))
            continue;
        // Columns of the questionnaire's own version are read without a check, and NULL reaches
        // the setter, which applies its fallback. A 5.03 column in a 5.02 table may be absent or
        // unfilled; the interview then keeps the value it has.
        if (IsWrittenIn(version, field.group) ||
            (mainTable.FieldExists(field.name) && !mainTable.GetFieldValue(field.name).IsNullOrEmpty()))
            field.set(interview, mainTable.GetFieldValue(field.name));
    }

    if (IsWrittenIn(version, V502))
        interview.SetGUID(GetGUIDFromString(mainTable.GetFieldValueString(u"Guid")));
    if (!IsWrittenIn(version, V504))
        return {};
    const CByteArray categories = mainTable.GetFieldValue(u"QuotaCategory").GetBytes();
    interview.SetQuotaCategory(IsAccessDB() ? Narrowed(categories) : categories);
    if (mainTable.FieldExists(u"DeviceId"))
        interview.SetDeviceId(mainTable.GetFieldValueString(u"DeviceId"));
    // An empty result makes ReadMasque leave the current position as it is.
    return mainTable.FieldExists(u"LastSeenQuestion") ? mainTable.GetFieldValueString(u"LastSeenQuestion") : CString();
}

}  // namespace velto
