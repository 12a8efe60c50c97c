/*
 * Turns the media resource of a screen element into page markup. DisplayMediaResource checks the
 * resource index and hands over to a MediaWriter, which picks the form by resource type: an image
 * tag, an object tag for sound, video or Flash, a scripted movie, or the output of a question
 * control. Texts set on the element take precedence over those of the resource, and both are
 * translated for the same entry. Scripted movies also add to the scripts of the page, whose count
 * supplies their numbers, so a movie must add its script before the next one is numbered.
 */
#include "web-pages/media_markup.h"

#include <span>

#include "design-packages/qmc_control.h"
#include "foundation/static_tools.h"
#include "interview/masque_saisie.h"
#include "model/media_resource.h"
#include "model/question.h"
#include "platform/path.h"
#include "questionnaire/questionnaire.h"
#include "screens/element.h"

namespace velto {
namespace {

/// Question controls of an earlier version are Flash movies.
constexpr int kFirstHtmlControlVersion = 2;

// The extension includes the dot and is compared without regard to case.
struct MimeType {
    std::u16string_view extension;
    std::u16string_view name;
};

// The last row of each table stands for every other extension.
constexpr MimeType kSoundTypes[] = {
    {u".wma", u"audio/x-ms-wma"}, {u".mp3", u"audio/x-mp3"}, {u".wav", u"audio/x-wav"},
    {u".mid", u"audio/x-mid"},    {{}, u"audio/mpeg"},
};
constexpr MimeType kVideoTypes[] = {
    {u".mov", u"video/quicktime"},
    {u".avi", u"video/x-msvideo"},
    {u".wmv", u"video/x-ms-wmv"},
    {{}, u"video/mpeg"},
};
constexpr MimeType kFlashTypes[] = {{{}, u"application/x-shockwave-flash"}};

CString ScriptString(const CString& text)
{
    return CInternetOptions::FormatStringForXHTML(text, false);
}

/// Tells apart the entries of a question that the page shows more than once.
void UpdateShortcutWithIteration(CString& shortcut, int entry, const PageIterations& iterations)
{
    // An entry that is missing from the map or has occurrence 0 keeps its plain shortcut;
    // occurrence 2 adds #index:2.
    const auto found = iterations.occurrences.find(entry);
    if (found != iterations.occurrences.end() && found->second != 0)
        shortcut.AppendFormat(u"#index:%d", found->second);
}

/// Writes the resource of one element.
class MediaWriter {
public:
    // The resource is looked up right here, so the index must be valid before a writer is made. An
    // element without a position of its own, marked by -1, uses the current entry of the page. The
    // URL comes from the interview if there is one, otherwise from the questionnaire.
    MediaWriter(PageRecord& page, const CElement& element)
        : m_page(page),
          m_element(element),
          m_resource(page.questionnaire.GetResource(element.GetResource())),
          m_entry(element.GetPositionSaisie() == -1 ? page.GetCurrentEntry() : element.GetPositionSaisie()),
          m_url(page.interview ? page.interview->GetResourceUrl(element.GetResource())
                               : page.questionnaire.GetResourceUrl(element.GetResource()))
    {}

    MediaMarkup Write()
    {
        switch (m_resource.GetType()) {
        case ResourceType::Image: return {Image()};
        case ResourceType::Sound: return {Player(kSoundTypes, InControl())};
        case ResourceType::Video: return {Player(kVideoTypes, WithVideoSize(InControl()))};
        // With scripts allowed, the movie is started by script when the page loads; otherwise the
        // markup has to carry it alone.
        case ResourceType::Flash: return {m_page.options.IsGenerateVeltoScript() ? ScriptedMovie() : EmbeddedMovie()};
        case ResourceType::Control: return m_resource.GetControl() ? Control(*m_resource.GetControl()) : MediaMarkup{};
        default: return {};
        }
    }

private:
    // The text of the resource is used only when the element's own is empty; the two are never
    // joined.
    CString OwnOrResources(const CString& own, const CString& resources) const
    {
        return m_page.Translate(CMixedText(own.IsEmpty() ? resources : own), m_entry, -1);
    }
    /// The attributes that the author gives the tag of the resource.
    CString InControl() const
    {
        const CString& own = m_element.GetMMInControl();
        return m_page.TranslateAttributes(CMixedText(own.IsEmpty() ? m_resource.GetInControl() : own), m_entry, -1);
    }
    CString After() const { return OwnOrResources(m_element.GetMMAfter(), m_resource.GetAdditionalParams()); }

    CString FindMimeType(std::span<const MimeType> types) const
    {
        // A type set on the resource wins over the tables.
        if (!m_resource.GetMimeType().IsEmpty())
            return m_resource.GetMimeType();
        const CString extension = ExtensionOf(m_resource.GetPath());
        for (const MimeType& type : types) {
            if (EqualsNoCase(type.extension, extension))
                return type.name;
        }
        // Reached when no extension matches; it relies on the table not being empty and on its
        // last row being the general type.
        return types.back().name;
    }

    CString Image() const
    {
        // Translated in a statement of its own, so that it comes before After(); as arguments of
        // one call, their order would not be fixed.
        const CString inControl = InControl();
        return Formatted(u"<img src=\"%s\" alt=\"%s\" %s />%s", m_url,
                         CStaticTools::MakeHtmlProof(m_resource.GetName()), inControl, After());
    }

    CString WithVideoSize(const CString& inControl) const
    {
        // Adds only the sizes that the attributes do not mention. For an element of 320 by 240
        // pixels, attributes that name only a width keep it and gain a height of 240px.
        CString sized = inControl;
        if (FindNoCase(inControl, u"height") < 0)
            sized.AppendFormat(u" style=\"height:%dpx\"", m_element.GetPosition().GetHeightInPixels());
        if (FindNoCase(inControl, u"width") < 0)
            sized += GetHTMLAttr(u"width", m_element.GetPosition().GetWidthInPixels());
        return sized;
    }

    // The link inside the object is what a browser shows when it cannot play the sound or video
    // itself.
    CString Player(std::span<const MimeType> types, const CString& inControl) const
    {
        return Formatted(
            u"<object data=\"%s\" %s><param name=\"src\" value=\"%s\" /><param name=\"type\" value=\"%s\" />"
            u"<param name=\"autostart\" value=\"%s\" />%s<a href=\"%s\">%s</a></object>",
            m_url, inControl, m_url, FindMimeType(types), ScriptBoolean(m_element.IsStartOnLoad()), After(), m_url,
            m_resource.GetName());
    }

    // The form without script. Here the inner link leads to the Flash download and not to the
    // resource.
    CString EmbeddedMovie() const
    {
        const CString inControl = InControl();
        return Formatted(u"<object data=\"%s\" type=\"%s\" %s><param name=\"movie\" value=\"%s\" />%s"
                         u"<a href=\"%s\">%s</a></object>",
                         m_url, FindMimeType(kFlashTypes), inControl, m_url, After(),
                         CInternetOptions::GetFlashDownloadUrl(), m_resource.GetName());
    }

    /// What the script that starts a Flash movie is made of. The texts are script.
    struct Movie {
        int number;
        int32_t width;
        int32_t height;
        CString variables = {};
        CString parameters = {};
    };

    Movie NextMovie() const
    {
        const CRectDouble& position = m_element.GetPosition();
        // With two scripts on the page the movie gets number 3. The number stays free only until a
        // script is added, so AddMovie has to follow before another movie is numbered. The size
        // starts as that of the element.
        return {CountOf(m_page.scripts) + 1, position.GetWidthInPixels(), position.GetHeightInPixels()};
    }

    CString Shortcut() const
    {
        // Only a code above 0 is looked up, and the result may still be null; in both cases the
        // script gets an empty shortcut.
        const CQuestion* question = m_element.GetCodeQuestion() > 0 ? m_page.FindQuestion(m_element) : nullptr;
        if (!question)
            return {};
        CString shortcut = question->GetShortcut();
        UpdateShortcutWithIteration(shortcut, m_element.GetPositionSaisie(), m_page.iterations);
        return shortcut;
    }

    /// Gives the page the script that starts the movie, and the caller the element in which it plays.
    CString AddMovie(const Movie& movie, const CString& creation, const CString& inControl)
    {
        const int number = movie.number;
        // The number keeps the names of several movies on one page apart. Each script saves the
        // load handler it finds and calls it before starting its own movie, so the movies start in
        // the order in which they were added. The creation text must end inside an open
        // createFlash call, because the template adds the last three arguments and the closing
        // parenthesis.
        m_page.scripts.push_back(Formatted(u"\t\tvar oldonload%d=window.onload;\r\n"
                                           u"\t\twindow.onload=function(){ oldonload%d(); loadFlash%d();}\r\n"
                                           u"\t\tfunction loadFlash%d(){\r\n"
                                           u"\t\t  var additionalFlashVars={%s};\r\n"
                                           u"\t\t  var additionalParam={%s};\r\n"
                                           u"\t\t  var additionalAttributes={};\r\n"
                                           u"\t\t  var nWidth=%d;\r\n"
                                           u"\t\t  var nHeight=%d;\r\n"
                                           u"\t\t  var strShortcut='%s';\r\n"
                                           u"\t\t  %s,additionalFlashVars,additionalParam,additionalAttributes);\r\n"
                                           u"\t\t}\r\n",
                                           number, number, number, number, movie.variables, movie.parameters,
                                           movie.width, movie.height, ScriptString(Shortcut()), creation));
        return Formatted(u"<div id=\"flashObj%d\" %s ></div>", number, inControl);
    }

    CString ScriptedMovie()
    {
        const Movie movie = NextMovie();
        const CString inControl = InControl();
        // The text after the movie is written in the script that starts it, and is read as a script there.
        const CString after = m_page.TranslateScript(
            CMixedText(m_element.GetMMAfter().IsEmpty() ? m_resource.GetAdditionalParams() : m_element.GetMMAfter()),
            m_entry);
        // The author's script stands before the call and after the declarations of sizes, shortcut
        // and additional objects, so it can change them before createFlash reads them. The call is
        // left open for AddMovie to complete.
        const CString creation =
            Formatted(u"%s\r\n\t\t  VeltoFlashUtil.createFlash('flashObj%d' , strShortcut, '%s', nWidth, nHeight",
                      after, movie.number, ScriptString(m_url));
        return AddMovie(movie, creation, inControl);
    }

    void ReadSize(const CString& value, int entry, int32_t& size) const
    {
        // The size keeps its earlier value when the text is no whole number or is negative; 0 is
        // accepted.
        if (int32_t number = 0; CStaticTools::EstLong(m_page.TranslatePlain(value, entry), number) && number >= 0)
            size = number;
    }

    // Appends one member to the object literal that AddMovie puts between braces, with a comma
    // before each member but the first.
    void AddVariable(Movie& movie, const CString& name, const CString& value) const
    {
        CString text = m_page.TranslatePlain(value, m_entry);
        // A line break would end the string literal in the script, so it becomes a space.
        if (m_page.interview) {
            text.Replace(u'\r', u' ');
            text.Replace(u'\n', u' ');
        }
        if (!movie.variables.IsEmpty())
            movie.variables += u',';
        // If escaping changes nothing, the value is written as a plain string. Otherwise it is
        // wrapped in encodeURIComponent, which encodes it in the browser after the script has read
        // the escapes.
        const CString escaped = ScriptString(text);
        movie.variables.AppendFormat(escaped == text ? u"%s:\"%s\"" : u"%s:encodeURIComponent(\"%s\")", name, escaped);
    }

    // Builds the movie from the control's properties: two of them set the size, and the others
    // become variables of the movie.
    CString FlashControl(const CQmcControl& control)
    {
        Movie movie = NextMovie();
        movie.parameters = u"allowscriptaccess:'always',wmode:'transparent'";
        std::map<CString, CString> overrides;
        m_element.GetQMCProperties(overrides);
        // The loop runs over the properties of the control, so an element's value for an id that
        // the control lacks has no effect.
        for (const auto& property : control.GetProperties()) {
            const auto own = overrides.find(property.GetID());
            // A value found on the element counts even when it is empty; the default is used only
            // if the element has no entry for the id.
            const CString& value = own == overrides.end() ? property.GetDefaultValue() : own->second;
            if (EqualsNoCase(property.GetID(), u"VeltoWidth"))
                ReadSize(value, m_element.GetPositionSaisie(), movie.width);
            else if (EqualsNoCase(property.GetID(), u"VeltoHeight"))
                ReadSize(value, m_entry, movie.height);
            else
                AddVariable(movie, property.GetID(), value);
        }
        // Left open like the call in ScriptedMovie, so that AddMovie can append the remaining
        // arguments.
        const CString creation = Formatted(u"VeltoFlashUtil.createFlash('flashObj%d',strShortcut,'%s',nWidth,nHeight",
                                           movie.number, ScriptString(m_url));
        return AddMovie(movie, creation, {});
    }

    MediaMarkup Control(const CQmcControl& control)
    {
        if (control.GetQMCVersion() < kFirstHtmlControlVersion) {
            // An old control has no form without script, so nothing is shown when scripts are off.
            if (!m_page.options.IsGenerateVeltoScript())
                return {};
            return {FlashControl(control), control.IsShowControl()};
        }
        // A newer control is run against the interview, so without one there is nothing to run.
        if (!m_page.interview)
            return {};
        MediaMarkup markup;
        CString output;
        const CInternetPageState state(m_page.state, &m_element);
        // The control writes its body into the markup, but its head and foot parts go directly
        // into the page.
        const QmcErrorType result = CQmcControl::Run(&control, {}, *m_page.interview, m_entry, output, m_page.head,
                                                     markup.html, m_page.foot, markup.ownControlWanted, state);
        // Whatever a failed run put into the markup is dropped, and the element stays empty.
        return result == QmcErrorType::Success ? markup : MediaMarkup{};
    }

    // The page and the element are held by reference, so both must outlive the writer, which lives
    // for one call of DisplayMediaResource.
    PageRecord& m_page;
    const CElement& m_element;
    const CMediaResource& m_resource;
    const int m_entry;
    const CString m_url;
};

}  // namespace

MediaMarkup DisplayMediaResource(PageRecord& page, const CElement& element)
{
    // Must come before the writer is made, since its constructor already fetches the resource. An
    // element without a valid resource gives empty markup.
    if (!IsValidIndex(page.questionnaire.AccessResources(), element.GetResource()))
        return {};
    return MediaWriter(page, element).Write();
}

}  // namespace velto
