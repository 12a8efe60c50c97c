/*
 * Reads and writes a question through functions that serve both directions, with the archive
 * telling which way values go. CQuestion::Serialize sets the sequence: first fields, long and
 * short texts, responses, semi-opens from version 403 on, then the fields tied to later versions.
 * Values are matched by position, so storing and loading must make the same version tests in the
 * same order. After loading, the question hands itself to its semi-opens and works out its
 * response limits.
 */
#include "foundation/archive_version.h"
#include "model/question.h"
#include "questionnaire/questionnaire.h"

namespace velto {
namespace {

// Storing writes a count and then the objects, the layout that SerializeArray reads back on
// loading.
void SerializeResponses(CArchiveVersion& archive, CIndexedList<CModalite>& responses, const CQuestion& question)
{
    if (archive.IsStoring()) {
        archive.WriteCount(responses.size());
        for (const auto& response : responses)
            archive.WriteObject(response.get());
        return;
    }
    std::vector<std::unique_ptr<CModalite>> loaded;
    archive.SerializeArray(loaded);
    // Each response learns its question before the list takes ownership of the loaded objects.
    for (const auto& response : loaded)
        response->SetQuestion(&question);
    responses.Assign(std::move(loaded));
}

void SerializeClosedImportType(CArchiveVersion& archive, ClosedImportType& type)
{
    // Before 502 the field is a yes/no number: ByPosition is stored as 1 and anything else as 0,
    // so ByEntryCode comes back as ByCaption.
    if (archive.GetVersion() >= 502)
        archive.Transfer(type);
    else if (archive.IsStoring())
        archive << int32_t{type == ClosedImportType::ByPosition};
    else
        type = archive.Read<int32_t>() ? ClosedImportType::ByPosition : ClosedImportType::ByCaption;
}

// The layout is a count, then key and text in turn: texts under keys 1 and 2 give 2, 1, text, 2,
// text.
template <class Texts>
void TransferTexts(CArchiveVersion& archive, Texts& texts)
{
    if (archive.IsStoring()) {
        archive << CountOf(texts);
        for (const auto& [key, text] : texts)
            archive << key << text;
        return;
    }
    // Without this, earlier texts would survive under keys that the archive lacks.
    texts.clear();
    for (size_t left = archive.CheckCount(archive.Read<int32_t>()); left > 0; --left) {
        const auto key = archive.Read<int32_t>();
        archive >> texts[key];
    }
}

}  // namespace

void CQuestion::SerializeMapLongString(CArchiveVersion& archive, CaptionMap& texts)
{
    TransferTexts(archive, texts);
}

void CQuestion::SerializeMapLongString(CArchiveVersion& archive, CaptionTexts& texts)
{
    TransferTexts(archive, texts);
}

void CQuestion::Serialize(CArchiveVersion& archive)
{
    if (archive.IsLoading())
        m_listLink.KeyChanged();

    SerializeFirstFields(archive);
    SerializeMapLongString(archive, m_captions.longTexts);
    SerializeMapLongString(archive, m_captions.shortTexts);
    // The responses must be in place before the limits are judged at the end: a maximum of 3
    // counts as fixed with five responses, but not with three.
    SerializeResponses(archive, m_responses, *this);
    if (archive.GetVersion() >= 403 && archive.IsStoring()) {
        std::vector<std::shared_ptr<CSemiOpen>> semiOpens = m_semiOpens.Get();
        archive.SerializeArray(semiOpens);
    } else if (archive.GetVersion() >= 403) {
        archive.SerializeArray(m_semiOpens.Edit());
    }
    SerializeLaterFields(archive);
    if (archive.IsStoring())
        return;

    for (const auto& semiOpen : m_semiOpens.Get())
        semiOpen->SetQuestion(this);
    // Has to run before GetNbMinReponse() is tested below.
    SetMinResponseFromBorneMin();
    // The archive does not say which limits were set explicitly; those that restrict anything must have been.
    if (GetNbMaxReponse() > 0 && GetNbMaxReponse() < GetNbreModalite())
        SetNbMaxResponseFixed(true);
    if (GetNbMinReponse() != 0)
        SetNbMinResponseFixed(true);
}

void CQuestion::SerializeFirstFields(CArchiveVersion& archive)
{
    Core& c = m_core;
    Settings& s = m_settings;
    archive.Transfer(c.codeQuestion, s.shortcut, c.typeElement, c.indent, c.typeQuestion);
    archive.TransferAs<int32_t>(c.nonReponse, c.echelle, c.semiOuverte, c.semiOpenMandatory, c.multiple, c.classe);
    archive.Transfer(c.nbMaxReponse, c.nbreDecimal);
    archive.TransferAs<int32_t>(s.invisibleWhenImported, s.anonymity, c.visible);
    // The placement travels through a copy, which is set back only on loading.
    Placement placement = GetPlacement();
    archive.Transfer(placement.table, placement.loopTable, placement.referenceTable);
    if (archive.IsLoading())
        s.placement.Set(placement);
    archive.TransferAs<int32_t>(s.probabilityQuestion);
    archive.Transfer(c.typeLiaison, s.ordreReponse);
    if (archive.IsStoring())
        archive << GetBorneMinForSave();
    else
        archive >> s.borneMin;
    archive.Transfer(s.borneMax, s.codeQuestionSource, s.maxVisibleResponses);
    archive.TransferAs<int32_t>(c.arret);
    archive.Transfer(c.typeImportation, s.chaineImportation, s.baseImportation);
    SerializeClosedImportType(archive, s.closedImportationType);
    archive.TransferAs<int32_t>(s.quota, s.saved, s.inAnalyse, s.codeBoucleSource, s.developperNiveau, c.tableau);
    archive.Transfer(s.fastFinderBase, s.fastFinderQuery);
    // The last number is shared: levelLink for a loop, uppercase otherwise. The choice relies on
    // the element type, which the first Transfer has already loaded.
    archive.TransferAs<int32_t>(s.fastFinderMustMatch, IsLoop() ? s.levelLink : c.uppercase);
}

void CQuestion::SerializeLaterFields(CArchiveVersion& archive)
{
    Settings& s = m_settings;
    const int32_t version = archive.GetVersion();
    if (version >= 403)
        archive.Transfer(s.dateType);
    // Versions 403 to 405 hold one more string here. It passes through a local, or the fields
    // after it would be read from the wrong place.
    if (CString unused; version >= 403 && version <= 405)
        archive.Transfer(unused);
    if (version >= 404)
        archive.Transfer(s.nrEntry);
    if (version >= 405)
        archive.TransferAs<int32_t>(m_core.recording);
    if (version >= 406)
        archive.Transfer(s.questionClass, s.userData, s.versions);
    if (version >= 409)
        archive.Transfer(s.ivrNumber, s.rotationSeed);
    if (CString additionalTables = GetAdditionalTables(); version >= 501) {
        archive.Transfer(additionalTables);
        if (archive.IsLoading())
            SetAdditionalTables(additionalTables);
    }
    if (version >= 502)
        archive.TransferAs<int32_t>(s.translated);
    if (version >= 503) {
        archive.Transfer(s.incrementQuestionId, s.linkedModalities);
        archive.TransferAs<int16_t>(s.hierarchicalType, s.hierarchicalSeparator, s.hierarchicalDefaultDisplay);
    }
    if (version >= 505) {
        archive.Transfer(s.tags);
        archive.TransferAs<int32_t>(s.system);
    }
    if (CQuestionnaire::IsCompatible506(version))
        archive.TransferAs<int16_t>(s.straightliningType);
    if (version >= 601)
        archive.Transfer(s.semiOpenResponseId);
    if (version >= 603)
        archive.Transfer(s.mergingPageElementId);
}

}  // namespace velto
