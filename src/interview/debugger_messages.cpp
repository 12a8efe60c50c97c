/*
 * Reports what happens in an interview to a debugger window by means of window messages. Most
 * reports are posted: the sender goes on at once, so the data is copied to the heap and a shared
 * pointer to the copy travels with the message. A few are sent instead, which waits for the
 * window, so they can pass the address of the caller's own object. Page state needs a deep copy,
 * in which the screen is copied before the element that refers to it. Without a debugger window,
 * the reports do nothing.
 */
#include "interview/debugger_messages.h"

#include "interview/entry_error.h"
#include "interview/masque_saisie.h"
#include "platform/wnd.h"
#include "routing/filtre.h"
#include "routing/script_dialect.h"
#include "screens/dom_element.h"
#include "screens/ecran.h"
#include "screens/element.h"
#include "script/compilation.h"
#include "web-pages/internet_theme.h"

namespace velto {
namespace {

// Message parameters are plain integers, so an address passed this way keeps nothing alive. The
// sender must see to it that the object still exists when the window reads it.
WPARAM FirstParameter(const void* address)
{
    return reinterpret_cast<WPARAM>(address);
}

LPARAM SecondParameter(const void* address)
{
    return reinterpret_cast<LPARAM>(address);
}

/// Posts a number and a copy of an object.
template <class Object>
void PostCopy(CWnd* window, DebugMessage::Id message, WPARAM number, const Object& object)
{
    if (!window)
        return;
    // The function returns before the window handles the message, so the address must point to a
    // heap copy. The shared pointer goes along as the last argument to keep that copy alive.
    const auto copy = std::make_shared<Object>(object);
    window->PostMessage(message, number, SecondParameter(copy.get()), copy);
}

/// Posts copies of a text and an object.
template <class Object>
void PostCopies(CWnd* window, DebugMessage::Id message, const CString& text, const Object& object)
{
    if (!window)
        return;
    // Text and object share one allocation, so a single shared pointer keeps both addresses valid.
    // The window finds the text through the first parameter and the object through the second.
    const auto copies = std::make_shared<std::pair<CString, Object>>(text, object);
    window->PostMessage(message, FirstParameter(&copies->first), SecondParameter(&copies->second), copies);
}

void PostInvalidText(CWnd* window, DebugInvalidText kind, const CString& text)
{
    PostCopy(window, DebugMessage::InvalidValue, static_cast<WPARAM>(kind), text);
}

/// Gives a variable another value until the end of the scope.
class ScopedPosition {
public:
    // The old value is saved and the new one stored in one step. If the variable holds 4 and the
    // value is 9, it reads 9 within the scope and 4 again afterwards, also when the scope is left
    // by an exception. The variable must outlive this object.
    ScopedPosition(int& variable, int value) : m_variable(variable), m_saved(std::exchange(variable, value)) {}
    // A copy would write the saved value back a second time, possibly over a newer one.
    ScopedPosition(const ScopedPosition&) = delete;
    ScopedPosition& operator=(const ScopedPosition&) = delete;
    ~ScopedPosition() { m_variable = m_saved; }

private:
    int& m_variable;
    int m_saved;
};

}  // namespace

// The copied state at first still points to the source's errors, theme, screen and element. Each
// of these is copied into a member of this object, and PointAtCopies then redirects the state to
// them, so that it can be read after the source has changed or gone.
CDebugPageState::CDebugPageState(const CInternetPageState& source) : m_state(source)
{
    if (source.GetErrors()) {
        for (const auto& error : *source.GetErrors())
            m_errors.push_back(std::make_unique<CMasqueEntryError>(*error));
    }
    if (source.GetTheme())
        m_theme = std::make_unique<CInternetTheme>(*source.GetTheme());
    // The screen has to be copied before the element, because CopyElement attaches a classic
    // element to m_screen.
    const CEcranVirtual* screen = CopyScreen(source.GetScreen());
    const CElementVirtual* element = CopyElement(source.GetQMCElement());
    // A source without an error list stays without one; it does not turn into a state with an
    // empty list.
    m_state.PointAtCopies(source.GetErrors() ? &m_errors : nullptr, screen, m_theme.get(), element);
}

// The std::unique_ptr members need complete types when they are destroyed, and this file includes
// the headers that define them.
CDebugPageState::~CDebugPageState() = default;

// Fills m_screen for a classic screen or m_page for a page tree, whichever the object turns out to
// be. For null both casts fail and the result is null.
const CEcranVirtual* CDebugPageState::CopyScreen(const CEcranVirtual* screen)
{
    if (const auto* classic = dynamic_cast<const CEcran*>(screen)) {
        m_screen = std::make_unique<CEcran>(*classic);
        return m_screen.get();
    }
    if (const auto* page = dynamic_cast<const CDOMElement*>(screen))
        m_page = page->CloneTree();
    return m_page.get();
}

const CElementVirtual* CDebugPageState::CopyElement(const CElementVirtual* element)
{
    if (const auto* classic = dynamic_cast<const CElement*>(element)) {
        m_element = std::make_unique<CElement>(*classic);
        // The copied element would otherwise still refer to the source's screen. If the source had
        // no classic screen, m_screen is null here.
        m_element->SetEcran(m_screen.get());
        return m_element.get();
    }
    if (const auto* pageElement = dynamic_cast<const CDOMElement*>(element)) {
        m_pageElement = pageElement->CloneTree();
        // The element is cloned apart from m_page, as a tree of its own, so it gets no parent.
        m_pageElement->SetParent(nullptr);
    }
    return m_pageElement.get();
}

// The pointer is stored before the message is sent, so reports made while the window handles
// Attached already reach it. Passing null switches the reports off.
void CMasqueSaisie::SetDebugWindow(CWnd* window)
{
    m_debugWindow = window;
    if (window)
        window->SendMessage(DebugMessage::Attached);
}

void CMasqueSaisie::SendScriptErrorToDebug(const CString& script, int error, int start, int length) const
{
    // PostCopy checks the window too; testing it here avoids building the record, with its copy of
    // the script, when nobody listens.
    if (m_debugWindow)
        PostCopy(m_debugWindow, DebugMessage::ScriptError, 0, DebugScriptError{script, error, start, length});
}

void CMasqueSaisie::SendInlineScriptErrorToDebug(const CString& caption, int /*error*/, int /*start*/, int /*length*/,
                                                 int position, const CInternetPageState* state) const
{
    if (!m_debugWindow)
        return;
    // The page state is copied, but the interview is passed as a bare pointer, so it must still
    // exist when the window handles the message. The error code and the range within the script
    // are not passed on.
    const DebugInlineScriptError record{this, position, state ? std::make_shared<CDebugPageState>(*state) : nullptr};
    PostCopies(m_debugWindow, DebugMessage::InlineScriptError, caption, record);
}

void CMasqueSaisie::SendRoutingScriptErrorToDebug(const CFiltre& /*routing*/, const CString& script, int error,
                                                  int start, int length) const
{
    SendScriptErrorToDebug(script, error, start, length);
}

void CMasqueSaisie::ReportRoutingScriptFault(const CFiltre& routing, const CString& script, ScriptDialect dialect,
                                             bool needsValue) const
{
    // A blank script counts as no script and is not checked. The trimming is done on a temporary,
    // so the text checked below keeps its leading spaces.
    if (CString(script).Trim().IsEmpty())
        return;
    // FindScriptFault works on this copy, and the same copy is reported, so that the start and
    // length of the fault belong to the text the window receives.
    CString written = script;
    const ScriptFault fault = routing.FindScriptFault(*m_questionnaire, written, dialect, needsValue);
    if (fault.code != ScriptError::None)
        SendRoutingScriptErrorToDebug(routing, written, fault.code, fault.start, fault.length);
}

void CMasqueSaisie::SendRoutingDebugPoint(int position, const CFiltre& routing, DebugBranch branch) const
{
    // SendDebugScriptToDebug reads the position from m_position, so it is changed for the duration
    // of the call. The record takes the number by value, which lets the old position return before
    // the window has read the message.
    const ScopedPosition atRouting(m_position, position);
    SendDebugScriptToDebug(SecondParameter(&routing), static_cast<int64_t>(branch), SecondParameter(this));
}

// The routing and interview arguments are addresses held as integers. Only the small record is
// copied, so the routing and the interview themselves must outlive the posted message.
void CMasqueSaisie::SendDebugScriptToDebug(const int64_t& routing, const int64_t& branch,
                                           const int64_t& interview) const
{
    if (!m_debugWindow)
        return;
    const auto point = std::make_shared<DebugPoint>(DebugPoint{routing, branch, m_position});
    m_debugWindow->PostMessage(DebugMessage::DebugPoint, FirstParameter(point.get()), interview, point);
}

void CMasqueSaisie::SendShortcutErrorInScriptToDebug(const CString& text, const CString& detail) const
{
    PostCopies(m_debugWindow, DebugMessage::ShortcutErrorInScript, text, detail);
}

void CMasqueSaisie::SendShortcutErrorInCaptionToDebug(const CString& name) const
{
    PostCopy(m_debugWindow, DebugMessage::ShortcutErrorInCaption, 0, name);
}

void CMasqueSaisie::SendMissingPropertyToDebug(const CString& name) const
{
    PostCopy(m_debugWindow, DebugMessage::MissingProperty, 0, name);
}

void CMasqueSaisie::SendMissingContentToDebug(const CString& name) const
{
    // This message is sent, not posted: the call waits for the window, so the caller's own text
    // can be passed without a copy.
    if (m_debugWindow)
        m_debugWindow->SendMessage(DebugMessage::MissingContent, 0, SecondParameter(&name));
}

void CMasqueSaisie::SendInfiniteLoopToDebug(const CString& text) const
{
    PostCopy(m_debugWindow, DebugMessage::InfiniteLoop, 0, text);
}

void CMasqueSaisie::SendScriptRunTimeErrorToDebug(const CString& text, int error) const
{
    PostCopy(m_debugWindow, DebugMessage::ScriptRunTimeError, static_cast<WPARAM>(error), text);
}

void CMasqueSaisie::SendInvalidLanguage(const CString& text) const
{
    PostInvalidText(m_debugWindow, DebugInvalidText::Language, text);
}

void CMasqueSaisie::SendInvalidVersion(const CString& text) const
{
    PostInvalidText(m_debugWindow, DebugInvalidText::Version, text);
}

void CMasqueSaisie::SendInvalidQuotaString(const CString& text) const
{
    PostInvalidText(m_debugWindow, DebugInvalidText::QuotaString, text);
}

void CMasqueSaisie::SendODBCErrorStartQueryToDebug(const CString& error, const CString& query) const
{
    PostCopies(m_debugWindow, DebugMessage::QueryError, error, query);
}

void CMasqueSaisie::SendODBCErrorImportToDebug(const CString& error, const CString& query) const
{
    PostCopies(m_debugWindow, DebugMessage::ImportError, error, query);
}

void CMasqueSaisie::SendForcedCompletionError(ForcedCompletionState current, ForcedCompletionState wanted) const
{
    // Both parameters are plain numbers, so this can be posted without anything to keep alive.
    if (m_debugWindow)
        m_debugWindow->PostMessage(DebugMessage::InvalidValue, static_cast<WPARAM>(current),
                                   static_cast<LPARAM>(wanted));
}

void CMasqueSaisie::RunAssert(const CToken& /*method*/, bool passed, const CString& message) const
{
    // Passed and failed assertions are both reported. The call waits for the window, so the
    // address of the message text stays valid while it is read.
    if (m_debugWindow)
        m_debugWindow->SendMessage(DebugMessage::Assert, passed, SecondParameter(&message));
}

}  // namespace velto
