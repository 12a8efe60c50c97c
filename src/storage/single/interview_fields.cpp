/*
 * Derives the interview table's column list from MainFields() by renaming some entries, adding one
 * and replacing accessors. In each entry `get` supplies the value to write and `set` takes the
 * value read; the loops that write and read an interview skip an entry whose accessor is null.
 * Such columns are either handled by those callers themselves or left alone. The list is built
 * once and then shared read-only.
 */
#include "storage/single/interview_fields.h"

#include "interview/masque_saisie.h"
#include "platform/numbers.h"
#include "storage/velto_recordset.h"

namespace velto {
namespace {

using Interview = CMasqueSaisie;

constexpr int32_t kEncryptedAddressSize = 128;

// Anything but a date, a NULL column included, becomes the null date.
COleDateTime DateOrNull(const COleVariant& value)
{
    return value.GetType() == VT_DATE ? value.GetDate() : COleDateTime::Null();
}

// The counterpart of DateOrNull: a time that is not valid is stored as NULL.
COleVariant NullUnlessValid(const COleDateTime& date)
{
    return date.IsValid() ? COleVariant(date) : COleVariant::Null();
}

std::vector<MainField> MakeFields()
{
    std::vector<MainField> fields(MainFields().begin(), MainFields().end());
    // Searches afresh at each call, since the insertion below can move the entries. A name has to
    // be in the list as it stands at that moment: once DebutInterview is renamed, only
    // StartInterview finds it.
    const auto find = [&](std::u16string_view name) { return std::ranges::find(fields, name, &MainField::name); };
    const auto link = [&](std::u16string_view name, decltype(MainField::get) get, decltype(MainField::set) set) {
        find(name)->get = get;
        find(name)->set = set;
    };

    find(u"CodeEnqueteur")->name = u"AgentId";
    find(u"DebutInterview")->name = u"StartInterview";
    find(u"FinInterview")->name = u"EndInterview";
    find(u"LastSeenQuestion")->type = ColumnType::Memo;
    find(u"DeviceId")->type = ColumnType::Memo;
    // The place matters, because the list's order is the order in which the columns are created.
    fields.insert(find(u"DeviceId") + 1,
                  {kEncryptedAddressField, FieldGroup::Base, ColumnType::Binary, kEncryptedAddressSize});

    // The address is never stored in the clear.
    link(u"IPAddress", nullptr, nullptr);
    // Not taken back from the row when an interview is read.
    find(u"CollectionMode")->set = nullptr;
    // No getter: WriteBackgroundData writes the call id that it is given as an argument. A NULL
    // reads as 0.
    link(u"CallId", nullptr, [](Interview& to, const COleVariant& value) {
        to.SetCallId(TruncateTo(CVeltoRecordset::NumberOr(value, 0)));
    });
    link(
        u"Guid", [](const Interview& from) { return COleVariant(from.GetGUID().ToString()); },
        [](Interview& to, const COleVariant& value) { to.SetGUID(CGuid(value.GetText())); });
    link(
        u"StartInterviewUTC", [](const Interview& from) { return NullUnlessValid(from.GetStartTimeUTC()); },
        [](Interview& to, const COleVariant& value) { to.SetStartTimeUTC(DateOrNull(value)); });
    link(
        u"EndInterviewUTC", [](const Interview& from) { return NullUnlessValid(from.GetEndTimeUTC()); },
        [](Interview& to, const COleVariant& value) { to.SetEndTimeUTC(DateOrNull(value)); });
    link(
        u"QuotaCategory", [](const Interview& from) { return COleVariant(from.GetQuotaCategory()); },
        [](Interview& to, const COleVariant& value) { to.SetQuotaCategory(value.GetBytes()); });
    // No setter: ReadMasque restores the position itself, after the answers have been read.
    link(
        u"LastSeenQuestion", [](const Interview& from) { return COleVariant(from.GetCurrentPositionAsString()); },
        nullptr);
    link(
        u"DeviceId", [](const Interview& from) { return COleVariant(from.GetDeviceId()); },
        [](Interview& to, const COleVariant& value) { to.SetDeviceId(value.GetText()); });
    return fields;
}

}  // namespace

const std::vector<MainField>& InterviewFields()
{
    // Initialised at the first call; C++ makes this happen once even when several threads arrive
    // together.
    static const std::vector<MainField> fields = MakeFields();
    return fields;
}

}  // namespace velto
