/*
 * Turns the facts held in a PlotState into the Chinese texts shown over the plot. plotNotices asks
 * one builder after another and keeps the texts that came back non-empty, so a builder with
 * nothing to report answers with an empty string. triggerStatus makes a separate line from the
 * trigger's settings and its last outcome. Everything is worked out afresh from the state passed
 * in, and nothing is remembered between calls.
 */
#include "ui/PlotNotices.h"

#include "ui/PaceTexts.h"

#include <QChar>
#include <QDateTime>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <array>

namespace xscale::ui {

namespace {

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// How much of a read came before its first gap, and how much of it did not come at all.
QString gapText(const acquisition::BlockArrival& read) {
    return text("第一处缺口前收到 %1 / %2 个数据，共有 %3 个仍未写入")
        .arg(read.delivered)
        .arg(read.requested)
        .arg(read.notDelivered);
}

QString partialBlockNotice(const acquisition::BlockArrival& read, int32_t blockSamples) {
    // QString::arg fills the lowest-numbered marker left, so the calls must follow the markers'
    // order. The text put in for %1 holds digits and no percent sign, so the later calls cannot
    // land inside it.
    return text("数据块不完整：%1（QZT_DataIn 返回 %2）。\n图中和平均值只含缺口前每通道 %3 / %4 个采样。")
        .arg(gapText(read))
        .arg(read.result)
        .arg(read.samplesPerChannel)
        .arg(blockSamples);
}

QString noDataNotice(const acquisition::BlockArrival& read, const QString& since, bool blockShown) {
    QString notice = text("自 %1 起没有收到数据（QZT_DataIn 返回 %2）。").arg(since).arg(read.result);
    // With 8 entries requested and 3 missing the counts are added; with all 8 missing they would
    // say nothing new, and the line is left out.
    if (read.notDelivered < read.requested) {
        // Entries came, but none of the block's samples before the first gap.
        notice += text("\n最近一次读取：%1，缺口前没有完整的采样。").arg(gapText(read));
    }
    if (blockShown) {
        notice += text("\n图中和平均值仍是此前最后收到的一块。");
    }
    return notice;
}

QString blockNotice(const display::PlotState& state) {
    const display::ReadFacts& read = state.lastRead();
    switch (read.arrival.arrival) {
    // A whole block leaves the switch for the empty string, which plotNotices drops.
    case acquisition::Arrival::Whole:
        break;
    case acquisition::Arrival::Partial:
        return partialBlockNotice(read.arrival, read.samplesPerChannel);
    case acquisition::Arrival::None:
        // The picture and the means stay as the last block left them.
        return noDataNotice(read.arrival, clockTime(read.nothingSince.value_or(display::WallClock::now())),
                            state.block().samplesCame() > 0);
    }
    return QString();
}

// "通道 0 有 12 个、通道 3 有 1 个" for the channels that have any; empty when none has.
QString channelCounts(const std::array<int32_t, acquisition::kMaxChannels>& counts, int32_t channels) {
    QStringList named;
    // The clamp keeps the index inside the array even for a negative count or one above
    // kMaxChannels.
    for (int32_t c = 0; c < std::clamp(channels, 0, acquisition::kMaxChannels); ++c) {
        if (const int32_t count = counts[static_cast<std::size_t>(c)]; count > 0) {
            named << text("通道 %1 有 %2 个").arg(c).arg(count);
        }
    }
    // Joining an empty list gives an empty string, which is what samplesNotice tests for.
    return named.join(text("、"));
}

// The samples of the block shown that lie at the converter's ends or past them, which a read may deliver
// like any other: they are drawn and averaged as they came.
QString samplesNotice(const display::ShownBlock& block) {
    const QString clipped = channelCounts(block.sums.atFullScale, block.channelCount);
    const QString beyond = channelCounts(block.sums.beyondFullScale, block.channelCount);
    if (clipped.isEmpty() && beyond.isEmpty()) {
        return QString();
    }
    QStringList lines;
    if (!clipped.isEmpty()) {
        lines << text("满量程（削顶）的采样：%1。").arg(clipped);
    }
    if (!beyond.isEmpty()) {
        lines << text("超出 24 位转换器范围的值（不是转换器给出的）：%1。").arg(beyond);
    }
    lines << text("图中和平均值照常含有这些值。");
    return lines.join(QLatin1Char('\n'));
}

// Said for the whole run when the descriptor does not code the channel count and 4 are taken.
QString channelCountNotice(const acquisition::ChannelCode& code) {
    QString found;
    if (code.character == u'\0') {
        // A replacement character that comes without raw bytes skips this branch and is described
        // by the ones below.
        found = text("没有第 10 个字符");
    } else if (code.character == u'\uFFFD' && !code.bytes.empty()) {
        QStringList bytes;
        for (const char byte : code.bytes) {
            // The step through unsigned char stops sign extension: where char is signed, byte 0xD6
            // would otherwise print as 0xFFFFFFD6.
            bytes << QString::asprintf("0x%02X", static_cast<unsigned>(static_cast<unsigned char>(byte)));
        }
        found = text("第 10 个字符无法解码（字节 %1）").arg(bytes.join(QLatin1Char(' ')));
    } else if (const QChar character(code.character); character.isPrint() && !character.isSpace()) {
        // Should the character be a percent sign, the closing quote after it keeps it from forming
        // a marker for the arg calls below.
        found = text("第 10 个字符是“%1”").arg(character);
    } else {
        // Unprintable characters and white space are named by code, padded to four hex digits: a
        // tab gives U+0009, a space U+0020.
        found = text("第 10 个字符是 U+%1").arg(static_cast<uint>(code.character), 4, 16, QLatin1Char('0'));
    }
    return text("设备描述符没有给出通道数（%1，不是 2、4、8 或 6），图中按 %2 个通道显示。")
        .arg(found)
        .arg(code.channels);
}

QString holdNotice(const display::Hold& hold) {
    QString notice = hold.byTrigger
                         ? text("显示已暂停（%1 单次触发）：图、平均值和读数停在触发的一块数据上，不再读取设备。"
                                "按空格键、Pause 或 F8，或在右键菜单中选“继续显示”，等待下一次触发。")
                               .arg(clockTime(hold.since))
                         : text("显示已暂停（自 %1 起）：图、平均值和读数停在暂停时的一块数据上，不再读取设备。"
                                "按空格键、Pause 或 F8，或在右键菜单中选“继续显示”继续。")
                               .arg(clockTime(hold.since));
    if (hold.span) {
        // The typed text goes in by the only arg call of this string, so a "%1" inside it stays as
        // typed.
        notice += text("\nX轴时间“%1”秒将从继续后的第一块数据起使用。")
                      .arg(quoted(QString::fromStdString(hold.span->typed)));
    }
    return notice;
}

} // namespace

QStringList plotNotices(const display::PlotState& state) {
    QStringList notices;
    if (const auto& guessed = state.channelsGuessed()) {
        notices << channelCountNotice(*guessed);
    }
    if (const auto& hold = state.hold()) {
        notices << holdNotice(*hold);
    }
    if (QString block = blockNotice(state); !block.isEmpty()) {
        notices << block;
    }
    if (QString samples = samplesNotice(state.block()); !samples.isEmpty()) {
        notices << samples;
    }
    // Two conditions apply here: the state may hold no pace at all, and a pace it does hold may
    // still give an empty text.
    if (const auto& pace = state.pace()) {
        if (QString behind = paceNotice(*pace); !behind.isEmpty()) {
            notices << behind;
        }
    }
    return notices;
}

QString triggerStatus(const display::PlotState& state) {
    const std::optional<display::Trigger>& trigger = state.trigger();
    if (!trigger) {
        return QString();
    }
    // Both tables are indexed by the enumerators' numeric values, so their entries must keep the
    // order in which Trigger's mode and edge are declared.
    static const char* const kModes[] = {"自动", "正常", "单次"};
    static const char* const kEdges[] = {"↑", "↓", "↕"};
    QString said = text("触发（%1）：通道 %2 %3 %4 V")
                       .arg(text(kModes[static_cast<int>(trigger->mode)]))
                       .arg(trigger->source)
                       .arg(text(kEdges[static_cast<int>(trigger->edge)]))
                       .arg(QString::number(trigger->level, 'f', 3));
    // The settings are already in the text; each outcome only adds its ending, and NoBlock adds
    // none.
    const display::TriggerFacts& facts = state.triggerFacts();
    switch (facts.outcome) {
    case display::TriggerOutcome::NoBlock:
        return said;
    case display::TriggerOutcome::Triggered:
        return said + text(" · 已触发");
    case display::TriggerOutcome::Untriggered:
        return said + text(" · 本块未触发，从块首显示");
    case display::TriggerOutcome::Waiting:
        return said + text(" · 等待触发（自 %1 起），图中仍是上一次触发的一块")
                          .arg(clockTime(facts.waitingSince.value_or(display::WallClock::now())));
    }
    // Reached only by a value outside the four outcomes above.
    return said;
}

QString clockTime(display::WallClock::time_point at) {
    // Passing the milliseconds to QDateTime relies on WallClock counting from the Unix epoch.
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch());
    return QDateTime::fromMSecsSinceEpoch(milliseconds.count()).toString(QStringLiteral("HH:mm:ss"));
}

QString quoted(const QString& typed) {
    // Counted in UTF-16 units, as QString counts: 32 units pass unchanged, while 33 are cut to at
    // most 32 plus the ellipsis.
    constexpr qsizetype kLongest = 32;
    if (typed.size() <= kLongest) {
        return typed;
    }
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, typed);
    characters.setPosition(kLongest);
    // If a surrogate pair fills units 31 and 32, position 32 falls inside it and the cut moves
    // back to 31. A single sequence longer than the limit moves it to 0, leaving just the
    // ellipsis.
    if (!characters.isAtBoundary()) {
        characters.toPreviousBoundary();
    }
    // The finder reports -1 when it has no position, hence the floor of 0.
    return typed.left(std::max<qsizetype>(characters.position(), 0)) + QChar(0x2026);
}

} // namespace xscale::ui
