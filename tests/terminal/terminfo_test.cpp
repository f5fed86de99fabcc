// PAUSE's reader of compiled terminfo entries, on entries made here in both
// of the format's layouts, sound and damaged in each way a file may be.

#include "terminfo.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int legacy_magic = 0432;
constexpr int wide_magic = 01036;
constexpr int absent = -1;
constexpr int cancelled = -2;

// Where the standard strings kcuu1 and kcud1 lie among them.
constexpr std::size_t kcud1 = 61;
constexpr std::size_t kcuu1 = 87;

// A compiled entry, laid out as tic lays it out, with the places of what a
// case damages.
struct Entry {
    std::vector<unsigned char> bytes;
    std::size_t standard_offsets = 0; // the first standard string's offset
    std::size_t standard_table_size = 0;
    std::size_t extended_header = 0;
    std::size_t extended_names = 0; // the first extended name's offset

    void put(std::size_t at, int value)
    {
        bytes.at(at) = static_cast<unsigned char>(static_cast<unsigned>(value) & 0xFFU);
        bytes.at(at + 1) = static_cast<unsigned char>((static_cast<unsigned>(value) >> 8U) & 0xFFU);
    }
};

void append_value(std::vector<unsigned char>& bytes, int value)
{
    bytes.push_back(static_cast<unsigned char>(static_cast<unsigned>(value) & 0xFFU));
    bytes.push_back(static_cast<unsigned char>((static_cast<unsigned>(value) >> 8U) & 0xFFU));
}

void align(std::vector<unsigned char>& bytes)
{
    if (bytes.size() % 2 != 0) {
        bytes.push_back(0);
    }
}

// An entry with kcud1 and kcuu1 among its standard strings, a boolean and
// a number of each kind, and the extended strings kUP5 and kDN5 after an
// extended boolean and number.
Entry make_entry(int magic)
{
    const std::size_t number_size = magic == wide_magic ? 4 : 2;
    Entry entry;
    std::vector<unsigned char>& bytes = entry.bytes;
    const std::string names = "fisika-test|an entry of the tests";
    const std::size_t strings = kcuu1 + 1;
    const std::string table = std::string("\x1b[B") + '\0' + "\x1b[A" + '\0';
    for (const int value : {magic, static_cast<int>(names.size() + 1), 1, 1,
                            static_cast<int>(strings), static_cast<int>(table.size())}) {
        append_value(bytes, value);
    }
    bytes.insert(bytes.end(), names.begin(), names.end());
    bytes.push_back(0);
    bytes.push_back(1); // a boolean
    align(bytes);
    bytes.insert(bytes.end(), number_size, 0x50); // a number
    entry.standard_offsets = bytes.size();
    for (std::size_t i = 0; i < strings; ++i) {
        append_value(bytes, i == kcud1 ? 0 : (i == kcuu1 ? 4 : absent));
    }
    bytes.insert(bytes.end(), table.begin(), table.end());
    entry.standard_table_size = table.size();
    align(bytes);

    // The extended part: one boolean (xb), one number (xn), two strings.
    const std::string values = std::string("\x1b[1;5A") + '\0' + "\x1b[1;5B" + '\0';
    const std::string ext_names = std::string("xb") + '\0' + "xn" + '\0' + "kUP5" + '\0' + "kDN5" +
                                  '\0';
    entry.extended_header = bytes.size();
    for (const int value : {1, 1, 2, 6, static_cast<int>(values.size() + ext_names.size())}) {
        append_value(bytes, value);
    }
    bytes.push_back(1);
    align(bytes);
    bytes.insert(bytes.end(), number_size, 0x50);
    append_value(bytes, 0); // the values
    append_value(bytes, 7);
    entry.extended_names = bytes.size();
    for (const int offset : {0, 3, 6, 11}) {
        append_value(bytes, offset);
    }
    bytes.insert(bytes.end(), values.begin(), values.end());
    bytes.insert(bytes.end(), ext_names.begin(), ext_names.end());
    return entry;
}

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

const std::map<std::string, std::string> all_keys = {
    {"kcud1", "\x1b[B"}, {"kcuu1", "\x1b[A"}, {"kUP5", "\x1b[1;5A"}, {"kDN5", "\x1b[1;5B"}};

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
    EXPECT_EQ(keys_of(entry), damage.keys);
}

const auto without = [](std::initializer_list<const char*> names) {
    std::map<std::string, std::string> keys = all_keys;
    for (const char* name : names) {
        keys.erase(name);
    }
    return keys;
};

INSTANTIATE_TEST_SUITE_P(
    Entries, DamagedEntry,
    testing::Combine(
        testing::Values(legacy_magic, wide_magic),
        testing::Values(
            Damage{"sound", [](Entry&) {}, all_keys},
            Damage{"extended_name_cancelled",
                   [](Entry& e) { e.put(e.extended_names + 2 * 2, cancelled); }, without({"kUP5"})},
            Damage{"extended_name_absent",
                   [](Entry& e) { e.put(e.extended_names + 2 * 3, absent); }, without({"kDN5"})},
            Damage{"extended_name_past_its_table",
                   [](Entry& e) { e.put(e.extended_names + 2 * 2, 0x7000); }, without({"kUP5"})},
            Damage{"extended_value_cancelled",
                   [](Entry& e) { e.put(e.extended_names - 4, cancelled); }, without({"kUP5"})},
            Damage{"standard_string_cancelled",
                   [](Entry& e) { e.put(e.standard_offsets + 2 * kcuu1, cancelled); },
                   without({"kcuu1"})},
            Damage{"standard_string_past_its_table",
                   [](Entry& e) { e.put(e.standard_offsets + 2 * kcud1, 8); }, without({"kcud1"})},
            Damage{"last_name_without_its_end",
                   [](Entry& e) { e.bytes.back() = 'x'; }, without({"kDN5"})},
            Damage{"last_standard_string_without_its_end",
                   [](Entry& e) { e.bytes.at(e.standard_offsets + 2 * (kcuu1 + 1) + 7) = 'x'; },
                   without({"kcuu1"})},
            Damage{"extended_table_cut_short",
                   [](Entry& e) { e.bytes.resize(e.bytes.size() - 8); },
                   without({"kUP5", "kDN5"})},
            Damage{"extended_header_cut_short",
                   [](Entry& e) { e.bytes.resize(e.extended_header + 4); },
                   without({"kUP5", "kDN5"})},
            Damage{"extended_count_negative",
                   [](Entry& e) { e.put(e.extended_header + 4, -3); }, without({"kUP5", "kDN5"})},
            Damage{"standard_table_past_the_end",
                   [](Entry& e) { e.put(10, 0x7000); }, {}},
            Damage{"standard_count_negative", [](Entry& e) { e.put(8, -5); }, {}},
            Damage{"another_magic", [](Entry& e) { e.put(0, 0x1234); }, {}},
            Damage{"header_alone", [](Entry& e) { e.bytes.resize(11); }, {}},
            Damage{"empty", [](Entry& e) { e.bytes.clear(); }, {}})),
    [](const testing::TestParamInfo<std::tuple<int, Damage>>& param_info) {
        return std::string(std::get<0>(param_info.param) == wide_magic ? "wide_" : "legacy_") +
               std::get<1>(param_info.param).name;
    });

// No more keys than there is room for.
TEST(Entry, KeysFillOnlyTheRoomGiven)
{
    const Entry entry = make_entry(legacy_magic);
    std::vector<TerminfoKey> keys(3);
    EXPECT_EQ(keys_of_entry(entry.bytes.data(), entry.bytes.size(), keys.data(), 2), 2U);
    EXPECT_TRUE(keys[2].name.empty());
}

} // namespace
