// Maker notes and private data. Their walk stores no values, so it shows in the last link and the directory
// count.
#include <gtest/gtest.h>

#include "dng/container/parsed_file.h"
#include "support/dng_errors.h"
#include "support/dng_writer.h"

namespace korvo::dng {
namespace {

using namespace test;
using namespace std::string_literals;

constexpr uint16_t kMakerNote = 37500, kPrivateData = 50740;
// The link written at the end of a directory. A test finds it in mMakerNoteNextIFD only if the
// directory was walked in the right byte order; in the wrong one it would read 0x34120000.
constexpr uint32_t kLink = 0x1234;

struct Entry {
    uint16_t code = 1;
    uint32_t type = kTypeLong;
    uint32_t count = 1;
    uint32_t value = 0;
};

// Builds a directory of 2 + 12 * entries + 4 bytes; tests compute offsets from that. The default
// is one plain entry, 18 bytes in all, and not an empty list.
std::string directory(bool bigEndian, const std::vector<Entry>& entries = {{}}, uint32_t link = kLink) {
    NumberWriter out = {.bigEndian = bigEndian};
    out.integer(entries.size(), 2);
    for (const auto& [code, type, count, value] : entries) {
        out.integer(code, 2).integer(type, 2).integer(count, 4).integer(value, 4);
    }
    return toText(out.integer(link, 4).bytes);
}

// The length counts the data without the zero that pads it to an even size: "odd" is stored as 3
// and takes 4 bytes.
std::string chunk(const std::string& name, const std::string& data) {
    return name + toText(NumberWriter().integer(data.size(), 4).bytes) + data +
           std::string(data.size() % 2, '\0');
}

ParsedFile fileWith(uint16_t code, const std::string& block, const std::string& make = "",
                    bool bigEndian = false) {
    return ParsedFile(TiffDirectory()
                          .set(tag::kDngVersion, kTypeByte, {1, 4, 0, 0})
                          .setText(tag::kMake, make)
                          .setBytes(code, toBytes(block)),
                      bigEndian);
}

TEST(DngMakerNotes, EachLayoutLeadsToItsDirectory) {
    const std::string little = directory(false), big = directory(true);
    // Most notes start with a name, and the directory follows at a fixed place or at an offset
    // from the note's start. FUJIFILM gives 14, just behind its two dots; 10 would lie inside the
    // 12 bytes of the header. The Nikon note holds a TIFF header of its own, where * is the magic
    // number 42 and + is 43. Notes without a name are judged by the make.
    const struct {
        std::string note;
        bool walked;
        std::string make;
    } cases[] = {
        {"EPSON\0\1\0"s + little, true},
        {"FUJIFILM\x0E\0\0\0.."s + little, true},
        {"FUJIFILM\x0A\0\0\0"s + little, false},
        {"LEICA\0\2\xFF"s + little, true},
        {"LEICA\0\7\0"s + little, false},
        {"Nikon\0\2...MM\0*\0\0\0\x08"s + big, true},
        {"Nikon\0\2...MM\0+\0\0\0\x08"s + big, false, "NIKON"},
        {"OLYMPUS\0MM\0\3"s + big, true},
        {"OLYMPUS\0MM\0\4"s + big, false},
        {"OLYMP\0\1\0"s + little, true},
        {"Panasonic\0\0\0"s + little, true},
        {"AOC\0MM"s + big, true},
        {"PENTAX \0  "s + little, true},
        {"Ricoh..."s + big, true},
        {little, true, "KONICA MINOLTA"},
        {little, false, "Canon"},
        {"QVC\0\0\0"s + little, true, "CASIO COMPUTER"},
        {little, false, "CASIO COMPUTER"},
        {directory(false, {{.type = kTypeNone}}), true, "CANON"},
        {directory(false, {{.type = kTypeNone}}), false, "SONY"},
        {directory(false, {{.type = kTypeDouble, .value = 9999}}), true,
         "SONY"},  // only the entry is skipped
    };
    for (const auto& [note, walked, make] : cases) {
        EXPECT_EQ(fileWith(kMakerNote, note, make).mMakerNoteNextIFD, walked ? kLink : 0) << make << note;
    }
}

TEST(DngMakerNotes, NestedDirectoriesCountFromTheirBase) {
    const std::string olympus =
        "OLYMPUS\0II\3\0"s + directory(false, {{0x2010, kTypeIfd, 1, 30}}) + directory(false);
    // The offset 30 counts from the start of the note: 12 bytes of header and 18 of the first
    // directory.
    EXPECT_EQ(fileWith(kMakerNote, olympus).mMakerNoteDirectories, 2U);

    // A note that stood at offset 5000 of the camera's own file, whose offsets count from that file's start.
    const std::string moved = "RICOH..." + directory(true, {{0x2001, kTypeUndefined, 38, 5026}}) +
                              "[Ricoh Camera Info]\0"s + directory(true);
    // The MakN chunk starts with a byte order and the old offset, 0x1388 = 5000. The entry's 5026
    // therefore means byte 26 of the note, after 8 bytes of name and 18 of directory; its 38 bytes
    // are the 20 of the text and another directory. The unknown chunk before it has to be skipped
    // with its padding.
    const std::string block = "Adobe\0"s + chunk("????", "odd") + chunk("MakN", "II\0\0\x13\x88"s + moved);
    EXPECT_EQ(fileWith(kPrivateData, block).mMakerNoteDirectories, 2U);
}

TEST(DngMakerNotes, NotesThatReferToThemselvesEnd) {
    // The three entries cover the directory they stand in: it starts behind the 8 bytes of the
    // name and is 2 + 36 + 4 = 42 bytes long. Each visit would start three more, so only the limit
    // of 64 directories ends the walk.
    const Entry itself = {1, kTypeUndefined, 42, 8};
    EXPECT_EQ(fileWith(kMakerNote, "LEICA\0\0\0"s + directory(false, {itself, itself, itself}))
                  .mMakerNoteDirectories,
              64U);

    // The first parse only finds out where the note lies. The link does not change the size of
    // anything, so the second file can use that offset to make the directory its own successor.
    const auto offset = fileWith(kMakerNote, directory(false, {{}}, 0), "Mamiya").mShared.mMakerNoteOffset;
    EXPECT_EQ(fileWith(kMakerNote, directory(false, {{}}, offset), "Mamiya").mMakerNoteDirectories, 64U);
}

TEST(DngPrivateData, IsWalkedByItsName) {
    // The file is big-endian and the block is not: the II after the name decides.
    EXPECT_EQ(fileWith(kPrivateData, "HALVERN\0II"s + directory(false), "", true).mMakerNoteNextIFD, kLink);
    EXPECT_EQ(fileWith(kPrivateData, "Pentax\0\0II"s + directory(false)).mMakerNoteNextIFD, 0U);

    // Each list has two entries. With the first one's length made huge, the second lies outside the file.
    const std::string lists[][3] = {
        {"RAF ", "II", "\0\0\0\1b"s},
        {"CRW ", "II\0\2\x58\x34"s, "\0\1\0\0\0\1b"s},
        {"Koda", "MM\0\2\0\1\0\7"s, "\0\2\0\3\0\0\0\1bb"s},
        {"MRW ", "MM\0\2\0TTW"s, "\0PRD\0\0\0\1b"s},
    };
    for (const auto& [name, head, second] : lists) {
        // The length belongs to the first entry, whose data is the single byte a. The value 1 is
        // true to that, while 0x01000000 moves the second entry 16 MiB further on.
        const auto resultWith = [&, name = name, head = head, second = second](const std::string& length) {
            return errorOf(
                [&] { fileWith(kPrivateData, "Adobe\0"s + chunk(name, head + length + "a" + second)); });
        };
        EXPECT_EQ(resultWith("\0\0\0\1"s), KORVO_DNG_OK) << name;
        // Parts end with their chunk; lists go on for as many entries as they count.
        EXPECT_EQ(resultWith("\1\0\0\0"s), name == "RAF " ? int{KORVO_DNG_OK} : KORVO_DNG_ERROR_BAD_FORMAT)
            << name;
    }
}

}  // namespace
}  // namespace korvo::dng
