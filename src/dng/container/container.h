// The TIFF structure of a DNG file: its directories, and what their tags say.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "dng/container/directory.h"
#include "dng/container/ifd.h"
#include "dng/container/shared.h"
#include "dng/container/stream.h"
#include "dng/metadata/exif.h"

namespace korvo::dng {

// The records that the tags of a directory go into. Any of them may be null.
struct TagTargets {
    KorvoDngExif* exif = nullptr;
    KorvoDngShared* shared = nullptr;
    KorvoDngIFD* ifd = nullptr;
};

// A run of bytes in the source.
struct ByteRange {
    uint64_t offset = 0;
    uint64_t size = 0;

    uint64_t end() const { return offset + size; }
    // What is left after the first `count` bytes.
    ByteRange after(uint64_t count) const { return {offset + count, size > count ? size - count : 0}; }
};

// The offsets in a maker note count from `base`, and must lead into [minOffset, maxOffset).
struct MakerNoteLimits {
    int64_t base = 0;
    uint64_t minOffset = 0;
    uint64_t maxOffset = 0;
};

class KorvoDngContainer {
public:
    static constexpr int kNoIndex = -1;

    // Reads every directory. False if the source does not start with a TIFF header.
    bool parse() { return parse(*mStream); }
    bool parse(KorvoDngStream& stream);
    // Reads no more than a summary needs: of the other directories only the EXIF one, and none at all when
    // IFD0 is the main image and names the camera.
    bool parse_for_metadata(KorvoDngStream& stream);
    // Completes the records and, in a DNG file, finds the main image and its mask.
    void postParse();

    bool validateMagic() const;
    bool isValidDng() const;

    // The first directory of mIfdList that states the given NewSubFileType, or kNoIndex.
    int findIndex(uint32_t newSubFileType) const;
    KorvoDngIFD& ifdAt(int index) { return mIfdList.at(static_cast<size_t>(index)); }
    KorvoDngIFD& mainIfd() { return ifdAt(mMainIndex); }

    // Reads one directory, whose offsets count from `base`.
    void parseIFD(KorvoDngStream& stream, const TagTargets& targets, uint64_t offset, int64_t base,
                  DirectoryCode code);
    // Whether a directory with entries lies at `offset`, inside the stream with all its values.
    static bool validateIFD(KorvoDngStream& stream, uint64_t offset, int64_t base);
    // Offers an entry to each record in turn, and follows it if it holds a nested maker-note directory.
    void parseTag(KorvoDngStream& stream, const TagTargets& targets, TagEntry entry, int64_t base);

    // Maker notes and private data. No record takes their entries; the walk only checks them.
    void parseMakerNote(KorvoDngStream& stream, const ByteRange& note, const MakerNoteLimits& limits);
    bool parseMakerNoteIFD(KorvoDngStream& stream, const ByteRange& range, const MakerNoteLimits& limits,
                           DirectoryCode code);
    void parseDNGPrivateData(KorvoDngStream& stream);
    // This maker's private data holds no directory to walk.
    static void parseSonyPrivateData(KorvoDngStream&, uint64_t, uint64_t, uint64_t) {}

    std::unique_ptr<KorvoDngStream> mStream;

    // The header.
    uint32_t mBaseOffset = 0;  // where it starts; every offset in the file counts from here
    uint32_t mMagic = 0;
    bool mLittleEndian = true;

    KorvoDngExif mExif;
    KorvoDngShared mShared;

    // IFD0 and every SubIFD under it, in the order found. A deque, because the list grows while it is walked.
    std::deque<KorvoDngIFD> mIfdList;
    int mMainIndex = kNoIndex;
    int mMaskIndex = kNoIndex;
    // IFD1, IFD2 and so on, and the SubIFDs of each.
    std::vector<KorvoDngIFD> mChainIfdList;
    std::vector<std::vector<KorvoDngIFD>> mChainSubIfdLists;

    // The link after the last maker-note directory walked, and how many have been walked.
    uint32_t mMakerNoteNextIFD = 0;
    uint32_t mMakerNoteDirectories = 0;

private:
    bool parseHeader(KorvoDngStream& stream);
    KorvoDngStream parseIfd0(const KorvoDngStream& stream);
    void parseChain(KorvoDngStream& stream);
    void parseSubIfds(KorvoDngStream& stream);
    void parseSubIfd(KorvoDngStream& stream, const KorvoDngIFD& parent, uint32_t index, KorvoDngIFD& ifd,
                     size_t number);
    void parsePointedIfd(KorvoDngStream& stream, uint32_t offset, DirectoryCode code);

    void parseMakerNoteByMake(KorvoDngStream& stream, const ByteRange& note, const MakerNoteLimits& limits);
    void parseMakerNoteEntry(KorvoDngStream& stream, const TagEntry& entry, const MakerNoteLimits& limits);
    void parseNestedMakerNote(KorvoDngStream& stream, const TagEntry& entry, int64_t base);
};

}  // namespace korvo::dng
