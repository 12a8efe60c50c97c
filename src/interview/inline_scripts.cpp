#include <algorithm>

#include "interview/masque_saisie.h"

namespace velto {

namespace {

constexpr std::u16string_view kBlockStart = u"{%";
constexpr std::u16string_view kBlockEnd = u"%}";
constexpr int kDelimiterLength = 2;

/// A block's first characters say how its value is written.
struct BlockKind {
    std::u16string_view prefix;
    std::u16string_view before;
    std::u16string_view after;
};

constexpr BlockKind kBlockKinds[] = {
    {u"=", u"WriteEncoded(", u")\n"},
    {u":=", u"Write(", u")\n"},
    {u"", u"", u"\n"},
};

const BlockKind& KindOf(std::u16string_view block)
{
    return *std::ranges::find_if(kBlockKinds,
                                 [block](const BlockKind& kind) { return block.starts_with(kind.prefix); });
}

/// Appends the rest of an open `Write("` statement.
///
/// A script string can hold no backslash before a double quote, and cannot end with a single one. There the statement
/// is closed, and the backslashes are cut from a string that can exist.
void AppendLiteral(CString& script, std::u16string_view literal)
{
    for (size_t index = 0; index < literal.size();) {
        if (literal[index] != u'\\') {
            if (literal[index] == u'"')
                script += u'\\';
            script += literal[index++];
            continue;
        }
        const size_t end = std::min(literal.find_first_not_of(u'\\', index), literal.size());
        const CString backslashes = literal.substr(index, end - index);
        if (end == literal.size() ? backslashes.GetLength() == 1 : literal[end] == u'"')
            script.AppendFormat(u"\")\nWrite(\"%s \".Left(%d))\nWrite(\"", backslashes, backslashes.GetLength());
        else
            script += backslashes;
        index = end;
    }
    script += u"\")\n";
}

}  // namespace

bool CMasqueSaisie::AddInLineScriptWriteEncodedRaw(const CString& caption, CString& head, CString& script,
                                                   CString& tail, std::map<int, int>& positions)
{
    int block = caption.Find(kBlockStart);
    if (block < 0)
        return false;
    script.Empty();
    tail.Empty();
    head = caption.Left(block);

    for (;;) {
        const BlockKind& kind = KindOf(caption.View().substr(block + kDelimiterLength));
        const int code = block + kDelimiterLength + CountOf(kind.prefix);
        // Stored captions rely on a block holding at least two characters of code.
        const int codeEnd = caption.Find(kBlockEnd, code + 2);
        if (codeEnd < 0)
            return false;
        script += kind.before;
        positions[code] = script.GetLength();
        script += caption.View().substr(code, codeEnd - code);
        script += kind.after;

        const int literal = codeEnd + kDelimiterLength;
        positions[literal] = script.GetLength();
        block = caption.Find(kBlockStart, literal);
        if (block < 0) {
            tail = caption.Mid(literal);
            return true;
        }
        // Writing nothing would still write an empty place into a program's arguments.
        if (block == literal)
            continue;
        script += u"Write(\"";
        positions[literal] = script.GetLength();
        AppendLiteral(script, caption.View().substr(literal, block - literal));
    }
}

int CMasqueSaisie::AdjustInLineScriptStart(int scriptPosition, const std::map<int, int>& positions)
{
    int shift = 0;
    for (const auto& [inCaption, inScript] : positions) {
        if (inScript > scriptPosition)
            break;
        shift = inCaption - inScript;
    }
    return scriptPosition + shift;
}

}  // namespace velto
