/*
 * Formats text in the manner of printf, but with arguments that know their own kind. A Formatter
 * eats the format from the front: text between conversions is copied, each conversion is parsed
 * into a Conversion, and the next argument is written under it. Widths and precisions given as "*"
 * draw on the same run of arguments as the values, so the order of reading matters. Text, integers
 * and reals take separate paths that meet in WritePadded, which settles alignment and zero
 * filling.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "platform/numbers.h"
#include "platform/string.h"

namespace velto {
namespace {

// Distinct from 0, which is a precision in its own right: it empties a text and leaves a zero
// integer without digits.
constexpr int kNoPrecision = -1;
constexpr int kDefaultRealPrecision = 6;
/// The longest that a double gets in any notation, apart from the digits that the precision asks for.
constexpr size_t kLongestReal = 320;
/// Widths and precisions can come from a script, and must not be able to exhaust the memory.
constexpr int kLargestWidth = 1 << 20;

/// What stands between a "%" and the end of its conversion.
struct Conversion {
    bool leftAligned = false;
    bool zeroPadded = false;
    bool alternate = false;
    std::string_view positiveSign;
    int width = 0;
    int precision = kNoPrecision;
    int bits = 0;  ///< 0 leaves the width of an integer to its argument.
    char16_t letter = 0;
};

struct SizePrefix {
    std::u16string_view text;
    int bits;
};

// "l" says nothing: the formats were written where a long has the width of an int.
constexpr SizePrefix kSizePrefixes[] = {
    {u"hh", 8}, {u"h", 16}, {u"ll", 64}, {u"l", 0}, {u"I64", 64}, {u"I32", 32}, {u"I", 64}, {u"z", 64}, {u"L", 0},
};

}  // namespace

/// Writes one format with its arguments.
class Formatter {
public:
    // Keeps views and pointers only, so the format and the arguments must outlive Run and must not
    // lie in `out`, which may move as it grows.
    Formatter(std::u16string& out, std::u16string_view format, std::initializer_list<FormatArgument> arguments)
        : m_out(out), m_format(format), m_next(arguments.begin()), m_end(arguments.end())
    {}

    void Run()
    {
        for (size_t percent = m_format.find(u'%'); percent != m_format.npos; percent = m_format.find(u'%')) {
            m_out.append(m_format.substr(0, percent));
            const std::u16string_view start = m_format.substr(percent);
            // From here on m_format shrinks as the conversion is read, while `start` still begins
            // at the "%", so that the whole conversion can be copied if it proves unknown.
            m_format = start.substr(1);
            const Conversion conversion = ReadConversion();
            // An unknown conversion such as "%5y" is copied unchanged, and so is a "%" at the very
            // end, whose letter stays 0. A known one without an argument left writes nothing.
            if (conversion.letter == u'%')
                m_out.push_back(u'%');
            else if (std::u16string_view(u"sdiuxXocpeEfgGS").find(conversion.letter) == m_format.npos)
                m_out.append(start.substr(0, start.size() - m_format.size()));
            else if (m_next != m_end)
                Write(conversion, *m_next++);
        }
        m_out.append(m_format);
    }

private:
    using Kind = FormatArgument::Kind;

    bool Skip(std::u16string_view text)
    {
        if (!m_format.starts_with(text))
            return false;
        m_format.remove_prefix(text.size());
        return true;
    }

    Conversion ReadConversion()
    {
        Conversion conversion;
        // A bare "%s" or "%d" has no modifiers to look for.
        if (!m_format.empty() && m_format.front() != u's' && m_format.front() != u'd')
            ReadModifiers(conversion);
        if (!m_format.empty()) {
            conversion.letter = m_format.front();
            m_format.remove_prefix(1);
        }
        return conversion;
    }

    void ReadModifiers(Conversion& conversion)
    {
        ReadFlags(conversion);
        const int width = ReadAmount();
        // A negative width from "*" means left alignment: -8 gives a width of 8, aligned left.
        // ReadAmount has limited the range, so abs cannot overflow.
        conversion.leftAligned |= width < 0;
        conversion.width = std::abs(width);
        // A "." without digits gives precision 0. A negative precision from "*" counts as none: -5
        // is raised to -1.
        if (Skip(u"."))
            conversion.precision = std::max(ReadAmount(), kNoPrecision);
        // The first match wins, so the table must list "hh" before "h" and "I64" before "I";
        // otherwise the rest of the prefix would be taken for the letter.
        for (const SizePrefix& prefix : kSizePrefixes) {
            if (Skip(prefix.text)) {
                conversion.bits = prefix.bits;
                break;
            }
        }
    }

    void ReadFlags(Conversion& conversion)
    {
        for (; !m_format.empty(); m_format.remove_prefix(1)) {
            switch (m_format.front()) {
            case u'-': conversion.leftAligned = true; break;
            case u'0': conversion.zeroPadded = true; break;
            case u'#': conversion.alternate = true; break;
            case u'+': conversion.positiveSign = "+"; break;
            // "+" beats a space, whichever comes first.
            case u' ': conversion.positiveSign = conversion.positiveSign.empty() ? " " : conversion.positiveSign; break;
            default: return;
            }
        }
    }

    /// A width or a precision: digits, or "*" for the next argument.
    int ReadAmount()
    {
        int64_t amount = 0;
        if (Skip(u"*")) {
            amount = m_next != m_end ? IntegerOf(*m_next++) : 0;
        } else if (!m_format.empty() && IsAsciiDigit(m_format.front())) {
            const ScannedNumber<int64_t> digits = ScanInt64(m_format);
            m_format.remove_prefix(digits.length);
            amount = digits.value;
        }
        // Limited while still 64 bits wide, since a large amount could change its value when
        // narrowed to int.
        return static_cast<int>(std::clamp<int64_t>(amount, -kLargestWidth, kLargestWidth));
    }

    static int64_t IntegerOf(const FormatArgument& argument)
    {
        switch (argument.m_kind) {
        case Kind::Real: return TruncateTo<int64_t>(argument.m_real);
        case Kind::Text: return 0;
        default: return argument.m_integer;
        }
    }

    static double RealOf(const FormatArgument& argument)
    {
        switch (argument.m_kind) {
        case Kind::Real: return argument.m_real;
        // IntegerOf hands out the bits as signed; without the cast back, values from 2^63 up would
        // turn negative.
        case Kind::Unsigned: return static_cast<double>(static_cast<uint64_t>(argument.m_integer));
        default: return static_cast<double>(IntegerOf(argument));
        }
    }

    void Write(Conversion conversion, const FormatArgument& argument)
    {
        // The argument's kind overrules the letter: a text given to "%d" is still written as text,
        // and a number given to "%s" as a number.
        if (argument.m_kind == Kind::Text)
            return WriteText(conversion, argument.m_text);

        switch (conversion.letter) {
        case u'c': {
            const auto unit = static_cast<char16_t>(IntegerOf(argument));
            // The view points at a local variable, which is enough because WritePadded copies it
            // before returning.
            return WritePadded(conversion, {}, 0, std::u16string_view(&unit, 1));
        }
        case u's':
        case u'S':
            if (argument.m_kind == Kind::Real)
                return WriteText(conversion, DoubleText(argument.m_real));
            conversion.letter = argument.m_kind == Kind::Signed ? u'd' : u'u';
            return WriteInteger(conversion, argument);
        case u'p':
            conversion.letter = u'X';
            conversion.precision = 16;
            return WriteInteger(conversion, argument);
        case u'e':
        case u'E': return WriteReal(conversion, RealOf(argument), std::chars_format::scientific);
        case u'f': return WriteReal(conversion, RealOf(argument), std::chars_format::fixed);
        case u'g':
        case u'G': return WriteReal(conversion, RealOf(argument), std::chars_format::general);
        default: return WriteInteger(conversion, argument);
        }
    }

    void WriteText(const Conversion& conversion, std::u16string_view text)
    {
        if (conversion.precision != kNoPrecision)
            text = text.substr(0, static_cast<size_t>(conversion.precision));
        WritePadded(conversion, {}, 0, text);
    }

    void WriteInteger(Conversion conversion, const FormatArgument& argument)
    {
        const int ownBits = argument.m_is64Bit || argument.m_kind == Kind::Real ? 64 : 32;
        const int unusedBits = 64 - (conversion.bits != 0 ? conversion.bits : ownBits);
        // Shifting up and down again cuts the value to its width and extends the sign if wanted.
        // With "%hd", 0x1FFFF moves up by 48 bits and comes back as -1; with "%hu" it comes back
        // as 65535.
        const uint64_t topAligned = static_cast<uint64_t>(IntegerOf(argument)) << unusedBits;

        uint64_t magnitude = topAligned >> unusedBits;
        std::string_view prefix;
        int base = 10;
        if (conversion.letter == u'd' || conversion.letter == u'i') {
            const int64_t value = static_cast<int64_t>(topAligned) >> unusedBits;
            // Negated as unsigned, because the lowest int64_t has no positive counterpart.
            magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
            prefix = value < 0 ? "-" : conversion.positiveSign;
        } else if (conversion.letter != u'u') {
            base = conversion.letter == u'o' ? 8 : 16;
            if (conversion.alternate && magnitude != 0)
                prefix = base == 8 ? "0" : "0x";
        }

        // Octal is the longest case: 64 bits take 22 digits.
        char digits[24];
        char* end = std::to_chars(digits, std::end(digits), magnitude, base).ptr;
        if (magnitude == 0 && conversion.precision == 0)
            end = digits;
        // A precision switches off zero padding: "%08.3d" with 5 gives five spaces and "005".
        conversion.zeroPadded &= conversion.precision == kNoPrecision;
        const int zeros = std::max(conversion.precision - static_cast<int>(end - digits), 0);
        WriteNumber(conversion, prefix, zeros, {digits, end});
    }

    void WriteReal(Conversion conversion, double value, std::chars_format notation)
    {
        const int precision = conversion.precision == kNoPrecision ? kDefaultRealPrecision : conversion.precision;
        char usual[kLongestReal + 32];
        std::string large;
        const size_t room = kLongestReal + static_cast<size_t>(precision);
        // Precisions up to 32 fit the array on the stack; only larger ones allocate.
        if (room > sizeof usual)
            large.resize(room);
        char* digits = large.empty() ? usual : large.data();
        // The sign travels apart as the prefix, so that zeros can go between it and the digits:
        // "%08.2f" with -1.5 gives "-0001.50".
        char* end = std::to_chars(digits, digits + room, std::fabs(value), notation, precision).ptr;

        // Infinities and NaN are padded with spaces, as zeros before "inf" would make no sense.
        conversion.zeroPadded &= std::isfinite(value);
        // The sign of a NaN depends on the processor that made it.
        const bool negative = std::signbit(value) && !std::isnan(value);
        WriteNumber(conversion, negative ? "-" : conversion.positiveSign, 0, {digits, end});
    }

    void WriteNumber(const Conversion& conversion, std::string_view prefix, int zeros, std::string_view digits)
    {
        const size_t start = m_out.size();
        WritePadded(conversion, prefix, zeros, digits);
        // A letter that ToUpper leaves alone is a capital, and then the digits, "0x" and "inf"
        // become capitals too. Starting at `start` spares the text written earlier.
        if (conversion.letter == ToUpper(conversion.letter)) {
            for (size_t i = start; i < m_out.size(); ++i)
                m_out[i] = ToUpper(m_out[i]);
        }
    }

    template <class Body>
    void WritePadded(const Conversion& conversion, std::string_view prefix, int zeros, Body body)
    {
        const int length = static_cast<int>(prefix.size() + body.size()) + zeros;
        const int padding = std::max(conversion.width - length, 0);
        // Left alignment beats the zero flag. Zeros go after the prefix, spaces before it.
        if (conversion.zeroPadded && !conversion.leftAligned)
            zeros += padding;
        else if (!conversion.leftAligned)
            Repeat(u' ', padding);
        Append(prefix);
        Repeat(u'0', zeros);
        Append(body);
        if (conversion.leftAligned)
            Repeat(u' ', padding);
    }

    void Repeat(char16_t unit, int count)
    {
        if (count > 0)
            m_out.append(static_cast<size_t>(count), unit);
    }
    void Append(std::u16string_view text) { m_out.append(text); }
    void Append(std::string_view ascii)
    {
        for (const char character : ascii)
            m_out.push_back(static_cast<char16_t>(character));
    }

    std::u16string& m_out;
    std::u16string_view m_format;  ///< What is left of it.
    // Shared by Run and ReadAmount: "%*d" takes the width first, then the value.
    const FormatArgument* m_next;
    const FormatArgument* m_end;
};

CString CString::FormatList(std::u16string_view format, std::initializer_list<FormatArgument> arguments)
{
    CString text;
    text.m_text.reserve(format.size());
    Formatter(text.m_text, format, arguments).Run();
    return text;
}

void CString::AppendFormatList(std::u16string_view format, std::initializer_list<FormatArgument> arguments)
{
    // The format or an argument may be this very text, which must not move while they are read.
    Append(FormatList(format, arguments));
}

}  // namespace velto
