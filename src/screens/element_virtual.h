#pragma once

#include <cstdint>
#include <map>
#include <set>

#include "platform/string.h"

namespace velto {

class CInternetPageState;
class CMasqueLanguageContext;
class CMasqueSaisie;
class CQmcControl;
class CQuestionnaire;

/// What an element of a classic screen and a DOM element have in common. The three numbers are set on an interview's
/// own copy of the element and are never stored.
class CElementVirtual {
public:
    virtual ~CElementVirtual() = default;

    virtual int32_t GetElementID() const = 0;
    /// The question control that renders the element, or null.
    virtual const CQmcControl* GetQMCControl(const CQuestionnaire& questionnaire) const = 0;
    /// Replaces the map by the element's own values of that control's properties.
    virtual void GetQMCProperties(std::map<CString, CString>& properties) const = 0;
    /// The code of the response that the element stands for; 0 for none.
    virtual int32_t GetCodeModalite() const { return 0; }
    /// Adds the entry positions that the element shows or depends on.
    virtual void FindEntryPositions(std::set<int>& entries, const CMasqueSaisie& interview) const = 0;

    /// Runs the property routings of the element's questions, and stores the values that they set in the page state.
    void RunSetQmxProperties(const CMasqueSaisie& interview, CInternetPageState& state, CMasqueLanguageContext& context,
                             int iteration) const;

    /// The entry position: the index of the element's answer in the interview, or -1.
    int GetPositionSaisie() const { return m_positionSaisie; }
    void SetPositionSaisie(int entry) { m_positionSaisie = entry; }
    /// The number of the element among the question controls of its page. With the element id, it keys the property
    /// overrides of the page state.
    int GetQmcIndex() const { return m_qmcIndex; }
    void SetQmcIndex(int index) { m_qmcIndex = index; }
    /// The output of its control that was chosen for the element, or -1. The control records it while it renders an
    /// element that it otherwise only reads.
    int GetSelectedOutput() const { return m_selectedOutput; }
    void SetSelectedOutput(int index) const { m_selectedOutput = index; }

protected:
    CElementVirtual() = default;
    CElementVirtual(const CElementVirtual&) = default;
    CElementVirtual& operator=(const CElementVirtual&) = default;

private:
    int m_positionSaisie = -1;
    int m_qmcIndex = 0;
    mutable int m_selectedOutput = -1;
};

}  // namespace velto
