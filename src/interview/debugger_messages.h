#pragma once

#include <cstdint>
#include <memory>

#include "interview/entry_error_list.h"
#include "platform/string.h"
#include "web-pages/internet_page_state.h"

namespace velto {

class CDOMElement;
class CEcran;
class CElement;
class CMasqueSaisie;

/// What an interview tells the window of an attached debugger, with the two parameters of each message. A text is a
/// pointer to a CString. Whatever a parameter points to lives while the message is handled, and the receiver frees
/// nothing. Messages are posted unless they say otherwise.
namespace DebugMessage {
enum Id : uint32_t {
    InlineScriptError = 1110,  ///< The caption; a DebugInlineScriptError.
    /// A DebugInvalidText and the text. For a completion that came too late: the state held, and the state wanted.
    InvalidValue = 1111,
    Assert = 1112,                  ///< Sent. Whether it passed; the message.
    ScriptRunTimeError = 1113,      ///< The error code; a text.
    InfiniteLoop = 1114,            ///< 0; the text.
    MissingContent = 1115,          ///< Sent. 0; the name.
    MissingProperty = 1116,         ///< 0; the name.
    DebugPoint = 1117,              ///< A DebugPoint; the interview's address.
    Attached = 1118,                ///< Sent. 0; 0.
    ShortcutErrorInCaption = 1119,  ///< 0; the name.
    ShortcutErrorInScript = 1120,   ///< Two texts.
    ScriptError = 1121,             ///< 0; a DebugScriptError.
    ImportError = 1122,             ///< The error; the query.
    QueryError = 1123,              ///< The error; the query.
    ResourcePath = 1124,            ///< Sent. The path, which the debugger may change; 0.
};
}  // namespace DebugMessage

enum class DebugInvalidText { Language = 0, Version = 1, QuotaString = 2 };

struct DebugPoint {
    int64_t routing;
    int64_t branch;
    int64_t position;
};

struct DebugScriptError {
    CString script;
    int error;
    int start;
    int length;
};

/// A page state with its own copies of what it describes, which outlives the rendering of the page.
class CDebugPageState {
public:
    explicit CDebugPageState(const CInternetPageState& source);
    ~CDebugPageState();

    const CInternetPageState& Get() const { return m_state; }

private:
    const CEcranVirtual* CopyScreen(const CEcranVirtual* screen);
    const CElementVirtual* CopyElement(const CElementVirtual* element);

    CInternetPageState m_state;
    EntryErrorList m_errors;
    std::unique_ptr<CInternetTheme> m_theme;
    std::unique_ptr<CEcran> m_screen;
    std::unique_ptr<CDOMElement> m_page;
    std::unique_ptr<CElement> m_element;
    std::unique_ptr<CDOMElement> m_pageElement;
};

struct DebugInlineScriptError {
    const CMasqueSaisie* interview;
    int position;
    /// Null when the caption was translated outside a page.
    std::shared_ptr<CDebugPageState> pageState;
};

}  // namespace velto
