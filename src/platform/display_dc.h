#pragma once

#include <memory>

#include "platform/device_context.h"

namespace velto {

/// Measures text as a 96 dpi display shows it, with the installed font nearest to the one asked for; on a machine
/// without fonts the measures follow from the font's size alone. Cheap to create: faces and advances are cached for
/// the whole process, and any number of threads may each use a context of their own.
class CDisplayDC : public CDC {
public:
    int GetCharAdvance(char32_t character) override;
    TEXTMETRICW GetTextMetrics() override;

    class CTypeface;

private:
    const CTypeface& CurrentTypeface();
    double EmSize(const CTypeface& typeface) const;

    std::shared_ptr<const CTypeface> m_typeface;
    LOGFONTW m_typefaceFont;  ///< The font for which m_typeface was looked up.
};

}  // namespace velto
