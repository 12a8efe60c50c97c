// The exchange archive: a whole questionnaire in one binary file. The writer and the reader keep the same order.

#include <algorithm>
#include <set>

#include "foundation/archive_version.h"
#include "model/language.h"
#include "model/media_resource.h"
#include "model/question_class.h"
#include "model/revision.h"
#include "model/survey_tag.h"
#include "model/version.h"
#include "platform/file.h"
#include "platform/locale.h"
#include "platform/path.h"
#include "questionnaire/list_helpers.h"
#include "questionnaire/merging_pages.h"
#include "questionnaire/question_helpers.h"
#include "questionnaire/whole_read.h"
#include "quota/quota.h"
#include "routing/filtre.h"
#include "screens/dom_element.h"
#include "screens/ecran.h"
#include "screens/screen_group.h"

namespace velto {
namespace {

using Cause = CArchiveException::Cause;

// The first version that has each block.
constexpr int32_t kWithMessages = 406;
// Gates three lists at once: versions, question classes and revisions, in that order.
constexpr int32_t kWithHistory = 408;
constexpr int32_t kWithScreenGroups = 410;
constexpr int32_t kWithWebOptions = 500;
constexpr int32_t kWithMissingAnswerMessages = 502;
constexpr int32_t kWithTags = 505;
constexpr int32_t kWithQuota = 506;
constexpr int32_t kWithPages = 600;

// A version number is the major version times 100 plus the minor one: 506 stands for major 5,
// minor 6.
constexpr int32_t kMinorVersionsPerMajor = 100;
// As the version argument of Serialize, it selects the document's own GetVersion() for a save. A
// load takes the version from the file instead.
constexpr int32_t kOwnVersion = -1;
constexpr int32_t kNoAgent = -1;

// The count stands before the objects, so `keep` runs twice for each object. It must give the same
// answer both times, or the count would not match what follows it.
template <class List, class Keep>
void WriteObjects(CArchive& archive, const List& objects, Keep keep)
{
    archive.WriteCount(
        static_cast<size_t>(std::ranges::count_if(objects, [&](const auto& object) { return keep(*object); })));
    for (const auto& object : objects) {
        if (keep(*object))
            archive.WriteObject(object.get());
    }
}

// Loads into a separate list and hands it over at the end, so that a throw halfway leaves
// `objects` as it was.
template <class Item>
void ReadObjects(CArchive& archive, CIndexedList<Item>& objects)
{
    typename CIndexedList<Item>::Items loaded;
    archive.SerializeArray(loaded);
    objects.Assign(std::move(loaded));
}

/// Whether the tree below an element ends within `levels`, and within the `steps` that are left for all walks.
bool EndsWithin(const CDOMElement& element, int levels, size_t& steps)
{
    // An element uses up one level itself: with `levels` at 1 a leaf passes, but an element with a
    // child fails.
    if (levels == 0 || steps == 0)
        return false;
    // `steps` is shared by reference, so siblings and later walks draw on the same budget.
    --steps;
    return std::ranges::all_of(element.GetChildren(),
                               [&](const CDOMElement* child) { return EndsWithin(*child, levels - 1, steps); });
}

/// Stored ids can link elements in a circle, or repeat children until a walk over them never ends.
bool AreWalkable(const CIndexedList<CDOMElement>& elements)
{
    // In a proper tree an element is visited once from itself and once from each ancestor, which
    // is at most kMaxNesting visits after the check of the parents below. Three elements in a
    // chain cost 3 + 2 + 1 = 6 steps. The budget is therefore enough for any proper tree, and only
    // repeated children can exhaust it.
    size_t steps = elements.size() * CArchive::kMaxNesting;
    for (const auto& element : elements) {
        const CDOMElement* ancestor = element.get();
        // The element itself counts as the first level. A chain of exactly kMaxNesting elements
        // ends at null and passes; a longer one, or a circle, leaves `ancestor` set.
        for (int level = 0; ancestor && level < CArchive::kMaxNesting; ++level)
            ancestor = ancestor->GetParent();
        if (ancestor || !EndsWithin(*element, CArchive::kMaxNesting, steps))
            return false;
    }
    return true;
}

/// A damaged archive can give two elements one id. The later one is read as new, as the XML reader does with an id that
/// is taken: by that id its links would lead to the earlier one, and to itself once a save has dropped the earlier one.
void UnnumberRepeatedIds(const CIndexedList<CDOMElement>& elements)
{
    std::set<int32_t> seen;
    for (const auto& element : elements) {
        // The first holder keeps its id: 4, 7, 4 becomes 4, 7, 0. The zero marks the element for
        // NumberNewDOMElements. Elements that already have 0 simply keep it.
        if (!seen.insert(element->GetId()).second)
            element->SetId(0);
    }
}

/// Gives the next id to each object without one, after raising the highest id to those that are present.
template <class List, class Object>
void NumberObjects(const List& objects, int32_t& highest, int32_t (Object::*getId)() const,
                   void (Object::*setId)(int32_t))
{
    // The whole list is looked at before the first claim. In a single pass, an object without an
    // id could be given one that a later object already holds.
    for (const auto& object : objects)
        RaiseTo(highest, (*object.*getId)());
    for (const auto& object : objects)
        (*object.*setId)(ClaimId(highest, (*object.*getId)()));
}

// An empty `wanted` means the folder of the questionnaire file itself. A bare file name has no
// folder, so the current directory "." is used.
CString ResourceFolderFor(const CString& path, const CString& wanted)
{
    // The marker is returned untouched, since an added separator would make it differ from the
    // constant it is compared with.
    if (wanted == CMediaResource::kNoResources)
        return wanted;
    const CString folder = wanted.IsEmpty() ? FolderOf(path) : wanted;
    return WithTrailingSeparator(folder.IsEmpty() ? u"." : folder.View());
}

}  // namespace

/// What storing and loading have in common.
class CQuestionnaire::ArchiveTransfer {
protected:
    ArchiveTransfer(CQuestionnaire& document, CArchiveVersion& archive, const CString& resourceFolder)
        : m_document(document), m_archive(archive), m_resourceFolder(resourceFolder)
    {}

    // Asks for the version set on the archive, so it means something only after SetVersion. Both
    // the writer and the reader set it before their first block.
    bool Has(int32_t firstVersion) const { return m_archive.GetVersion() >= firstVersion; }

    // Below version 600 the archive says nothing about the page template, and both fields are left
    // as they are. ChooseDefaultPageTemplate can then fill them.
    void TransferResources()
    {
        m_document.SerializeResource(m_archive, m_resourceFolder);
        if (Has(kWithPages))
            m_archive.Transfer(m_document.m_defaultPageTemplateId, m_document.m_pageInPortal);
    }

    /// Everything between the resources and the highest ids.
    void TransferSettings()
    {
        // The calls work in the direction of the archive, so this one sequence is the layout for
        // saving and loading alike. Moving a block, or changing its first version, makes existing
        // files unreadable.
        TransferLanguages();
        if (Has(kWithMessages))
            TransferMessages();
        if (Has(kWithHistory)) {
            m_archive.SerializeArray(m_document.m_versions);
            m_archive.SerializeArray(m_document.m_questionClasses);
            m_archive.SerializeArray(m_document.m_revisions);
        }
        if (Has(kWithScreenGroups))
            m_archive.SerializeArray(m_document.m_screenGroups);
        if (Has(kWithWebOptions)) {
            m_document.m_internetOptions->Serialize(m_archive);
            ChooseDefaultPageTemplate();
        }
        if (Has(kWithTags))
            m_archive.SerializeArray(m_document.m_tags);
    }

    // The order is part of the format: from version 600 on, the id for page elements sits between
    // the version id and the screen element id, hence the two calls. The highest tag id is not
    // stored; the reader carries it over and raises it from the tags.
    void TransferHighestIds()
    {
        HighestIds& ids = m_document.m_highestIds;
        m_archive.Transfer(ids.settings, ids.question, ids.response, ids.screen, ids.version);
        if (Has(kWithPages))
            m_archive.Transfer(ids.domElement);
        m_archive.Transfer(ids.screenElement, ids.routing, ids.questionClass, ids.resource);
    }

    CQuestionnaire& m_document;
    CArchiveVersion& m_archive;

private:
    void TransferLanguages()
    {
        auto& languages = m_document.m_languages;
        m_archive.SerializeArray(languages);
        // Makes the first language the default if none is marked. TakeIdsFromContent later takes
        // the default language id from that mark; with an empty list it leaves the id alone.
        if (!languages.empty() && std::ranges::none_of(languages, &CLanguage::IsDefault))
            languages.front()->SetDefault(true);
    }

    void TransferMessages()
    {
        // The layout is a count followed by pairs of key and text.
        std::map<int32_t, CString>& messages = m_document.m_errorMessages;
        if (m_archive.IsStoring()) {
            m_archive.WriteCount(messages.size());
            for (const auto& [key, text] : messages)
                m_archive << key << text;
            return;
        }
        for (size_t left = m_archive.ReadCount(sizeof(int32_t)); left > 0; --left) {
            const auto key = m_archive.Read<int32_t>();
            // The map is not emptied here, and a key that occurs twice leads to the same entry
            // both times.
            m_archive >> messages[key];
        }
    }

    // Takes the first page template among the resources if none is chosen yet, which an id of -1
    // stands for. It searches m_resources, so on a load it has to run after TransferResources.
    void ChooseDefaultPageTemplate()
    {
        const auto found =
            std::ranges::find(m_document.m_resources, ResourceType::PageTemplate, &CMediaResource::GetType);
        if (m_document.m_defaultPageTemplateId != -1 || found == m_document.m_resources.end())
            return;
        m_document.m_defaultPageTemplateId = (*found)->GetId();
        m_document.m_pageInPortal = false;
    }

    // Refers to the caller's string. The writer and the reader are temporaries inside Serialize,
    // so the string outlives them.
    const CString& m_resourceFolder;
};

// Puts out version, content, resources, settings, highest ids and quota, the order in which
// ArchiveReader::Read takes them in. A change to one class needs its counterpart in the other.
class CQuestionnaire::ArchiveWriter : ArchiveTransfer {
public:
    ArchiveWriter(CQuestionnaire& document, CArchiveVersion& archive, const CString& resourceFolder)
        : ArchiveTransfer(document, archive, resourceFolder)
    {}

    // `version` may be older than the document's own, and blocks that came later are then left
    // out: 505 writes the tags, but neither the quota nor the pages.
    void Write(int32_t version)
    {
        m_archive << version;
        // Has to come before the first block, because each optional block asks Has.
        m_archive.SetVersion(version);
        m_document.FindResourcesNewIndex();
        WriteContent();
        TransferResources();
        TransferSettings();
        TransferHighestIds();
        if (Has(kWithQuota))
            WriteQuota();
    }

private:
    void WriteContent()
    {
        {
            // The lock covers the question list only and is released before the routings are
            // written.
            const std::lock_guard lock(m_document.m_questionListLock);
            WriteObjects(m_archive, m_document.m_questions, [](const CQuestion&) { return true; });
        }
        WriteObjects(m_archive, m_document.m_routings,
                     [](const CFiltre& routing) { return !routing.IsDeleted() && !routing.IsImplicit(); });
        m_archive.SerializeArray(m_document.m_screens);
        // What stands below a deleted element is hidden with it; written without it, it would come back at the top.
        // Parents that lead in a circle are no tree: the walk stops after as many steps as there are elements, and
        // such an element is written, so that a read refuses the archive.
        if (Has(kWithPages)) {
            const size_t elements = m_document.m_domElements.size();
            WriteObjects(m_archive, m_document.m_domElements, [elements](const CDOMElement& element) {
                const CDOMElement* above = &element;
                for (size_t steps = 0; above && steps <= elements; ++steps, above = above->GetParent()) {
                    if (above->IsDeleted())
                        return false;
                }
                return true;
            });
        }
    }

    void WriteQuota()
    {
        CQuota* quota = m_document.GetAdrQuota();
        // The flag is written even without a quota: 0 alone, or 1 followed by the quota.
        m_archive << int32_t{quota != nullptr};
        // The quota reports failure by its result. The throw turns that into a failed save like
        // any other archive error.
        if (quota && !quota->Serialize(m_archive, CQuota::SerializationType::Questionnaire, kNoAgent))
            m_archive.Throw(Cause::Generic);
    }
};

// Fills the document in stages: first the blocks in file order, then the pointers from parts to
// their owners, then the ids that depend on the whole content. Nothing in this class brings the
// old content back after a throw.
class CQuestionnaire::ArchiveReader : ArchiveTransfer {
public:
    ArchiveReader(CQuestionnaire& document, CArchiveVersion& archive, const CString& resourceFolder)
        : ArchiveTransfer(document, archive, resourceFolder)
    {}

    void Read()
    {
        // The old content goes first, because part of the loading only adds: SerializeResource
        // appends to m_resources.
        m_document.DeleteAllArrays();
        ReadVersion();
        m_document.FindResourcesNewIndex();
        ReadContent();
        TransferResources();
        ReadSettings();
        // All highest ids but the tag's go back to their initial values, so that none of the
        // previous document survives when the file ends before them. This must stand before
        // ReadEnding, which loads the stored ones. What ReadPages raised for page elements is lost
        // here too, and TakeIdsFromContent raises it again.
        m_document.m_highestIds = {.tag = m_document.m_highestIds.tag};
        // Without this, a file that holds no quota would leave the previous one in place.
        m_document.SetQuota(nullptr);
        ReadEnding();
        AttachQuestions();
        AttachScreens();
        // Preparer is handed the whole document, so the routings come after the questions and
        // screens have their owners.
        AttachRoutings();
        TakeIdsFromContent();
        // Needs m_defaultLanguageId, which TakeIdsFromContent has just set.
        MoveMailTextsToDefaultLanguage();
        // The files are written once the whole archive is read, so that a damaged one replaces no file of the folder.
        for (const auto& resource : m_document.m_resources)
            resource->WriteHeldFile();
    }

private:
    void ReadVersion()
    {
        const int32_t version = ReadVersionFromExchangeFormat(m_archive);
        m_document.SetMajorVersion(version / kMinorVersionsPerMajor);
        m_document.SetMinorVersion(version % kMinorVersionsPerMajor);
        m_archive.SetVersion(version);

        int classicMajor = 0;
        int newestMinor = 0;
        GetNewestFileVersion(classicMajor, newestMinor);
        // Only a newer minor version within the newest classic major version is refused here. If
        // the newest were 5 and 6, 507 would be refused, while 600 would pass this test.
        if (m_document.GetMajorVersion() == classicMajor && m_document.GetMinorVersion() > newestMinor) {
            // Set before the throw, because ReadFromExchangeFormat keeps an error text that is
            // already there and would otherwise show the general one of the exception.
            m_document.SetLastError(u"QEX version not compatible");
            m_archive.Throw(Cause::BadSchema);
        }
    }

    void ReadContent()
    {
        {
            const std::lock_guard lock(m_document.m_questionListLock);
            ReadObjects(m_archive, m_document.m_questions);
        }
        ReadObjects(m_archive, m_document.m_routings);
        m_archive.SerializeArray(m_document.m_screens);
        if (Has(kWithPages))
            ReadPages();
    }

    void ReadPages()
    {
        ReadObjects(m_archive, m_document.m_domElements);
        // Comes before the numbering, which gives new ids only to elements whose id is 0.
        UnnumberRepeatedIds(m_document.m_domElements);
        m_document.NumberNewDOMElements();
        // Waits for the numbering, which still changes ids and the parent ids that children hold.
        for (const auto& element : m_document.m_domElements)
            element->ReuniteUnlinkedFamily(&m_document);
        if (!AreWalkable(m_document.m_domElements)) {
            // The elements are dropped before the throw, so that no structure on which a walk
            // might never end stays in the document.
            m_document.DeleteDOMElements();
            m_archive.Throw(Cause::BadIndex);
        }
        for (const auto& element : m_document.m_domElements)
            ClaimMergedQuestions(m_document, *element);
    }

    void ReadSettings()
    {
        TransferSettings();
        if (!Has(kWithMissingAnswerMessages))
            m_document.ApplyCustomErrorMessagesBackcompatibility();
        if (!Has(kWithScreenGroups))
            GroupAllScreens();
    }

    // For files from before version 410: one group with fresh settings takes in all screens. The
    // link is kept on both sides, the group number in the screen and the screen's index in the
    // group, so both calls belong together.
    void GroupAllScreens()
    {
        const int group = m_document.AddScreenGroupFromSettings(std::make_unique<CGenerationSettings>(), true);
        for (int index = 0; index < m_document.GetNbreEcran(); ++index) {
            m_document.GetAdrEcran(index)->SetGroup(group);
            m_document.GetAdrScreenGroup(group)->AddScreen(index);
        }
    }

    /// Older writers stop before the highest ids, or before the quota, so the file may end at either. A file that ends
    /// inside them is cut.
    void ReadEnding()
    {
        if (m_archive.GetBytesLeft() == 0)
            return;
        TransferHighestIds();
        // The bytes left are tested before the flag is read, so that a file that ends right after
        // the highest ids is accepted and simply has no quota.
        if (Has(kWithQuota) && m_archive.GetBytesLeft() != 0 && m_archive.Read<int32_t>() != 0) {
            // The quota stays local until it is read completely; if that fails, the document keeps
            // none.
            auto quota = std::make_unique<CQuota>();
            if (!quota->Serialize(m_archive, CQuota::SerializationType::Questionnaire, kNoAgent))
                m_archive.Throw(Cause::BadIndex);
            m_document.SetQuota(std::move(quota));
        }
        // No writer puts anything after the quota. Bytes there are damage, a quota flag that reads 0 before the quota
        // that it should announce say, and reading past them would drop what they hold.
        if (m_archive.GetBytesLeft() != 0) {
            m_document.SetLastError(u"The file holds bytes after the end of the questionnaire");
            m_archive.Throw(Cause::BadIndex);
        }
    }

    // Responses and semi-open entries hold a plain pointer to their question, which owns neither
    // side. It has to be set again whenever such a part moves to another question object.
    void AttachQuestions()
    {
        for (const auto& question : m_document.m_questions) {
            question->SetQuestionnaire(&m_document);
            ForEachResponse(*question, [&](CModalite& response) { response.SetQuestion(question.get()); });
            for (int index = 0; index < question->GetSemiOpenCount(); ++index)
                question->GetAdrSemiOpen(index)->SetQuestion(question.get());
        }
    }

    void AttachScreens()
    {
        for (const auto& screen : m_document.m_screens) {
            screen->SetQuestionnaire(&m_document);
            for (const auto& element : screen->GetElements())
                element->SetEcran(screen.get());
        }
        // Includes the group that GroupAllScreens may have made, as that ran while the settings
        // were read.
        for (const auto& group : m_document.m_screenGroups)
            group->SetQuestionnaire(&m_document);
    }

    void AttachRoutings()
    {
        for (const auto& routing : m_document.m_routings) {
            routing->SetQuestionnaire(&m_document);
            routing->Preparer(m_document);
        }
    }

    /// The stored highest ids may be missing, or lie below ids that are in use.
    void TakeIdsFromContent()
    {
        CQuestionnaire& d = m_document;
        HighestIds& highest = d.m_highestIds;
        // Takes the getter as a member pointer, so that one lambda serves lists of different
        // types.
        const auto raise = [](int32_t& id, const auto& objects, auto getId) {
            for (const auto& object : objects)
                RaiseTo(id, (*object.*getId)());
        };
        d.RaiseHighestQuestionAndResponseIds();
        raise(highest.version, d.m_versions, &CVersion::GetId);
        raise(highest.tag, d.m_tags, &CSurveyTag::GetId);
        raise(highest.domElement, d.m_domElements, &CDOMElement::GetId);
        raise(highest.screen, d.m_screens, &CEcran::GetCodeEcran);
        raise(highest.settings, d.m_screenGroups, &CScreenGroup::GetGroupID);
        // The revision id is not among the stored highest ids, so it is rebuilt from zero out of
        // the revisions themselves.
        d.m_revisionId = 0;
        raise(d.m_revisionId, d.m_revisions, &CRevision::GetId);
        if (const auto found = std::ranges::find_if(d.m_languages, &CLanguage::IsDefault); found != d.m_languages.end())
            d.m_defaultLanguageId = static_cast<int32_t>((*found)->GetId());

        // Screen elements are numbered across all screens, not per screen, so they are gathered
        // into one list first. The pointers are borrowed; the screens keep the ownership.
        std::vector<CElement*> elements;
        for (const auto& screen : d.m_screens) {
            for (const auto& element : screen->GetElements())
                elements.push_back(element.get());
        }
        NumberObjects(elements, highest.screenElement, &CElement::GetCodeElement, &CElement::SetCodeElement);
        // Like the screen elements above, these objects may come without an id and get one here,
        // whereas the lists further up only raise the highest id.
        NumberObjects(d.m_routings, highest.routing, &CFiltre::GetCodeFiltre, &CFiltre::SetCodeFiltre);
        NumberObjects(d.m_questionClasses, highest.questionClass, &CQuestionClass::GetId, &CQuestionClass::SetId);
        NumberObjects(d.m_resources, highest.resource, &CMediaResource::GetId, &CMediaResource::SetId);
    }

    /// The routings are read before the default language is known.
    void MoveMailTextsToDefaultLanguage()
    {
        // Without a default language there is nowhere to move the texts, and they stay under
        // kNoLanguage.
        if (m_document.m_defaultLanguageId == kNoLanguage)
            return;
        for (const auto& routing : m_document.m_routings) {
            if (routing->GetTypeFiltre() != RoutingType::SendMail)
                continue;
            // Taking the entry out also removes the old key. With a default language of 2, the
            // text under kNoLanguage ends up under 2 and replaces one that is already there;
            // without such an entry nothing changes.
            if (auto text = routing->AccessAllMessages().extract(kNoLanguage))
                routing->AccessAllMessages()[m_document.m_defaultLanguageId] = std::move(text.mapped());
        }
    }
};

// The archive decides the direction. Errors leave as exceptions, which the functions that open the
// archive turn into a result of false.
void CQuestionnaire::Serialize(CArchiveVersion& archive, const CString& resourceFolder, int32_t version)
{
    archive.SetParentObject(this);
    if (archive.IsStoring())
        ArchiveWriter(*this, archive, resourceFolder).Write(version == kOwnVersion ? GetVersion() : version);
    else
        ArchiveReader(*this, archive, resourceFolder).Read();
}

void CQuestionnaire::SerializeResource(CArchiveVersion& archive, const CString& resourceFolder)
{
    if (archive.IsStoring()) {
        // Copies the list of shared pointers, not the resources, so the deleted ones are missing
        // from the file but remain in the document. Filtering first also makes the count agree
        // with what is written.
        auto kept = m_resources;
        std::erase_if(kept, [](const auto& resource) { return resource->IsDeleted(); });
        archive.WriteCount(kept.size());
        for (const auto& resource : kept)
            resource->LoadHoldingFile(archive, resourceFolder);
        return;
    }
    for (size_t left = archive.ReadCount(); left > 0; --left) {
        auto resource = std::make_shared<CMediaResource>();
        // The same call serves both directions. On a load, the files go to the folder only at the
        // end of Read, through WriteHeldFile.
        resource->LoadHoldingFile(archive, resourceFolder);
        m_resources.push_back(std::move(resource));
    }
}

// Moves the archive past the number, so it must be the first read, and happen once.
int32_t CQuestionnaire::ReadVersionFromExchangeFormat(CArchiveVersion& archive)
{
    return archive.Read<int32_t>();
}

bool CQuestionnaire::ReadFromExchangeFormat(const CString& path, const CString& resourceFolder)
{
    return ReadWhole([&] {
        try {
            CFile file(path, CFile::Mode::Read);
            CArchiveVersion archive(&file, CArchive::Mode::Load);
            Serialize(archive, resourceFolder, kOwnVersion);
            // Closed inside the try block, so that an error while closing also counts as a failed
            // read.
            archive.Close();
            return true;
        } catch (const CException& error) {
            // The reader may have named the fault already.
            if (m_lastError.IsEmpty())
                SetLastError(error.GetErrorMessage());
        }
        return false;
    });
}

bool CQuestionnaire::SaveToExchangeFormat(CFile& file, const CString& resourceFolder, int32_t version)
{
    try {
        CArchiveVersion archive(&file, CArchive::Mode::Store);
        Serialize(archive, resourceFolder, version);
        // An error while closing has to make the save fail, so this stands before the result and
        // inside the try block.
        archive.Close();
        return true;
    } catch (const CException& error) {
        SetLastError(error.GetErrorMessage());
    } catch (const std::bad_alloc&) {
        // The result is all that can be said of it.
    }
    return false;
}

// Writes into a replacement file and commits it only after the whole archive has been written and
// closed. On a failed write it returns without the commit.
bool CQuestionnaire::SaveToExchangeFormat(const CString& path, const CString& resourceFolder, int32_t version)
{
    CReplacementFile file(path);
    if (!SaveToExchangeFormat(file, ResourceFolderFor(path, resourceFolder), version))
        return false;
    try {
        file.Commit();
        return true;
    } catch (const CFileException& error) {
        SetLastError(error.GetErrorMessage());
        return false;
    }
}

}  // namespace velto
