// Walks DNGPrivateData: either a maker's own directory, or the chunks in which a converter keeps what it did
// not understand of the camera's raw file.

#include <algorithm>
#include <string>
#include <string_view>

#include "dng/container/container.h"
#include "dng/container/tag_parsers.h"

namespace korvo::dng {
namespace {

// Every chunk starts with the byte-order mark of the raw file it came from. The chunk's own structure is
// big-endian; only the values that it hands on are in the order of the mark.
class ChunkWalker {
public:
    ChunkWalker(KorvoDngContainer& container, KorvoDngStream& stream, const ByteRange& data)
        : container_(container), stream_(stream), data_(data) {}

    void walk(std::string_view name) {
        constexpr uint64_t kSmallestList = 5;
        constexpr uint64_t kSmallestNote = 7;
        if (data_.size < (name == "MakN" || name == "SR2 " ? kSmallestNote : kSmallestList)) return;
        if (name == "MakN") return walkMakerNote();
        if (name == "SR2 ") return checkOpaqueHeader();
        if (name == "RAF ") return walkParts(DirectoryCode::Raf, 3);
        if (name == "Cntx") return walkParts(DirectoryCode::Contax, 1);
        if (name == "CRW ") return walkCrwEntries();
        if (name == "KDC ") return walkEntries(DirectoryCode::Private65024);
        if (name == "Koda") return walkEntries(DirectoryCode::Private33424);
        if (name == "Leaf") return walkEntries(DirectoryCode::Leaf);
        if (name == "Pano") return walkEntries(DirectoryCode::PanasonicRaw);
        if (name == "MRW ") return walkEntries(DirectoryCode::Mrw);
    }

private:
    void readMark() {
        stream_.mPosition = data_.offset;
        valuesBigEndian_ = stream_.get_UINT16() == kBigEndianMark;
    }

    void walkMakerNote() {
        readMark();
        const uint32_t offsetInRawFile = stream_.get_UINT32();
        const ByteRange note = data_.after(stream_.mPosition - data_.offset);
        // The note's offsets count from the start of the raw file, which would lie this far before it.
        const int64_t base = static_cast<int64_t>(note.offset) - offsetInRawFile;
        const ScopedByteOrder order(stream_, valuesBigEndian_);
        container_.parseMakerNote(stream_, note, {base, note.offset, note.end()});
    }

    void checkOpaqueHeader() {
        readMark();
        stream_.get_UINT32();
    }

    // Blocks with a length each. Their tags are the numbers that follow the directory's code.
    void walkParts(DirectoryCode code, uint32_t partCount) {
        readMark();
        for (uint32_t part = 1; part <= partCount && stream_.mPosition < data_.end(); ++part) {
            const uint32_t length = stream_.get_UINT32();
            const TagEntry entry =
                skipValue({code, static_cast<uint32_t>(code + part), kTypeUndefined, length});
            if (length != 0) handOn(entry);
        }
    }

    // One tag is handed on ahead of all the others, wherever it stands in the list.
    void walkCrwEntries() {
        constexpr uint32_t kLeadingTag = 0x5834;
        for (const bool leadingPass : {true, false}) {
            readMark();
            for (uint32_t left = stream_.get_UINT16(); left > 0; --left) {
                const TagEntry entry = skipValue(
                    {DirectoryCode::Crw, stream_.get_UINT16(), kTypeUndefined, stream_.get_UINT32()});
                if ((entry.code == kLeadingTag) == leadingPass) handOn(entry);
            }
        }
    }

    void walkEntries(DirectoryCode code) {
        readMark();
        for (uint32_t left = stream_.get_UINT16(); left > 0; --left) {
            const bool untyped = code == DirectoryCode::Mrw;
            const uint32_t tag = untyped ? stream_.get_UINT32() : stream_.get_UINT16();
            const uint32_t type = untyped ? kTypeUndefined : stream_.get_UINT16();
            handOn(skipValue({code, tag, type, stream_.get_UINT32()}));
        }
    }

    // Completes an entry whose value the stream stands at, and steps over the value.
    TagEntry skipValue(TagEntry entry) {
        entry.offset = stream_.mPosition;
        stream_.mPosition += entry.byteCount();
        return entry;
    }

    void handOn(const TagEntry& entry) {
        const uint64_t resumeAt = stream_.mPosition;
        const ScopedByteOrder order(stream_, valuesBigEndian_);
        container_.parseTag(stream_, {&container_.mExif, &container_.mShared}, entry, 0);
        stream_.mPosition = resumeAt;
    }

    KorvoDngContainer& container_;
    KorvoDngStream& stream_;
    ByteRange data_;
    bool valuesBigEndian_ = false;
};

void walkChunks(KorvoDngContainer& container, KorvoDngStream& stream, const ByteRange& block,
                uint64_t firstChunk) {
    constexpr uint32_t kChunkHeaderSize = 8;
    const ScopedByteOrder order(stream, true);
    for (uint64_t at = firstChunk; at + kChunkHeaderSize < block.size;) {
        char name[4];
        stream.mPosition = block.offset + at;
        stream.GET(name, sizeof name);
        const uint32_t size = stream.get_UINT32();
        ChunkWalker(container, stream, {stream.mPosition, size}).walk({name, sizeof name});
        at += kChunkHeaderSize + uint64_t{size};
        at += at % 2;
    }
}

}  // namespace

void KorvoDngContainer::parseDNGPrivateData(KorvoDngStream& stream) {
    constexpr uint32_t kLongestName = 63;
    constexpr uint32_t kMakerMarkOffset = 8;
    const ByteRange block = {mShared.mDNGPrivateDataOffset, mShared.mDNGPrivateDataCount};
    if (block.size < 2) return;
    std::string name;
    stream.mPosition = block.offset;
    ParseStringTag(stream, {.count = std::min(mShared.mDNGPrivateDataCount, kLongestName)}, name);

    if (name == "Adobe") {
        walkChunks(*this, stream, block, name.size() + 1);
    } else if (name == "PENTAX" || name == "HALVERN") {
        const ByteRange directory = block.after(kMakerMarkOffset + sizeof(uint16_t));
        if (directory.size == 0) return;
        const ScopedByteOrder restoreOrder(stream, stream.mBigEndian);
        adoptByteOrderMark(stream, block.offset + kMakerMarkOffset);
        parseMakerNoteIFD(stream, directory, {static_cast<int64_t>(block.offset), block.offset, block.end()},
                          DirectoryCode::Pentax);
    }
}

}  // namespace korvo::dng
