#include "ui/XScaleWindow.h"

#include "acquisition/InformationCommands.h"
#include "acquisition/StartUp.h"
#include "acquisition/Tick.h"
#include "display/ChannelAverages.h"
#include "display/ChannelColours.h"
#include "display/RangeCommands.h"
#include "driver/DriverLibrary.h"
#include "driver/QztDriver.h"
#include "ui/MessageBoxes.h"
#include "ui/PaceTexts.h"
#include "ui/PlotNotices.h"
#include "ui/PlotSurface.h"
#include "ui/ProgramIcon.h"
#include "ui/ScreenPlacement.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QTimer>

#include <algorithm>

namespace xscale::ui {

// What the window shows and the commands it runs, from the layers below.
using acquisition::getInformation;
using acquisition::setUserInformation;
using display::channelMeans;
using display::ChannelMeans;
using display::formatVolts;
using display::kLargestRange;
using display::kSmallestRange;
using display::kStandardColours;
using display::kStartAllowanceMilliseconds;
using display::longestBlock;
using display::longestTimeSpan;
using display::rangeFromText;
using display::RangeResult;
using display::RangeVerdict;
using display::sampleCountForTimeSpan;
using display::SpanLimit;
using display::TimeSpanResult;
using display::TimeSpanVerdict;

namespace {

// The layout is drawn up in twips, 15 to a pixel at 96 dots per inch.
QRect fromTwips(int left, int top, int width, int height) {
    // Integer division drops any part of a pixel. The window's 14415 by 5790 twips become 961 by
    // 386 pixels.
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

// Besides the literals here, this decodes the library names and error texts that
// driverMissingStop() gets as UTF-8 std::string.
QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// A driver's text as a box shows it: up to its first NUL, without the padding, line breaks kept.
QString shownText(const driver::FixedText& fixed) {
    const std::u16string_view shown = fixed.shown();
    // The length is passed because a string view need not end in a NUL. The QString holds its own
    // copy, so it does not depend on the driver's buffer afterwards.
    QString result = QString::fromUtf16(shown.data(), static_cast<qsizetype>(shown.size()));
    // Pairs go first, then single returns: "A\r\nB\rC" becomes "A\nB\nC". The other way round,
    // each pair would turn into two line breaks.
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

const char* const kNoHardwareMessage = "未检测到硬件，请检查设备连接！";
const char* const kChannelBoxText = "Valtage(单位V)\r\n";

} // namespace

XScale::XScale(driver::DriverApi& driver, MessageBoxes& boxes, driver::AnsiCodePage codePage, QWidget* parent)
    : XScale(driver, boxes, std::move(codePage), driver::steadyClock(), parent) {}

XScale::XScale(driver::DriverApi& driver, MessageBoxes& boxes, driver::AnsiCodePage codePage,
               const driver::SteadyClock& clock, QWidget* parent)
    : QWidget(parent), driver_(driver), timed_(driver, clock), boxes_(boxes), codePage_(std::move(codePage)) {
    setWindowTitle(text("Form1"));
    setWindowIcon(programIcon());
    setFixedSize(fromTwips(0, 0, 14415, 5790).size());
    createControls();
}

// The controls listen to the plot's state, which is a member: they go first, while it is there.
XScale::~XScale() {
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

void XScale::createControls() {
    for (int i = 0; i < 16; ++i) {
        auto* box = new ChannelBox(i, this);
        const int column = i < 8 ? 120 : 1680;
        box->setGeometry(fromTwips(column, 120 + 480 * (i % 8), 1455, 375));
        box->setPlainText(text(kChannelBoxText));
        box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box->setTabChangesFocus(true);
        box->document()->setDocumentMargin(1);
        values_[static_cast<std::size_t>(i)] = box;
    }

    const auto button = [this](const char* name, const char* caption, QRect geometry) {
        auto* created = new QPushButton(text(caption), this);
        created->setObjectName(text(name));
        created->setGeometry(geometry);
        created->setAutoDefault(false);
        return created;
    };
    const auto input = [this](const char* name, const char* initial, const char* spoken, QRect geometry) {
        auto* created = new QLineEdit(text(initial), this);
        created->setObjectName(text(name));
        created->setAccessibleName(text(spoken));
        created->setGeometry(geometry);
        created->setAlignment(Qt::AlignCenter);
        return created;
    };
    SetTimeLength = button("SetTimeLength", "设置X轴时间(s)", fromTwips(120, 4200, 1455, 375));
    TimeLength = input("TimeLength", "0.1", "X轴时间，单位秒", fromTwips(1680, 4200, 1455, 360));
    SetYScale = button("SetYScale", "设置Y轴范围(V)", fromTwips(120, 4680, 1455, 375));
    YScale = input("YScale", "5", "Y轴范围，单位V", fromTwips(1680, 4680, 1455, 360));
    GetInformation = button("GetInformation", "读取信息", fromTwips(120, 5280, 1455, 375));
    SesUserInformation = button("SesUserInformation", "自定义信息", fromTwips(1680, 5280, 1455, 375));

    Picture1 = new PlotSurface(plot_, this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(fromTwips(3240, 120, 11055, 5535));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    // A coarse timer may fire up to 5 % late; ticks follow one another back to back when reading a
    // block takes longer than the interval, so every late start would be time the device waits.
    Timer1->setTimerType(Qt::PreciseTimer);
    connect(Timer1, &QTimer::timeout, this, &XScale::onTimer);
    connect(Picture1, &PlotSurface::holdToggleRequested, this, &XScale::toggleHold);
    connect(Picture1, &PlotSurface::driverReportRequested, this, &XScale::showDriverReport);
    connect(SetTimeLength, &QPushButton::clicked, this, &XScale::onSetTimeLength);
    connect(SetYScale, &QPushButton::clicked, this, &XScale::onSetYScale);
    connect(GetInformation, &QPushButton::clicked, this, &XScale::onGetInformation);
    connect(SesUserInformation, &QPushButton::clicked, this, &XScale::onSesUserInformation);

    QWidget* const tabOrder[] = {
        Picture1,  Value(3),       Value(2),           Value(1),      Value(0),   YScale,
        SetYScale, Value(4),       Value(5),           Value(6),      Value(7),   Value(8),
        Value(9),  Value(10),      Value(11),          Value(12),     Value(13),  Value(14),
        Value(15), GetInformation, SesUserInformation, SetTimeLength, TimeLength,
    };
    for (std::size_t i = 1; i < std::size(tabOrder); ++i) {
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    }
}

void XScale::load() {
    withDriver([this] {
        if (acquisition::runStartUp(driver_, state_, codePage_) == acquisition::DeviceOutcome::NoHardware) {
            noHardwareStop();
            return;
        }
        for (int32_t c = 0; c < state_.ChannelCount; ++c) {
            ChannelBox* box = Value(c);
            box->showColourKey(plot_);
            box->offerStatistics(plot_.block());
            connect(box, &ChannelBox::statisticsShown, this, [this, box] { statisticsShown_ = box; });
        }
        if (const acquisition::ChannelCode code = acquisition::channelCodeOfDescriptor(
                state_.DeviceDescriptor, state_.DescriptorBytes, codePage_);
            !code.given) {
            plot_.setChannelsGuessed(code);
        }
        plot_.setWhole(display::plotCoordinates(state_.SampleCount, state_.ChannelCount, state_.YRange));
        Picture1->setPersistentDrawing(true);
        Timer1->setInterval(10);
        Timer1->start();
    });
}

void XScale::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only when it first opens: a window restored from the task bar stays where the user put it, and
    // the box being typed in keeps the focus.
    if (opened_) {
        return;
    }
    opened_ = true;
    if (const QScreen* screen = this->screen()) {
        // The available area leaves out the task bar, and the frame includes the title bar and
        // borders, so the window is centred as a whole. move() also places the frame's corner, so
        // no offset is needed.
        const QRect available = screen->availableGeometry();
        QRect frame = frameGeometry();
        frame.moveCenter(available.center());
        move(keptOnTheScreen(frame, available));
    }
    Picture1->setFocus(Qt::OtherFocusReason);
}

void XScale::closeEvent(QCloseEvent* event) {
    // Set before anything else, so that a tick that is taking queued input, or a message box still
    // open, finds it on return and neither reads the device nor restarts the timer.
    closing_ = true;
    Timer1->stop();
    // Clicks and keys that queued behind the close reach no control: a disabled widget takes no input.
    setEnabled(false);
    QWidget::closeEvent(event);
}

void XScale::onTimer() {
    if (ended_ || boxShown_ || closing_ || ticking_ || plot_.held()) {
        return;
    }
    // A long read holds the thread for seconds, and the timer, overdue by then, starts this tick before
    // the input that queued behind the last one. It is taken here, before the device is opened, so that
    // a close among it ends the run with no further call. Taken now, just after the timer fired, it cannot
    // meet the timer falling due again, which Qt would then put off by a whole interval while the device
    // stands idle.
    // What that input changed (a zoom, the cursor) is painted now, not a whole read later. Twice: under
    // Wine the input that queued in the X server during the read has been seen to reach the program only
    // in a second pass, and a close among it would otherwise wait for the next read.
    ticking_ = true;
    for (int pass = 0; pass < 2; ++pass) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }
    ticking_ = false;
    if (ended_ || boxShown_ || closing_ || plot_.held()) {
        return;
    }
    withDriver([this] {
        state_.TriggerSearch = plot_.crossingSearch();
        switch (acquisition::acquireBlock(timed_, state_)) {
        case acquisition::DeviceOutcome::NoHardware:
            noHardwareStop();
            return;
        case acquisition::DeviceOutcome::BlockRefused:
            return;
        case acquisition::DeviceOutcome::Done:
            takePace();
            showArrival();
            return;
        }
    });
}

// The plot takes a block that came by swapping buffers with the record, and keeps its last one, saying
// so, when none came.
void XScale::showArrival() {
    const acquisition::BlockArrival& read = state_.LastRead;
    const bool came = read.arrival != acquisition::Arrival::None;
    if (came) {
        for (int32_t c = 0; c < state_.ChannelCount; ++c) {
            state_.ChannelColors[static_cast<std::size_t>(c)] = kStandardColours[static_cast<std::size_t>(c)];
        }
    }
    const bool wasHeld = plot_.held();
    const bool taken =
        plot_.takeRead(display::ReadBlock{read, state_.ChannelCount, acquisition::samplesPerChannel(state_),
                                          state_.ChannelColors.data(), display::WallClock::now()},
                       state_.Volts, state_.VoltSums);
    if (taken) {
        showMeans();
    }
    if (plot_.held() && !wasHeld) {
        // A single trigger's block: held as Space would hold it.
        ticksBeforeHold_ = Timer1->isActive();
        Timer1->stop();
        notePause();
    }
}

void XScale::takePace() {
    if (const std::optional<driver::CallSpan>& read = timed_.lastCall(driver::DriverFunction::QZT_DataIn)) {
        pace_.noteRead(read->from, read->to, state_.LastRead, state_.ChannelCount, state_.SampleRate);
        plot_.takePace(pace_.figures());
    }
}

void XScale::notePause() {
    pace_.setPaused(boxShown_ || plot_.held(), timed_.clock().now());
}

void XScale::showDriverReport() {
    if (ended_ || closing_) {
        return;
    }
    // The program's own binding knows its library; a test's stand-in has none to tell of.
    const auto* library = dynamic_cast<const driver::DriverLibrary*>(&driver_);
    inform(driverReport(DriverReportFacts{
        library ? std::optional<driver::LibraryFacts>(library->facts()) : std::nullopt, state_,
        acquisition::channelCodeOfDescriptor(state_.DeviceDescriptor, state_.DescriptorBytes, codePage_),
        timed_, plot_.pace()}));
}

void XScale::showMeans() {
    ChannelMeans means;
    if (!channelMeans(plot_.block().converted(), means)) {
        return;
    }
    for (int32_t c = 0; c < state_.ChannelCount; ++c) {
        state_.ChannelAverage = means[static_cast<std::size_t>(c)];
        const QString shown = QString::fromStdString(formatVolts(state_.ChannelAverage));
        if (Value(c)->toPlainText() != shown) {
            Value(c)->setPlainText(shown);
        }
    }
    if (statisticsShown_ && !statisticsShown_->refreshStatistics()) {
        statisticsShown_ = nullptr;
    }
}

void XScale::toggleHold() {
    if (plot_.held()) {
        resumeDisplay();
    } else {
        holdDisplay();
    }
}

void XScale::holdDisplay() {
    if (plot_.held() || ended_ || closing_) {
        return;
    }
    ticksBeforeHold_ = Timer1->isActive();
    Timer1->stop();
    plot_.holdSince(display::WallClock::now());
    notePause();
}

void XScale::resumeDisplay() {
    if (!plot_.held()) {
        return;
    }
    if (const std::optional<display::HeldSpan> span = plot_.resume()) {
        takeSampleCount(span->sampleCount);
    }
    notePause();
    if (ticksBeforeHold_ && !ended_ && !closing_) {
        Timer1->start();
    }
}

void XScale::takeSampleCount(int32_t sampleCount) {
    state_.SampleCount = sampleCount;
    plot_.setWhole(display::plotCoordinates(state_.SampleCount, state_.ChannelCount, state_.YRange));
    plot_.showWholeBlock();
}

void XScale::onSetTimeLength() {
    const QString typed = TimeLength->text();
    const TimeSpanResult result = sampleCountForTimeSpan(typed.trimmed().toStdString(), state_);
    switch (result.verdict) {
    case TimeSpanVerdict::Accepted:
        if (plot_.held()) {
            // The held block stays as it came, in the span it was read with.
            plot_.keepSpanForResume(display::HeldSpan{result.sampleCount, typed.trimmed().toStdString()});
            return;
        }
        takeSampleCount(result.sampleCount);
        return;
    case TimeSpanVerdict::NotANumber:
        inform(text("X轴时间“%1”不是数字。\n请输入以秒为单位的十进制数，例如 0.1 或 1e-2（小数点用“.”）。")
                   .arg(quoted(typed)));
        return;
    case TimeSpanVerdict::Negative:
        inform(text("X轴时间不能为负数。\n请输入 0 到 %1 秒之间的数。").arg(longestTimeSpan(state_)));
        return;
    case TimeSpanVerdict::TooLong: {
        const QString why = longestBlock(state_).limit == SpanLimit::TimeOut
                                ? text("X轴时间“%1”秒太长，一块数据（含前导）无法在 %2 秒的读取超时内读完"
                                       "（需为设备启动留出 %3 秒）。")
                                      .arg(quoted(typed))
                                      .arg(acquisition::kTimeOutMilliseconds / 1000.0)
                                      .arg(kStartAllowanceMilliseconds / 1000.0)
                                : text("X轴时间“%1”秒太长，缓冲区放不下。").arg(quoted(typed));
        inform(why +
               text("\n%1 个通道时最长为 %2 秒。").arg(state_.ChannelCount).arg(longestTimeSpan(state_)));
        return;
    }
    }
}

void XScale::onSetYScale() {
    const QString typed = YScale->text();
    const RangeResult result = rangeFromText(typed.trimmed().toStdString());
    switch (result.verdict) {
    case RangeVerdict::Accepted:
        state_.YRange = result.yRange;
        plot_.setWhole(display::plotCoordinates(state_.SampleCount, state_.ChannelCount, state_.YRange));
        plot_.endVoltsZoom();
        if (plot_.held()) {
            plot_.redrawPicture();
        }
        return;
    case RangeVerdict::NotANumber:
        inform(text("Y轴范围“%1”不是数字。\n请输入以伏特为单位的正数，例如 5 或 2.5（小数点用“.”）。")
                   .arg(quoted(typed)));
        return;
    case RangeVerdict::OutOfRange:
        inform(text("Y轴范围“%1”V 超出可用范围。\n请输入 %2 到 %3 之间的数（单位V），例如 5 或 2.5。")
                   .arg(quoted(typed), QString::number(kSmallestRange, 'f', 6),
                        QString::number(kLargestRange, 'f', 0)));
        return;
    }
}

void XScale::onGetInformation() {
    runInformationCommand(getInformation);
}

void XScale::onSesUserInformation() {
    runInformationCommand(setUserInformation);
}

template <typename Command> void XScale::runInformationCommand(Command command) {
    withDriver([&] {
        // The command calls this from inside its own run, so inform() returns to it only when the
        // box has been dismissed, and the outcome is judged after that.
        const auto show = [this](const driver::FixedText& shown) { inform(shownText(shown)); };
        if (command(driver_, state_, codePage_, show) == acquisition::DeviceOutcome::NoHardware) {
            noHardwareStop();
        }
    });
}

void XScale::inform(const QString& message) {
    const bool ticking = Timer1->isActive();
    Timer1->stop();
    boxShown_ = true;
    notePause();
    boxes_.inform(isVisible() ? this : nullptr, message);
    boxShown_ = false;
    notePause();
    if (ticking && !ended_ && !closing_) {
        Timer1->start();
    }
}

void XScale::noHardwareStop() {
    // The message comes first, so the program ends only after it is dismissed. inform() may
    // restart the timer, as ended_ is not set yet, but endProgram() stops it before control
    // returns to the event loop.
    inform(text(kNoHardwareMessage));
    endProgram(kNoHardwareStatus);
}

// The cases run from the most specific to the most general, and only the first that fits is shown.
// All of them end the program with the same status.
void XScale::driverMissingStop(const driver::DriverBindingError& error) {
    const QString file = text(error.fileName().c_str());
    const driver::LoadFailure& failure = error.failure();
    const QString folder = QString::fromStdWString(driver::executableDirectory().wstring());
    QString reason = text(failure.text.c_str());
    // Code 0 means there is no number to show. With code 126 the reason gains "（错误 126）" at its
    // end.
    if (failure.code != 0) {
        reason = text("%1（错误 %2）").arg(reason).arg(failure.code);
    }
    // A function name is present when the library was loaded but lacks that function, so the load
    // details do not matter then.
    if (!error.function().empty()) {
        // Both names are filled in by one call, so a percent sign in the first cannot be taken for
        // the second placeholder.
        inform(text("驱动程序库“%1”中缺少函数 %2。").arg(file, text(error.function().c_str())));
    } else if (failure.libraryBits == 64) {
        // Beside the 32-bit program: the maker's library is 32-bit, so it is the file that is wrong, not
        // the program.
        inform(text("驱动程序库“%1”是 64 位的，而这个 XScale 是 32 位的，无法加载它。\n"
                    "请改用设备厂家提供的 32 位驱动程序库，放在程序所在的文件夹（%2）中替换它。")
                   .arg(file, folder));
    } else if (failure.libraryBits == 32) {
        inform(
            text("驱动程序库“%1”是 32 位的，而这个 XScale 是 64 位的，无法加载它。\n请使用 32 位的 XScale。")
                .arg(file));
    } else if (!failure.foundAt.empty()) {
        QStringList missing;
        for (const std::string& name : failure.missingImports) {
            missing << text("“%1”").arg(text(name.c_str()));
        }
        // Two missing names are joined as “A”、“B”; with none known, the sentence speaks of some
        // required library instead.
        const QString needed =
            missing.isEmpty() ? text("它所需的某个库") : text("它所需的库%1").arg(missing.join(text("、")));
        inform(text("已找到驱动程序库“%1”（%2），但%3无法加载。\n"
                    "已查找驱动程序库所在的文件夹、程序所在的文件夹和系统库文件夹。\n"
                    "请安装设备厂家提供的驱动程序或运行库，或把所需的库放在驱动程序库旁边。\n%4")
                   .arg(file, QString::fromStdWString(failure.foundAt.wstring()), needed, reason));
    } else {
        inform(text("无法加载驱动程序库“%1”。\n已查找程序所在文件夹（%2）和系统库文件夹。\n%3")
                   .arg(file, folder, reason));
    }
    endProgram(kDriverMissingStatus);
}

void XScale::endProgram(int status) {
    // The flag and the status are stored before the signal goes out, so a slot that asks
    // hasEnded() or exitStatus() gets the final values.
    ended_ = true;
    exitStatus_ = status;
    Timer1->stop();
    emit programEnded(status);
}

// Defined in this source file, so only code here can use it. It catches the binding error alone;
// other exceptions pass through. The work's local objects are already destroyed when the message
// appears, and what it had changed in state_ stays changed.
template <typename Work> void XScale::withDriver(Work&& work) {
    try {
        work();
    } catch (const driver::DriverBindingError& error) {
        driverMissingStop(error);
    }
}

} // namespace xscale::ui
