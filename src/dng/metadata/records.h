// The small value records that DNG metadata is made of.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace korvo::dng {

inline constexpr uint32_t kNotGiven = UINT32_MAX;  // an enumerated value that the file leaves out
inline constexpr uint64_t kNoOffset = UINT64_MAX;

struct KorvoDngDateTime {
    uint32_t year = 0;
    uint32_t month = 0;
    uint32_t day = 0;
    uint32_t hour = 0;
    uint32_t minute = 0;
    uint32_t second = 0;

    // Tests each field's range, but not the day against the month.
    bool isValid() const;
    // Reads the EXIF form "2021:05:17 09:41:07". Fields after the first unexpected character become 0.
    bool parse(const char* text);

    bool operator==(const KorvoDngDateTime&) const = default;
};

struct KorvoDngDateTimeInfo {
    static constexpr int32_t kNoZone = -901;  // just beyond any real zone

    bool dateOnly = true;
    KorvoDngDateTime dateTime;
    std::string subSeconds;
    int32_t zoneMinutes = kNoZone;

    bool isValid() const { return dateTime.isValid(); }
};

enum class KorvoDngDateTimeFormat : int32_t { Unknown = 0, Exif = 1 };

// Where the file stores a date and time.
struct KorvoDngDateTimeStorageInfo {
    uint64_t offset = kNoOffset;
    KorvoDngDateTimeFormat format = KorvoDngDateTimeFormat::Unknown;

    bool isValid() const { return offset != kNoOffset; }
};

// A digest or a unique id. All zeros mean "not set".
struct KorvoDngFingerPrint {
    std::array<uint8_t, 16> bytes{};

    bool operator==(const KorvoDngFingerPrint&) const = default;
};

// How the preview in an image directory was made.
struct KorvoDngPreviewInfo {
    static constexpr uint32_t kGrayGamma22 = 1;
    static constexpr uint32_t kSrgb = 2;

    bool isPreview = true;
    std::string applicationName;
    std::string applicationVersion;
    std::string settingsName;
    KorvoDngFingerPrint settingsDigest;
    uint32_t colorSpace = kNotGiven;
    std::string dateTime;
    double rawToPreviewGain = 1;
    uint32_t cacheVersion = 0;
};

}  // namespace korvo::dng
