/*
 * Pins the stored form of archives byte by byte and checks which Cause a load reports when the
 * bytes break that form. The template helpers work in both directions: a value is stored and
 * compared as hex, then loaded from the same hex and compared as a value. Object tests go through
 * Node, which owns children of its own type, so a short byte string can describe nested, shared,
 * null and malformed objects.
 */
#include "platform/archive.h"

#include "foundation/objet.h"
#include "platform/collections.h"
#include "platform/file.h"
#include "support/archives.h"
#include "support/printers.h"

namespace velto {
namespace {

using Cause = CArchiveException::Cause;

struct Node : CObjet {
    static const CRuntimeClass kRuntimeClass;
    const CRuntimeClass* GetRuntimeClass() const override { return &kRuntimeClass; }
    void Serialize(CArchiveVersion& archive) override
    {
        archive.Transfer(number);
        archive.SerializeArray(children);
    }

    uint8_t number = 0;
    std::vector<std::unique_ptr<Node>> children;
};

const CRuntimeClass Node::kRuntimeClass = CRuntimeClass::Of<Node, CObjet>("Node");

template <class T>
std::string BytesOf(const T& value)
{
    return StoredBytes(0, [&](CArchive& archive) { archive << value; });
}

// The value passed in is what the archive loads into, so a test can see whether loading adds to
// old contents or replaces them.
template <class T>
T Loaded(std::string_view bytes, T value = {})
{
    LoadBytes(bytes, 0, [&](CArchive& archive) { archive >> value; });
    return value;
}

template <class T>
void ExpectForm(const T& value, std::string_view hex)
{
    EXPECT_EQ(Hex(BytesOf(value)), Hex(Bytes(hex)));
    EXPECT_EQ(Loaded<T>(Bytes(hex)), value);
}

template <class T>
Cause FailureOf(std::string_view hex)
{
    return LoadFailure(Bytes(hex), 0, [](CArchive& archive) { archive.Read<T>(); });
}

void LoadNode(CArchiveVersion& archive)
{
    Node().Serialize(archive);
}

TEST(Archive, WritesValuesByteForByte)
{
    using TextMap = std::map<CString, CString>;
    ExpectForm(int32_t{-2}, "FEFFFFFF");
    ExpectForm(1.0, "000000000000F03F");
    ExpectForm(true, "01");
    ExpectForm(CString(u"é"), "FF FEFF 01 E900");
    ExpectForm(CDWordArray{1, 2}, "0200 01000000 02000000");
    ExpectForm(std::vector<std::string>{"ab", ""}, "0200 0200 'ab' 0000");
    ExpectForm(std::map<int32_t, double>{{1, 0}, {-1, 2}}, "0200 FFFFFFFF 0000000000000040 01000000 0000000000000000");
    ExpectForm(std::map<CString, TextMap>{{u"a", {{u"b", u""}}}}, "0100 FFFEFF01 6100 0100 FFFEFF01 6200 FFFEFF00");
    EXPECT_TRUE(Loaded<bool>(Bytes("02")));
    EXPECT_EQ(Loaded<CString>(Bytes("02 80 'a'")), u"€a");
}

TEST(Archive, WidensLengthsAndCounts)
{
    // A length of 255 needs the escape FF before two bytes. 65534 would read as FFFE there, the
    // mark of wide text, so it takes FFFF and four bytes.
    const std::pair<int, std::string_view> prefixes[] = {
        {254, "FFFEFF FE"}, {255, "FFFEFF FF FF00"}, {65533, "FFFEFF FF FDFF"}, {65534, "FFFEFF FF FFFF FEFF0000"}};
    for (const auto& [length, prefix] : prefixes) {
        const CString text(u'x', length);
        const std::string bytes = BytesOf(text);
        EXPECT_EQ(Hex(bytes.substr(0, bytes.size() - 2 * length)), Hex(Bytes(prefix)));
        EXPECT_EQ(Loaded<CString>(bytes), text);
    }
    // Counts have no such mark, so 0xFFFE still fits in two bytes and 0xFFFF is the first to need
    // the escape.
    EXPECT_EQ(Hex(BytesOf(CByteArray(0xFFFE)).substr(0, 3)), "FE FF 00");
    EXPECT_EQ(Hex(BytesOf(CByteArray(0xFFFF)).substr(0, 6)), "FF FF FF FF 00 00");
    EXPECT_EQ(Loaded<std::string>(Bytes("FFFF FFFFFFFF 0100000000000000 'a'")), "a");
}

TEST(Archive, MergesNumberMapsAndReplacesTextMaps)
{
    EXPECT_EQ((Loaded<std::map<int32_t, double>>(Bytes("0000"), {{1, 2}}).size()), 1u);
    EXPECT_EQ((Loaded<std::map<CString, CString>>(Bytes("0000"), {{u"a", u"b"}}).size()), 0u);
}

TEST(Archive, ReadsWideTextAsItsUtf8Bytes)
{
    // Wide é is C3 A9 in UTF-8, and each of the two bytes becomes a character; narrow E9 comes
    // back as é.
    LoadBytes(Bytes("FFFEFF01 E900 01 E9"), 0, [](CArchiveVersion& archive) {
        for (const CString expected : {u"Ã©", u"é"}) {
            CString text;
            archive.ReadSerializedCStringAsHTMLCompatibleText(text);
            EXPECT_EQ(text, expected);
        }
    });
}

TEST(Archive, KeepsSharedAndNullObjects)
{
    // Classes and objects share one numbering: the class is 1 and the first node 2, so 0200
    // repeats that node, 0000 is null and 0180, read as 0x8001, starts a new object of class 1.
    const std::string bytes = Bytes("0400  FFFF 0100 0400 'Node' 07 0000  0200  0000  0180 09 0000");
    Node first;
    Node second;
    first.number = 7;
    second.number = 9;
    CObArray stored = {&first, &first, nullptr, &second};
    EXPECT_EQ(Hex(StoredBytes(0, [&](CArchive& archive) { archive.SerializeArray(stored); })), Hex(bytes));

    CObjet::CAutoDeleteObArray loaded;
    LoadBytes(bytes, 0, [&](CArchive& archive) { archive.SerializeArray(loaded); });
    ASSERT_EQ(loaded.size(), 4u);
    EXPECT_EQ(loaded[0], loaded[1]);
    EXPECT_EQ(loaded[2], nullptr);
    EXPECT_EQ(dynamic_cast<Node&>(*loaded[3]).number, 9);
}

TEST(Archive, WidensLargeIndexes)
{
    std::vector<CObjet> fillers(0x7FFD);
    Node first;
    Node second;
    CObArray stored;
    for (CObjet& filler : fillers)
        stored.push_back(&filler);
    stored.insert(stored.end(), {&first, &fillers.back(), &first, &second});

    const std::string bytes = StoredBytes(0, [&](CArchive& archive) { archive.SerializeArray(stored); });
    // The fillers' class takes index 1 and the fillers run to 0x7FFE, so Node becomes 0x7FFF and
    // its first object 0x8000. From 0x7FFF on, an index follows the escape FF7F in four bytes,
    // with the class bit at the top: FF7F0080.
    EXPECT_TRUE(bytes.ends_with(Bytes("FE7F  FF7F 00800000  FF7F FF7F0080 00 0000")));
    CObjet::CAutoDeleteObArray loaded;
    LoadBytes(bytes, 0, [&](CArchive& archive) { archive.SerializeArray(loaded); });
    EXPECT_EQ(loaded.at(0x7FFD), loaded.at(0x7FFF));
    EXPECT_TRUE(loaded.back()->IsKindOf(&Node::kRuntimeClass));
}

TEST(Archive, RefusesObjectsThatAnOwnerCannotHold)
{
    // As second child, 0200 names an object that the first child already owns, 0100 uses a class
    // as an object, and 0280 uses an object as a class.
    const std::pair<std::string_view, Cause> cases[] = {
        {"00 0100 0000", Cause::BadClass},
        {"00 0100 FFFF 0100 0600 'CObjet'", Cause::BadClass},
        {"00 0100 FFFF 0100 0400 'Nope'", Cause::BadClass},
        {"00 0200 FFFF 0100 0400 'Node' 00 0000 0200", Cause::BadClass},
        {"00 0100 FFFF 0200 0400 'Node' 00 0000", Cause::BadSchema},
        {"00 0100 0500", Cause::BadIndex},
        {"00 0100 0080", Cause::BadIndex},
        {"00 0200 FFFF 0100 0400 'Node' 00 0000 0100", Cause::BadIndex},
        {"00 0200 FFFF 0100 0400 'Node' 00 0000 0280", Cause::BadIndex},
    };
    for (const auto& [hex, cause] : cases)
        EXPECT_EQ(LoadFailure(Bytes(hex), 0, LoadNode), cause) << hex;
}

TEST(Archive, RaisesEndOfFileWhereverItIsCut)
{
    const std::string bytes = Bytes("01 0200 FFFF 0100 0400 'Node' 02 0000 0180 03 0000");
    // The whole string must load, or the failures below would prove nothing about the cut.
    LoadBytes(bytes, 0, LoadNode);
    for (size_t length = 0; length < bytes.size(); ++length)
        EXPECT_EQ(LoadFailure(bytes.substr(0, length), 0, LoadNode), Cause::EndOfFile) << length;
}

TEST(Archive, TrustsNoCount)
{
    EXPECT_EQ(FailureOf<CDWordArray>("FFFF FFFFFF7F 00"), Cause::EndOfFile);
    // 2^62 elements of four bytes wrap to zero in 64 bits, so a size check by plain multiplication
    // would let this count pass.
    EXPECT_EQ(FailureOf<CDWordArray>("FFFF FFFFFFFF 0000000000000040"), Cause::EndOfFile);
    EXPECT_EQ(FailureOf<std::string>("FFFF FFFFFFFF FFFFFFFFFFFFFFFF"), Cause::EndOfFile);
    EXPECT_EQ(FailureOf<CString>("FFFEFF FF FFFF FFFFFF7F 4100"), Cause::EndOfFile);
}

TEST(Archive, BoundsNesting)
{
    std::string bytes = Bytes("00 0100 FFFF 0100 0400 'Node'");
    const std::string level = Bytes("00 0100 0180");
    for (int i = 0; i < 100'000; ++i)
        bytes += level;
    // Running out of bytes would give EndOfFile, so BadIndex shows that the depth stopped the load
    // first.
    EXPECT_EQ(LoadFailure(bytes, 0, LoadNode), Cause::BadIndex);
}

TEST(Archive, ForgetsAnObjectThatFailedToLoad)
{
    const auto carryOn = [](CArchive& archive) {
        EXPECT_THROW(archive.ReadObject(nullptr), CArchiveException);
        archive.ReadObject(nullptr);
    };
    // The null child breaks the first read after its object took index 2; the second read asks for
    // 2 and must not get the half-loaded node.
    EXPECT_EQ(LoadFailure(Bytes("FFFF 0100 0400 'Node' 00 0100 0000  0200"), 0, carryOn), Cause::BadIndex);
}

TEST(Archive, WorksInOneDirectionOnly)
{
    EXPECT_EQ(LoadFailure("", 0, [](CArchive& archive) { archive << 1; }), Cause::ReadOnly);
    EXPECT_THROW(StoredBytes(0, [](CArchive& archive) { archive.Read<int32_t>(); }), CArchiveException);
}

}  // namespace
}  // namespace velto
