#include <gmock/gmock.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <tuple>
#include <utility>

#include "foundation/static_tools.h"
#include "platform/encoding.h"
#include "storage/single/db_structure_single.h"
#include "support/interview_walker.h"
#include "support/printers.h"
#include "support/survey_builder.h"
#include "support/test_database.h"

namespace velto {
namespace {

/// 1 and 2 are the survey's data and anonymity keys, 9 and 8 wrong ones; 0 stands for no key, and kBrokenKey for one
/// that cannot be opened, since it is too short.
constexpr uint8_t kDataKey = 1;
constexpr uint8_t kAnonymityKey = 2;
constexpr uint8_t kBrokenKey = 16;
constexpr uint8_t kEveryKey[] = {1, 2, 8, 9};

std::shared_ptr<CEncryptionKey> Key(uint8_t byte)
{
    if (byte == 0)
        return nullptr;
    const CByteArray bytes = byte == kBrokenKey ? CByteArray(16, kDataKey) : CByteArray(32, byte);
    return std::make_shared<CEncryptionKey>(bytes, CEncryptionKey::NoPEM);
}

/// The seeds that the suite draws, or those of VELTO_STORE_KEY_SEEDS ("first-last") for longer runs.
std::pair<uint32_t, uint32_t> Seeds()
{
    std::pair<uint32_t, uint32_t> seeds{1, 12};
    if (const char* const range = std::getenv("VELTO_STORE_KEY_SEEDS")) {
        unsigned first = 0;
        unsigned last = 0;
        const int read = std::sscanf(range, "%u-%u", &first, &last);
        if (read >= 1 && first >= 1)
            seeds = {first, read == 2 && last >= first ? last : first};
    }
    return seeds;
}

/// A stored value by its place: interview, question and order. The interview's address has the question kAddress.
using Place = std::tuple<int32_t, int32_t, int32_t>;
constexpr int32_t kAddress = -1;

struct Stored {
    bool anonymous = false;
    CByteArray encrypted;
    CString clear;  ///< The clear columns, as Shown gives a value.

    bool operator==(const Stored&) const = default;
};
using Contents = std::map<Place, Stored>;

CString Shown(const AnswerValue& value)
{
    if (const auto* id = std::get_if<int32_t>(&value))
        return Formatted(u"c%ld", *id);
    if (const auto* number = std::get_if<double>(&value))
        return CStaticTools::FormatDoubleAsEnglish(u"n%0.6f", *number);
    return u"t" + std::get<CString>(value);
}

/// Every value of a store's two tables, as stored.
Contents ContentsOf(CADOConnection& connection, const CDBStructureSingle& store)
{
    Contents contents;
    CRowset rows(connection.Execute(
        Formatted(u"SELECT InterviewID,QuestionID,DataOrder,COALESCE(AnonymizationType,0),EncryptedData,ClosedData,"
                  u"NumericData,OpenData FROM [%s]",
                  store.GetDataTableName())));
    for (; !rows.IsEOF(); rows.MoveNext()) {
        Stored value{.anonymous = rows.GetValue(3).GetInteger() != 0};
        CStaticTools::VariantToByteArray(rows.GetValue(4), value.encrypted);
        if (!rows.GetValue(5).IsNullOrEmpty())
            value.clear = Shown(static_cast<int32_t>(rows.GetValue(5).GetInteger()));
        else if (!rows.GetValue(6).IsNullOrEmpty())
            value.clear = Shown(rows.GetValue(6).GetDouble());
        else if (!rows.GetValue(7).IsNullOrEmpty())
            value.clear = Shown(rows.GetValue(7).GetText());
        const auto number = [&](int field) { return static_cast<int32_t>(rows.GetValue(field).GetInteger()); };
        contents[{number(0), number(1), number(2)}] = value;
    }
    CRowset interviews(connection.Execute(
        Formatted(u"SELECT InterviewID,IPAddressEncrypted FROM [%s]", store.GetInterviewTableName())));
    for (; !interviews.IsEOF(); interviews.MoveNext()) {
        Stored address{.anonymous = true};
        CStaticTools::VariantToByteArray(interviews.GetValue(1), address.encrypted);
        contents[{static_cast<int32_t>(interviews.GetValue(0).GetInteger()), kAddress, 0}] = address;
    }
    return contents;
}

/// Opens a value with one key, whichever kind of key it is stored under.
const AnswerKeys& OnlyKey(uint8_t byte)
{
    static const auto keys = [] {
        std::map<uint8_t, AnswerKeys> made;
        for (const uint8_t each : kEveryKey) {
            made[each].data = std::make_shared<CEncryption>();
            made[each].data->Initialize(*Key(each), true, true);
        }
        return made;
    }();
    return keys.at(byte);
}

/// The drawn key that opens the value, 0 for a clear one, or none.
std::optional<uint8_t> KeyOf(const Stored& stored)
{
    if (stored.encrypted.empty())
        return 0;
    for (const uint8_t byte : kEveryKey) {
        if (OnlyKey(byte).Decrypt(stored.encrypted, false))
            return byte;
    }
    return std::nullopt;
}

/// What the value is, under whichever drawn key opens it; an address that is not stored is empty.
CString ValueOf(const Place& place, const Stored& stored)
{
    if (stored.encrypted.empty())
        return std::get<1>(place) == kAddress ? CString(u"t") : stored.clear;
    const auto key = KeyOf(stored);
    return key ? Shown(*OnlyKey(*key).Decrypt(stored.encrypted, false)) : CString(u"opened by no key");
}

/// The values that this store cannot open, with whether it was given their kind of key (a wrong one, or one that
/// cannot be opened).
std::map<Place, bool> UnreadableBy(const CDBStructureSingle& store, const Contents& contents)
{
    const AnswerKeys keys{.data = store.GetEncryption(false), .anonymity = store.GetEncryption(true)};
    std::map<Place, bool> unreadable;
    for (const auto& [place, stored] : contents) {
        if (!stored.encrypted.empty() && !keys.Decrypt(stored.encrypted, stored.anonymous))
            unreadable[place] = keys.Has(stored.anonymous);
    }
    return unreadable;
}

CString Answers(InterviewWalker& walk, const std::set<CString>& unread = {})
{
    CString answers;
    for (int position = 0; position < walk->GetNbreReponse(); ++position) {
        if (const CReponse& entry = walk->GetReponse(position);
            entry.EstTypeReponseAvecInformation() && !unread.contains(walk.Name(position)))
            answers += walk.Name(position) + u'=' + entry.GetReponse() + u' ';
    }
    return answers;
}

class StoredKeys : public OnEachEngine {
protected:
    using Walk = std::shared_ptr<InterviewWalker>;

    /// What the last write that went through gave an interview.
    struct Written {
        Walk walk;
        CString address;
        Walk read;                     ///< What a store read of it last, to be written back.
        std::set<Place> unreadByRead;  ///< The values that that read left unread, for want of their key.
    };

    struct Drawn {
        std::unique_ptr<CDBStructureSingle> store;
        CString keys;  ///< For the trace.
    };

    int Draw(int count) { return static_cast<int>(m_random() % static_cast<uint32_t>(count)); }

    /// Mostly the right key, else a wrong one, the other kind's, none or one that cannot be opened.
    uint8_t DrawKey(uint8_t right, uint8_t wrong, uint8_t other)
    {
        const uint8_t choices[] = {right, right, wrong, other, 0, kBrokenKey};
        return choices[Draw(6)];
    }

    void DrawSettings(CDBStructureSingle& store, CString& trace)
    {
        const bool all = Draw(2) == 0;
        std::set<int32_t> excepted;
        if (Draw(4) == 0)
            excepted.insert(m_ids[static_cast<size_t>(Draw(static_cast<int>(m_ids.size())))]);
        store.SetEncryptionSettings(all, excepted);
        trace += Formatted(u" all=%d except=%d", int{all}, excepted.empty() ? 0 : *excepted.begin());
    }

    void NewStore(Drawn& drawn)
    {
        const uint8_t data = DrawKey(kDataKey, 9, kAnonymityKey);
        const uint8_t anonymity = DrawKey(kAnonymityKey, 8, kDataKey);
        drawn.store = std::make_unique<CDBStructureSingle>(m_connection, m_surveyId);
        drawn.store->SetEncryptionKeys(Key(data), Key(anonymity));
        drawn.keys = Formatted(u"keys %d,%d", data, anonymity);
        DrawSettings(*drawn.store, drawn.keys);
    }

    void BuildSurvey()
    {
        const int count = 3 + Draw(3);
        // Without anonymised answers the address is the only value under the anonymity key.
        const bool anonymised = Draw(2) == 0;
        for (int i = 0; i < count; ++i) {
            const CString name = Formatted(u"Q%d", i + 1);
            CQuestion* question = nullptr;
            switch (Draw(4)) {
            case 0: question = &m_survey->Single(name, {u"A", u"B", u"C"}); break;
            case 1: question = &m_survey->Multiple(name, {u"A", u"B", u"C"}); break;
            case 2: question = &m_survey->Numeric(name); break;
            default: question = &m_survey->Open(name); break;
            }
            if (anonymised && Draw(2) == 0)
                question->SetAnonymity(AnonymityType::Anonymous);
            m_questions.push_back(question);
            m_ids.push_back(question->GetCodeQuestion());
            m_names[question->GetCodeQuestion()] = name;
        }
        m_survey->Screens();
        m_survey->Prepare();
    }

    const CQuestion& QuestionOf(int32_t id) const
    {
        return **std::ranges::find(m_questions, id, &CQuestion::GetCodeQuestion);
    }

    Walk DrawInterview()
    {
        static const CString texts[] = {u"plain", u"it's; 0x41 N'é' -- [x] \"中\"", u"a@example.org", u"😀"};
        static const CString multiples[] = {u"1;3", u"2", u"1;2;3"};
        static const CString addresses[] = {u"192.0.2.1", u"2001:db8::7", u""};
        auto walk = std::make_shared<InterviewWalker>(m_survey->Get(), 77);
        for (const CQuestion* question : m_questions) {
            if (question->EstOuverte())
                walk->Answer(texts[Draw(4)]);
            else if (question->EstNumeriqueLibre())
                walk->Answer(Formatted(u"%d", Draw(100)));
            else if (question->EstMultiple())
                walk->Answer(multiples[Draw(3)]);
            else
                walk->Answer(Formatted(u"%d", 1 + Draw(3)));
        }
        (*walk)->SetIPAddress(addresses[Draw(3)]);
        return walk;
    }

    bool Write(CDBStructureSingle& store, InterviewWalker& walk, int32_t& key, bool listed)
    {
        if (!listed)
            return store.WriteMasque(m_survey->Get(), walk.Interview(), key, 5, 6, false, true, nullptr);
        std::vector<std::unique_ptr<CSemiOpen>> semiOpens;
        const CDWordArray tables{1};
        return store.WriteMasque(std::as_const(m_survey->Get()), walk.Interview(), key, 5, 6, true, true, semiOpens,
                                 &tables);
    }

    /// Every value of every interview is what its last write gave, under the key that last stored it.
    void ExpectTheWrittenValues(const CString& trace)
    {
        std::map<Place, CString> expected;
        for (const auto& [place, stored] : ContentsOf(*m_shadowConnection, *m_shadow)) {
            if (std::get<1>(place) != kAddress)
                expected[place] = stored.clear;
        }
        for (const auto& [key, written] : m_written)
            expected[{key, kAddress, 0}] = u"t" + written.address;
        std::map<Place, CString> stored;
        for (const auto& [place, value] : ContentsOf(*m_connection, *m_stores[0].store))
            stored[place] = ValueOf(place, value);
        EXPECT_EQ(stored, expected) << trace;
    }

    /// Reads each interview with the keys that its values are under, where they are under one of each kind. Gives the
    /// number of the others, which a conversion by a store with other keys than a write's left under two of a kind.
    int ExpectEachInterviewReadsWhole(const CString& trace)
    {
        int mixed = 0;
        const Contents contents = ContentsOf(*m_connection, *m_stores[0].store);
        for (const auto& [key, written] : m_written) {
            std::set<uint8_t> keys[2];
            for (const auto& [place, stored] : contents) {
                if (std::get<0>(place) == key && !stored.encrypted.empty())
                    keys[stored.anonymous].insert(KeyOf(stored).value_or(0));
            }
            if (keys[0].size() > 1 || keys[1].size() > 1) {
                ++mixed;
                continue;
            }
            CDBStructureSingle store(m_connection, m_surveyId);
            store.SetEncryptionKeys(Key(keys[0].empty() ? kDataKey : *keys[0].begin()),
                                    Key(keys[1].empty() ? kAnonymityKey : *keys[1].begin()));
            InterviewWalker read(m_survey->Get());
            EXPECT_TRUE(store.ReadMasque(read.Interview(), key, true))
                << testing::PrintToString(store.GetLastError()) << trace;
            EXPECT_EQ(Answers(read), Answers(*written.walk)) << key << trace;
            EXPECT_EQ(read->GetIPAddress(), written.address) << key << trace;
        }
        return mixed;
    }

    /// What an operation did, for the checks after it.
    struct Outcome {
        bool done = true;
        int32_t interview = 0;  ///< The stored interview that a read or a write was about.
        /// For a conversion: whether a value of a question is in the form that the conversion gives.
        std::function<bool(int32_t question, const Stored&)> converted;
        /// For a write of what a store read: the values that the read left unread, for want of their key.
        std::set<Place> unreadByReader;
    };

    bool HasAnonymityKey(const CDBStructureSingle& store) const
    {
        return store.GetEncryption(true) && store.GetEncryption(true)->IsInitialized();
    }

    int32_t DrawStoredInterview()
    {
        auto chosen = m_written.begin();
        std::advance(chosen, Draw(static_cast<int>(m_written.size())));
        return chosen->first;
    }

    /// A new interview, or another one or what a store read written over a stored interview.
    /// A new interview, or another one or what a store read written over a stored interview; with `back`, what a store
    /// read of that one.
    Outcome WriteInterview(CDBStructureSingle& store, bool over, CString& trace, int32_t back = 0)
    {
        Outcome outcome{.interview = back ? back : over ? DrawStoredInterview() : 0};
        Written* written = outcome.interview ? &m_written[outcome.interview] : nullptr;
        const bool again = written && written->read && (back || Draw(3) != 0);
        const Walk walk = again ? written->read : DrawInterview();
        const bool listed = Draw(2) == 0;
        int32_t key = outcome.interview;
        if (again)
            outcome.unreadByReader = written->unreadByRead;
        outcome.done = Write(store, *walk, key, listed);
        trace += over ? Formatted(u"write %s over %d", again ? u"what was read" : u"another", key)
                      : Formatted(u"write new %d", key);
        if (outcome.done) {
            int32_t shadowKey = key;
            EXPECT_TRUE(Write(*m_shadow, *walk, shadowKey, listed)) << trace;
            if (!written) {
                written = &m_written[key];
                written->address.Empty();
            }
            written->walk = walk;
            // Without a key that opens, the address is not written.
            if (HasAnonymityKey(store))
                written->address = (*walk)->GetIPAddress();
        }
        return outcome;
    }

    Outcome ReadInterview(CDBStructureSingle& store, const std::map<Place, bool>& unreadable, CString& trace)
    {
        Outcome outcome{.interview = DrawStoredInterview()};
        Written& written = m_written[outcome.interview];
        auto walk = std::make_shared<InterviewWalker>(m_survey->Get());
        // Also through the reading of chosen answers, which hosts call.
        const bool chosen = Draw(4) == 0;
        if (chosen) {
            CStringArray shortcuts;
            for (const auto& [id, name] : m_names)
                shortcuts.push_back(name);
            CStringArray answers;
            outcome.done = store.ReadInterviewResponses(m_survey->Get(), outcome.interview, shortcuts, answers);
        } else {
            outcome.done = store.ReadMasque(walk->Interview(), outcome.interview, true);
        }
        trace += Formatted(u"read %d%s", outcome.interview, chosen ? u" by shortcuts" : u"");

        bool wrongKey = false;
        std::set<CString> unread;
        std::set<Place> unreadPlaces;
        bool addressUnread = false;
        for (const auto& [place, holdsItsKind] : unreadable) {
            if (std::get<0>(place) != outcome.interview)
                continue;
            wrongKey = wrongKey || holdsItsKind;
            unreadPlaces.insert(place);
            if (std::get<1>(place) == kAddress)
                addressUnread = true;
            else
                unread.insert(m_names[std::get<1>(place)]);
        }
        // A value that is not stored under the key that the store was given for it fails the read; one whose key the
        // store lacks reads as unanswered.
        EXPECT_EQ(outcome.done, !wrongKey) << trace;
        if (outcome.done && !chosen) {
            EXPECT_EQ(Answers(*walk), Answers(*written.walk, unread)) << trace;
            EXPECT_EQ((*walk)->GetIPAddress(), addressUnread ? CString() : written.address) << trace;
            written.read = walk;
            written.unreadByRead = unreadPlaces;
            // Often what a read left unread for want of a key is written back next by a store that has the key: the
            // same store given it since, or the other one.
            if (!unreadPlaces.empty() && Draw(2) == 0)
                m_writeBack = WriteBack{.writer = static_cast<size_t>(Draw(2)), .interview = outcome.interview};
        }
        return outcome;
    }

    /// Nothing when the drawn change of the questionnaire leaves the stored rows alone.
    std::optional<Outcome> Convert(CDBStructureSingle& store, CString& trace)
    {
        const CQuestion& question = *m_questions[static_cast<size_t>(Draw(static_cast<int>(m_questions.size())))];
        const int32_t id = question.GetCodeQuestion();
        // A value that tells nothing, a "don't know" or an empty text, is never encrypted.
        const auto encrypted = [](const Stored& stored) {
            return !stored.encrypted.empty() || stored.clear == u"c-1" || stored.clear == u"t";
        };
        const auto protects = [&store, this](int32_t of) { return store.IsQuestionDataEncrypted(QuestionOf(of)); };
        const auto marked = [this](int32_t of, const Stored& stored) {
            return QuestionOf(of).GetAnonymity() == AnonymityType::None || stored.anonymous;
        };
        Outcome outcome;
        switch (Draw(6)) {
        case 0: {
            const bool all = Draw(2) == 0;
            outcome.done = store.UpdateEncryptionSettings(m_survey->Get(), all, {});
            trace += Formatted(u"settings all=%d", int{all});
            outcome.converted = [=](int32_t of, const Stored& stored) {
                return protects(of) ? encrypted(stored) : stored.encrypted.empty();
            };
            break;
        }
        case 1:
            outcome.done = store.EncryptQuestionData(m_survey->Get());
            trace += u"encrypt all";
            outcome.converted = [=](int32_t of, const Stored& stored) { return !protects(of) || encrypted(stored); };
            break;
        case 2:
            outcome.done = store.EncryptQuestionData(question);
            trace += Formatted(u"encrypt %d", id);
            outcome.converted = [=](int32_t of, const Stored& stored) { return of != id || encrypted(stored); };
            break;
        case 3:
            outcome.done = store.DecryptQuestionData(question);
            trace += Formatted(u"decrypt %d", id);
            outcome.converted = [=](int32_t of, const Stored& stored) { return of != id || stored.encrypted.empty(); };
            break;
        case 4:
            outcome.done = store.MarkAnonymizedQuestions(m_survey->Get());
            trace += u"mark";
            outcome.converted = marked;
            break;
        default: {
            CQuestion& changed = *m_questions[static_cast<size_t>(Draw(static_cast<int>(m_questions.size())))];
            const bool anonymous = changed.GetAnonymity() == AnonymityType::None;
            changed.SetAnonymity(anonymous ? AnonymityType::Anonymous : AnonymityType::None);
            trace += Formatted(u"question %d anonymous=%d", changed.GetCodeQuestion(), int{anonymous});
            if (!anonymous)
                return std::nullopt;
            // As a host does once a question is anonymised.
            outcome.done = store.MarkAnonymizedQuestions(m_survey->Get());
            trace += u", mark";
            outcome.converted = marked;
        }
        }
        return outcome;
    }

    void ExpectNothingUnreadableWrittenAway(const CDBStructureSingle& store, const Contents& before,
                                            const std::map<Place, bool>& unreadable, const Outcome& outcome,
                                            const CString& trace)
    {
        const Contents after = ContentsOf(*m_connection, store);
        // What a write of a store's read would replace: the values that that read could not open, whichever store
        // writes and whatever keys it holds now. An address that is not stored, or that the writer keeps for want of
        // the key, is not.
        std::set<Place> unreadByReader;
        for (const Place& place : outcome.unreadByReader) {
            const auto stored = before.find(place);
            if (stored != before.end() &&
                (std::get<1>(place) != kAddress || (!stored->second.encrypted.empty() && store.GetEncryption(true))))
                unreadByReader.insert(place);
        }
        if (!outcome.done) {
            EXPECT_TRUE(after == before) << "a refused operation changed stored values" << trace;
        } else {
            for (const auto& [place, holdsItsKind] : unreadable) {
                const auto now = after.find(place);
                EXPECT_TRUE(now != after.end() && now->second == before.at(place))
                    << "a value that the store could not open was changed: " << std::get<0>(place) << ','
                    << std::get<1>(place) << ',' << std::get<2>(place) << trace;
            }
            for (const Place& place : unreadByReader) {
                EXPECT_TRUE(after.contains(place) && after.at(place) == before.at(place))
                    << "a write of what a store read replaced a value that the read could not open: "
                    << std::get<0>(place) << ',' << std::get<1>(place) << ',' << std::get<2>(place) << trace;
            }
            for (const auto& [place, stored] : after) {
                EXPECT_TRUE(!outcome.converted || std::get<1>(place) == kAddress ||
                            outcome.converted(std::get<1>(place), stored))
                    << "a conversion that went through left a value as it was: " << std::get<0>(place) << ','
                    << std::get<1>(place) << ',' << std::get<2>(place) << trace;
            }
        }
        // A refusal for a value that the store could not open says which interview it is and which key.
        if (outcome.done || outcome.interview == 0)
            return;
        const CString failure = store.GetLastError();
        bool met = false;
        bool named = false;
        for (const auto& [place, holdsItsKind] : unreadable) {
            // Without the anonymity key an address is kept as it is, so that it stops no write.
            if (std::get<0>(place) != outcome.interview || (std::get<1>(place) == kAddress && !holdsItsKind))
                continue;
            met = true;
            named = named || failure.Contains(KeyName(before.at(place).anonymous) + u" key");
        }
        for (const Place& place : unreadByReader) {
            met = true;
            named = named || failure.Contains(KeyName(before.at(place).anonymous) + u" key");
        }
        if (met) {
            EXPECT_TRUE(named) << testing::PrintToString(failure) << trace;
            EXPECT_THAT(testing::PrintToString(failure),
                        testing::HasSubstr("Interview " + std::to_string(outcome.interview) + " "))
                << trace;
        }
    }

    /// One drawn operation of one of the two stores, and the checks after it. Gives whether it was refused.
    bool Step(CString& trace)
    {
        const std::optional<WriteBack> back = std::exchange(m_writeBack, std::nullopt);
        Drawn& drawn = m_stores[back ? back->writer : static_cast<size_t>(Draw(2))];
        CDBStructureSingle& store = *drawn.store;
        const Contents before = ContentsOf(*m_connection, store);
        const std::map<Place, bool> unreadable = UnreadableBy(store, before);
        trace += Formatted(u"\n[%s] ", drawn.keys);

        const int operation = m_written.empty() ? 3 : back ? -1 : Draw(18);
        std::optional<Outcome> outcome;
        if (back && !back->keysGiven) {
            // The right key of each kind that the store lacks, as a host gives it once it has it; the write-back
            // follows.
            const bool data = !store.GetEncryption(false);
            const bool anonymity = !store.GetEncryption(true);
            store.SetEncryptionKeys(data ? Key(kDataKey) : nullptr, anonymity ? Key(kAnonymityKey) : nullptr);
            drawn.keys += Formatted(u" given%s%s", data ? u" data" : u"", anonymity ? u" anonymity" : u"");
            trace += u"give the missing keys: " + drawn.keys;
            m_writeBack = back;
            m_writeBack->keysGiven = true;
        } else if (back) {
            outcome = WriteInterview(store, true, trace, back->interview);
        } else if (operation < 2) {
            NewStore(drawn);
            trace += u"new store " + drawn.keys;
        } else if (operation == 2) {
            const uint8_t data = DrawKey(kDataKey, 9, kAnonymityKey);
            const uint8_t anonymity = DrawKey(kAnonymityKey, 8, kDataKey);
            // A null key leaves the store's own; the checks ask the store which keys it holds.
            store.SetEncryptionKeys(Key(data), Key(anonymity));
            drawn.keys = Formatted(u"keys %d,%d changed", data, anonymity);
            DrawSettings(store, drawn.keys);
            trace += u"change to " + drawn.keys;
        } else if (operation <= 9) {
            outcome = WriteInterview(store, operation > 5, trace);
        } else if (operation <= 13) {
            outcome = ReadInterview(store, unreadable, trace);
        } else {
            outcome = Convert(store, trace);
        }
        if (!outcome)
            return false;
        trace += outcome->done ? CString(u": done") : u": refused (" + store.GetLastError() + u")";
        ExpectNothingUnreadableWrittenAway(store, before, unreadable, *outcome, trace);
        ExpectTheWrittenValues(trace);
        return !outcome->done;
    }

    /// A write of what a store read, by a store that is first given the keys that it lacks.
    struct WriteBack {
        size_t writer = 0;
        int32_t interview = 0;
        bool keysGiven = false;
    };
    std::optional<WriteBack> m_writeBack;

    std::mt19937 m_random;
    int32_t m_surveyId = 0;
    std::unique_ptr<SurveyBuilder> m_survey;
    std::vector<CQuestion*> m_questions;
    std::vector<int32_t> m_ids;
    std::map<int32_t, CString> m_names;
    Drawn m_stores[2];
    std::map<int32_t, Written> m_written;
    /// The same writes, with nothing encrypted: what each value is.
    TestDatabase m_shadowDatabase{DatabaseEngine::Sqlite};
    ConnectionPtr m_shadowConnection = m_shadowDatabase.Connect();
    std::unique_ptr<CDBStructureSingle> m_shadow;
};
INSTANTIATE_TEST_SUITE_P(On, StoredKeys, EachEngine(), EngineName);

// Drawn surveys, interviews and operations of two stores whose keys are drawn right, wrong, swapped, missing or such as
// cannot be opened, and changed between operations. After each operation every value is what the last write that went
// through gave it, under the key that stored it; no operation that went through changed a value that its store could
// not open, and a refused one changed nothing; a read is refused exactly when a value is under another key than the
// one that the store was given for it, and says which interview and which key.
TEST_P(StoredKeys, NoOperationWritesAwayAValueThatItsStoreCouldNotOpen)
{
    const auto [first, last] = Seeds();
    int steps = 0;
    int refused = 0;
    int mixed = 0;
    for (uint32_t seed = first; seed <= last; ++seed) {
        SCOPED_TRACE(seed);
        m_random.seed(seed);
        m_surveyId = static_cast<int32_t>(100 + seed);
        m_survey = std::make_unique<SurveyBuilder>();
        m_questions.clear();
        m_ids.clear();
        m_names.clear();
        m_written.clear();
        m_writeBack.reset();
        BuildSurvey();
        for (Drawn& drawn : m_stores)
            NewStore(drawn);
        ASSERT_TRUE(m_stores[0].store->VerifyResponseStructure(m_survey->Get()));
        m_shadow = std::make_unique<CDBStructureSingle>(m_shadowConnection, m_surveyId);
        m_shadow->SetEncryptionSettings(false, {m_ids.begin(), m_ids.end()});
        ASSERT_TRUE(m_shadow->VerifyResponseStructure(m_survey->Get()));

        CString trace = Formatted(u"\nseed %u", seed);
        for (int step = 0; step < 30 && !HasFailure(); ++step) {
            refused += int{Step(trace)};
            ++steps;
        }
        mixed += ExpectEachInterviewReadsWhole(trace);
    }
    RecordProperty("steps", steps);
    RecordProperty("refused", refused);
    RecordProperty("mixed", mixed);
}

}  // namespace
}  // namespace velto
