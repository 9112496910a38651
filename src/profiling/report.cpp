// Prints a statistics table to the log.
#include <korvo/profiling.h>

#include <array>

#include "foundation/log.h"
#include "profiling/entries.h"

using namespace korvo;

namespace {

// The rows of the report as they are printed, each name indented by its depth.
constexpr const char* kCallTree[] = {
    "ZIRUDEROR_DecodeJPEG",
    "---DRAVJ_CreateRegionMap",
    "---DRAVJ_CreatExifInfo",
    "---DRAVJ_ParseFileHeader",
    "---DRAVJ_DecodeFrame",
    "------DRAVJ_DecodeImage",
    "---------DRAVJ_GetJpegRegionInfo",
    "---------DRAVJ_Initialize",
    "------------DRAVJ_PreInitialize",
    "------------DRAVJ_PostInitialize",
    "---------------DRAVJ_StartDecompression",
    "------------------DRAVJ_InitUpsampler",
    "------------------DRAVJ_InitDecBeforeScan",
    "---------------------DRAVJ_SetupScan",
    "------------------------DRAVJ_PrepareDerivedTbl",
    "------------------------DRAVJ_P_PrepareDerivedTbl",
    "---------------------DRAVJ_SetupiMcu",
    "---------DRAVJ_ProcessData",
    "------------DRAVJ_DecodeSingleiMcu",
    "---------------DRAVJ_DecodeMcu",
    "------------------DRAVJ_ProcessRestartMarker",
    "---------------DRAVJ_DoIdct8By8",
    "---------------DRAVJ_DoIdct1By1",
    "---------------DRAVJ_DoIdct2By1",
    "---------------DRAVJ_DoIdct2By2",
    "------------------DRAVJ_DoIdct1By2",
    "------------------DRAVJ_DoIdct2By2All",
    "---------------DRAVJ_DoIdct3By3",
    "---------------DRAVJ_DoIdct4By4",
    "---------------DRAVJ_SetupiMcu",
    "---------DRAVJ_ProcessData_resize",
    "------------DRAVJ_DecodeSingleiMcu_resize",
    "---------------DRAVJ_DecodeMcu",
    "---------------DRAVJ_DecodeMcu_8to3",
    "---------------DRAVJ_DecodeMcu_8to1",
    "---------------DRAVJ_DecodeMcu_4to1",
    "---------------DRAVJ_DecodeMcu_2to1",
    "---------------DRAVJ_DoIdct_8to3",
    "---------------DRAVJ_DoIdct_4to1",
    "---------------DRAVJ_DoIdct4x4For4x4",
    "---------------DRAVJ_DoIdct1x1For4x4",
    "---------------DRAVJ_DoIdct2x1For4x4",
    "---------------DRAVJ_DoIdct2x2For4x4",
    "-----------------DRAVJ_DoIdct1x2For4x4",
    "-----------------DRAVJ_DoIdct2x2AllFor4x4",
    "---------------DRAVJ_DoIdct3x3For4x4",
    "---------------DRAVJ_SetupiMcu",
    "------------DRAVJ_SetupUpsample",
    "---------------DRAVJ_DoFullsizeUpsample",
    "---------------DRAVJ_DoH2V1Upsample",
    "---------------DRAVJ_DoH2V2Upsample",
    "---------------DRAVJ_YcbcrWriteOutput1to1_YUV420",
    "---------------DRAVJ_YcbcrWriteOutput1to1_YUV422",
    "---------------DRAVJ_YcbcrWriteOutput1to1_YUV444",
    "---------------DRAVJ_YcbcrWriteOutput1to1_YUV420_odd",
    "---------------DRAVJ_YcbcrWriteOutput1to1_YUV422_odd",
    "---------------DRAVJ_YcbcrWriteOutput1to1_YUV444_odd",
    "---------------DRAVJ_DoYcbcrToRgb",
    "---------------DRAVJ_DoYcbcrToUpscaleRgb",
    "---------------DRAVJ_DoYcbcrToRgb_Partial",
    "---------------DRAVJ_DoFastYcbcrToRgb",
    "---------------DRAVJ_DoFastYcbcrToUpscaleRgb",
    "---------------DRAVJ_DoFastYcbcrToRgb_Partial",
    "------------------DRAVJ_YcbcrWriteOutput1to1",
    "------------------DRAVJ_YcbcrWriteOutput",
    "------------------DRAVJ_FastYcbcrWriteOutput",
    "------------------DRAVJ_FastYcbcrUpscaleWriteOutput",
    "---------------DRAVJ_DoGrayConvert",
    "---------------DRAVJ_DoGrayUpscaleConvert",
    "---------------DRAVJ_DoGrayConvert_Partial",
    "------------------DRAVJ_GrayWriteOutput1to1",
    "------------------DRAVJ_GrayWriteOutput",
    "---------------DRAVJ_DoRgbConvert",
    "---------------DRAVJ_DoRgbUpscaleConvert",
    "---------------DRAVJ_DoRgbConvert_Partial",
    "------------------DRAVJ_RGBWriteOutput1to1",
    "------------------DRAVJ_RGBWriteOutput",
};

// The 114 columns are those of a row from printRow: 61 for the label, four cells of 12 with their
// padding, and five bars. Changing a column there means changing the header and this width too.
// The result of the log call is passed up and becomes what jpeg_print_drav_info returns.
int printRule(char character) {
    constexpr size_t kWidth = 114;
    // The array is one element longer than the rule and starts zeroed, so filling the first 114
    // leaves a terminator for %s.
    std::array<char, kWidth + 1> rule{};
    std::fill_n(rule.begin(), kWidth, character);
    return KORVO_LOG_INFO(kTagJpegStat, "%s\n", rule.data());
}

// The dashes of a label only indent it: strspn skips them, so "---DRAVJ_DecodeFrame" looks up
// "DRAVJ_DecodeFrame". A name that stands in the call tree more than once, such as
// DRAVJ_SetupiMcu, prints the same totals at each place, since findEntry returns the same entry
// each time.
void printRow(const JpegStatInfo& table, const char* label, float rootTime) {
    const JpegStatEntry* entry = findEntry(table, label + std::strspn(label, "-"));
    // Besides leaving out functions without a recorded call, this keeps the division by calls
    // below from meeting zero.
    if (!entry || entry->calls < 1) return;
    // The stored time is divided by 1000 and the remainder dropped before the ratios are taken. A
    // stored 10999 over 4 calls gives 10, then 2.500 for each call; with a rootTime of 40 the
    // share is 25.00.
    const int time = reportedTime(*entry);
    const float perCall = static_cast<float>(time) / static_cast<float>(entry->calls);
    const float percent = static_cast<float>(time) / rootTime * 100.0f;
    KORVO_LOG_INFO(kTagJpegStat, "%-61s| %10d | %10d | %10.3f | %10.2f |\n", label, entry->calls, time,
                   perCall, percent);
}

}  // namespace

void stat_print_argument() {
    // The precision ends the output after 511 characters, even if no terminator has come by then.
    KORVO_LOG_INFO(kTagJpegStat, "file : %.511s\n", jsInfo.fileName);
    KORVO_LOG_INFO(kTagJpegStat, "resolution  : %d x %d\n", jsInfo.width, jsInfo.height);
    KORVO_LOG_INFO(kTagJpegStat, "decoding size  : %d x %d, sample size : %d\n", jsInfo.decodedWidth,
                   jsInfo.decodedHeight, jsInfo.sampleSize);
}

// A count below 1 prints nothing and is handed back as it is, so an empty table gives 0 and a
// negative count stays negative. Otherwise the result is that of the last log call.
int jpeg_print_drav_info(const JpegStatInfo* table) {
    if (table->entryCount < 1) return table->entryCount;
    printRule('=');
    KORVO_LOG_INFO(kTagJpegStat,
                   "                         Fucntion Name                       "
                   "|    Calls   |    Time    |  Time/Call | Percent(%%) |\n");
    printRule('-');
    // The first label has no dashes, so it can be looked up as it stands. Its time is what the
    // percentages are taken of.
    const auto rootTime = static_cast<float>(get_method_time(table, kCallTree[0]));
    // Rows follow the order of kCallTree, not of the table, so jpeg_stat_sort does not change the
    // layout, and an entry whose name is not listed there is not printed.
    for (const char* label : kCallTree) printRow(*table, label, rootTime);
    return printRule('=');
}

int stat_acc_print_drav_info(const JpegStatInfo* table) { return jpeg_print_drav_info(table); }
// Prints the table shared with statistics.cpp, while the function above prints one from the
// caller, such as a sum built by stat_accumulate.
int stat_print_drav_info() { return jpeg_print_drav_info(&jsInfo); }

void stat_acc_print_simple_drav_info(const JpegStatInfo*) {}
void jpeg_print_stat_simple_drav_info(const JpegStatInfo*) {}
void stat_print_simple_drav_info() {}
void stat_acc_print_simple_info(const JpegStatInfo*) {}
void jpeg_print_stat_simple_info(const JpegStatInfo*) {}
void stat_print_simple_info() {}
void stat_acc_print_all_info(const JpegStatInfo*) {}
void jpeg_print_stat_all_info(const JpegStatInfo*) {}
void stat_print_all_info() {}
