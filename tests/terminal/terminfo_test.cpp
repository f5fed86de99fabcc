// PAUSE's reader of compiled terminfo entries, on entries made here in both
// of the format's layouts, sound and damaged in each way a file may be.

#include "compiled_entry.hpp"
#include "terminfo.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Offers room for 16 keys, then cuts the vector to the count returned, so that only keys really
// read are compared. The map makes their order in the entry irrelevant.
std::map<std::string, std::string> keys_of(const Entry& entry)
{
    std::vector<TerminfoKey> keys(16);
    keys.resize(keys_of_entry(entry.bytes.data(), entry.bytes.size(), keys.data(), keys.size()));
    std::map<std::string, std::string> read;
    for (const TerminfoKey& key : keys) {
        read[std::string(key.name)] = std::string(key.bytes);
    }
    return read;
}

// What an undamaged entry gives: the first two are standard strings, the last two come from the
// extended part.
const std::map<std::string, std::string> all_keys = {
    {"kcud1", "\x1b[B"}, {"kcuu1", "\x1b[A"}, {"kUP5", "\x1b[1;5A"}, {"kDN5", "\x1b[1;5B"}};

// The name becomes part of a test's name, so it must be unique and hold only letters, digits and
// underscores. A plain function pointer takes only lambdas that capture nothing.
struct Damage {
    const char* name;
    void (*damage)(Entry&);
    std::map<std::string, std::string> keys; // what is read of it
};

class DamagedEntry : public testing::TestWithParam<std::tuple<int, Damage>> {};

TEST_P(DamagedEntry, GivesItsSoundPartAndReadsNothingPastIt)
{
    Entry entry = make_entry(std::get<0>(GetParam()));
    const Damage& damage = std::get<1>(GetParam());
    damage.damage(entry);
    // Exactly its size, so that a read past it is a read outside the buffer
    // (valgrind sees it).
    entry.bytes.shrink_to_fit();
    // Whole maps are compared, so a key read from damaged data fails the test just as a lost one
    // does.
    EXPECT_EQ(keys_of(entry), damage.keys);
}

// Erasing a name that is not there does nothing, so a misspelt one leaves the full set expected.
const auto without = [](std::initializer_list<const char*> names) {
    std::map<std::string, std::string> keys = all_keys;
    for (const char* name : names) {
        keys.erase(name);
    }
    return keys;
};

// Each damage runs in both layouts. A bad string costs its own key, a broken extended part both
// extended keys, a broken header or standard table everything. 0x7000 is still positive as a
// signed 16-bit number, so it tests the upper bound, not the sign. The standard table holds two
// three-byte sequences, each with its null, 8 bytes in all: offset 8 is the first one outside, and
// byte 7 is the null that ends kcuu1. The header is six 16-bit numbers, so 11 bytes are one too
// few; offsets 8 and 10 are its string count and string table size.
INSTANTIATE_TEST_SUITE_P(
    Entries, DamagedEntry,
    testing::Combine(
        testing::Values(legacy_magic, wide_magic),
        testing::Values(
            Damage{"sound", [](Entry&) {}, all_keys},
            Damage{"extended_name_cancelled",
                   [](Entry& entry) { entry.put(entry.extended_name(2), cancelled); },
                   without({"kUP5"})},
            Damage{"extended_name_absent",
                   [](Entry& entry) { entry.put(entry.extended_name(3), absent); },
                   without({"kDN5"})},
            Damage{"extended_name_past_its_table",
                   [](Entry& entry) { entry.put(entry.extended_name(2), 0x7000); },
                   without({"kUP5"})},
            Damage{"extended_value_cancelled",
                   [](Entry& entry) { entry.put(entry.extended_value(0), cancelled); },
                   without({"kUP5"})},
            Damage{"standard_string_cancelled",
                   [](Entry& entry) { entry.put(entry.standard_string(kcuu1), cancelled); },
                   without({"kcuu1"})},
            Damage{"standard_string_past_its_table",
                   [](Entry& entry) { entry.put(entry.standard_string(kcud1), 8); },
                   without({"kcud1"})},
            Damage{"last_name_without_its_end", [](Entry& entry) { entry.bytes.back() = 'x'; },
                   without({"kDN5"})},
            Damage{"last_standard_string_without_its_end",
                   [](Entry& entry) { entry.bytes.at(entry.standard_string(kcuu1 + 1) + 7) = 'x'; },
                   without({"kcuu1"})},
            Damage{"extended_table_cut_short",
                   [](Entry& entry) { entry.bytes.resize(entry.bytes.size() - 8); },
                   without({"kUP5", "kDN5"})},
            Damage{"extended_header_cut_short",
                   [](Entry& entry) { entry.bytes.resize(entry.extended_header + 4); },
                   without({"kUP5", "kDN5"})},
            Damage{"extended_count_negative",
                   [](Entry& entry) { entry.put(entry.extended_header + 4, -3); },
                   without({"kUP5", "kDN5"})},
            Damage{"standard_table_past_the_end", [](Entry& entry) { entry.put(10, 0x7000); }, {}},
            Damage{"standard_count_negative", [](Entry& entry) { entry.put(8, -5); }, {}},
            Damage{"another_magic", [](Entry& entry) { entry.put(0, 0x1234); }, {}},
            Damage{"header_alone", [](Entry& entry) { entry.bytes.resize(11); }, {}},
            Damage{"empty", [](Entry& entry) { entry.bytes.clear(); }, {}})),
    [](const testing::TestParamInfo<std::tuple<int, Damage>>& param_info) {
        // The same damage appears once per layout, so the prefix keeps the names distinct, as in
        // wide_sound and legacy_sound.
        return std::string(std::get<0>(param_info.param) == wide_magic ? "wide_" : "legacy_") +
               std::get<1>(param_info.param).name;
    });

// No more keys than there is room for.
TEST(Entry, KeysFillOnlyTheRoomGiven)
{
    const Entry entry = make_entry(legacy_magic);
    // One element more than the room of 2 passed below: a third key, of the four the entry has,
    // would land in keys[2] and be seen there.
    std::vector<TerminfoKey> keys(3);
    EXPECT_EQ(keys_of_entry(entry.bytes.data(), entry.bytes.size(), keys.data(), 2), 2U);
    EXPECT_TRUE(keys[2].name.empty());
}

} // namespace
