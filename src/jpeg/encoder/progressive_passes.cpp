/*
 * Drives the passes over the stored coefficients: as a rule one pass counts a scan's symbols and
 * fits its tables, and the next writes its header and bits with them. Preparing a pass sets up the
 * coder and the position; the MCU rows are then coded, and finishing the pass flips its type and,
 * after a writing one, moves on to the next scan. The gathering pass of the first scan must have
 * been run before the loop starts, so its finish comes first.
 */
#include "jpeg/encoder/progressive_passes.h"

#include "jpeg/encoder/markers.h"
#include "jpeg/encoder/progressive_coder.h"
#include "jpeg/encoder/progressive_script.h"
#include "jpeg/encoder/scan_geometry.h"

namespace korvo::encoder {
namespace {

bool runPass(JEInfo& encoder) {
    if (!kjpeg_prepare_for_pass(&encoder)) return false;
    while (!encoder.allRowsCoded()) {
        if (!__rav_jpeg_enc_compress_output(&encoder)) return false;
    }
    return kjpeg_finish_pass_master(&encoder);
}

}  // namespace

bool writeProgressiveScans(JEInfo& encoder) {
    kjpeg_init_c_master_control(&encoder);
    bool ok = kjpeg_finish_pass_master(&encoder);
    while (ok && !encoder.progression.master.isLastPass) ok = runPass(encoder);
    // Failure comes this way too, so the coefficients are freed in either case.
    kjpeg_enc_release_prog_info(&encoder);
    return ok;
}

}  // namespace korvo::encoder

using namespace korvo::encoder;

void kjpeg_init_c_master_control(JEInfo* encoder) {
    encoder->progression.master = {.totalPasses = 2 * encoder->progression.scanCount};
}

int kjpeg_prepare_for_pass(JEInfo* encoder) {
    ProgPassMaster& master = encoder->progression.master;
    if (master.passType == PassType::Gather) {
        kjpeg_select_scan_parameters(encoder);
        if (!kjpeg_per_scan_setup(encoder)) return 0;
        const ScanScriptEntry& scan = encoder->scan.script;
        if (!scan.usesDcTable() && !scan.usesAcTable()) {
            // A DC refinement is bare bits, with nothing to count.
            master.passType = PassType::Output;
            // The skipped pass still counts, as totalPasses allows two for each scan. With 3
            // scans, a refinement that comes second goes from pass 2 to pass 3.
            ++master.passNumber;
        }
    }
    // Must follow the skip, which can itself reach the last pass.
    master.isLastPass = master.passNumber == master.totalPasses - 1;

    const bool writing = master.passType == PassType::Output;
    if (!kjpeg_start_pass_phuff(encoder, !writing)) return 0;
    encoder->position = {};
    __rav_jpeg_enc_setup_imcu(encoder);
    if (writing) {
        if (master.scanNumber == 0) kjpeg_write_frame_header(encoder);
        kjpeg_wirte_scan_header(encoder);
    }
    // Errors from the header writers are picked up here, as their calls are not checked one by
    // one.
    return encoder->failure() == 0;
}

int __rav_jpeg_enc_compress_output(JEInfo* encoder) {
    const PhuffEntropy* coder = encoder->progression.coder;
    if (!coder) return 0;
    McuPointers blocks{};
    const bool ok = forEachMcu(*encoder, [&] {
        locateStoredMcu(*encoder, blocks);
        return coder->encodeMcu(encoder, blocks.data());
    });
    if (!ok) logReason(__func__, "__rav_jpeg_enc_encode_1mcu_blk Fail", 5572);
    return ok;
}

int kjpeg_finish_pass_master(JEInfo* encoder) {
    const PhuffEntropy* coder = encoder->progression.coder;
    if (!coder || !coder->finishPass(encoder)) return 0;
    ProgPassMaster& master = encoder->progression.master;
    if (master.passType == PassType::Output) {
        master.passType = PassType::Gather;
        ++master.scanNumber;
    } else {
        master.passType = PassType::Output;
    }
    ++master.passNumber;
    return 1;
}

void kjpeg_enc_release_prog_info(JEInfo* encoder) {
    encoder->pool.free(encoder->progression.coder);
    encoder->progression = {};
    for (Component& component : encoder->frameComponents()) {
        if (JEBlock** rows = component.coefficients.rows) {
            // The address rows[0] is read through the array, so the storage it points to is freed
            // before the array itself.
            encoder->pool.free(rows[0]);
            encoder->pool.free(static_cast<const void*>(rows));
        }
        component.coefficients = {};
    }
}
