// Everything the plug-in tells the operator, in the operator's language: Simplified Chinese where
// Windows' user interface language is Chinese, English everywhere else.
//
// Each wording is written once, both languages side by side (UTF-8). A sentence is made of a
// wording and its parts, which fill its "{}" in order: other wordings (a reason inside a
// sentence), or words that are the same in every language (a job number, a path, the ODBC
// driver's own message).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tarnis {

enum class Language { English, Chinese };

struct Wording {
    const char* english;
    const char* chinese;
};

// A sentence, or a part of one, to be said in either language.
class Said {
public:
    Said(const Wording& wording, std::vector<Said> parts = {})
        : wording_(&wording), parts_(std::move(parts)) {}
    // Words that are the same in every language.
    static Said verbatim(std::string text) {
        Said said;
        said.verbatim_ = std::move(text);
        return said;
    }

    // Nothing said.
    Said() = default;

    std::string in(Language language) const;
    std::string english() const { return in(Language::English); }

private:
    const Wording* wording_ = nullptr;
    std::string verbatim_;
    std::vector<Said> parts_;
};

// The language of Windows' user interface for the current user: Chinese (any of its forms) or
// English. Defined by the Windows build only.
Language operatorLanguage();

namespace say {

// --- How a command stops, and the reasons ---------------------------------------------------

// S: the cutting job.
inline constexpr Wording kJobNotWritten{"The cutting job was not written: {}",
                                        "切割文件没有保存：{}"};
inline constexpr Wording kJobNameUnreadable{"the job number could not be read from the QR layer.",
                                            "无法从二维码层读取工单号。"};
inline constexpr Wording kMarksUnreadable{"the registration marks could not be read.",
                                          "无法读取定位标记。"};
inline constexpr Wording kNoMarks{"the sheet has no registration marks. Press M first.",
                                  "版面上没有定位标记。请先按 M。"};
inline constexpr Wording kMarksNoRectangle{
    "the registration marks do not form a rectangle ({}). Press M again.",
    "定位标记没有排成矩形（{}）。请重新按 M。"};
inline constexpr Wording kOnlyOneMark{"there is only one", "只有一个标记"};
inline constexpr Wording kMarkCount{"there are {}, not four", "有 {} 个标记，而不是四个"};
inline constexpr Wording kMarkNotANumber{"a mark's position cannot be read",
                                         "有一个标记的位置无法读取"};
inline constexpr Wording kCornerWithoutMark{"none lies near the {} corner", "{}角附近没有标记"};
inline constexpr Wording kTopLeft{"top-left", "左上"};
inline constexpr Wording kTopRight{"top-right", "右上"};
inline constexpr Wording kBottomLeft{"bottom-left", "左下"};
inline constexpr Wording kBottomRight{"bottom-right", "右下"};
inline constexpr Wording kMarkOffCorner{"one lies {} mm from where the others put it",
                                        "有一个标记偏离其他标记确定的位置 {} 毫米"};
inline constexpr Wording kMarksTooClose{"two stand only {} mm apart", "有两个标记只相距 {} 毫米"};
inline constexpr Wording kCreaseUnreadable{"the crease layer could not be read.",
                                           "无法读取压痕层。"};
inline constexpr Wording kCutUnreadable{"the cut layer could not be read.", "无法读取切割层。"};
inline constexpr Wording kOutOfReach{"a path lies outside the area the plotter can reach.",
                                     "有路径超出了切割机能够到达的范围。"};
inline constexpr Wording kFileNameTooLong{"the file name is too long.", "文件名太长。"};
inline constexpr Wording kFolderNotWritable{"the file could not be saved in the chosen folder.",
                                            "文件无法保存到所选的文件夹。"};
inline constexpr Wording kUnexpectedIt{"something unexpected stopped it.", "发生了意外错误。"};

// M: the marks and guide layers.
inline constexpr Wording kMarksNotFinished{"The marks were not finished: {} Press M again.",
                                           "定位标记没有画完：{}请重新按 M。"};
inline constexpr Wording kMarksStopped{
    "The marks were not finished: something unexpected stopped them.",
    "定位标记没有画完：发生了意外错误。"};
inline constexpr Wording kPageSizeUnreadable{"the page size could not be read.",
                                             "无法读取页面尺寸。"};
inline constexpr Wording kTicksNotDrawn{"the orientation ticks could not be drawn.",
                                        "无法画出方向刻度线。"};
inline constexpr Wording kGuideNotDrawn{"the guide frame could not be drawn.", "无法画出辅助框。"};
inline constexpr Wording kMarksNotDrawn{"the registration marks could not be drawn.",
                                        "无法画出定位标记。"};
inline constexpr Wording kCutLayerNotReady{"the cut layer could not be made ready.",
                                           "无法准备切割层。"};
inline constexpr Wording kCreaseLayerNotReady{"the crease layer could not be made ready.",
                                              "无法准备压痕层。"};

// Q: the job number and its QR code.
inline constexpr Wording kQrNotDrawn{
    "No QR code was drawn: {} Job number {} is used up; press Q again for a new one.",
    "二维码没有画出：{}工单号 {} 已经作废，请重新按 Q 取一个新号码。"};
inline constexpr Wording kQrStopped{"No QR code was drawn: something unexpected stopped it.",
                                    "二维码没有画出：发生了意外错误。"};
inline constexpr Wording kOlderQrStays{"the older QR code could not be removed.",
                                       "无法删除旧的二维码。"};
inline constexpr Wording kQrLayerNotDrawn{"the QR layer could not be drawn.", "无法画出二维码层。"};
inline constexpr Wording kNoQrSymbol{"the number could not be made into a QR code.",
                                     "无法把这个号码生成二维码。"};
inline constexpr Wording kNoNumber{"No job number was issued: {}", "没有发出工单号：{}"};
inline constexpr Wording kNoNumberBecause{"No job number was issued: {}.", "没有发出工单号：{}。"};
inline constexpr Wording kCounterNotAdvanced{"the job counter in {} could not be read or advanced.",
                                             "无法读取或更新 {} 中的工单计数器。"};
inline constexpr Wording kLedgerSettingTooLong{
    "the LEDGER setting in {} is too long to be read whole.",
    "{} 中的 LEDGER 设置太长，无法完整读取。"};

// O: the PDF copy.
inline constexpr Wording kCopyNotWritten{"The PDF copy was not saved: {} could not be written.",
                                         "PDF 副本没有保存：无法写入 {}。"};
inline constexpr Wording kCopyStopped{
    "The PDF copy was not saved: something unexpected stopped it.",
    "PDF 副本没有保存：发生了意外错误。"};

// S with the job ledger: the job file is written whatever the ledger answers.
inline constexpr Wording kNotRecorded{
    "The cutting job was written, but the job ledger did not record it: {}",
    "切割文件已经保存，但工单台账没有记录：{}"};
inline constexpr Wording kNotRecordedBecause{
    "The cutting job was written, but the job ledger did not record it: {}.",
    "切割文件已经保存，但工单台账没有记录：{}。"};
inline constexpr Wording kNotAJobNumber{
    "The cutting job was written, but the job ledger cannot record it: \"{}\" on the QR layer "
    "is not a job number.",
    "切割文件已经保存，但工单台账无法记录：二维码层上的“{}”不是工单号。"};
inline constexpr Wording kFileNotReadBack{"the written file could not be read back.",
                                          "无法读回已保存的文件。"};
inline constexpr Wording kNeverIssued{
    "The cutting job was written, but job number {} was not issued by the job ledger, which has "
    "no row to record it on.",
    "切割文件已经保存，但工单号 {} 不是由工单台账发出的，台账中没有可以记录它的条目。"};

// The job ledger's reasons; the ODBC driver's own message goes inside the brackets as it is.
inline constexpr Wording kLedgerUnreachable{"the job ledger could not be reached ({})",
                                            "无法连接工单台账（{}）"};
inline constexpr Wording kLedgerRefusedNumber{"the job ledger refused a new number ({})",
                                              "工单台账拒绝发出新号码（{}）"};
inline constexpr Wording kLedgerNoNumber{"the job ledger's answer held no number ({})",
                                         "工单台账的答复中没有号码（{}）"};
inline constexpr Wording kLedgerOddNumber{
    "the job ledger answered {}, which is not a job number of 1 to 9 digits",
    "工单台账答复的是 {}，不是 1 到 9 位数字的工单号"};
inline constexpr Wording kLedgerRefusedRecord{"the job ledger refused the record ({})",
                                              "工单台账拒绝了这条记录（{}）"};
inline constexpr Wording kNoOdbcEnvironment{"the ODBC environment could not be made",
                                            "无法建立 ODBC 环境"};
inline constexpr Wording kNoOdbcReason{"the ODBC driver gave no reason", "ODBC 驱动没有给出原因"};

// Any button.
inline constexpr Wording kDidNotStart{
    "The command did not run: the host application did not let it start.",
    "命令没有执行：主程序不允许它开始。"};

// Every wording above, for the tests that show each one.
inline constexpr const Wording* kEvery[] = {
    &kJobNotWritten,
    &kJobNameUnreadable,
    &kMarksUnreadable,
    &kNoMarks,
    &kMarksNoRectangle,
    &kOnlyOneMark,
    &kMarkCount,
    &kMarkNotANumber,
    &kCornerWithoutMark,
    &kTopLeft,
    &kTopRight,
    &kBottomLeft,
    &kBottomRight,
    &kMarkOffCorner,
    &kMarksTooClose,
    &kCreaseUnreadable,
    &kCutUnreadable,
    &kOutOfReach,
    &kFileNameTooLong,
    &kFolderNotWritable,
    &kUnexpectedIt,
    &kMarksNotFinished,
    &kMarksStopped,
    &kPageSizeUnreadable,
    &kTicksNotDrawn,
    &kGuideNotDrawn,
    &kMarksNotDrawn,
    &kCutLayerNotReady,
    &kCreaseLayerNotReady,
    &kQrNotDrawn,
    &kQrStopped,
    &kOlderQrStays,
    &kQrLayerNotDrawn,
    &kNoQrSymbol,
    &kNoNumber,
    &kNoNumberBecause,
    &kCounterNotAdvanced,
    &kLedgerSettingTooLong,
    &kCopyNotWritten,
    &kCopyStopped,
    &kNotRecorded,
    &kNotRecordedBecause,
    &kNotAJobNumber,
    &kFileNotReadBack,
    &kNeverIssued,
    &kLedgerUnreachable,
    &kLedgerRefusedNumber,
    &kLedgerNoNumber,
    &kLedgerOddNumber,
    &kLedgerRefusedRecord,
    &kNoOdbcEnvironment,
    &kNoOdbcReason,
    &kDidNotStart,
};

}  // namespace say

}  // namespace tarnis
