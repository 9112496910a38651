/*
 * Checks that opcodes are refused when their parameters are unsound, and that sound ones change an
 * image as they should, alone or in a list. Helpers build an opcode as a plain value of id,
 * parameter bytes, version and flags. opcodeList() lays such values out as bytes, a stream over
 * them feeds parse(), and doApply() then works on the image in place. Single opcodes are judged by
 * samples or error texts; the list tests also measure memory, threads and the total work asked
 * for.
 */
#include "apply.h"
#include "dng/opcodes/bad_pixels.h"
#include "dng/opcodes/gain_map.h"
#include "dng/opcodes/lens.h"
#include "dng/opcodes/mapping.h"
#include "dng/opcodes/per_line.h"
#include "support/failure_injection.h"

namespace korvo::dng {
namespace {

using namespace test;
using namespace test::opcode;

// Rectangles read top, left, bottom, right, so this is 10 rows of 12 columns, the size of
// randomSamples(12, 10). A per-row list for it needs 10 values and a per-column one 12.
const Area kArea = {{0, 0, 10, 12}};
const Values kNoDistortion = {1, 0, 0, 0, 0, 0};
const GainGrid kUnitGain = {{2, 2}, Values(4, 1)};

// The four added zero bytes are not covered by the opcode's own counts, so a decoder notices them
// only by comparing what it consumed with the stored size.
Opcode padded(Opcode opcode) {
    opcode.parameters.resize(opcode.parameters.size() + 4);
    return opcode;
}

// With another 32-bit number at a byte offset of the parameters.
Opcode patched(Opcode opcode, size_t offset, uint32_t value) {
    std::ranges::copy(NumberWriter().integer(value, 4).bytes, &opcode.parameters[offset]);
    return opcode;
}

std::string constructorOf(const std::string& name, const std::string& check = "") {
    return "KorvoDngOpcode" + name + "::KorvoDngOpcode" + name + check;
}

TEST(DngOpcodes, NeutralParametersChangeNothing) {
    const Area all = {{0, 0, 3, 4000}};
    // Each entry reaches the identity in its own way: the table maps every 16-bit value to itself,
    // the polynomial is 0 + 1 * x, deltas are 0 and scales 1. The last two, 200 and 201, must
    // leave the image alone too, with or without parameter bytes.
    const Opcode neutral[] = {
        warp(kWarpRectilinear, {kNoDistortion}),
        vignette(Values(5, 0)),
        trimBounds(all.rect),
        mapTable(all, makeSamples(65536, 1, 1, [](int x, int, int) { return x; }).values),
        mapPolynomial(all, {0, 1}),
        gainMap(all, kUnitGain),
        perLine(kDeltaPerRow, all, Values(3, 0)),
        perLine(kDeltaPerColumn, all, Values(4000, 0)),
        perLine(kScalePerRow, all, Values(3, 1)),
        perLine(kScalePerColumn, all, Values(4000, 1)),
        {200, Bytes(12)},
        {201}};
    // Rounding goes wrong in only a few of many columns, or for a few of many values.
    const RawSamples samples = randomSamples(4000, 3, 3);
    for (const Opcode& opcode : neutral)
        EXPECT_TRUE(sameSamples(applied(opcode, samples), samples)) << opcode.id;
}

TEST(DngOpcodes, UnsoundParametersNameTheirCheck) {
    // The padded per-line opcodes have the right count of values, so they pass check 1 and fail
    // check 2, which fixes the order of the checks. The list patched to 1 << 29 points asks for
    // 2^29 * 8 = 2^32 bytes, which wraps to 0 in 32-bit arithmetic. A trim to {5, 5, 20, 20} is
    // well formed and fails only against the 10 x 12 image, hence in doApply().
    const std::pair<Opcode, std::string> cases[] = {
        {warp(kWarpRectilinear, std::vector(5, kNoDistortion)), constructorOf("WarpRectilinear", " 1")},
        {padded(warp(kWarpRectilinear, {kNoDistortion})), constructorOf("WarpRectilinear", " 2")},
        {warp(kWarpRectilinear, {kNoDistortion}, {0, 1.0000001}), constructorOf("WarpRectilinear", " 3")},
        {warp(kWarpFisheye, {}), constructorOf("WarpFisheye", " 1")},
        {warp(kWarpFisheye, {kNoDistortion}), constructorOf("WarpFisheye", " 2")},
        {warp(kWarpFisheye, {Values(4)}, {NAN, 0}), constructorOf("WarpFisheye", " 3")},
        {vignette(Values(4)), constructorOf("FixVignetteRadial", " up")},
        {vignette(Values(5), {-0.1, 0}), constructorOf("FixVignetteRadial", " down")},
        {padded(badPixelsConstant(0, 0)), constructorOf("FixBadPixelsConstant")},
        {patched(badPixelsList(0, {}), 4, 1U << 29), constructorOf("FixBadPixelList")},
        {padded(trimBounds(kArea.rect)), constructorOf("TrimBounds", " 1")},
        {trimBounds({3, 3, 3, 9}), constructorOf("TrimBounds", " 2")},
        {trimBounds({5, 5, 20, 20}), "KorvoDngOpcodeTrimBounds::doApply"},
        {padded(mapTable(kArea, {1})), constructorOf("MapTable", " 1")},
        {mapTable(kArea, {}), constructorOf("MapTable", " 2")},
        {mapTable(kArea, Values(65537)), constructorOf("MapTable", " 2")},
        {padded(mapPolynomial(kArea, {1})), constructorOf("MapPolynomial", " 1")},
        {mapPolynomial(kArea, Values(10)), constructorOf("MapPolynomial", " 2")},
        {perLine(kDeltaPerRow, kArea, Values(12)), constructorOf("DeltaPerRow", " 1")},
        {padded(perLine(kDeltaPerColumn, kArea, Values(12))), constructorOf("DeltaPerColumn", " 2")},
        {padded(perLine(kScalePerRow, kArea, Values(10))), constructorOf("ScalePerRow", " 2")},
        {perLine(kScalePerColumn, kArea, Values(10)), constructorOf("ScalePerColumn", " 1")},
        {padded(gainMap(kArea, kUnitGain)), constructorOf("GainMap")},
        {gainMap(kArea, {{2, 1}, {1, 1}, 1, {0, 1}}), "KorvoDngGainMap::getStream"},
        {gainMap(kArea, {{30000, 30000}}), "Stream Buffer Overflow Error"},
        {mapTable({.planes = 0}, {1}), "KorvoDngAreaSpec::getData 1"},
        {mapTable({.colPitch = 0}, {1}), "KorvoDngAreaSpec::getData 2"},
        {mapTable({}, {1}), "KorvoDngAreaSpec::getData 3"},
        {mapTable({{-1, 0, INT32_MAX, 1}}, {1}), "KorvoDngAreaSpec::getData 4"},
        {{200, {}, 0x01040001}, "KorvoDngOpcode::aboutToApply 1"},
    };
    const RawSamples samples = randomSamples(12, 10);
    for (const auto& one : cases) EXPECT_TRUE(isRefused([&] { applied(one.first, samples); }, one.second));

    const Setting bytes = {kStageRaw, kTypeByte};
    const RawSamples zeros = flatSamples(12, 10, 0);
    EXPECT_TRUE(isRefused([&] { applied(mapPolynomial(kArea, {1}), zeros, bytes); },
                          "KorvoDngOpcodeMapPolynomial::getBufferPixelType"));
    EXPECT_TRUE(isRefused([&] { applied(perLine(kDeltaPerRow, kArea, Values(10)), zeros, bytes); },
                          "KorvoDngOpcodeDeltaPerRow::getBufferPixelType"));
}

TEST(DngOpcodes, OneForALaterVersionIsSkippedIfOptional) {
    const RawSamples samples = randomSamples(10, 10, 2);
    Opcode trim = trimBounds({2, 3, 6, 8});
    trim.flags = kOpcodeIsOptional;
    trim.version = 0x01040000;
    EXPECT_TRUE(sameSamples(applied(trim, samples), crop(samples, {2, 3, 6, 8})));
    // One past 0x01040000, the version applied above. The optional flag turns this into a skip;
    // without it the same version is an error, as the last case of UnsoundParametersNameTheirCheck
    // shows.
    ++trim.version;
    EXPECT_TRUE(sameSamples(applied(trim, samples), samples));
}

TEST(DngOpcodes, BuiltFromValuesTheyEqualTheirStoredForms) {
    const KorvoDngAreaSpec spec = {kArea.rect};
    const uint16_t table[] = {9, 3, 7000};
    const double coefficients[] = {0.25, 0.5, 0};
    KorvoDngGainMap map({1, 2}, {1, 1}, {}, 1);
    map.mValues = {1, 2};
    // Two inputs are written differently from their stored forms but must act the same: the
    // polynomial has degree 2 with a last coefficient of 0, and the bad points come in descending
    // order.
    const std::pair<std::shared_ptr<KorvoDngOpcode>, Opcode> cases[] = {
        {std::make_shared<KorvoDngOpcodeMapTable>(spec, table), mapTable(kArea, {9, 3, 7000})},
        {std::make_shared<KorvoDngOpcodeMapPolynomial>(spec, 2, coefficients),
         mapPolynomial(kArea, {0.25, 0.5})},
        {std::make_shared<KorvoDngOpcodeScalePerRow>(spec, std::vector(10, 2.0F)),
         perLine(kScalePerRow, kArea, Values(10, 2))},
        {std::make_shared<KorvoDngOpcodeGainMap>(spec, map), gainMap(kArea, {{1, 2}, {1, 2}})},
        {std::make_shared<KorvoDngOpcodeFixVignetteRadial>(KorvoDngVigetteRadialParams{Values(5, 1)}, 0),
         vignette(Values(5, 1))},
        {std::make_shared<KorvoDngOpcodeFixBadPixelsConstant>(3, 1), badPixelsConstant(3, 1)},
        {std::make_shared<KorvoDngOpcodeFixBadPixelList>(KorvoDngBadPixelList{{{5, 5}, {4, 4}}}, 2),
         badPixelsList(2, {{4, 4}, {5, 5}})},
        {std::make_shared<KorvoDngOpcodeTrimBounds>(KorvoDngRect{1, 2, 3, 4}), trimBounds({1, 2, 3, 4})}};
    const RawSamples samples = randomSamples(12, 10, 1, 3);
    for (const auto& [built, stored] : cases) {
        KorvoDngImage image = toImage(samples);
        built->doApply({}, image);
        EXPECT_TRUE(sameSamples(toSamples(image), applied(stored, samples))) << stored.id;
        // Two opcodes that both did nothing would agree as well, so the image must also have
        // changed.
        EXPECT_FALSE(sameSamples(toSamples(image), samples)) << stored.id;
    }
}

TEST(DngOpcodeList, MustFillItsBytesAndKeepsTheByteOrder) {
    const Bytes stored = opcodeList({mapTable(kArea, {1}), warp(kWarpFisheye, {Values(4)})});
    KorvoDngStream stream = streamOver(stored);
    KorvoDngOpcodeList list(kStageRaw);
    EXPECT_TRUE(isRefused([&] { list.parse(stream, stream.length() + 1, 0); }, "Error parsing opcode list"));
    // Runs on the stream the failed parse left behind, and has to step over the table to find the
    // warp in second place.
    EXPECT_TRUE(KorvoDngOpcodeList::haveWarpOpcode(stream, stream.length(), 0));
    // Opcode lists are stored big-endian whatever the order of the file around them. The stream's
    // own order must be back after the scan, and even after the parse that threw, or later reads
    // would swap their bytes.
    EXPECT_TRUE(stream.isLittleEndian());
}

TEST(DngOpcodeList, ShortTablesTakeLittleMemory) {
    // By the DNG layout each opcode takes 16 bytes of header, 32 of area, 4 of count and 2 for its
    // entry, so the list has 4 + 1000 * 54 = 54004 bytes and must request less than 540040. Tables
    // widened to all 65536 16-bit values would take 128 KiB apiece.
    const Bytes stored = opcodeList(std::vector(1000, mapTable(kArea, {1})));
    KorvoDngStream stream = streamOver(stored);
    const size_t before = bytesRequested();
    KorvoDngOpcodeList(kStageRaw).parse(stream, stream.length(), 0);
    EXPECT_LT(bytesRequested() - before, 10 * stored.size());
}

TEST(DngOpcodeList, RefusesWorkOutOfProportionToTheImage) {
    const KorvoDngRect all = {0, 0, 1024, 1024};
    KorvoDngImage image(all, 1, kTypeShort);
    std::fill_n(image.view.data, image.view.dataSize, 0);
    const auto apply = [&](const std::vector<Opcode>& opcodes) {
        const Bytes stored = opcodeList(opcodes);
        KorvoDngStream stream = streamOver(stored);
        KorvoDngOpcodeList list(kStageRaw);
        list.parse(stream, stream.length(), 0);
        list.doApply({}, image);
    };
    // One pass over the image is 2^20 samples, and 65 passes are already too many. The bad pixel
    // lists reach the limit within a single opcode, either by the area of their rectangles or by
    // the mere number of entries.
    const std::vector<Opcode> hostile[] = {
        std::vector(65, warp(kWarpFisheye, {Values(4)})),
        std::vector(65, mapTable({all}, {1})),
        {badPixelsList(0, {}, std::vector(100, all))},
        {badPixelsList(0, {}, std::vector(10000, KorvoDngRect{5, 5, 6, 6}))},
        {badPixelsList(0, std::vector(10000, KorvoDngPoint{5, 5}), std::vector(10000, KorvoDngRect{}))},
        // Each opcode costs something, even one whose area misses the image or selects one pixel.
        std::vector(1100, mapPolynomial({{2000, 2000, 2001, 2001}}, {0.1, 0.5})),
        std::vector(1100, mapTable({{5, 5, 6, 6}}, {1}))};
    for (const auto& opcodes : hostile)
        EXPECT_TRUE(isRefused([&] { apply(opcodes); }, "KorvoDngOpcodeList::doApply")) << &opcodes - hostile;

    // Only what an opcode selects counts against the list.
    apply(std::vector(70, mapTable({.rect = all, .rowPitch = 512}, {7})));
    // Each pass selects rows 0 and 512, so 70 passes touch 70 * 2 * 1024 = 143360 samples, less
    // than one full pass. After the first, the value 7 lies past the end of the one-entry table,
    // which must then answer with its last entry.
    EXPECT_EQ(*image.view.at<uint16_t>(512, 3), 7);

    // A region of the image refuses what the whole refuses.
    const Bytes stored = opcodeList(hostile[1]);
    KorvoDngStream stream = streamOver(stored);
    KorvoDngOpcodeList list(kStageLinear);
    list.parse(stream, stream.length(), 0);
    // On this tile the 65 tables would touch only 65 * 4096 = 266240 samples, about a quarter of
    // one full pass. The refusal has to come from the size of the whole picture, so that rendering
    // in pieces and in one go fail alike.
    KorvoDngImage tile({0, 0, 64, 64}, 1, kTypeShort);
    const StageContext region = {
        .mRegionArea = {100, 100, 164, 164}, .mActiveArea = all, .mActiveBounds = all};
    EXPECT_TRUE(isRefused([&] { list.doApply(region, tile); }, "KorvoDngOpcodeList::doApply"));
}

TEST(DngOpcodeList, StartsThreadsOnlyForLargeAreas) {
    const auto threadsFor = [](const std::vector<Opcode>& opcodes, const KorvoDngRect& bounds,
                               const StageContext& context = {}) {
        const Bytes stored = opcodeList(opcodes);
        KorvoDngStream stream = streamOver(stored);
        KorvoDngOpcodeList list(kStageLinear);
        list.parse(stream, stream.length(), 0);
        KorvoDngImage image(bounds, 1, kTypeShort);
        std::fill_n(image.view.data, image.view.dataSize, 0);
        const size_t before = threadsStarted();
        list.doApply(context, image);
        return threadsStarted() - before;
    };
    const KorvoDngRect large = {0, 0, 512, 512};
    EXPECT_EQ(threadsFor(std::vector(900, mapPolynomial({{600, 0, 601, 1}}, {0.1, 0.5})), large), 0U);
    EXPECT_EQ(threadsFor(std::vector(900, mapTable({{5, 5, 6, 6}}, {1})), large), 0U);
    // The opcodes of a list share their threads.
    EXPECT_EQ(threadsFor({mapTable({large}, {1}), vignette({0.1, 0, 0, 0, 0})}, large), 4U);

    // A region is allowed the work of the whole picture, and pays for none of the opcodes that miss it.
    const StageContext region = {.mRegionArea = {100, 100, 164, 164},
                                 .mActiveArea = {0, 0, 4096, 4096},
                                 .mActiveBounds = {0, 0, 4096, 4096}};
    // The pixel at row 3000 is outside rows 100 to 163 of the region, so nothing is left to do,
    // and the 4096 x 4096 picture allows for 2000 opcodes where a 64 x 64 image would not.
    EXPECT_EQ(threadsFor(std::vector(2000, mapPolynomial({{3000, 0, 3001, 1}}, {0.1, 0.5})), {0, 0, 64, 64},
                         region),
              0U);
}

TEST(DngOpcodeList, EveryKindOfOpcodeSurvivesRunningOutOfMemory) {
    const Bytes stored = opcodeList({warp(kWarpRectilinear, {kNoDistortion}),
                                     vignette(Values(5, 1)),
                                     badPixelsConstant(0, 0),
                                     badPixelsList(0, {{1, 1}}, {{5, 5, 7, 7}}),
                                     mapTable(kArea, {9, 3, 7000}),
                                     gainMap(kArea, kUnitGain),
                                     perLine(kScalePerRow, kArea, Values(10, 2)),
                                     trimBounds({1, 1, 9, 9}),
                                     {200, Bytes(12)}});
    const KorvoDngImage source = toImage(randomSamples(12, 10, 1, 2));
    const auto apply = [&] {
        std::unique_ptr<KorvoDngImage> result;
        resultOrErrorCode([&] {
            KorvoDngStream stream = streamOver(stored);
            KorvoDngOpcodeList list(kStageRaw);
            list.parse(stream, stream.length(), 0);
            auto image = source.copyOf(source.bounds);
            list.doApply({}, *image);
            // Set only once the whole list has been applied, so a failure halfway returns null and
            // not a partly changed image.
            result = std::move(image);
            return KORVO_DNG_OK;
        });
        return result;
    };
    const RawSamples expected = toSamples(*apply());
    // A run may return null only if it was disturbed, and an image that does come back must equal
    // the undisturbed one.
    failEachInTurn(Resource::Memory, apply, [&](const auto& image, bool disturbed) {
        EXPECT_TRUE(image ? bool(sameSamples(toSamples(*image), expected)) : disturbed);
    });
}

TEST(DngOpcodes, ARegionGetsWhatTheWholePictureGetsThere) {
    // Rows 1 to 27 in steps of 3 make 9 rows, and columns 2 to 34 in steps of 2 make 17 columns,
    // hence 9 and 17 deltas below. With such pitches, a region that starts between selected rows
    // must still pick the rows the whole picture picks.
    const Area area = {{1, 2, 28, 35}, 0, 1, 3, 2};
    const Opcode opcodes[] = {vignette({0.3, 0.1, 0, 0, 0}, {0.4, 0.6}),
                              badPixelsList(1, {{15, 17}}, {{12, 22, 18, 23}}),
                              mapPolynomial(area, {0.1, 0.5}),
                              gainMap(area, {{2, 2}, {1, 0.5, 0.7, 0.9}}),
                              perLine(kDeltaPerRow, area, randomSamples(9, 1, 1, 8).values),
                              perLine(kDeltaPerColumn, area, randomSamples(17, 1, 1, 8).values)};
    const RawSamples samples = randomSamples(40, 30);
    const StageContext whole = {.mActiveArea = {3, 2, 30, 40}, .mActiveBounds = {0, 0, 27, 38}};
    StageContext region = whole;
    // Relative to the active area, whose corner is row 3, column 2 of the raw image. The raw stage
    // still has the margins, so its cut is {7, 9, 27, 33}; the linear stage uses the region as it
    // is.
    region.mRegionArea = {4, 7, 24, 31};

    for (const auto& [stage, cut] :
         {std::pair{kStageRaw, region.mRegionArea.movedBy({3, 2})}, {kStageLinear, region.mRegionArea}}) {
        for (const Opcode& opcode : opcodes) {
            EXPECT_TRUE(sameSamples(applied(opcode, crop(samples, cut), {stage, kTypeShort, region}),
                                    crop(applied(opcode, samples, {stage, kTypeShort, whole}), cut),
                                    opcode.id == kGainMap))
                << "opcode " << opcode.id << " at stage " << stage;
        }
    }
    // A warp fetches samples from elsewhere in the picture, which a region may not hold, so it
    // gets an error code of its own.
    EXPECT_EQ(errorOf([&] { applied(warp(kWarpFisheye, {Values(4)}), samples, {.context = region}); }),
              KORVO_DNG_ERROR_REGION_HAS_WARP);
}

}  // namespace
}  // namespace korvo::dng
