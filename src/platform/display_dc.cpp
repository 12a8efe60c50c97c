/*
 * Measures characters and lines with FreeType, in the face that fontconfig finds for the requested
 * name, weight and slant. A context keeps the typeface of its current font and goes to a cache
 * shared by the process only when one of those three changes. The cache leads from request to file
 * and from file to typeface, so requests that end at the same face share one object. Typefaces
 * hold their measures in ems, and the pixel size is applied last. Without a usable face the same
 * path runs on fixed fallback measures.
 */
#include "platform/display_dc.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>

#include FT_ADVANCES_H
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "platform/encoding.h"

namespace velto {

namespace {

constexpr double kDefaultEmSize = 16;
// Bounds the em size, so that ordinary measures stay well inside 32 bits once turned into pixels.
constexpr double kLargestEmSize = 16384;

// What stands in for a font or a glyph that is not installed, in ems.
constexpr double kFallbackAscent = 0.9;
constexpr double kFallbackDescent = 0.22;
constexpr double kFallbackAdvance = 0.5;
constexpr double kFallbackWideAdvance = 1;
constexpr char32_t kFirstWideCharacter = 0x2E80;

/// Face names come from captions, so the cache of requests must not grow without end.
constexpr size_t kMostCachedRequests = 1024;

/// A font file and the index of a face in it. An empty path stands for no font.
using FaceLocation = std::pair<std::string, int>;

using Pattern = std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)>;

int32_t ToPixels(double ems, double emSize)
{
    // Rounds to the nearest pixel: 0.5 em at 15 pixels is 7.5 and gives 8.
    return static_cast<int32_t>(std::lround(ems * emSize));
}

}  // namespace

/// The measures of one face in ems, which serve every size. Safe on any number of threads.
class CDisplayDC::CTypeface {
public:
    explicit CTypeface(const FaceLocation& location)
    {
        // If this fails, the fallback ascent and descent stay, and ReadAdvance falls back because
        // m_face is null.
        if (Open(location)) {
            m_ascent = InEms(m_face->ascender);
            m_descent = InEms(-m_face->descender);
        }
        // Filled before other threads can see the object and not changed afterwards, so Advance
        // reads this table without the lock.
        for (char32_t character = 0; character < m_commonAdvances.size(); ++character)
            m_commonAdvances[character] = ReadAdvance(character);
    }

    double Ascent() const { return m_ascent; }
    double Descent() const { return m_descent; }

    double Advance(char32_t character) const
    {
        if (character < m_commonAdvances.size())
            return m_commonAdvances[character];
        // Held during the FreeType call too, since one face must not be used by two threads at
        // once.
        const std::lock_guard lock(m_mutex);
        const auto [entry, isNew] = m_otherAdvances.try_emplace(character);
        if (isNew)
            entry->second = ReadAdvance(character);
        return entry->second;
    }

private:
    bool Open(const FaceLocation& location)
    {
        FT_Library library = nullptr;
        if (location.first.empty() || FT_Init_FreeType(&library) != 0)
            return false;
        m_library.reset(library);
        FT_Face face = nullptr;
        // Both checks protect divisions: InEms divides by units_per_EM, and EmSize by ascent plus
        // descent.
        if (FT_New_Face(library, location.first.c_str(), location.second, &face) != 0 || face->units_per_EM == 0 ||
            face->ascender <= face->descender)
            return false;
        // Set only once the checks have passed, so a non-null m_face is usable. A rejected face is
        // freed along with the library.
        m_face = face;
        return true;
    }

    double InEms(FT_Long fontUnits) const { return static_cast<double>(fontUnits) / m_face->units_per_EM; }

    double ReadAdvance(char32_t character) const
    {
        // Glyph 0 means that the face lacks the character.
        const FT_UInt glyph = m_face ? FT_Get_Char_Index(m_face, character) : 0;
        FT_Fixed advance = 0;
        // Unscaled advances come in font units, which is what InEms expects.
        if (glyph != 0 && FT_Get_Advance(m_face, glyph, FT_LOAD_NO_SCALE, &advance) == 0)
            return InEms(advance);
        return character >= kFirstWideCharacter ? kFallbackWideAdvance : kFallbackAdvance;
    }

    std::unique_ptr<FT_LibraryRec_, decltype(&FT_Done_FreeType)> m_library{nullptr, FT_Done_FreeType};
    FT_Face m_face = nullptr;  ///< Owned by m_library.
    double m_ascent = kFallbackAscent;
    double m_descent = kFallbackDescent;
    std::array<double, 256> m_commonAdvances{};

    mutable std::mutex m_mutex;  ///< Guards m_face and m_otherAdvances.
    mutable std::unordered_map<char32_t, double> m_otherAdvances;
};

namespace {

/// Finds the installed face for a logical font, and opens each face once.
class CTypefaceCache {
public:
    std::shared_ptr<const CDisplayDC::CTypeface> Find(const LOGFONTW& font)
    {
        // A name that fills the whole array without a terminator is taken in full.
        const char16_t* nameEnd = std::ranges::find(font.lfFaceName, u'\0');
        const std::string family = ToUtf8(std::u16string_view(font.lfFaceName, nameEnd));
        const bool bold = font.lfWeight >= kFontWeightBold;
        const bool italic = font.lfItalic != 0;

        const std::lock_guard lock(m_mutex);
        // Clearing must come before the reference below is taken. The typefaces survive in
        // m_byLocation, so no file is opened again.
        if (m_byRequest.size() >= kMostCachedRequests)
            m_byRequest.clear();
        auto& requested = m_byRequest[{family, bold, italic}];
        if (!requested) {
            const FaceLocation location = Match(family, bold, italic);
            // Different names often lead to the same file. An empty location gets an entry as
            // well, which holds the fallback measures.
            auto& opened = m_byLocation[location];
            if (!opened)
                opened = std::make_shared<CDisplayDC::CTypeface>(location);
            requested = opened;
        }
        return requested;
    }

private:
    FaceLocation Match(const std::string& family, bool bold, bool italic) const
    {
        const Pattern wanted(FcPatternCreate(), FcPatternDestroy);
        if (!m_config || !wanted)
            return {};
        FcPatternAddString(wanted.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcPatternAddInteger(wanted.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(wanted.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(wanted.get(), FC_SCALABLE, FcTrue);
        // FcFontMatch expects a pattern that has been through both substitutions.
        FcConfigSubstitute(m_config.get(), wanted.get(), FcMatchPattern);
        FcDefaultSubstitute(wanted.get());

        FcResult result = FcResultNoMatch;
        const Pattern match(FcFontMatch(m_config.get(), wanted.get(), &result), FcPatternDestroy);
        // Points into match, so the path is copied into the result before match is destroyed.
        FcChar8* path = nullptr;
        if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &path) != FcResultMatch)
            return {};
        int index = 0;
        FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
        return {reinterpret_cast<const char*>(path), index};
    }

    std::mutex m_mutex;
    const std::unique_ptr<FcConfig, decltype(&FcConfigDestroy)> m_config{FcInitLoadConfigAndFonts(), FcConfigDestroy};
    std::map<std::tuple<std::string, bool, bool>, std::shared_ptr<const CDisplayDC::CTypeface>> m_byRequest;
    std::map<FaceLocation, std::shared_ptr<const CDisplayDC::CTypeface>> m_byLocation;
};

bool HaveSameTypeface(const LOGFONTW& left, const LOGFONTW& right)
{
    // The size is left out because EmSize reads it afresh each time. Units behind the name's
    // terminator are compared too; a difference there costs only another lookup.
    return left.lfWeight == right.lfWeight && left.lfItalic == right.lfItalic &&
           std::memcmp(left.lfFaceName, right.lfFaceName, sizeof left.lfFaceName) == 0;
}

}  // namespace

int CDisplayDC::GetCharAdvance(char32_t character)
{
    const CTypeface& typeface = CurrentTypeface();
    return ToPixels(typeface.Advance(character), EmSize(typeface));
}

TEXTMETRICW CDisplayDC::GetTextMetrics()
{
    const CTypeface& typeface = CurrentTypeface();
    const double emSize = EmSize(typeface);
    // Rounded separately and then added, so the height equals ascent plus descent. The fallback at
    // 16 pixels gives 14 and 4, hence 18.
    const int32_t ascent = ToPixels(typeface.Ascent(), emSize);
    const int32_t descent = ToPixels(typeface.Descent(), emSize);
    return {ascent + descent, ascent, descent};
}

const CDisplayDC::CTypeface& CDisplayDC::CurrentTypeface()
{
    const LOGFONTW& font = GetCurrentFont().GetLogFont();
    if (!m_typeface || !HaveSameTypeface(font, m_typefaceFont)) {
        // Created on the first call and shared by every context; its own mutex guards it.
        static CTypefaceCache cache;
        m_typeface = cache.Find(font);
        m_typefaceFont = font;
    }
    return *m_typeface;
}

double CDisplayDC::EmSize(const CTypeface& typeface) const
{
    const double height = GetCurrentFont().GetLogFont().lfHeight;
    if (height == 0)
        return kDefaultEmSize;
    // A positive height is that of the line: 28 pixels with the fallback's 1.12 ems make an em of
    // 25.
    return std::min(height < 0 ? -height : height / (typeface.Ascent() + typeface.Descent()), kLargestEmSize);
}

}  // namespace velto
