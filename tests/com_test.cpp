#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

#include "platform/com/class_table.h"
#include "platform/com/class_table_testing.h"
#include "platform/com/initialization.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"

namespace tavrel {
namespace {

// Holds one COM initialisation for a test's scope.
struct ComScope {
    ComScope() { CoInitialize(); }
    ~ComScope() { CoUninitialize(); }
};

TEST(ComInitialization, CountsPerThreadAndNests) {
    const std::int32_t start = ComInitializationCount();
    EXPECT_EQ(OleInitialize(), start == 0 ? S_OK : S_FALSE);
    EXPECT_EQ(CoInitialize(), S_FALSE);  // nested inside the OLE span
    EXPECT_EQ(ComInitializationCount(), start + 2);
    std::int32_t otherThread = -1;
    std::thread([&] { otherThread = ComInitializationCount(); }).join();
    EXPECT_EQ(otherThread, 0);
    CoUninitialize();
    OleUninitialize();
    EXPECT_EQ(ComInitializationCount(), start);
}

TEST(ComInitialization, UninitialisingAnUninitialisedThreadDoesNothing) {
    std::thread([] {
        CoUninitialize();
        EXPECT_EQ(ComInitializationCount(), 0);
        EXPECT_EQ(CoInitialize(), S_OK);
        CoUninitialize();
    }).join();
}

// An object that counts how many of it are alive, to watch references.
int liveProbes = 0;
class Probe final : public RefCounted<IDispatch> {
public:
    Probe() { ++liveProbes; }
    ~Probe() override { --liveProbes; }
    HRESULT Invoke(std::string_view, std::span<const Variant>, Variant*) override { return DISP_E_UNKNOWNNAME; }
};
HRESULT CreateProbe(IDispatch** object) {
    *object = new Probe();
    return S_OK;
}

TEST(ComObjects, ProgIdsResolveWithoutRegardToCase) {
    ComScope com;
    for (const char* progId : {"scripting.Dictionary", "Scripting.Dictionary", "SCRIPTING.DICTIONARY"}) {
        ObjectRef object;
        EXPECT_TRUE(RtObjectCreate(object, progId)) << progId;
        EXPECT_FALSE(object.IsEmpty());
    }
    ObjectRef object;
    EXPECT_FALSE(RtObjectCreate(object, "Scripting.FileSystemObject"));
    EXPECT_TRUE(object.IsEmpty());
}

TEST(ComObjects, CreationNeedsAnInitialisedThread) {
    std::thread([] {
        ObjectRef object;
        EXPECT_FALSE(RtObjectCreate(object, "scripting.Dictionary"));
    }).join();
}

TEST(ComObjects, FailedCreationLeavesTheReferenceAsItWas) {
    ComScope com;
    ClassTable probes;
    probes.Register("Test.Probe", CreateProbe);
    ScopedClassTableForTesting useProbes(probes);
    ObjectRef object;
    ASSERT_TRUE(RtObjectCreate(object, "test.probe"));
    IDispatch* held = object.Get();
    EXPECT_FALSE(RtObjectCreate(object, "scripting.Dictionary"));  // not in this table
    EXPECT_EQ(object.Get(), held);
    EXPECT_EQ(liveProbes, 1);
    // A successful creation lets go of what the reference held.
    ASSERT_TRUE(RtObjectCreate(object, "Test.Probe"));
    EXPECT_NE(object.Get(), held);
    EXPECT_EQ(liveProbes, 1);
    RtObjectClear(object);
    EXPECT_EQ(liveProbes, 0);
}

TEST(ComObjects, TheTestTableIsRestoredAfterItsScope) {
    ComScope com;
    ObjectRef object;
    {
        ScopedClassTableForTesting empty{ClassTable()};
        EXPECT_FALSE(RtObjectCreate(object, "scripting.Dictionary"));
    }
    EXPECT_TRUE(RtObjectCreate(object, "scripting.Dictionary"));
}

TEST(ComObjects, CopyAddsAReferenceAndClearReleasesOne) {
    ComScope com;
    ClassTable probes;
    probes.Register("Test.Probe", CreateProbe);
    ScopedClassTableForTesting useProbes(probes);
    ObjectRef first;
    ASSERT_TRUE(RtObjectCreate(first, "Test.Probe"));
    {
        ObjectRef second;
        RtObjectCopy(second, first);
        EXPECT_EQ(second.Get(), first.Get());
        RtObjectClear(first);
        EXPECT_TRUE(first.IsEmpty());
        EXPECT_EQ(liveProbes, 1);  // second still holds it
        RtObjectClear(first);      // clearing an empty reference does nothing
    }
    EXPECT_EQ(liveProbes, 0);
}

TEST(ComObjects, CallsOnAnEmptyReferenceFailQuietly) {
    ObjectRef empty;
    EXPECT_FALSE(RtObjectCallBoolMethod(empty, "Exists", {Variant(1)}));
    RtObjectCallMethod(empty, "Add", {Variant(1), Variant(2)});
    EXPECT_TRUE(RtObjectReadProperty(empty, "Item", {Variant(1)}).IsEmpty());
}

class Dictionary : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(RtObjectCreate(table, "scripting.Dictionary")); }

    static Variant Record(std::int64_t first, std::int64_t second) {
        Variant record;
        EXPECT_TRUE(RtVariantCreateArray(record, VT_I8, 2));
        EXPECT_TRUE(RtVariantAssign(record, first, 1));
        EXPECT_TRUE(RtVariantAssign(record, second, 2));
        return record;
    }

    ComScope com;
    ObjectRef table;
};

TEST_F(Dictionary, RecordsOfPointerSizedValuesRoundTripExactly) {
    // A window handle and procedure address as a 64-bit process has them, and
    // 32-bit values with the top bit set.
    const std::int64_t handles[] = {0x00007FFFDEADBEE0, 0x80000000, -0x7FFFFFFF - 1, 0x00005555'5555'4000};
    const std::int64_t values[][2] = {{0x00007F12'3456'7890, 0x00007FFF'FFFF'FFF8},
                                      {0x80000010, 0xFFFFFFFF},
                                      {-1, -0x7FFFFFFF - 1},
                                      {0x10, 0x00007FFF'0000'0001}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(RtObjectCallBoolMethod(table, "Exists", {Variant(handles[i])}));
        RtObjectCallMethod(table, "Add", {Variant(handles[i]), Record(values[i][0], values[i][1])});
    }
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(RtObjectCallBoolMethod(table, "Exists", {Variant(handles[i])}));
        Variant record = RtObjectReadProperty(table, "Item", {Variant(handles[i])});
        ASSERT_EQ(RtVariantGetType(record), kRtTypeNumberArray);
        ASSERT_EQ(RtVariantGetCount(record), 2);
        for (int element = 1; element <= 2; ++element) {
            double number = RtVariantToNumber(RtVariantGetElement(record, element));
            EXPECT_EQ(static_cast<std::int64_t>(number), values[i][element - 1]);
        }
    }
}

TEST_F(Dictionary, NumericKeysCompareByValueWhateverTheirType) {
    RtObjectCallMethod(table, "Add", {Variant(std::int32_t{5}), Variant(1)});
    EXPECT_TRUE(RtObjectCallBoolMethod(table, "Exists", {Variant(std::int64_t{5})}));
    EXPECT_TRUE(RtObjectCallBoolMethod(table, "Exists", {Variant(5.0)}));
    EXPECT_FALSE(RtObjectCallBoolMethod(table, "Exists", {Variant(5.5)}));
    // Large 64-bit keys stay exact: neighbours that one double cannot tell apart.
    RtObjectCallMethod(table, "Add", {Variant(std::int64_t{1} << 60), Variant(2)});
    EXPECT_FALSE(RtObjectCallBoolMethod(table, "Exists", {Variant((std::int64_t{1} << 60) + 1)}));
    EXPECT_TRUE(RtObjectCallBoolMethod(table, "Exists", {Variant(static_cast<double>(std::int64_t{1} << 60))}));
    RtObjectCallMethod(table, "Remove", {Variant(5.0)});
    EXPECT_FALSE(RtObjectCallBoolMethod(table, "Exists", {Variant(5)}));
}

TEST_F(Dictionary, AddOfAPresentKeyFailsAndChangesNothing) {
    IDispatch* dictionary = table.Get();
    Variant first[] = {Variant(7), Variant(70)};
    Variant second[] = {Variant(7.0), Variant(71)};
    EXPECT_EQ(dictionary->Invoke("Add", first, nullptr), S_OK);
    EXPECT_TRUE(FAILED(dictionary->Invoke("Add", second, nullptr)));
    EXPECT_EQ(RtObjectReadProperty(table, "Item", {Variant(7)}), Variant(70));
}

TEST_F(Dictionary, ReadingAnAbsentItemAddsItEmpty) {
    EXPECT_FALSE(RtObjectCallBoolMethod(table, "Exists", {Variant(9)}));
    Variant item = RtObjectReadProperty(table, "Item", {Variant(9)});
    EXPECT_EQ(RtVariantGetType(item), kRtTypeEmpty);
    EXPECT_TRUE(RtObjectCallBoolMethod(table, "Exists", {Variant(9)}));
}

TEST_F(Dictionary, RemoveTakesTheEntryAwayAndFailsForAnAbsentKey) {
    RtObjectCallMethod(table, "Add", {Variant(1), Variant(10)});
    Variant key[] = {Variant(1)};
    EXPECT_EQ(table.Get()->Invoke("remove", key, nullptr), S_OK);  // names ignore case
    EXPECT_FALSE(RtObjectCallBoolMethod(table, "Exists", {Variant(1)}));
    EXPECT_TRUE(FAILED(table.Get()->Invoke("Remove", key, nullptr)));
}

TEST_F(Dictionary, StoredItemsAreCopies) {
    Variant record = Record(1, 2);
    RtObjectCallMethod(table, "Add", {Variant(1), record});
    RtVariantAssign(record, 99, 1);
    RtVariantClear(record);
    Variant stored = RtObjectReadProperty(table, "Item", {Variant(1)});
    EXPECT_EQ(RtVariantToNumber(RtVariantGetElement(stored, 1)), 1);
}

TEST_F(Dictionary, BadCallsFailWithoutEffect) {
    IDispatch* dictionary = table.Get();
    Variant arrayKey[] = {Record(1, 2), Variant(1)};
    Variant none[1];
    EXPECT_TRUE(FAILED(dictionary->Invoke("Add", arrayKey, nullptr)));
    EXPECT_TRUE(FAILED(dictionary->Invoke("Add", std::span<const Variant>(none, 1), nullptr)));
    EXPECT_EQ(dictionary->Invoke("Keys", {}, nullptr), DISP_E_UNKNOWNNAME);
    EXPECT_FALSE(RtObjectCallBoolMethod(table, "Exists", {Variant(1)}));
    EXPECT_TRUE(RtObjectReadProperty(table, "Nothing", {}).IsEmpty());
}

TEST(Variants, ArraysOfIntegersCountFromOne) {
    Variant record(3.5);
    ASSERT_TRUE(RtVariantCreateArray(record, VT_I4, 2));
    EXPECT_EQ(record.Type(), VT_ARRAY | VT_I4);
    EXPECT_EQ(RtVariantGetType(record), kRtTypeNumberArray);
    EXPECT_EQ(RtVariantGetCount(record), 2);
    EXPECT_EQ(RtVariantGetElement(record, 1), Variant(0));  // fresh elements are 0
    EXPECT_TRUE(RtVariantAssign(record, -2147483648LL, 1));
    EXPECT_TRUE(RtVariantAssign(record, 2147483647, 2));
    EXPECT_FALSE(RtVariantAssign(record, 0x80000000LL, 2));  // does not fit 32 bits
    EXPECT_FALSE(RtVariantAssign(record, 1, 0));
    EXPECT_FALSE(RtVariantAssign(record, 1, 3));
    EXPECT_EQ(RtVariantGetElement(record, 1), Variant(std::int32_t{-2147483647 - 1}));
    EXPECT_EQ(RtVariantGetElement(record, 2), Variant(std::int32_t{2147483647}));
    EXPECT_TRUE(RtVariantGetElement(record, 3).IsEmpty());
    EXPECT_EQ(RtVariantToNumber(record), 0);  // an array is no number
    RtVariantClear(record);
    EXPECT_EQ(RtVariantGetType(record), kRtTypeEmpty);
    EXPECT_EQ(RtVariantGetCount(record), -1);
}

TEST(Variants, CreateArrayRefusesOtherElementTypesAndBadCounts) {
    Variant v(1);
    EXPECT_FALSE(RtVariantCreateArray(v, VT_R8, 2));
    EXPECT_TRUE(v.IsEmpty());
    EXPECT_FALSE(RtVariantCreateArray(v, VT_I8, -1));
    EXPECT_FALSE(RtVariantCreateArray(v, 0x10000 | VT_I4, 2));
    EXPECT_TRUE(RtVariantCreateArray(v, VT_I8, 0));
    EXPECT_EQ(RtVariantGetCount(v), 0);
    EXPECT_FALSE(RtVariantAssign(v, 1, 1));
    Variant scalar(5);
    EXPECT_FALSE(RtVariantAssign(scalar, 1, 1));
    EXPECT_TRUE(RtVariantGetElement(scalar, 1).IsEmpty());
}

TEST(Variants, NumbersConvertAsCom) {
    EXPECT_EQ(RtVariantToNumber(Variant()), 0);
    EXPECT_EQ(RtVariantToNumber(Variant(-7)), -7);
    EXPECT_EQ(RtVariantToNumber(Variant(std::int64_t{0x00007FFFFFFFFFFF})), 140737488355327.0);
    EXPECT_EQ(RtVariantToNumber(Variant(2.25)), 2.25);
    EXPECT_EQ(RtVariantToNumber(Variant::Bool(true)), -1);
    EXPECT_EQ(RtVariantGetType(Variant(2.25)), kRtTypeNumber);
    EXPECT_EQ(RtVariantGetType(Variant::Bool(false)), kRtTypeLogical);
}

}  // namespace
}  // namespace tavrel
