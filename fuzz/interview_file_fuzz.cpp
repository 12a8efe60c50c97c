// Reads the input as the stored file of an interview of a small survey. What reads is written to the interview XML,
// saved and read again, and must read the second time; then the interview moves on from where it stood.

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "interview/masque_saisie.h"
#include "platform/file.h"
#include "platform/markup.h"
#include "support/survey_builder.h"

namespace velto {
namespace {

/// An open question, a single choice with an "other" text, a multiple choice, a number, a date and a table loop, with
/// a skip; in English and French.
const CQuestionnaire& Prepared(SurveyBuilder& survey)
{
    survey.Language(SurveyBuilder::kFrench);
    survey.Open(u"Name");
    CQuestion& colour = survey.Single(u"Colour", {u"Red", u"Blue", u"Green"});
    survey.SemiOpen(colour, u"Other", u"ColourOther");
    CQuestion& likes = survey.Multiple(u"Likes", {u"Tea", u"Coffee", u"Milk"});
    survey.Numeric(u"Age", 0, 120);
    survey.Date(u"Born");
    survey.BeginLoop(u"Brands", LoopType::Table, {u"A", u"B"});
    survey.Numeric(u"Score", 0, 10);
    survey.End();
    survey.Routing(RoutingType::DoNotAsk, colour, Has(colour, {1}), &likes);
    return survey.Prepare();
}

/// Shared by the interviews of a run, as a host shares a survey.
const CQuestionnaire& Survey()
{
    static SurveyBuilder survey;
    static const CQuestionnaire& prepared = Prepared(survey);
    return prepared;
}

bool Load(CMasqueSaisie& interview, std::string bytes)
{
    CMemFile file(std::move(bytes));
    return interview.ReadFromFile(file);
}

}  // namespace
}  // namespace velto

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace velto;
    CMasqueSaisie interview(&Survey());
    if (!Load(interview, std::string(reinterpret_cast<const char*>(data), size)) || !interview.IsCreated())
        return 0;
    CMarkup xml;
    interview.ToXml(xml, false);
    CMemFile saved;
    if (!interview.SaveToFile(saved))
        return 0;
    CMasqueSaisie again(&Survey());
    if (!Load(again, saved.Detach()))
        std::abort();  // What was read is lost at its next save.
    std::set<int> executed;
    interview.Avancer(executed, nullptr, true);
    return 0;
}
