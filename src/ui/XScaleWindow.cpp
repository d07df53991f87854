/*
 * Start-up fills the acquisition state, then a repeating timer reads one block per tick, and a
 * block that arrives is drawn and averaged into the channel boxes. Everything runs on one thread,
 * so a read, a message box and a click take turns, and a few flags (held, closing, ended, box
 * shown, ticking) decide whether a tick may touch the device. The buttons change the shared state
 * or exchange a text with the device. Device work passes through one wrapper, which turns a
 * missing library or function into a message and an exit status. load() must have succeeded before
 * the first tick, because it sets the channel count and starts the timer.
 */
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
#include "ui/PlotSurface.h"
#include "ui/ProgramIcon.h"
#include "ui/ScreenPlacement.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <QTime>
#include <QTimer>

#include <algorithm>

namespace xscale::ui {

// What the window shows and the commands it runs, from the layers below.
using acquisition::getInformation;
using acquisition::setUserInformation;
using display::ChannelBlock;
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

// What the person typed, quoted back in a message without letting a long text stretch the box. It is
// cut between two characters as a person sees them, never inside one (a surrogate pair, an accent
// with its letter, an emoji sequence).
QString quoted(const QString& typed) {
    // Counted in UTF-16 units, not in characters as seen. With 31 letters and then an emoji made
    // of two units, position 32 falls inside the emoji, so the cut moves back to 31.
    constexpr qsizetype kLongest = 32;
    if (typed.size() <= kLongest) {
        return typed;
    }
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, typed);
    characters.setPosition(kLongest);
    if (!characters.isAtBoundary()) {
        characters.toPreviousBoundary();
    }
    // The finder reports -1 when it has no position, and left() with a negative length would
    // return the whole text, so the length is kept at 0 or more.
    return typed.left(std::max<qsizetype>(characters.position(), 0)) + QChar(0x2026);
}

// How much of a read came before its first gap, and how much of it did not come at all.
QString gapText(const acquisition::BlockArrival& read) {
    return text("第一处缺口前收到 %1 / %2 个数据，共有 %3 个仍未写入")
        .arg(read.delivered)
        .arg(read.requested)
        .arg(read.notDelivered);
}

// The samples before the gap are compared with blockSamples, the full length per channel, while
// gapText() counts entries over all channels.
QString partialBlockNotice(const acquisition::BlockArrival& read, int32_t blockSamples) {
    return text("数据块不完整：%1（QZT_DataIn 返回 %2）。\n图中和平均值只含缺口前每通道 %3 / %4 个采样。")
        .arg(gapText(read))
        .arg(read.result)
        .arg(read.samplesPerChannel)
        .arg(blockSamples);
}

// Three cases are told apart. If 40 entries were asked for and 40 are missing, only the first
// sentence appears; if 38 are missing, two came and the gap text is added. The last sentence
// depends on blockShown alone.
QString noDataNotice(const acquisition::BlockArrival& read, const QString& since, bool blockShown) {
    QString notice = text("自 %1 起没有收到数据（QZT_DataIn 返回 %2）。").arg(since).arg(read.result);
    if (read.notDelivered < read.requested) {
        // Entries came, but none of the block's samples before the first gap.
        notice += text("\n最近一次读取：%1，缺口前没有完整的采样。").arg(gapText(read));
    }
    if (blockShown) {
        notice += text("\n图中和平均值仍是此前最后收到的一块。");
    }
    return notice;
}

// Said for the whole run when the descriptor does not code the channel count and 4 are taken.
QString channelCountNotice(const acquisition::ChannelCode& code) {
    QString found;
    // A NUL stands for a descriptor too short to have a tenth character.
    if (code.character == u'\0') {
        found = text("没有第 10 个字符");
    } else if (const QChar character(code.character); character.isPrint() && !character.isSpace()) {
        found = text("第 10 个字符是“%1”").arg(character);
    } else {
        // Blanks and unprintable characters would be invisible between quotes, so they are given
        // as at least four hexadecimal digits: a tab reads U+0009.
        found = text("第 10 个字符是 U+%1").arg(static_cast<uint>(code.character), 4, 16, QLatin1Char('0'));
    }
    return text("设备描述符没有给出通道数（%1，不是 2、4、8 或 6），图中按 %2 个通道显示。")
        .arg(found)
        .arg(code.channels);
}

const char* const kNoHardwareMessage = "未检测到硬件，请检查设备连接！";
const char* const kChannelBoxText = "Valtage(单位V)\r\n";

} // namespace

// The driver and the message boxes are kept as references and must outlive the window. The device
// is not touched here; that waits for load().
XScale::XScale(driver::DriverApi& driver, MessageBoxes& boxes, driver::AnsiCodePage codePage, QWidget* parent)
    : QWidget(parent), driver_(driver), boxes_(boxes), codePage_(std::move(codePage)) {
    setWindowTitle(text("Form1"));
    setWindowIcon(programIcon());
    setFixedSize(fromTwips(0, 0, 14415, 5790).size());
    createControls();
}

XScale::~XScale() = default;

// Every control is a child of the window, which deletes it, so the raw pointers stay valid as long
// as the window does. It runs once, from the constructor, before anything calls Value() or uses
// the timer.
void XScale::createControls() {
    for (int i = 0; i < 16; ++i) {
        auto* box = new ChannelBox(i, this);
        // Two columns of eight: box 9 has column 1680 and row 120 + 480 * 1 = 600 twips, which
        // puts it at pixel (112, 40).
        const int column = i < 8 ? 120 : 1680;
        box->setGeometry(fromTwips(column, 120 + 480 * (i % 8), 1455, 375));
        box->setPlainText(text(kChannelBoxText));
        box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Tab moves the focus on instead of being typed into the box, which the tab order set
        // below relies on.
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
        // The field has no label widget of its own, so a screen reader gets the quantity and its
        // unit from here.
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

    Picture1 = new PlotSurface(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(fromTwips(3240, 120, 11055, 5535));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The timer is only prepared here. load() sets the interval that ticks really run at and
    // starts it once start-up has succeeded.
    Timer1->setInterval(100);
    // A coarse timer may fire up to 5 % late; ticks follow one another back to back when reading a
    // block takes longer than the interval, so every late start would be time the device waits.
    Timer1->setTimerType(Qt::PreciseTimer);
    connect(Timer1, &QTimer::timeout, this, &XScale::onTimer);
    connect(Picture1, &PlotSurface::holdToggleRequested, this, &XScale::toggleHold);
    // One half of a two-way link: hiding or showing a line at the plot is passed to its box.
    // load() connects the other direction, for the channels in use.
    connect(Picture1, &PlotSurface::channelShownChanged, this,
            [this](int channel, bool shown) { Value(channel)->setLineShown(shown); });
    connect(SetTimeLength, &QPushButton::clicked, this, &XScale::onSetTimeLength);
    connect(SetYScale, &QPushButton::clicked, this, &XScale::onSetYScale);
    connect(GetInformation, &QPushButton::clicked, this, &XScale::onGetInformation);
    connect(SesUserInformation, &QPushButton::clicked, this, &XScale::onSesUserInformation);

    // The 23 controls are chained pair by pair, each to the one before it, so all of them must
    // exist by now. The order starts at the plot and does not follow the layout.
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
        // ChannelCount and DeviceDescriptor are read only after this call, since start-up works on
        // state_. On a stop the return leaves the timer unstarted, and the caller can tell from
        // hasEnded().
        if (acquisition::runStartUp(driver_, state_, codePage_) == acquisition::DeviceOutcome::NoHardware) {
            noHardwareStop();
            return;
        }
        for (int32_t c = 0; c < state_.ChannelCount; ++c) {
            ChannelBox* box = Value(c);
            box->showColourKey();
            box->offerStatistics(state_);
            // One pointer serves all boxes: the box that reported last replaces the one before,
            // and showBlock() refreshes only that one. These connections are not unique, so a
            // second load() would make each signal act twice.
            connect(box, &ChannelBox::statisticsShown, this, [this, box] { statisticsShown_ = box; });
            connect(box, &ChannelBox::lineShownChanged, Picture1, &PlotSurface::setChannelShown);
        }
        if (const acquisition::ChannelCode code =
                acquisition::channelCodeOfDescriptor(state_.DeviceDescriptor);
            !code.given) {
            Picture1->setRunNotice(channelCountNotice(code));
        }
        // The plot gets its scale before the first tick, so the first block is already drawn in
        // the right coordinates.
        Picture1->setCoordinates(display::plotCoordinates(state_));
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
    // ticking_ stops a second tick that processEvents() below may deliver while the first is still
    // inside it.
    if (ended_ || boxShown_ || closing_ || ticking_ || held_) {
        return;
    }
    // A long read holds the thread for seconds, and the timer, overdue by then, starts this tick before
    // the input that queued behind the last one. It is taken here, before the device is opened, so that
    // a close among it ends the run with no further call. Taken now, just after the timer fired, it cannot
    // meet the timer falling due again, which Qt would then put off by a whole interval while the device
    // stands idle.
    ticking_ = true;
    QCoreApplication::processEvents();
    ticking_ = false;
    // The input just taken may have closed the window, held the display or ended the program, so
    // the flags are read again. ticking_ is left out because it was cleared just above.
    if (ended_ || boxShown_ || closing_ || held_) {
        return;
    }
    withDriver([this] {
        switch (acquisition::acquireBlock(driver_, state_)) {
        case acquisition::DeviceOutcome::NoHardware:
            noHardwareStop();
            return;
        // The picture, the means and the notices stay as they are, and the timer keeps running, so
        // the next tick tries again.
        case acquisition::DeviceOutcome::BlockRefused:
            return;
        case acquisition::DeviceOutcome::Done:
            showArrival();
            return;
        }
    });
}

void XScale::showArrival() {
    const acquisition::BlockArrival& read = state_.LastRead;
    switch (read.arrival) {
    case acquisition::Arrival::Whole:
    case acquisition::Arrival::Partial:
        // The outage is over; the next empty read must record a new starting time.
        noDataSince_.clear();
        showBlock();
        Picture1->setNotice(read.arrival == acquisition::Arrival::Whole
                                ? QString()
                                : partialBlockNotice(read, acquisition::samplesPerChannel(state_)));
        return;
    case acquisition::Arrival::None:
        // The picture and the means stay as the last block left them.
        if (noDataSince_.isEmpty()) {
            // Only the first empty read in a row sets the time. If reads stay empty from 10:15:02
            // to 10:15:09, the notice keeps saying 10:15:02.
            noDataSince_ = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
        }
        // Sums over at least one sample are the sign that a block was shown before, so a run that
        // begins with empty reads does not speak of an earlier picture.
        Picture1->setNotice(noDataNotice(read, noDataSince_, state_.VoltSums.samples > 0));
        return;
    }
}

void XScale::showBlock() {
    const int32_t channels = state_.ChannelCount;
    for (int32_t c = 0; c < channels; ++c) {
        state_.ChannelColors[static_cast<std::size_t>(c)] = kStandardColours[static_cast<std::size_t>(c)];
    }
    // Drawing is persistent, so the previous block has to be cleared before the new one goes on.
    Picture1->clear();
    // The length comes from the last read, not from SampleCount, so a partial block is drawn only
    // up to its first gap.
    Picture1->drawWaveforms(ChannelBlock{state_.Volts.data(), channels, state_.LastRead.samplesPerChannel},
                            state_.ChannelColors.data());

    ChannelMeans means;
    // Without means the boxes keep their former text, and the open tooltip is not refreshed
    // either.
    if (!channelMeans(state_, means)) {
        return;
    }
    for (int32_t c = 0; c < channels; ++c) {
        // A single field takes each mean in turn, so after the loop it holds that of the last
        // channel.
        state_.ChannelAverage = means[static_cast<std::size_t>(c)];
        const QString shown = QString::fromStdString(formatVolts(state_.ChannelAverage));
        // Setting the text again would reset the cursor and any selection in the box, so an
        // unchanged value is left alone.
        if (Value(c)->toPlainText() != shown) {
            Value(c)->setPlainText(shown);
        }
    }
    // A false result means the box no longer needs refreshing, so it is forgotten until one
    // reports again.
    if (statisticsShown_ && !statisticsShown_->refreshStatistics()) {
        statisticsShown_ = nullptr;
    }
}

void XScale::toggleHold() {
    if (held_) {
        resumeDisplay();
    } else {
        holdDisplay();
    }
}

void XScale::holdDisplay() {
    if (held_ || ended_ || closing_) {
        return;
    }
    held_ = true;
    // Must be read before the timer stops. It keeps resumeDisplay() from starting ticks that were
    // not running when the hold began.
    ticksBeforeHold_ = Timer1->isActive();
    Timer1->stop();
    heldSince_ = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    showHoldNotice();
}

void XScale::resumeDisplay() {
    if (!held_) {
        return;
    }
    held_ = false;
    // The new length is put in place before the timer restarts, so the first block after the hold
    // is read with it. Only the last span applied during the hold is kept.
    if (sampleCountAfterHold_) {
        takeSampleCount(*sampleCountAfterHold_);
        sampleCountAfterHold_.reset();
    }
    Picture1->setHoldNotice(QString());
    if (ticksBeforeHold_ && !ended_ && !closing_) {
        Timer1->start();
    }
}

void XScale::showHoldNotice() {
    QString notice = text("显示已暂停（自 %1 起）：图、平均值和读数停在暂停时的一块数据上，不再读取设备。"
                          "按空格键或在右键菜单中选“继续显示”继续。")
                         .arg(heldSince_);
    // Called again when a span is applied during the hold, so the notice gains this line while
    // keeping the original starting time.
    if (sampleCountAfterHold_) {
        notice += text("\nX轴时间“%1”秒将从继续后的第一块数据起使用。").arg(quoted(spanTypedDuringHold_));
    }
    Picture1->setHoldNotice(notice);
}

void XScale::takeSampleCount(int32_t sampleCount) {
    // The coordinates are worked out from state_, so the count has to be stored before they are
    // asked for.
    state_.SampleCount = sampleCount;
    Picture1->setCoordinates(display::plotCoordinates(state_));
    Picture1->showWholeBlock();
}

void XScale::onSetTimeLength() {
    // Blanks around the number are trimmed for reading it, while the messages quote the text as
    // typed. A rejected entry leaves the state and the plot unchanged.
    const QString typed = TimeLength->text();
    const TimeSpanResult result = sampleCountForTimeSpan(typed.trimmed().toStdString(), state_);
    switch (result.verdict) {
    case TimeSpanVerdict::Accepted:
        if (held_) {
            // The held block stays as it came, in the span it was read with.
            sampleCountAfterHold_ = result.sampleCount;
            spanTypedDuringHold_ = typed.trimmed();
            showHoldNotice();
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
        // The limit that is reached first gives the reason: the read time-out or the buffer.
        // Dividing by 1000.0 keeps fractions, so 2500 ms would read 2.5 seconds instead of 2.
        const QString why = longestBlock(state_).limit == SpanLimit::TimeOut
                                ? text("X轴时间“%1”秒太长，一块数据（含前导）无法在 %2 秒的读取超时内读完"
                                       "（需为设备启动留出 %3 秒）。")
                                      .arg(quoted(typed))
                                      .arg(acquisition::kTimeOutMilliseconds / 1000.0)
                                      .arg(kStartAllowanceMilliseconds / 1000.0)
                                : text("X轴时间“%1”秒太长，缓冲区放不下。").arg(quoted(typed));
        // The count and the span are filled into the second text before the two are joined, so the
        // quoted text is not searched for placeholders again.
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
        // The range only changes how volts are drawn, so it is applied even while the display is
        // held, unlike a time span.
        state_.YRange = result.yRange;
        Picture1->setCoordinates(display::plotCoordinates(state_));
        Picture1->endVoltsZoom();
        // While held, no tick will redraw the plot, so the block on it is drawn again here.
        // Otherwise the next block brings the new scale.
        if (held_) {
            Picture1->redrawBlock();
        }
        return;
    case RangeVerdict::NotANumber:
        inform(text("Y轴范围“%1”不是数字。\n请输入以伏特为单位的正数，例如 5 或 2.5（小数点用“.”）。")
                   .arg(quoted(typed)));
        return;
    case RangeVerdict::OutOfRange:
        // Fixed notation keeps a small bound readable: 0.00001 would appear as 0.000010, where the
        // default format gives 1e-05. Filling all three places in one call keeps the typed text
        // from being taken for a placeholder.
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
    // Remembered so that a box shown during a hold or before start-up has finished does not start
    // the timer when it goes.
    const bool ticking = Timer1->isActive();
    Timer1->stop();
    boxShown_ = true;
    // During start-up the window is not visible yet, so the box gets no parent.
    boxes_.inform(isVisible() ? this : nullptr, message);
    boxShown_ = false;
    // Events are handled while the box is open, so the window may have been closed meanwhile; both
    // flags are read only now.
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
