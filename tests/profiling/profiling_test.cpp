/*
 * Fills profiling tables by name and checks how they are searched, sorted, merged and printed. The
 * tests build their tables through jpeg_get_index, which gives a new name the next free entry and
 * a known name its old one. Times are stored a thousand times finer than the getters report them,
 * and a lookup that finds nothing answers -1 or null.
 */
#include <gtest/gtest.h>
#include <korvo/profiling.h>

#include <memory>
#include <string>

#include "support/log_capture.h"

namespace korvo::test {
namespace {

struct Row {
    const char* name;
    int calls, time;
};

std::unique_ptr<JpegStatInfo> tableOf(std::initializer_list<Row> rows) {
    auto table = std::make_unique<JpegStatInfo>();
    // The table starts zeroed, and a row's place in the list becomes its index. A repeated name
    // would overwrite its earlier row.
    for (const Row& row : rows) {
        JpegStatEntry& entry = table->entries[jpeg_get_index(table.get(), row.name)];
        entry.calls = row.calls;
        entry.time = row.time;
    }
    return table;
}

TEST(Profiling, LooksUpByNamePrefixAndSuffixAndSorts) {
    const auto table = tableOf({{"abc_odd", 1, 5500}, {"odd", 2, 9000}, {"abc_even", 3, 7000}});
    EXPECT_EQ(jpeg_get_index(table.get(), "odd"), 1);
    // The 5500 stored is cut down to 5, not rounded.
    EXPECT_EQ(get_method_time(table.get(), "abc_odd"), 5);
    EXPECT_EQ(get_method_call_times(table.get(), "abc"), -1);
    EXPECT_EQ(get_method_num_of_postfix(table.get(), "odd"), 2);
    EXPECT_EQ(get_method_name_postfix(table.get(), "x_odd", 0), nullptr);
    // The number picks among the matches in table order, counted from 0: abc_odd, then abc_even.
    // Number 2 is past the end.
    EXPECT_STREQ(get_method_name_prefix(table.get(), "abc", 1), "abc_even");
    EXPECT_EQ(get_method_time_prefix(table.get(), "abc", 2), -1);

    jpeg_stat_sort(table.get());
    // The longest time comes first: 9000, 7000, 5500.
    EXPECT_STREQ(table->entries[0].name, "odd");
    EXPECT_STREQ(table->entries[2].name, "abc_odd");
}

TEST(Profiling, MergesOnlyTablesWithTheSameNames) {
    const auto total = tableOf({});
    const auto one = tableOf({{"a", 1, 1000}, {"b", 2, 3000}});
    // An empty total takes over the table and answers 0; from then on a merge adds up and answers
    // 1. The refused table must leave no trace, so "a" stays at 1 + 1 calls and "b" at 3000 +
    // 3000.
    EXPECT_EQ(accumulate_stat_info(total.get(), one.get()), 0);
    EXPECT_EQ(accumulate_stat_info(total.get(), one.get()), 1);
    EXPECT_EQ(accumulate_stat_info(total.get(), tableOf({{"a", 1, 1000}, {"c", 1, 1000}}).get()), -1);
    EXPECT_EQ(get_method_call_times(total.get(), "a"), 2);
    EXPECT_EQ(get_method_time(total.get(), "b"), 6);
}

TEST(Profiling, StaysInsideTheRecord) {
    const auto table = tableOf({});
    const std::string tooLong(600, 'x');
    jpeg_set_argument(table.get(), tooLong.c_str(), 1, 2, 3, 4, 5);
    EXPECT_EQ(std::string(table->fileName).size(), 511u);
    // A name that is too long is refused and takes up no entry, since the loop below still starts
    // from index 0.
    EXPECT_EQ(jpeg_get_index(table.get(), tooLong.c_str()), -1);
    for (int i = 0; i < KORVO_STAT_ENTRIES; ++i)
        ASSERT_EQ(jpeg_get_index(table.get(), std::to_string(i).c_str()), i);
    EXPECT_EQ(jpeg_get_index(table.get(), "one more"), -1);
}

TEST(Profiling, PrintsTheCalledFunctionsOfTheTree) {
    const auto table = tableOf(
        {{"DRAVJ_DecodeFrame", 1, 1500}, {"DRAVJ_DecodeImage", 0, 9000}, {"ZIRUDEROR_DecodeJPEG", 2, 3000}});
    const LogCapture log;
    jpeg_print_drav_info(tableOf({}).get());
    // DRAVJ_DecodeImage has a time but no calls, so it gets no row.
    jpeg_print_drav_info(table.get());
    ASSERT_EQ(log.lines().size(), 6u);
    // Two calls took 3 in total, so the mean is 1.500. The name is padded to 61 columns and the
    // cells take 53, which gives the 114 of the closing rule.
    EXPECT_EQ(log.lines()[3].text, "ZIRUDEROR_DecodeJPEG" + std::string(41, ' ') +
                                       "|          2 |          3 |      1.500 |     100.00 |\n");
    EXPECT_TRUE(log.lines()[4].text.starts_with("---DRAVJ_DecodeFrame "));
    EXPECT_EQ(log.lines()[5].text, std::string(114, '=') + "\n");
}

}  // namespace
}  // namespace korvo::test
