#pragma once

#include <optional>

#include "design-packages/qmx_object.h"
#include "interview/outside_text.h"

namespace velto {

class CQmcControl;
class CTokenRunValue;

/// The values that the properties of a control, or of the page template, have on the page that is being rendered.
///
/// Names are matched without regard to case, and one that the package lacks is reported to the interview. Without a
/// page state or a package nothing has a value, and nothing is reported.
class CPackageProperties {
public:
    static CPackageProperties OfControl(const CQmcControl* control, const CInternetPageState* state,
                                        const CMasqueSaisie& interview);
    static CPackageProperties OfPage(const CInternetPageState* state, const CMasqueSaisie& interview);

    /// For HTML: a colour in the property's format, a file as its address, anything else translated.
    CMixedText GetText(const CString& name) const;
    /// The same as a JSON value, in which only outside text is escaped.
    CMixedText GetJson(const CString& name, CQmxObject::cptPropertyType type) const;
    /// Leaves `value` alone when there is none.
    void GetTypedValue(const CString& name, CTokenRunValue& value) const;
    /// The entry, in the current iteration, of the question that the property names; else -1.
    int GetEntry(const CString& name) const;

private:
    struct Value {
        CQmxObject::cptPropertyType type;
        CMixedText text;  ///< Translated; a colour is in its output form.
    };

    CPackageProperties(const CQmxObject* package, bool isControl, const CInternetPageState* state,
                       const CMasqueSaisie& interview);

    std::optional<Value> Find(const CString& name, TextTarget target) const;
    /// The value of a property of any type, with a file turned into its address.
    CMixedText FindText(const CString& name, TextTarget target) const;
    std::optional<CString> UrlById(const CString& text) const;
    std::optional<CString> UrlByName(const CString& text) const;
    /// Nothing when the text is not the id of a question.
    std::optional<int> FindEntry(const CString& text) const;

    const CQmxObject* m_package;
    bool m_isControl;
    const CInternetPageState* m_state;
    const CMasqueSaisie& m_interview;
    int m_position;
};

/// The number that the text of a number or boolean property stands for.
std::optional<double> PropertyNumber(const CString& text, CQmxObject::cptPropertyType type);

}  // namespace velto
