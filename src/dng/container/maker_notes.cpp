// Walks the EXIF maker note: a TIFF-like directory whose place, byte order and offsets depend on the maker.

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "dng/container/container.h"

namespace korvo::dng {
namespace {

using namespace std::string_view_literals;
using Code = DirectoryCode;

// Directories can name themselves as their own children or successors, so one budget covers the whole file.
constexpr uint32_t kMaxMakerNoteDirectories = 64;
constexpr uint32_t kSmallestDirectory = DirectoryReader::kCountSize + DirectoryReader::kEntrySize;
constexpr uint32_t kLongestSignature = 16;

// What the offsets inside a maker note count from.
enum class Base { File, Note };

// What lies between the signature and the directory.
enum class Header {
    Plain,
    BigEndian,       // nothing, but the note is big-endian in any file
    OptionalMark,    // a byte-order mark or filler, just before the directory
    MarkAndVersion,  // a byte-order mark and the number 3, just before the directory
    Pointer,         // the directory's offset; the note is little-endian in any file
    Tiff,            // a whole TIFF header, from which offsets count
};

struct Signature {
    std::string_view text;
    Header header;
    uint32_t start;  // of the directory, or of the pointer or TIFF header that leads to it
    Base base;
    Code code;
};

// The first match decides.
constexpr Signature kSignatures[] = {
    {"EPSON\0\1\0"sv, Header::Plain, 8, Base::File, Code::Epson},
    {"FUJIFILM"sv, Header::Pointer, 8, Base::Note, Code::Fujifilm},
    {"LEICA\0\0\0"sv, Header::Plain, 8, Base::Note, Code::Leica},
    {"LEICA0\3\0"sv, Header::Plain, 8, Base::Note, Code::Leica},
    {"LEICA\0\1\0"sv, Header::Plain, 8, Base::Note, Code::Leica},
    {"LEICA\0\4\0"sv, Header::Plain, 8, Base::Note, Code::Leica},
    {"LEICA\0\5\0"sv, Header::Plain, 8, Base::Note, Code::Leica},
    {"LEICA\0\6\0"sv, Header::Plain, 8, Base::Note, Code::Leica},
    {"LEICA\0\2\xFF"sv, Header::Plain, 8, Base::File, Code::Leica},
    {"LEICA\0\2\0"sv, Header::Plain, 8, Base::File, Code::Leica},
    {"Nikon\0\2"sv, Header::Tiff, 10, Base::Note, Code::Nikon},
    {"OLYMPUS\0"sv, Header::MarkAndVersion, 12, Base::Note, Code::Olympus},
    {"OLYMP"sv, Header::Plain, 8, Base::File, Code::Olympus},
    {"Panasonic\0\0\0"sv, Header::Plain, 12, Base::File, Code::Panasonic},
    {"AOC\0"sv, Header::OptionalMark, 6, Base::File, Code::Pentax},
    {"PENTAX"sv, Header::OptionalMark, 10, Base::Note, Code::Pentax},
    {"RICOH"sv, Header::BigEndian, 8, Base::File, Code::Ricoh},
    {"Ricoh"sv, Header::BigEndian, 8, Base::File, Code::Ricoh},
};

// Makers whose notes are known only by the camera's make. The directory follows the prefix.
struct Maker {
    std::string_view make;
    Code code;
    Base base = Base::File;
    std::string_view prefix = {};
};

constexpr Maker kMakers[] = {
    {"NIKON", Code::Nikon},
    {"CANON", Code::Canon},
    {"MINOLTA", Code::Minolta},
    {"KONICA MINOLTA", Code::Minolta},
    {"SONY", Code::Sony},
    {"EASTMAN KODAK", Code::Kodak},
    {"Mamiya", Code::Mamiya},
    {"Hasselblad", Code::Hasselblad},
    {"Halvern", Code::Halvern, Base::Note},
    {"CASIO COMPUTER", Code::Casio, Base::Note, "QVC\0\0\0"sv},
};

bool startsWith(KorvoDngStream& stream, const ByteRange& range, std::string_view prefix) {
    std::string start(std::min<uint64_t>(range.size, prefix.size()), '\0');
    stream.mPosition = range.offset;
    stream.GET(start.data(), static_cast<uint32_t>(start.size()));
    return start == prefix;
}

MakerNoteLimits rebased(MakerNoteLimits limits, Base base, uint64_t noteStart) {
    if (base == Base::Note) limits.base = static_cast<int64_t>(noteStart);
    return limits;
}

// The directory that the 32-bit offset under the stream points to, unless that lies in the header.
ByteRange followPointer(KorvoDngStream& stream, const ByteRange& from) {
    const uint32_t offset = stream.get_UINT32();
    return from.offset + offset >= stream.mPosition ? from.after(offset) : ByteRange{};
}

// Finds the directory of a note and gives the stream its byte order. Empty when the header is unsound.
ByteRange openDirectory(KorvoDngStream& stream, const ByteRange& note, const Signature& signature) {
    constexpr uint16_t kVersion = 3;
    const auto opensWith = [&](uint64_t offset, uint16_t number) {
        return adoptByteOrderMark(stream, offset) && stream.get_UINT16() == number;
    };
    const ByteRange rest = note.after(signature.start);
    if (rest.size < kSmallestDirectory) return {};
    switch (signature.header) {
        case Header::Plain: break;
        case Header::BigEndian: stream.setBigEndian(); break;
        case Header::OptionalMark: adoptByteOrderMark(stream, rest.offset - sizeof(uint16_t)); break;
        case Header::MarkAndVersion:
            if (!opensWith(rest.offset - 2 * sizeof(uint16_t), kVersion)) return {};
            break;
        case Header::Pointer:
            stream.setLittleEndian();
            stream.mPosition = rest.offset;
            return followPointer(stream, note);
        case Header::Tiff:
            return opensWith(rest.offset, kTiffMagic) ? followPointer(stream, rest) : ByteRange{};
    }
    return rest;
}

// The code of the sub-directory that an entry leads to, if it is one of those that this maker nests.
std::optional<Code> olympusSubDirectory(const TagEntry& entry) {
    constexpr uint32_t kTags[] = {0x2010, 0x2020, 0x2030, 0x2040, 0x2050, 0x3000};
    const auto* tag = std::ranges::find(kTags, entry.code);
    if (entry.parentCode != Code::Olympus || tag == std::end(kTags)) return std::nullopt;
    return Code::FirstOlympusSubDirectory + static_cast<size_t>(tag - kTags);
}

bool hasOnlyKnownTypes(const DirectoryReader& directory, Code code) {
    for (uint32_t i = 0; i < directory.entryCount(); ++i) {
        const uint32_t type = directory.entry(i).type;
        const bool isUnusedSlot = type == kTypeNone && code == Code::Canon;
        if (TagTypeSize(type) == 0 && !isUnusedSlot) return false;
    }
    return true;
}

}  // namespace

void KorvoDngContainer::parseMakerNote(KorvoDngStream& stream, const ByteRange& note,
                                       const MakerNoteLimits& limits) {
    stream.mPosition = note.offset;
    stream.requireAvailable(std::min<uint64_t>(note.size, kLongestSignature));
    const auto* signature = std::ranges::find_if(
        kSignatures, [&](const Signature& candidate) { return startsWith(stream, note, candidate.text); });
    if (signature == std::end(kSignatures)) return parseMakerNoteByMake(stream, note, limits);

    const ScopedByteOrder restoreOrder(stream, stream.mBigEndian);
    const uint64_t origin = note.offset + (signature->header == Header::Tiff ? signature->start : 0);
    parseMakerNoteIFD(stream, openDirectory(stream, note, *signature),
                      rebased(limits, signature->base, origin), signature->code);
}

void KorvoDngContainer::parseMakerNoteByMake(KorvoDngStream& stream, const ByteRange& note,
                                             const MakerNoteLimits& limits) {
    const auto* maker = std::ranges::find(kMakers, mExif.Make, &Maker::make);
    if (maker == std::end(kMakers) || !startsWith(stream, note, maker->prefix)) return;
    parseMakerNoteIFD(stream, note.after(maker->prefix.size()), rebased(limits, maker->base, note.offset),
                      maker->code);
    while (maker->code == Code::Mamiya && mMakerNoteNextIFD != 0) {
        parseMakerNoteIFD(stream, {offsetFrom(limits.base, mMakerNoteNextIFD), note.size}, limits,
                          maker->code);
    }
}

bool KorvoDngContainer::parseMakerNoteIFD(KorvoDngStream& stream, const ByteRange& range,
                                          const MakerNoteLimits& limits, DirectoryCode code) {
    mMakerNoteNextIFD = 0;
    if (range.size < kSmallestDirectory || mMakerNoteDirectories == kMaxMakerNoteDirectories) return false;
    ++mMakerNoteDirectories;
    const DirectoryReader directory(stream, range.offset, limits.base, code);
    if (directory.entryCount() == 0 || range.size < directory.size() || !hasOnlyKnownTypes(directory, code))
        return false;

    for (uint32_t i = 0; i < directory.entryCount(); ++i)
        parseMakerNoteEntry(stream, directory.entry(i), limits);
    if (range.size >= directory.size() + DirectoryReader::kLinkSize)
        mMakerNoteNextIFD = directory.nextOffset();
    return true;
}

void KorvoDngContainer::parseMakerNoteEntry(KorvoDngStream& stream, const TagEntry& entry,
                                            const MakerNoteLimits& limits) {
    const auto allows = [&](uint64_t offset, uint64_t size) {
        return offset >= limits.minOffset && offset <= limits.maxOffset && size <= limits.maxOffset - offset;
    };
    if (entry.type == kTypeNone || (!entry.isInline() && !allows(entry.offset, entry.byteCount()))) return;

    const std::optional<Code> nested = olympusSubDirectory(entry);
    if (nested && entry.type == kTypeIfd && entry.count == 1) {
        const uint64_t offset = offsetFrom(limits.base, stream.get_UINT32());
        if (allows(offset, 1) &&
            parseMakerNoteIFD(stream, {offset, limits.maxOffset - offset}, limits, *nested))
            return;
    }
    parseTag(stream, {&mExif, &mShared}, entry, limits.base);
}

// Some makers store a directory as the bytes of an UNDEFINED value.
void KorvoDngContainer::parseNestedMakerNote(KorvoDngStream& stream, const TagEntry& entry, int64_t base) {
    constexpr uint32_t kRicohCameraInfoTag = 0x2001;
    constexpr std::string_view kRicohHeading = "[Ricoh Camera Info]";
    const ByteRange value = {entry.offset, entry.count};
    const MakerNoteLimits toEndOfFile = {base, entry.offset, stream.length()};
    if (value.size < kSmallestDirectory) return;

    if (entry.parentCode == Code::Leica) {
        parseMakerNoteIFD(stream, value, toEndOfFile, Code::Leica);
    } else if (const std::optional<Code> nested = olympusSubDirectory(entry)) {
        parseMakerNoteIFD(stream, ByteRange{0, stream.length()}.after(entry.offset), toEndOfFile, *nested);
    } else if (entry.parentCode == Code::Ricoh && entry.code == kRicohCameraInfoTag &&
               startsWith(stream, value, kRicohHeading)) {
        const ByteRange directory = value.after(kRicohHeading.size() + 1);
        parseMakerNoteIFD(stream, directory, {base, directory.offset, value.end()}, Code::RicohCameraInfo);
    }
}

}  // namespace korvo::dng
