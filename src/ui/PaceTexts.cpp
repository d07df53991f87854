/*
 * Turns read figures, library facts and call times into the Chinese texts shown to the user,
 * keeping no state between calls. paceLine() sets the recent reads on its first line and the
 * totals since the start on its second; paceNotice() gives the reasons for a warning and repeats
 * that line below them. driverReport() shares the helpers for outcomes and result codes, but lists
 * more codes apart. The same slow() and idle() tests choose the notice's reasons and mark the
 * figures in the line, so the two agree.
 */
#include "ui/PaceTexts.h"

#include <QStringList>

#include <algorithm>

namespace xscale::ui {

namespace {

using acquisition::Nanoseconds;
using acquisition::PaceFigures;

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QString milliseconds(Nanoseconds time, int decimals) {
    // Converted to a floating-point duration first, which keeps the fraction: 12,340,000 ns with
    // one decimal gives 12.3 ms.
    return text("%1 ms").arg(std::chrono::duration<double, std::milli>(time).count(), 0, 'f', decimals);
}

// A call's time in the report: to a tenth of a microsecond below a millisecond, to a microsecond above.
QString callTime(Nanoseconds time) {
    // Exactly one millisecond already takes the longer form, 1.000 ms; 12,340 ns gives 12.3 µs.
    if (time < std::chrono::milliseconds(1)) {
        return text("%1 µs").arg(std::chrono::duration<double, std::micro>(time).count(), 0, 'f', 1);
    }
    return milliseconds(time, 3);
}

QString seconds(Nanoseconds time) {
    return QString::number(std::chrono::duration<double>(time).count(), 'f', 1);
}

QString percent(double share) {
    // The second percent sign has no digit after it, so arg() leaves it as text: 0.257 gives 25.7
    // %.
    return text("%1 %").arg(100.0 * share, 0, 'f', 1);
}

// The figure the device falls behind on, marked so that it stands out in the line and in the notice.
QString marked(const QString& figure, bool behind) {
    return behind ? text("【%1】").arg(figure) : figure;
}

QString resultCodes(const PaceFigures& pace, std::size_t shown) {
    QStringList codes;
    // Starts from the reads whose codes were not counted apart and gathers the codes past `shown`
    // as well. With 4 such reads, shown = 3 and five codes read 90, 6, 2, 1 and 1 times, the first
    // three are named and the others come to 4 + 1 + 1 = 6.
    int64_t others = pace.otherCodes;
    for (std::size_t i = 0; i < pace.codeCount; ++i) {
        if (i < shown) {
            codes << text("%1：%2 次").arg(pace.codes[i].code).arg(pace.codes[i].reads);
        } else {
            others += pace.codes[i].reads;
        }
    }
    if (others > 0) {
        codes << text("其他：%1 次").arg(others);
    }
    return codes.join(text("，"));
}

QString outcomes(const PaceFigures& pace) {
    return text("%1 次：完整 %2、不完整 %3、无数据 %4")
        .arg(pace.reads)
        .arg(pace.whole)
        .arg(pace.partial)
        .arg(pace.empty);
}

// The line shows the commonest few codes, the report every one counted apart.
constexpr std::size_t kCodesInTheLine = 3;

} // namespace

QString paceLine(const std::optional<PaceFigures>& pace) {
    if (!pace || pace->reads == 0) {
        return text("读取节奏：还没有读取");
    }
    const QString idle = pace->lastIdle ? milliseconds(*pace->lastIdle, 1) : text("—");
    // What the device falls behind on is judged over the recent reads: those figures are the ones marked.
    const QString readShare = pace->recentSignal > Nanoseconds(0)
                                  ? percent(std::chrono::duration<double>(pace->recentRead) /
                                            std::chrono::duration<double>(pace->recentSignal))
                                  : text("—（没有信号）");
    // The numbers fill %1 to %3 one by one; the six strings fill %4 to %9 in a single call, so
    // that a percent sign inside one is not searched for markers. The read share is a dash where
    // the recent signal is zero, which would otherwise be divided by; 1200 ms of reading for 1000
    // ms of signal gives 120.0 %.
    return text("读取节奏（近 %1 秒 %2 次）：每秒 %3 次 · 上次读取 %4 / 信号 %5 · 读取用时为信号的 %6 · "
                "读取间空闲 %7，占 %8 · 送出信号占 %9 的时间\n")
               .arg(seconds(pace->recentWall))
               .arg(pace->recentReads)
               .arg(pace->readsPerSecond(), 0, 'f', 1)
               .arg(milliseconds(pace->lastRead, 1), milliseconds(pace->lastSignal, 1),
                    marked(readShare, pace->slow()), idle, marked(percent(pace->idleShare()), pace->idle()),
                    percent(pace->deliveringShare())) +
           text("启动以来读取 %1 · QZT_DataIn 返回 %2")
               .arg(outcomes(*pace), resultCodes(*pace, kCodesInTheLine));
}

// Both reasons can hold at once, the slow one then coming first; with neither the text is empty,
// which means there is nothing to warn of.
QString paceNotice(const PaceFigures& pace) {
    QStringList why;
    if (pace.slow()) {
        // The limits named in the text come from the constants themselves, so it follows when they
        // change: a kSlowShare of 0.05 would read as 105 %.
        why << text("设备跟不上信号：近 %1 秒的 %2 次读取共用 %3，送来的信号只有 %4"
                    "（读取用时多于信号时长的 %5 % 加每次 %6 即提示）。")
                   .arg(seconds(pace.recentWall))
                   .arg(pace.recentReads)
                   .arg(milliseconds(pace.recentRead, 1), milliseconds(pace.recentSignal, 1))
                   .arg(100 + acquisition::kSlowShare * 100)
                   .arg(milliseconds(acquisition::kSlowAllowance, 0));
    }
    if (pace.idle()) {
        why << text("设备空闲过多：近 %1 秒中有 %2 的时间设备停在两次读取之间，没有采集信号"
                    "（打开、设置、启动、停止、关闭设备和程序自身的工作；超过 %3 % 即提示）。")
                   .arg(seconds(pace.recentWall), percent(pace.idleShare()))
                   .arg(acquisition::kIdleShare * 100);
    }
    if (why.isEmpty()) {
        return QString();
    }
    return why.join(QLatin1Char('\n')) + QLatin1Char('\n') + paceLine(pace) +
           text("\n节奏恢复后这条提示自行消失；按 P 可一直显示读取节奏。");
}

QString driverReport(const DriverReportFacts& facts) {
    QStringList lines;
    lines << text("XScale 驱动与设备报告");
    // Three cases are told apart: no library facts at all, facts with an empty path for a library
    // not yet loaded, and a path.
    if (const std::optional<driver::LibraryFacts>& library = facts.library) {
        lines << text("驱动程序库：%1")
                     .arg(library->path.empty() ? text("（尚未加载）")
                                                : QString::fromStdWString(library->path.wstring()));
        if (const std::optional<driver::FileVersion>& version = library->version) {
            QString numbers = text("%1.%2.%3.%4")
                                  .arg(version->numbers[0])
                                  .arg(version->numbers[1])
                                  .arg(version->numbers[2])
                                  .arg(version->numbers[3]);
            if (!version->text.empty()) {
                numbers += text("（FileVersion：“%1”）").arg(QString::fromStdString(version->text));
            }
            lines << text("文件版本：%1").arg(numbers);
        } else {
            // Tells a library that lacks a version from a system whose libraries have none to
            // give.
            lines << (driver::librariesCarryVersions() ? text("文件版本：库中没有版本资源")
                                                       : text("文件版本：这个系统的库不带版本资源"));
        }
        int found = 0;
        QStringList functions;
        // One index serves the names, the found flags and, further down, the call times, so the
        // three must keep the same order. The heading is added after the loop because it needs the
        // count.
        for (std::size_t i = 0; i < driver::kDriverFunctions; ++i) {
            found += library->found[i] ? 1 : 0;
            functions << text("  %1：%2")
                             .arg(text(driver::kDriverFunctionNames[i]),
                                  library->found[i] ? text("有") : text("没有"));
        }
        lines << text("函数（%1 个中有 %2 个）：").arg(driver::kDriverFunctions).arg(found) << functions;
    } else {
        lines << text("驱动程序库：不是程序自己加载的库（替身驱动）");
    }

    const std::string& bytes = facts.state.DescriptorBytes;
    // Without a NUL find() gives npos, which min() turns into the whole size. Eight bytes with a
    // NUL at index 2 give 2; eight without one give 8, and written == size then selects the text
    // for a full buffer.
    const std::size_t written = std::min(bytes.find('\0'), bytes.size());
    QStringList hex;
    for (std::size_t i = 0; i < written; ++i) {
        // By way of unsigned char, since a plain char may be signed: the byte C4 would otherwise
        // be widened as a negative number and print as FFFFFFC4.
        hex << QString::asprintf("%02X", static_cast<unsigned>(static_cast<unsigned char>(bytes[i])));
    }
    // A view carries its own length and need not end in a NUL, so the size is passed along with
    // the data.
    const std::u16string_view shown = facts.state.DeviceDescriptor.shown();
    const acquisition::ChannelCode& code = facts.channels;
    lines << text("设备描述符（启动时读取）：“%1”")
                 .arg(QString::fromUtf16(shown.data(), static_cast<qsizetype>(shown.size())))
          << text("  字节（十六进制，%1 个%2）：%3")
                 .arg(written)
                 .arg(written < bytes.size() ? text("，其后是 NUL") : text("，写满了缓冲区，没有 NUL"))
                 .arg(hex.join(QLatin1Char(' ')))
          << (code.given
                  ? text("  通道数：%1，由第 10 个字符“%2”给出").arg(code.channels).arg(QChar(code.character))
                  : text("  通道数：%1，描述符的第 10 个字符没有给出，是猜的").arg(code.channels));

    if (const std::optional<acquisition::PaceFigures>& pace = facts.pace) {
        lines << text("读取（启动以来）：%1").arg(outcomes(*pace))
              << text("  QZT_DataIn 的返回值：%1").arg(resultCodes(*pace, acquisition::kResultCodesKept));
        // The remark explains the entry for other codes, so it appears only when some reads fell
        // outside the codes counted apart.
        if (pace->otherCodes > 0) {
            lines << text("  （只分开计数最先出现的 %1 种返回值，其后出现的合在“其他”里）")
                         .arg(acquisition::kResultCodesKept);
        }
    } else {
        lines << text("读取（启动以来）：还没有读取");
    }

    lines << text("各次采集中的驱动调用（次数，用时最短 / 中位数 / 最长）：");
    bool anyCall = false;
    for (std::size_t i = 0; i < driver::kDriverFunctions; ++i) {
        const driver::CallTimes& times = facts.calls.times(static_cast<driver::DriverFunction>(i));
        // A function that was not called has no times to show and gets no line.
        if (times.count() == 0) {
            continue;
        }
        anyCall = true;
        lines << text("  %1：%2 次，%3 / %4 / %5")
                     .arg(text(driver::kDriverFunctionNames[i]))
                     .arg(times.count())
                     .arg(callTime(times.shortest()), callTime(times.median()), callTime(times.longest()));
    }
    // The note on medians goes only with figures it can explain. Its bound is half a bucket: one
    // from 8 µs is 1 µs wide and reports 8.5 µs, at most 0.5 µs from the true value, and 0.5 / 8
    // is 6.25 %.
    lines << (anyCall ? text("  中位数取自固定的直方图：每格宽为其下限的八分之一，取格的中点，"
                             "与实际的中位数相差不到 6.25 %（1 µs 以下的不分格）。")
                      : text("  还没有采集"));
    return lines.join(QLatin1Char('\n'));
}

} // namespace xscale::ui
