#include "foundation/string_table.h"

#include <map>
#include <utility>

#include "platform/encoding.h"
#include "platform/numbers.h"
#include "platform/resources.h"

namespace velto {
namespace {

using IdAndLanguage = std::pair<uint32_t, uint16_t>;

CString Unescaped(std::u16string_view field)
{
    CString text;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] != u'\\' || i + 1 == field.size()) {
            text += field[i];
            continue;
        }
        switch (field[++i]) {
        case u'n': text += u'\n'; break;
        case u'r': text += u'\r'; break;
        case u't': text += u'\t'; break;
        default: text += field[i];
        }
    }
    return text;
}

std::map<IdAndLanguage, CString> ReadTable()
{
    std::map<IdAndLanguage, CString> table;
    const CString file = FromUtf8(EmbeddedResource("strings.tsv"));
    for (int nextLine = 0; nextLine >= 0;) {
        const CString line = file.Tokenize(u"\r\n", nextLine);
        if (line.IsEmpty() || line.StartsWith(u"#"))
            continue;
        int nextField = 0;
        const int32_t id = LeadingInt32(line.Tokenize(u"\t", nextField));
        const int32_t language = LeadingInt32(line.Tokenize(u"\t", nextField));
        table.emplace(IdAndLanguage(id, language), Unescaped(line.Mid(nextField)));
    }
    return table;
}

}  // namespace

std::u16string_view TableString(uint32_t id, uint16_t language)
{
    static const std::map<IdAndLanguage, CString> table = ReadTable();
    const auto found = table.find({id, language});
    return found == table.end() ? std::u16string_view() : found->second.View();
}

}  // namespace velto
