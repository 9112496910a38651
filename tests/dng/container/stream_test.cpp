// The stream, and the readers of single tag values.
#include "dng/container/stream.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "dng/container/tag_parsers.h"
#include "support/dng_errors.h"
#include "support/log_capture.h"
#include "support/picture.h"

namespace korvo::dng {
namespace {

using namespace std::string_view_literals;
using test::Bytes;
using test::errorOf;

// The length is passed along with the pointer, so texts with NULs inside keep their full size.
KorvoDngStream streamOver(std::string_view bytes) {
    return {bytes.data(), static_cast<uint32_t>(bytes.size())};
}

// Every read names its own offset, and the list jumps back and forth, so no read can rely on where
// the one before it stopped.
TEST(DngStream, AFileAndItsCopyGiveTheFilesBytesWhereverTheyRead) {
    const Bytes content = test::randomBytes(20000);
    const test::TempFile file(content);
    KorvoDngStream original(file.path());
    KorvoDngStream copy = original;
    // {4094, 4} runs over offset 4096, {19999, 1} is the last byte, and {15905, 4095} ends exactly
    // at 20000, where one byte more would be past the end.
    const std::pair<uint32_t, uint32_t> reads[] = {{0, 2},     {4094, 4}, {4000, 100}, {100, 9000},
                                                   {19999, 1}, {3, 4095}, {0, 20000},  {15905, 4095}};
    for (const auto& [offset, size] : reads) {
        // The streams take turns at each offset, which shows that reading through one does not
        // disturb the other.
        for (KorvoDngStream* stream : {&original, &copy}) {
            EXPECT_TRUE(
                test::sameBytes(stream->getBlock(offset, size), ByteSpan(content).subspan(offset, size)));
            EXPECT_EQ(stream->mPosition, offset + size);
        }
    }
}

TEST(DngStream, FailsPastTheEndWithoutMoving) {
    KorvoDngStream stream = streamOver("abc");
    // Without setBigEndian the low byte comes first: 'a' is 0x61 and 'b' is 0x62, which gives
    // 0x6261.
    EXPECT_EQ(stream.get_UINT16(), 0x6261);
    const test::LogCapture log;
    // One byte is left and two are asked for, so the read has to fail as a whole.
    EXPECT_EQ(errorOf([&] { stream.get_UINT16(); }), KORVO_DNG_ERROR_BAD_FORMAT);
    EXPECT_TRUE(log.contains("size : 2 mPosition : 2 mBufferSize 3") &&
                log.contains("Stream Buffer Overflow Error"));
    // The failed read left the position at 2, so the last byte can still be fetched.
    EXPECT_EQ(stream.get_UINT8(), 'c');

    // UINT64_MAX + 2 wraps round to 1, which is below the size of 3, so a bounds check that simply
    // adds the two would let this read through.
    stream.mPosition = UINT64_MAX;
    EXPECT_EQ(errorOf([&] { stream.get_UINT16(); }), KORVO_DNG_ERROR_BAD_FORMAT);
    // A length of 2^31, one more than INT32_MAX, is refused on construction, before anything is
    // read.
    EXPECT_EQ(errorOf([] { KorvoDngStream("abc", 0x80000000U); }), KORVO_DNG_ERROR_BAD_FORMAT);
}

TEST(DngStream, ReportsFilesThatAreMissingOrShrink) {
    EXPECT_EQ(errorOf([] { KorvoDngStream(std::string("/no/such/file")); }), KORVO_DNG_ERROR_OPEN_FILE);

    const test::TempFile file(test::randomBytes(20000));
    KorvoDngStream stream(file.path());
    // The stream was opened on 20000 bytes, so offset 9000 was inside the file then. The failure
    // is expected as a read error, not as the bad format reported for reads past the end.
    ASSERT_EQ(truncate(file.path().c_str(), 100), 0);
    EXPECT_EQ(errorOf([&] { stream.getBlock(9000, 4); }), KORVO_DNG_ERROR_READ_FILE);
}

TEST(DngStream, ConvertsEveryFieldType) {
    const struct {
        uint32_t type;
        std::string_view bigEndianBytes;
        // Negative values become 0 here, and fractions are rounded: the double 0.5 gives 1.
        uint32_t asUnsigned;
        // Values that do not fit saturate. INT32_MIN / -1 is 2147483648, one too many, and becomes
        // INT32_MAX; a rational with denominator 0 counts as 0.
        int32_t asSigned;
        KorvoDngUrational asUrational;
        // Values from other types get the denominator 10000 while they are small, 100 for 65535
        // and 1 for INT32_MAX. The float 0xBE800000 is -0.25 and so becomes -2500/10000.
        KorvoDngSrational asSrational;
    } cases[] = {
        {kTypeByte, "\xFE", 254, 254, {254, 1}, {2540000, 10000}},
        {kTypeSByte, "\xFE", 0, -2, {0, 1}, {-20000, 10000}},
        {kTypeShort, "\xFF\xFF", 65535, 65535, {65535, 1}, {6553500, 100}},
        {kTypeSShort, "\x00\x07"sv, 7, 7, {7, 1}, {70000, 10000}},
        {kTypeLong, "\xFF\xFF\xFF\xFF", UINT32_MAX, INT32_MAX, {UINT32_MAX, 1}, {INT32_MAX, 1}},
        {kTypeSLong, "\xFF\xFF\xFF\xFB", 0, -5, {0, 1}, {-50000, 10000}},
        {kTypeRational, "\0\0\0\1\0\0\0\0"sv, 0, 0, {1, 0}, {0, 10000}},
        {kTypeSRational, "\xFF\xFF\xFF\xFF\0\0\0\2"sv, 0, -1, {0, 1}, {-1, 2}},
        {kTypeSRational, "\x80\0\0\0\xFF\xFF\xFF\xFF"sv, 1U << 31, INT32_MAX, {1U << 31, 1}, {INT32_MIN, -1}},
        {kTypeFloat, "\xBE\x80\0\0"sv, 0, 0, {0, 1}, {-2500, 10000}},
        {kTypeFloat, "\x7F\xC0\0\0"sv, 0, 0, {0, 1}, {0, 1}},  // not a number
        {kTypeDouble, "\x3F\xE0\0\0\0\0\0\0"sv, 1, 1, {5000, 10000}, {5000, 10000}},
        {kTypeAscii, "", 0, 0, {0, 1}, {0, 10000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        // Each getter takes the field off the stream, so each one gets a fresh stream over the
        // same bytes.
        const auto read = [&](auto getter) {
            KorvoDngStream stream = streamOver(c.bigEndianBytes);
            stream.setBigEndian();
            const auto value = (stream.*getter)(c.type);
            // A getter must use up exactly the bytes of its type, and none at all for a type it
            // cannot convert, such as kTypeAscii.
            EXPECT_EQ(stream.mPosition, c.bigEndianBytes.size());
            return value;
        };
        EXPECT_EQ(read(&KorvoDngStream::getTagValue_UINT32), c.asUnsigned);
        EXPECT_EQ(read(&KorvoDngStream::getTagValue_INT32), c.asSigned);
        EXPECT_EQ(read(&KorvoDngStream::getTagValue_urational), c.asUrational);
        EXPECT_EQ(read(&KorvoDngStream::getTagValue_srational), c.asSrational);
    }
}

TagEntry textEntry(std::string_view bytes) {
    return {.type = kTypeAscii, .count = static_cast<uint32_t>(bytes.size())};
}

// A NUL at the very start empties the first text but does not begin the second: in "\0c\0d" the
// second starts after the NUL at index 2. A NUL at the very end starts no second text either,
// while an entry without bytes clears both.
TEST(DngTagParsers, SplitTextsAtTheirNuls) {
    const std::string_view cases[][3] = {
        {"abcde", "abcde", "kept"}, {"ab\0cd\0"sv, "ab", "cd"}, {"ab\0"sv, "ab", "kept"},
        {"\0cd\0"sv, "", "kept"},   {"\0c\0d"sv, "", "d"},      {"", "", ""},
    };
    for (const auto& [bytes, expectedFirst, expectedSecond] : cases) {
        // "kept" tells a text that was left alone from one that was set to empty.
        std::string first = "kept", second = "kept";
        KorvoDngStream stream = streamOver(bytes);
        ParseDualStringTag(stream, textEntry(bytes), first, second);
        EXPECT_EQ(first, expectedFirst);
        EXPECT_EQ(second, expectedSecond) << bytes;
    }
}

// The first eight bytes name the encoding, in upper or lower case. Unicode leaves the text as it
// was, and an entry shorter than the prefix clears it. Under a prefix of NULs a byte above 0x7F
// empties the text, but after "Ascii" or "JIS" such bytes and escapes are passed on unchanged.
TEST(DngTagParsers, KeepOnlyCommentsThatAreText) {
    const std::string_view cases[][2] = {
        {"unicode\0H\0"sv, "kept"},          {"\0\0\0\0\0\0\0\0Hello\0\1"sv, "Hello"},
        {"\0\0\0\0\0\0\0\0H\xE9"sv, ""},     {"Ascii\0\0\0H\xE9"sv, "H\xE9"},
        {"JIS\0\0\0\0\0\x1B$B"sv, "\x1B$B"}, {"ASCII\0\0"sv, ""},
    };
    for (const auto& [bytes, expected] : cases) {
        std::string text = "kept";
        KorvoDngStream stream = streamOver(bytes);
        ParseEncodedStringTag(stream, textEntry(bytes), text);
        EXPECT_EQ(text, expected) << bytes;
    }
}

// Every accepted text is 20 bytes long. Spaces around the numbers are allowed, and the day is not
// checked against the month, so 31 February passes.
TEST(DngTagParsers, AcceptValidAndBlankDates) {
    const struct {
        std::string_view text;
        bool accepted;
        KorvoDngDateTime date;
    } cases[] = {
        {"2021:02:31 09:41:07\0"sv, true, {2021, 2, 31, 9, 41, 7}},
        {" 2021 : 5:7 9:4:7   ", true, {2021, 5, 7, 9, 4, 7}},
        {"0000:00:00   :  :  \0"sv, true},
        {"2021-05-17 09:41:07\0"sv, false},
        {"2021:05:17 24:00:00\0"sv, false},
        {"4294969317:1:1 0:0:0", false},  // 2021 modulo 2^32
        {"2021:05:17 09:41:07", false},   // one byte short
    };
    for (const auto& [text, accepted, expected] : cases) {
        // Blank and refused dates must leave this default value as it is; their rows therefore
        // give no date to expect.
        KorvoDngDateTime date;
        KorvoDngStream stream = streamOver(text);
        EXPECT_EQ(ParseDateTimeTag(stream, textEntry(text), date), accepted) << text;
        EXPECT_EQ(date, expected) << text;
    }
}

}  // namespace
}  // namespace korvo::dng
