// The routing that starts a program.

#include <algorithm>

#include "interview/masque_saisie.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/process.h"
#include "routing/filtre.h"
#include "web-pages/masque_ajax_impact.h"

namespace velto {
namespace {

bool LeavesFolder(const CString& part)
{
    return std::ranges::any_of(part, IsPathSeparator) || part.Contains(u"..");
}

/// Whether outside text may stand in the program's path: it may not leave a folder, nor make the whole name, which
/// would be looked up along PATH, where a respondent could pick any program there.
bool MayStart(const CMixedText& program)
{
    if (!program.HasOutsideText())
        return true;
    bool hasAuthorsFolder = false;
    for (int index = 0; index < program.GetLength() && !hasAuthorsFolder; ++index)
        hasAuthorsFolder = !program.IsOutside(index) && IsPathSeparator(program.Text()[index]);
    return hasAuthorsFolder && std::ranges::none_of(program.OutsideParts(), LeavesFolder);
}

}  // namespace

CStringArray CMasqueSaisie::TranslateProgramArguments(CString parameters, int position) const
{
    TransformResourceURLIntoPath(parameters);
    // An answer that is a whole argument stays one when it is empty, so that the others keep their places.
    const TranslateContext context = {
        .position = position, .target = TextTarget::ProgramArgument, .keepsEmptyPlaces = true};
    return TranslateMixed(CMixedText(std::move(parameters)), context).SplitArguments();
}

void CMasqueSaisie::IntegrerStartProgram(int position, const CFiltre& routing, CMasqueAjaxImpact* impact)
{
    if (!m_execQuery)
        return;
    const CMixedText program =
        TranslateWithResourcePaths(routing.GetValueIfTrue(), position, TextTarget::ProgramArgument);
    const CStringArray arguments = TranslateProgramArguments(routing.GetValueIfFalse(), position);

    // The interview goes on alike whether or not the program starts.
    if (MayStart(program)) {
        const CString folder = FolderOf(program.Text());
        StartProgram(program.Text(), arguments, FolderExists(folder) ? folder : CString());
    }
    if (impact)
        impact->AddStartProgram();
}

}  // namespace velto
