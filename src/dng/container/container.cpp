/*
 * Walks the directories of a TIFF-like source and sorts their entries into records. parse reads
 * the header, then IFD0, then the directories reached from it. Entries pass from parseIFD to
 * parseTag, which offers them first to the image record, if there is one, then to mExif and
 * mShared. The steps after the header share one stream copy, and so one read allowance. postParse
 * must run before isValidDng, which needs the main index that it finds.
 */
#include "dng/container/container.h"

#include <algorithm>

namespace korvo::dng {
namespace {

constexpr size_t kMaxSubIfds = 21;  // under IFD0, and under each chained directory
constexpr size_t kMaxChainedIfds = 10;

// Raw formats that are TIFF in all but this number. They parse, but only kTiffMagic makes a DNG.
constexpr uint16_t kPanasonicMagic = 85;
constexpr uint32_t kAcceptedMagics[] = {kTiffMagic, kPanasonicMagic, 1022, kCameraProfileMagic, 20306, 21330};

// A sound file takes some thousands of reads, and has each byte read once or twice. Directories and values
// that overlap could take many millions, each a seek in the file, and fill memory with copies of one text.
// The walk gives up well between the two.
ReadAllowance readAllowance(uint32_t sourceLength) {
    constexpr uint64_t kReads = 1 << 20;  // enough for a directory with every entry that it can count
    constexpr uint64_t kReadsPerByte = 3;
    constexpr uint64_t kSpareBytes = 256 * 1024;
    // For 1000000 bytes this allows 3262144. The 64-bit factor keeps the product from wrapping for
    // a source near 4 GiB.
    return {kReads, kReadsPerByte * sourceLength + kSpareBytes};
}

// That format gives these tag numbers of IFD0 meanings of its own.
bool isPanasonicRawTag(uint32_t code) { return code < 254 || (code >= 280 && code <= 283); }

}  // namespace

// Needs empty lists, because parseIfd0 appends to mIfdList and the later steps take its front() as
// IFD0.
bool KorvoDngContainer::parse(KorvoDngStream& stream) {
    if (!parseHeader(stream)) return false;
    KorvoDngStream walk = parseIfd0(stream);
    parseChain(walk);
    parseSubIfds(walk);

    // EXIF goes first: by the Exif standard it holds the interoperability pointer and the maker
    // note, which the steps below look up in mShared.
    parsePointedIfd(walk, mShared.mExifIFDOffset, DirectoryCode::Exif);
    parsePointedIfd(walk, mShared.mGPSInfoOffset, DirectoryCode::Gps);
    // Editors that move the EXIF directory tend to leave this pointer stale.
    const uint32_t interoperability = mShared.mInteroperabilityIFDOffset;
    if (interoperability != 0 && validateIFD(walk, offsetFrom(mBaseOffset, interoperability), mBaseOffset)) {
        parsePointedIfd(walk, interoperability, DirectoryCode::Interoperability);
    }
    parsePointedIfd(walk, mShared.mTag33424IFDOffset, DirectoryCode::Private33424);
    parsePointedIfd(walk, mShared.mTag65024IFDOffset, DirectoryCode::Private65024);

    if (mShared.mMakerNoteCount != 0) {
        parseMakerNote(walk, {mShared.mMakerNoteOffset, mShared.mMakerNoteCount},
                       {mBaseOffset, 0, walk.length()});
    }
    if (mShared.mDNGVersion != 0) parseDNGPrivateData(walk);
    return true;
}

bool KorvoDngContainer::parse_for_metadata(KorvoDngStream& stream) {
    if (!parseHeader(stream)) return false;
    KorvoDngStream walk = parseIfd0(stream);
    // mNewSubFileType starts as the main image, so an IFD0 that lacks the tag passes here too,
    // though isMainImage() would refuse it.
    if (mIfdList.front().mNewSubFileType == kSubFileMainImage && !mExif.Make.empty()) return true;
    parseChain(walk);
    parseSubIfds(walk);
    parsePointedIfd(walk, mShared.mExifIFDOffset, DirectoryCode::Exif);
    return true;
}

bool KorvoDngContainer::parseHeader(KorvoDngStream& stream) {
    mBaseOffset = stream.getPosition();
    if (!adoptByteOrderMark(stream, mBaseOffset)) return false;
    mLittleEndian = stream.isLittleEndian();
    // Read after the order is set: 4D 4D 00 2A gives 42, but would give 10752 in the wrong order.
    // The stream then stands at the offset of IFD0.
    mMagic = stream.get_UINT16();
    return validateMagic();
}

// Starts the walk from a stream that stands at the offset of IFD0, and returns the copy to go on with.
KorvoDngStream KorvoDngContainer::parseIfd0(const KorvoDngStream& stream) {
    KorvoDngStream walk = stream;
    walk.limitReads(readAllowance(stream.length()));
    const uint64_t offset = offsetFrom(mBaseOffset, walk.get_UINT32());
    parseIFD(walk, {&mExif, &mShared, &mIfdList.emplace_back()}, offset, mBaseOffset, DirectoryCode::Ifd0);
    return walk;
}

void KorvoDngContainer::parseChain(KorvoDngStream& stream) {
    uint64_t next = mIfdList.front().mNextIFDOffset;
    // A chain that loops back on itself ends at the cap of ten.
    while (next != 0 && mChainIfdList.size() < kMaxChainedIfds &&
           validateIFD(stream, offsetFrom(mBaseOffset, next), mBaseOffset)) {
        const DirectoryCode code = DirectoryCode::FirstChainedIfd + mChainIfdList.size();
        KorvoDngIFD& ifd = mChainIfdList.emplace_back();
        // Added even if it stays empty, since parseSubIfds uses the same index for both vectors.
        mChainSubIfdLists.emplace_back();
        // Only the image record is a target, so these tags cannot overwrite what IFD0 put in mExif
        // and mShared.
        parseIFD(stream, {.ifd = &ifd}, offsetFrom(mBaseOffset, next), mBaseOffset, code);
        next = ifd.mNextIFDOffset;
    }
}

void KorvoDngContainer::parseSubIfds(KorvoDngStream& stream) {
    for (size_t parent = 0; parent < mIfdList.size(); ++parent) {
        // New SubIFDs join the end of the list and get their own turn as parents, so nested ones
        // are found too. The deque keeps the parent reference valid as it grows. Its size includes
        // IFD0, so the limit is 22 entries, or 21 SubIFDs.
        for (uint32_t i = 0; i < mIfdList[parent].mSubIFDsCount && mIfdList.size() <= kMaxSubIfds; ++i) {
            // Taken before the append, so the first SubIFD gets number 0 and code 0x10000.
            const size_t number = mIfdList.size() - 1;
            parseSubIfd(stream, mIfdList[parent], i, mIfdList.emplace_back(), number);
        }
    }
    for (size_t parent = 0; parent < mChainIfdList.size(); ++parent) {
        // One level only: SubIFDs below these are not followed.
        for (uint32_t i = 0; i < mChainIfdList[parent].mSubIFDsCount && i < kMaxSubIfds; ++i) {
            parseSubIfd(stream, mChainIfdList[parent], i, mChainSubIfdLists[parent].emplace_back(), i);
        }
    }
}

void KorvoDngContainer::parseSubIfd(KorvoDngStream& stream, const KorvoDngIFD& parent, uint32_t index,
                                    KorvoDngIFD& ifd, size_t number) {
    // Seeks anew for each index, since reading the previous directory moved the stream. Index 2
    // lies 8 bytes into the array.
    stream.mPosition = parent.mSubIFDsOffset + sizeof(uint32_t) * index;
    const uint64_t offset = offsetFrom(mBaseOffset, stream.get_UINT32());
    parseIFD(stream, {&mExif, &mShared, &ifd}, offset, mBaseOffset, DirectoryCode::FirstSubIfd + number);
}

void KorvoDngContainer::parsePointedIfd(KorvoDngStream& stream, uint32_t offset, DirectoryCode code) {
    if (offset != 0) parseIFD(stream, {&mExif, &mShared}, offsetFrom(mBaseOffset, offset), mBaseOffset, code);
}

void KorvoDngContainer::parseIFD(KorvoDngStream& stream, const TagTargets& targets, uint64_t offset,
                                 int64_t base, DirectoryCode code) {
    const DirectoryReader directory(stream, offset, base, code);
    for (uint32_t i = 0; i < directory.entryCount(); ++i) {
        const TagEntry entry = directory.entry(i);
        // Leaves the link unread, so mNextIFDOffset stays 0 and a chain ends here.
        if (entry.isPadding()) return;
        if (TagTypeSize(entry.type) != 0) parseTag(stream, targets, entry, base);
    }
    const uint32_t next = directory.nextOffset();
    if (targets.ifd) targets.ifd->mNextIFDOffset = next;
}

bool KorvoDngContainer::validateIFD(KorvoDngStream& stream, uint64_t offset, int64_t base) {
    if (!stream.contains(offset, DirectoryReader::kCountSize)) return false;
    const DirectoryReader directory(stream, offset, base, DirectoryCode::Ifd0);
    if (directory.entryCount() == 0) return false;
    if (!stream.contains(offset, directory.size() + DirectoryReader::kLinkSize)) return false;
    for (uint32_t i = 0; i < directory.entryCount(); ++i) {
        const TagEntry entry = directory.entry(i);
        if (TagTypeSize(entry.type) == 0 || !stream.contains(entry.offset, entry.byteCount())) return false;
    }
    return true;
}

void KorvoDngContainer::parseTag(KorvoDngStream& stream, const TagTargets& targets, TagEntry entry,
                                 int64_t base) {
    // A record may move the stream before it declines, so the seek is repeated for each offer.
    const auto atValue = [&]() -> KorvoDngStream& {
        stream.mPosition = entry.offset;
        return stream;
    };
    // Reflects the tags read so far. TIFF sorts entries by number, so NewSubFileType, 254,
    // normally precedes those that depend on it.
    const bool isMainIFD = targets.ifd && targets.ifd->isMainImage() && isIfd0OrSubIfd(entry.parentCode);

    // With this magic, tag 282 of IFD0 skips the image record and is offered to the others as
    // PanasonicRaw, while tag 256 is handled as usual.
    if (entry.parentCode == DirectoryCode::Ifd0 && mMagic == kPanasonicMagic &&
        isPanasonicRawTag(entry.code)) {
        entry.parentCode = DirectoryCode::PanasonicRaw;
    } else if (targets.ifd && targets.ifd->parseTag(atValue(), entry)) {
        return;
    }
    if (targets.exif && targets.shared &&
        (targets.exif->parseTag(atValue(), entry, isMainIFD) || targets.shared->parseTag(atValue(), entry))) {
        return;
    }
    if (entry.type == kTypeUndefined) parseNestedMakerNote(stream, entry, base);
}

void KorvoDngContainer::postParse() {
    mExif.postParse();
    mShared.postParse();
    for (KorvoDngIFD& ifd : mIfdList) ifd.postParse();
    for (KorvoDngIFD& ifd : mChainIfdList) ifd.postParse();
    for (std::vector<KorvoDngIFD>& list : mChainSubIfdLists) {
        for (KorvoDngIFD& ifd : list) ifd.postParse();
    }
    // Without a DNG version both indexes stay kNoIndex, so isValidDng() is false.
    if (mShared.mDNGVersion == 0) return;

    mMainIndex = findIndex(kSubFileMainImage);
    mMaskIndex = findIndex(kSubFileTransparencyMask);
    for (KorvoDngIFD& ifd : mIfdList) {
        const bool isPreview =
            ifd.mNewSubFileType == kSubFilePreview || ifd.mNewSubFileType == kSubFileAlternatePreview;
        if (isPreview && ifd.mPreviewInfo.colorSpace == kNotGiven) {
            ifd.mPreviewInfo.colorSpace =
                ifd.mSamplesPerPixel == 1 ? KorvoDngPreviewInfo::kGrayGamma22 : KorvoDngPreviewInfo::kSrgb;
        }
    }
}

bool KorvoDngContainer::validateMagic() const {
    return std::ranges::find(kAcceptedMagics, mMagic) != std::end(kAcceptedMagics);
}

bool KorvoDngContainer::isValidDng() const {
    return mShared.isValidDNG() && mMagic == kTiffMagic && mMainIndex != kNoIndex;
}

int KorvoDngContainer::findIndex(uint32_t newSubFileType) const {
    const auto found = std::ranges::find_if(mIfdList, [&](const KorvoDngIFD& ifd) {
        // The flag matters because mNewSubFileType starts as the main image: without it, a
        // directory that lacks the tag would match.
        return ifd.mHasNewSubFileType && ifd.mNewSubFileType == newSubFileType;
    });
    return found == mIfdList.end() ? kNoIndex : static_cast<int>(found - mIfdList.begin());
}

}  // namespace korvo::dng
