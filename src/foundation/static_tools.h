#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/string_table.h"
#include "platform/collections.h"
#include "platform/string.h"

namespace velto {

class COleDateTime;
class COleVariant;
class CTime;

/// The conversions between values and the texts in which they are stored. All are safe on any thread.
///
/// Where an operation takes `english`, false asks for the notation of the process. The library keeps to the "C"
/// notation whatever the process has set, so the decimal point is "." either way.
class CStaticTools {
public:
    CStaticTools() = delete;

    // Numbers from texts. "Est" is French for "is". Blanks and tabs may surround the number, a zero has to start with
    // the digit 0 (so "+0" and "-0" are refused), and `value` is written only on success.

    static bool EstLong(std::u16string_view text, int32_t& value);
    static bool IsLong(std::u16string_view text, int32_t& value) { return EstLong(text, value); }
    static bool IsInt(std::u16string_view text, int32_t& value) { return EstLong(text, value); }
    static bool IsShort(std::u16string_view text, int16_t& value);
    /// A number that is too large gives the largest value, and a negative one wraps around.
    static bool EstDWORD(std::u16string_view text, uint32_t& value);
    static bool IsDWORD(std::u16string_view text, uint32_t& value) { return EstDWORD(text, value); }
    /// A number out of range gives the nearest limit.
    static bool IsLongPtr(std::u16string_view text, int64_t& value);
    static bool IsIntPtr(std::u16string_view text, int64_t& value) { return IsLongPtr(text, value); }
    static bool IsDWORD64(std::u16string_view text, uint64_t& value);
    /// Accepts "-0" and infinities. Unless the text is blank, `value` takes the number that it starts with, or 0, also
    /// when the text is refused.
    static bool EstDouble(std::u16string_view text, double& value, bool english);
    static bool IsDouble(std::u16string_view text, double& value, bool english);
    /// Always succeeds: every text but "0" is true.
    static bool IsBool(std::u16string_view text, bool& value);
    /// A digit, "." or ",".
    static bool IsDigit(char16_t unit) { return IsAsciiDigit(unit) || unit == u'.' || unit == u','; }
    /// The first two numbers found anywhere in the text; a single number is both bounds.
    static bool IsInterval(std::u16string_view text, double& low, double& high);

    /// The value by the rules above, or 0 for a text that they refuse.
    static int32_t ToLong(std::u16string_view text);
    static int32_t ToInt(std::u16string_view text) { return ToLong(text); }
    static int16_t ToShort(std::u16string_view text);
    static uint32_t ToDWORD(std::u16string_view text);
    static uint64_t ToDWORD64(std::u16string_view text);
    static int64_t ToLongPtr(std::u16string_view text);
    static int64_t ToIntPtr(std::u16string_view text) { return ToLongPtr(text); }
    static double ToDouble(std::u16string_view text, bool english);
    static bool ToBool(std::u16string_view text) { return text != u"0"; }

    // Numbers to texts.

    static CString ToString(int32_t value);
    static CString ToString(int64_t value);
    /// "%.15g".
    static CString ToString(double value, bool english);
    static CString FormatDoubleAsEnglish(std::u16string_view format, double value);
    /// With the fewest significant digits, from 15 on, that read back as the same value.
    static CString ToStringForPrint(double value, bool english);
    /// A number in a JSON text: as ToStringForPrint, so that the number reads back unchanged, and "null" for a NaN or
    /// an infinity, which JSON cannot hold.
    static CString ToJSONNumber(double value);
    /// These two rewrite a number and leave any other text as it is. Locale 0 is the notation of the process.
    static CString DoubleToEnglish(const CString& text);
    static CString DoubleToLocale(const CString& text, int32_t localeId, double* value = nullptr);
    /// A number as a respondent of a locale types it, rewritten with a decimal point and without group separators:
    /// the locale's decimal mark is the only decimal mark, and the locale's group separator or a blank groups the
    /// digits before it by three. Blanks around it are dropped. Nothing for a text that has a group separator, a
    /// comma or a point anywhere else; any other text comes back as it is, for the reader of numbers to judge.
    static std::optional<CString> TypedNumberToEnglish(std::u16string_view text, int32_t localeId);
    /// Equal to within four units in the last place; never true of a NaN.
    static bool DoublesEqual(double left, double right);

    // Variants. `type` is a VT_ code.

    static bool IsVariant(const CString& text, bool english, uint16_t type, COleVariant& value);
    /// As IsVariant, but a text that does not convert gives the zero of the type.
    static COleVariant StringToVariant(const CString& text, uint16_t type, bool english);
    /// A date gives its serial number, a boolean "1" or "0", and a null or a byte array the empty text.
    static CString VariantToString(const COleVariant& value, bool english);
    static uint32_t SizeofVariantData(const COleVariant& value);
    /// No bytes give an empty variant, or with `keepEmpty` an empty array.
    static void ByteArrayToVariant(const uint8_t* bytes, uint32_t length, COleVariant& value, bool keepEmpty);
    static void ByteArrayToVariant(const CByteArray& bytes, COleVariant& value, bool keepEmpty);
    /// Anything but a byte array gives no bytes.
    static void VariantToByteArray(const COleVariant& value, CByteArray& bytes);

    // Reading separated lists ("lire chaîne séparateur"). Each replaces the content of `items`, and skips the items
    // that are empty or do not convert.

    static void LireChaineSeparateurDWORD(std::u16string_view text, char16_t separator, CDWordArray& items);
    static void LireChaineSeparateurLong(std::u16string_view text, char16_t separator, CDWordArray& items);
    static void LireChaineSeparateurDouble(std::u16string_view text, char16_t separator, std::vector<double>& items,
                                           bool english);
    /// The one reader that keeps empty items, except after the last separator.
    static void LireChaineSeparateurString(std::u16string_view text, char16_t separator, CStringArray& items);
    static void ReadStringSeparatorArrayInt(std::u16string_view text, char16_t separator, std::vector<int32_t>& items);
    static void ReadStringSeparatorArrayLong(std::u16string_view text, char16_t separator, std::vector<int32_t>& items);
    static void ReadStringSeparatorArrayLong(std::u16string_view text, char16_t separator, std::vector<int64_t>& items);
    static void ReadStringSeparatorListLong(std::u16string_view text, char16_t separator, std::list<int32_t>& items);
    static void ReadStringSeparatorListLong(std::u16string_view text, char16_t separator, std::list<int64_t>& items);
    static void ReadStringSeparatorVectorLong(std::u16string_view text, char16_t separator,
                                              std::vector<int32_t>& items);
    static void ReadStringSeparatorVectorLong(std::u16string_view text, char16_t separator,
                                              std::vector<int64_t>& items);
    static void ReadStringSeparatorListString(std::u16string_view text, char16_t separator, std::list<CString>& items);
    static void ReadStringSeparatorString(std::u16string_view text, char16_t separator, CStringArray& items);
    static void FindTokensInt(std::u16string_view text, char16_t separator, std::vector<int32_t>& items);
    static void FindTokensLong(std::u16string_view text, char16_t separator, std::vector<int32_t>& items);
    static void FindTokensLong(std::u16string_view text, char16_t separator, std::vector<int64_t>& items);
    static void FindTokensLong(std::u16string_view text, char16_t separator, std::set<int32_t>& items);
    static void FindTokensLong(std::u16string_view text, char16_t separator, std::set<int64_t>& items);
    static void FindTokensDouble(std::u16string_view text, char16_t separator, std::vector<double>& items,
                                 bool english);

    // Writing separated lists ("écrire chaîne séparateur"). Each replaces `text`. A text item loses its separators.

    /// The separator stands between the items.
    static void EcrireChaineSeparateurLong(CString& text, char16_t separator, const CDWordArray& items);
    static void WriteTokensInt(CString& text, char16_t separator, const std::vector<int32_t>& items);
    static void WriteTokensLong(CString& text, char16_t separator, const std::vector<int32_t>& items);
    static void WriteTokensLong(CString& text, char16_t separator, const std::vector<int64_t>& items);
    static void WriteTokensLong(CString& text, char16_t separator, const std::set<int32_t>& items);
    static void WriteTokensLong(CString& text, char16_t separator, const std::set<int64_t>& items);
    static void WriteTokensString(CString& text, char16_t separator, const CStringArray& items);
    /// The separator follows every item.
    static void WriteStringSeparatorArrayLong(CString& text, char16_t separator, const std::vector<int32_t>& items);
    static void WriteStringSeparatorArrayLong(CString& text, char16_t separator, const std::vector<int64_t>& items);
    static void WriteStringSeparatorVectorLong(CString& text, char16_t separator, const std::vector<int32_t>& items);
    static void WriteStringSeparatorVectorLong(CString& text, char16_t separator, const std::vector<int64_t>& items);
    static void WriteStringSeparatorString(CString& text, char16_t separator, const CStringArray& items);
    static void WriteStringSeparatorListLong(CString& text, char16_t separator, const std::list<int32_t>& items,
                                             bool dropLastSeparator);
    static void WriteStringSeparatorListLong(CString& text, char16_t separator, const std::list<int64_t>& items,
                                             bool dropLastSeparator);

    // Containers.

    static void CDWordArrayToVectorLong(const CDWordArray& from, std::vector<int32_t>& to);
    /// Appends to what `to` already holds.
    static void VectorLongToCDWordArray(const std::vector<int32_t>& from, CDWordArray& to);
    /// A text that is no number gives 2147483647.
    static void ConvertStringArrayToLongArray(const CStringArray& from, std::vector<int32_t>& to);
    static void ConvertStringArrayToLongArray(const CStringArray& from, std::vector<int64_t>& to);
    /// The distinct values, ascending.
    static void OrderDWordArray(const CDWordArray& from, CDWordArray& to);
    /// The same length and the same values, in any order and however often each occurs.
    static bool ListsAreEqual(const std::list<int32_t>& left, const std::list<int32_t>& right);
    static bool ListsAreEqual(const std::list<int64_t>& left, const std::list<int64_t>& right);

    /// Estimates in bytes; `withoutSelf` leaves out the fixed size of the value itself.
    static uint32_t CalculateMemoryUsage(const CString& text, bool withoutSelf);
    static uint32_t CalculateMemoryUsage(const std::string& bytes, bool withoutSelf);
    static uint32_t CalculateMemoryUsage(const std::map<int32_t, int32_t>& numbers, bool withoutSelf);
    static uint32_t CalculateMemoryUsage(const std::map<int32_t, CString>& texts, bool withoutSelf);
    /// What one text of a list of texts by key adds to the estimate, as in a map.
    static uint32_t CalculateKeyedTextUsage(const CString& text);
    static uint32_t CalculateMemoryUsage(const CDWordArray& numbers, bool withoutSelf);
    static uint32_t CalculateMemoryUsage(const CStringArray& texts, bool withoutSelf);

    // Texts.

    /// An empty `sought` is found nowhere.
    static int FindCaseInsensitive(std::u16string_view text, std::u16string_view sought);
    static void ReplaceCaseInsensitive(CString& text, std::u16string_view sought, std::u16string_view replacement);
    static void RemoveChar(CString& text, char16_t unit) { text.Remove(unit); }
    /// Insertions, deletions, substitutions and transpositions, at 1 each.
    static int DamerauLevenshteinDistance(std::u16string_view left, std::u16string_view right);
    static int DamerauLevenshteinDistance(const std::vector<char16_t>& left, const std::vector<char16_t>& right);
    /// The connection text with "*****" for the value of every "PWD" and "Password" key.
    static CString RemovePasswordFromDSN(std::u16string_view connection);
    /// 1 when `left` is the older version, -1 when it is the newer, 0 when they agree, and -2 when they differ in their
    /// number of parts. With `ignoreLast` the last part of the longer version, or of both, does not count.
    static int CompareVersionStrings(std::u16string_view left, std::u16string_view right, bool ignoreLast);
    /// The track is what stands before the last "."; false when that is empty.
    static bool GetTrackFromVersionString(const CString& version, CString& track);
    /// "532 bytes", "1.30 KB", "22.9 MB".
    static CString FormatBytes(uint32_t count);
    /// Empty for a code without a message.
    static CString GetErrorMessageForWindowsErrorCode(uint32_t code);
    /// The CRC-32.
    static uint32_t GetChecksumForMemory(const void* bytes, size_t length);

    // The string table.

    /// Empty when the table lacks the id in that very language.
    static CString LoadStringForLanguage(uint32_t id, uint16_t language) { return TableString(id, language); }
    /// Formats the English text of an id.
    template <class... Arguments>
    static CString InlineFormat(uint32_t id, const Arguments&... arguments)
    {
        return Formatted(TableString(id), arguments...);
    }
    template <class... Arguments>
    static CString InlineFormat(std::u16string_view format, const Arguments&... arguments)
    {
        return Formatted(format, arguments...);
    }

    // Files.

    static CString GetValidFileName(CString name);
    /// Removes \ / : * ? " < > | ; and then the dots and blanks at the end.
    static void RemoveInvalidCharactersFromFileName(CString& name);
    /// Creates the folder that holds the file, but not that folder's parent. True also when it exists.
    static bool CreateFolderOnDisk(const CString& filePath);
    /// Creates the file's folder and the file. Refuses to write no bytes.
    static bool StoreFileOnDisk(const CString& filePath, int64_t size, const void* bytes);

    // Encodings.

    static CStringA ToUTF8(std::u16string_view text);
    /// Bytes that are not UTF-8 and hold no character of several bytes are read as Windows-1252.
    static CString FromUTF8(std::string_view bytes);
    /// Base64, with a line feed after every 72 characters and another at the end.
    static void EncodeFromBinary(const void* bytes, size_t length, CString& text);
    /// Skips whatever is not in the Base64 alphabet.
    static void DecodeToBinary(std::u16string_view text, CByteArray& bytes);
    /// Undoes URL escapes: each "%xx" becomes the one byte or unit xx.
    static CStringA EscapeToAscii(std::string_view text);
    static CString EscapeToAscii(std::u16string_view text);
    /// In these two, what is no hexadecimal digit counts as 0.
    static uint8_t HexToAscii(char16_t high, char16_t low);
    static int32_t FromHex(std::u16string_view text);

    // HTML.

    /// Escapes & < > " and the accented letters and signs that have a common entity.
    static CString MakeHtmlProof(std::u16string_view text);
    /// Decodes &gt; &lt; &amp; &quot; &copy; &reg; and &nbsp; in that order; true when there was any.
    static bool ReplaceSpecialHTMLCodes(CString& text);
    /// Decodes decimal character references ("&#233;").
    static CString CStringFromHTMLCompatibleText(std::u16string_view text);
    /// The text of the body without tags; a link becomes "text [address]".
    static CString ConvertHTMLToPlainText(std::u16string_view html);
    /// Completes a fragment or an unfinished page with the html, head and body tags that it lacks.
    static CString FixHtmlPage(CString page, std::u16string_view title);

    // Dates and times.

    /// Reads ISO 8601, from "2021" to "2021-03-04T05:06:07.5+02:00", and gives UTC. A day that the calendar lacks is
    /// read too, as an invalid date.
    static bool wfc_parse_iso_8601_string(std::u16string_view text, COleDateTime& date);
    static bool IsDateTime(std::u16string_view text, COleDateTime& date);
    /// The fields of an ISO 8601 text. `zoneSign` is "Z", "+" or "-". The name is the one that callers know.
    // NOLINTNEXTLINE(bugprone-reserved-identifier)
    static bool __parse_ymdhms(std::u16string_view text, int& year, int& month, int& day, int& hour, int& minute,
                               int& second, int& milliseconds, char16_t& zoneSign, int& zoneHours, int& zoneMinutes);
    // NOLINTNEXTLINE(bugprone-reserved-identifier)
    static bool __parse_ymdhms(std::u16string_view text, int& year, int& month, int& day, int& hour, int& minute,
                               int& second, char16_t& zoneSign, int& zoneHours, int& zoneMinutes);
    /// ISO 8601 without a zone, "(null)" or "(invalid)"; ToDateTime reads it back.
    static CString ToString(const COleDateTime& date, bool withMilliseconds);
    static COleDateTime ToDateTime(std::u16string_view text);
    /// Between the user's short date form and "%Y-%m-%d"; "INVALID DATE" for what is no date after 1899-12-30.
    static CString LocalDateToUDF(std::u16string_view text);
    static CString UDFToLocalDate(std::u16string_view text);
    /// Reads the start of `text` by a strptime format into zeroed `fields`. Gives the first unit that was not read,
    /// or null when the text does not fit the format.
    static const char16_t* ReadDateByFormat(const char16_t* text, const char16_t* format, std::tm& fields);

    /// These use the offset in force now, not that of the date, and drop the milliseconds.
    static COleDateTime LocalTimeToUTC(const COleDateTime& date);
    static COleDateTime UTCToLocalTime(const COleDateTime& date);
    /// UTC minus local time, in minutes.
    static int32_t GetTimeShiftUTC();
    static COleDateTime AddMilliSec(const COleDateTime& date, int32_t milliseconds);
    /// The seconds of `left - right` beyond its whole days.
    static double DiffCOleDateTimeInSeconds(const COleDateTime& left, const COleDateTime& right);
    /// -1, 0 or 1; a date that is not valid comes before every valid one.
    static int CompareCOleDateTimes(const COleDateTime& left, const COleDateTime& right);
    /// Time 0 stands for no date, and for any before 1970.
    static CTime COleDateTimeToCTime(const COleDateTime& date);
    static COleDateTime CTimeToCOleDateTime(const CTime& time);
};

}  // namespace velto
