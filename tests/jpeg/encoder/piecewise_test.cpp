// Encoders fed with bands, rows of prepared blocks, or columns of them.
#include <array>

#include "encoding.h"
#include "foundation/arithmetic.h"
#include "foundation/jpeg_markers.h"
#include "support/failure_injection.h"

namespace korvo::test {
namespace {

constexpr EncTableInfo kTables = {.quality = 50};  // which leaves base tables as they are
constexpr EncDestRequest kFreshMemory = {.kind = KORVO_DEST_MEMORY};

// Gives a frame of three components, each listed as its quantisation table followed by its
// sampling factors. Luma names table 2 rather than table 0, so an encoder that handed out tables
// by component order would give other samples.
EncParamBlock paramsFor(uint8_t h, uint8_t v, bool restarts) {
    EncParamBlock params = {.componentCount = 3,
                            .quantTableCount = 3,
                            .restartEachRow = restarts,
                            .components = {{2, h, v}, {0, 1, 1}, {1, 1, 1}}};
    // Every entry of a table is 6 plus its number, so the three tables hold sixes, sevens and
    // eights, and the luma steps are all 8.
    for (int table = 0; table < 3; ++table) std::fill_n(params.quantTables[table], 64, 6 + table);
    return params;
}

// With null params the encoder settles the frame itself, and the bands test then holds it to the
// choice that a whole-image encode makes.
JEInfo* open(int width, int height, const EncParamBlock* params,
             const EncDestRequest& request = kFreshMemory) {
    // The progressive flag is set although the bands test expects baseline bytes, so these entries
    // have to ignore it.
    RawInfo raw = {.width = width, .height = height, .format = KORVO_PIXEL_I420, .progressive = 1};
    return rav_jpeg_enc_mcu_init(&raw, &request, &kTables, params);
}

Output finish(JEInfo* encoder) {
    Output output(0);
    // The finish call stores a pointer of its own in output.data, so the buffer that came with
    // Output is freed first; otherwise its address would be lost.
    std::free(std::exchange(output.data, nullptr));
    output.result = rav_jpeg_enc_mcu_finish(encoder, &output.data, &output.size);
    return output;
}

// Blocks for a grid of MCUs. All those of one MCU are the same, and each MCU has a DC of its own.
class PreparedBlocks {
public:
    PreparedBlocks(int columns, int rows, bool flat)
        : columns_(columns), rows_(rows), blocks_(columns * rows) {
        // The blocks start zeroed, so a flat grid holds nothing but DC values. Otherwise the seed
        // mcu + 1 gives each MCU AC values of its own, from -128 to 127. The DC is the MCU's
        // number modulo 100, so in a grid of 12 by 11 it starts again from 0 at MCU 100.
        for (size_t mcu = 0; mcu < blocks_.size(); ++mcu) {
            const Bytes values = randomBytes(64, mcu + 1);
            for (int i = 1; i < 64 && !flat; ++i) blocks_[mcu].values[i] = values[i] - 128;
            blocks_[mcu].values[0] = mcu % 100;
        }
    }

    // This refers to the same storage that row() and column() point into, so a value changed here
    // is seen by the next encode.
    JEBlock& at(int column, int row) { return blocks_[row * columns_ + column].values; }

    std::vector<JEBlock*> row(int y) {
        return list(columns_, [&](int x) { return &at(x, y); });
    }
    std::vector<JEBlock*> column(int x) {
        return list(rows_, [&](int y) { return &at(x, y); });
    }

    // Makes one call for each MCU row, from the top down. A failed ASSERT leaves only this helper,
    // and the calling test goes on.
    void codeByRows(JEInfo* encoder) {
        for (int y = 0; y < rows_; ++y)
            ASSERT_EQ(__rav_jpeg_enc_entroy_encoder(encoder, row(y).data(), nullptr), 1);
    }

    // Columns need an init and then go in from left to right. A finish is tried before each of
    // them and must answer 0 without upsetting the work so far; only after the last column does it
    // answer 1.
    void codeByColumns(JEInfo* encoder) {
        ASSERT_EQ(__rav_jpeg_enc_col_encoder_init(encoder), 1);
        for (int x = 0; x < columns_; ++x) {
            ASSERT_EQ(__rav_jpeg_enc_col_encoder_finish(encoder), 0);
            ASSERT_EQ(__rav_jpeg_enc_col_entroy_encoder(encoder, column(x).data(), nullptr), 1);
        }
        // One column too many is refused, and the caller's comparison of bytes shows that it adds
        // nothing to the stream.
        ASSERT_EQ(__rav_jpeg_enc_col_entroy_encoder(encoder, column(0).data(), nullptr), 0);
        ASSERT_EQ(__rav_jpeg_enc_col_encoder_finish(encoder), 1);
    }

private:
    struct Block {
        JEBlock values;
    };

    // Each MCU gets KORVO_MAX_BLOCKS_IN_MCU pointers whatever its sampling, so MCU i starts at i
    // times that number, and its one block stands in for all of them. The pointers lead into
    // blocks_, so they last only as long as the grid.
    static std::vector<JEBlock*> list(int count, auto blockOf) {
        std::vector<JEBlock*> pointers;
        for (int i = 0; i < count; ++i) pointers.insert(pointers.end(), KORVO_MAX_BLOCKS_IN_MCU, blockOf(i));
        return pointers;
    }

    int columns_, rows_;
    std::vector<Block> blocks_;
};

TEST(PiecewiseEncoder, BandsGiveTheBytesOfTheWholeImage) {
    constexpr int kWidth = 37, kHeight = 41, kChromaWidth = 19, kChromaHeight = 21;
    const Image image(KORVO_PIXEL_I420, kWidth, kHeight);
    const Bytes expected = encode(image, kTables.quality);
    JEInfo* encoder = open(kWidth, kHeight, nullptr);
    const GuardedBuffer band(16 * kWidth + 16 * kChromaWidth);
    // The encoder moves done on through the pointer it is given, so the bands hold 16, 16 and 9
    // rows.
    for (uint16_t done = 0; done < kHeight;) {
        const int rows = std::min(16, kHeight - done);
        std::copy_n(image.pixels + done * kWidth, rows * kWidth, band.data());
        for (const int plane : {0, 1}) {
            // The chroma planes keep their places in the band, at bytes 592 and 744, even when the
            // band is short. The last one has ceilDiv(9, 2) = 5 chroma rows, which with two bands
            // of 8 make up the 21 of the image.
            std::copy_n(image.pixels + kWidth * kHeight + (plane * kChromaHeight + done / 2) * kChromaWidth,
                        ceilDiv(rows, 2) * kChromaWidth, &band[16 * kWidth + plane * 8 * kChromaWidth]);
        }
        ASSERT_EQ(rav_jpeg_enc_muc_process(encoder, band.data(), &done), 1);

        uint8_t* soFar = nullptr;
        const int count = rav_jpeg_enc_mcu__get_encdata(encoder, &soFar, nullptr);
        // Bytes taken out midway must already be final, that is, a prefix of the finished stream.
        EXPECT_TRUE(sameBytes(ByteSpan(soFar, count), ByteSpan(expected).first(count)));
    }
    EXPECT_EQ(rav_jpeg_enc_col_muc_process(encoder, band.data(), nullptr), 0);
    EXPECT_EQ(finish(encoder).bytes(), expected);

    // Luma factors of 1 by 1 contradict the halved chroma of an I420 band, so the band is refused.
    const EncParamBlock fullChroma = paramsFor(1, 1, false);
    encoder = open(kWidth, kHeight, &fullChroma);
    EXPECT_EQ(rav_jpeg_enc_muc_process(encoder, band.data(), nullptr), 0);
    finish(encoder);
}

TEST(PiecewiseEncoder, FollowsItsParameterBlock) {
    for (const bool restarts : {false, true}) {
        const EncParamBlock params = paramsFor(2, 1, restarts);
        // An MCU is 16 by 8 samples here, so the image is 8 MCUs wide and 3 high, and a restart on
        // each row means an interval of 8.
        JEInfo* encoder = open(8 * 16, 3 * 8, &params);
        PreparedBlocks(8, 3, true).codeByRows(encoder);
        const Bytes jpeg = finish(encoder).bytes();

        EXPECT_EQ(payloadsOf(jpeg, marker::kDqt).size(), 3u);
        EXPECT_EQ(payloadsOf(jpeg, marker::kDri),
                  (restarts ? std::vector<Bytes>{{0, 8}} : std::vector<Bytes>{}));
        // Luma has the table of eights, so a DC value is the level of its block.
        const Picture luma = decode(jpeg, "-grayscale");
        // A level n is multiplied by 8 on decoding, and the inverse transform divides a lone DC by
        // 8, which leaves n above the middle grey of 128. MCU 10 is read at x = 2 * 16 + 15 = 47,
        // y = 8 and gives 138. The column 15 lies in the second of the two luma blocks.
        for (int mcu = 0; mcu < 24; ++mcu) EXPECT_EQ(*luma.at(mcu % 8 * 16 + 15, mcu / 8 * 8), 128 + mcu);
    }
}

TEST(PiecewiseEncoder, RefusesFramesThatJpegCannotHold) {
    std::vector<EncParamBlock> bad(7, paramsFor(2, 2, true));
    bad[0].componentCount = 0;
    bad[1].componentCount = 4;
    bad[2].components[0].hSampling = 3;
    bad[3].components[1].vSampling = 0;
    // Three components of 2 by 2 make 12 blocks, and a JPEG MCU holds at most 10.
    bad[4].components[1] = bad[4].components[2] = {0, 2, 2};
    // Luma names table 2, which does not exist when there are only tables 0 and 1.
    bad[5].quantTableCount = 2;
    // JPEG has four slots for quantisation tables.
    bad[6].quantTableCount = 5;
    for (const EncParamBlock& params : bad) {
        // The record is new for each case, so the error checked below cannot be left over from the
        // one before.
        RawInfo raw = {.width = 16, .height = 16, .format = KORVO_PIXEL_I420};
        EXPECT_EQ(rav_jpeg_enc_mcu_init(&raw, &kFreshMemory, &kTables, &params), nullptr);
        EXPECT_EQ(raw.error, KORVO_ENCODE_BAD_PARAMETERS);
    }
}

TEST(PiecewiseEncoder, ColumnsGiveTheBytesOfRows) {
    // Eleven rows take the markers round; a lone row without a parameter block has markers inside it.
    const EncParamBlock params = paramsFor(2, 2, true);
    for (const auto& [rows, frame] : {std::pair<int, const EncParamBlock*>{11, &params}, {1, nullptr}}) {
        PreparedBlocks blocks(12, rows, false);
        JEInfo* encoder = open(12 * 16, rows * 16, frame);
        blocks.codeByRows(encoder);
        const Bytes expected = finish(encoder).bytes();
        // Rows and columns could agree on a broken stream, so a decoder reads the reference once.
        EXPECT_EQ(decode(expected).height, rows * 16);

        encoder = open(12 * 16, rows * 16, frame);
        blocks.codeByColumns(encoder);
        EXPECT_TRUE(sameBytes(finish(encoder).bytes(), expected));

        const TempFile file;
        FILE* stream = std::fopen(file.path().c_str(), "wb");
        encoder = open(12 * 16, rows * 16, frame, {.kind = KORVO_DEST_FILE, .file = stream});
        blocks.codeByColumns(encoder);
        EXPECT_EQ(finish(encoder).size, int(expected.size()));
        // The stream is still open here, so bytes left in its stdio buffer would be missing from
        // the file.
        EXPECT_TRUE(sameBytes(file.read(), expected));
        std::fclose(stream);
    }

    // With two rows, markers every four MCUs fall inside a row, and init refuses columns. The lone
    // row above has such markers too, but there the column order is the scan order.
    JEInfo* withMarkersEveryFourMcus = open(12 * 16, 32, nullptr);
    EXPECT_EQ(__rav_jpeg_enc_col_encoder_init(withMarkersEveryFourMcus), 0);
    finish(withMarkersEveryFourMcus);
}

TEST(PiecewiseEncoder, ColumnsCannotFollowRows) {
    PreparedBlocks blocks(1, 1, false);
    JEInfo* encoder = open(16, 16, nullptr);
    ASSERT_EQ(__rav_jpeg_enc_col_encoder_init(encoder), 1);
    ASSERT_EQ(__rav_jpeg_enc_col_entroy_encoder(encoder, blocks.column(0).data(), nullptr), 1);
    // Coding a row ends the column work that was under way: neither a column finish nor a new init
    // is accepted after it, and the row alone fills the image.
    blocks.codeByRows(encoder);
    EXPECT_EQ(__rav_jpeg_enc_col_encoder_finish(encoder), 0);
    EXPECT_EQ(__rav_jpeg_enc_col_encoder_init(encoder), 0);
    EXPECT_EQ(decode(finish(encoder).bytes()).height, 16);
}

TEST(PiecewiseEncoder, ResumesAtAnMcuThatWasOutOfRange) {
    PreparedBlocks blocks(3, 1, false);
    JEInfo* encoder = open(48, 16, nullptr);
    blocks.codeByRows(encoder);
    const Bytes expected = finish(encoder).bytes();

    encoder = open(48, 16, nullptr);
    uint16_t done = 0;
    // A DC difference may take 11 bits and an AC value 10. MCU 0 has a DC of 0, so 2048 in MCU 1
    // is a difference of 12 bits, and -1024 needs 11. The bad value at index 63 is met only after
    // the rest of its block, so whatever was coded of that MCU has to be taken back.
    for (const auto& [index, value] : {std::pair{0, 2048}, {63, -1024}}) {
        const int16_t good = std::exchange(blocks.at(1, 0)[index], value);
        EXPECT_EQ(__TrelvinJpegEncEntroyEncoder(encoder, blocks.row(0).data(), &done), 0);
        blocks.at(1, 0)[index] = good;
    }
    // The whole row is passed again, yet MCU 0 must not be coded twice, or the bytes would differ
    // from the reference.
    EXPECT_EQ(__TrelvinJpegEncEntroyEncoder(encoder, blocks.row(0).data(), &done), 1);
    EXPECT_EQ(done, 16);
    EXPECT_EQ(finish(encoder).bytes(), expected);
}

TEST(PiecewiseEncoder, ColumnsSurviveEachFailedAllocation) {
    const EncParamBlock params = paramsFor(2, 2, true);
    PreparedBlocks blocks(8, 2, false);
    // The pointer lists are built outside the lambda, so that their allocations are not among
    // those made to fail.
    std::vector<std::vector<JEBlock*>> columns;
    for (int x = 0; x < 8; ++x) columns.push_back(blocks.column(x));
    const auto encodeColumns = [&] {
        JEInfo* encoder = open(8 * 16, 32, &params);
        __rav_jpeg_enc_col_encoder_init(encoder);
        // Answers are not checked here, because any of these calls may be the one that meets the
        // failure. Only the finished output counts: it is either complete and equal to the
        // reference, or a failure after a disturbed allocation.
        for (const auto& column : columns) __rav_jpeg_enc_col_entroy_encoder(encoder, column.data(), nullptr);
        __rav_jpeg_enc_col_encoder_finish(encoder);
        return finish(encoder);
    };
    const Bytes expected = encodeColumns().bytes();
    failEachInTurn(Resource::Memory, encodeColumns, [&](const Output& output, bool disturbed) {
        EXPECT_TRUE(output.result ? output.bytes() == expected : disturbed);
    });
}

}  // namespace
}  // namespace korvo::test
