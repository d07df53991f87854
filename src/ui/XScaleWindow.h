#pragma once
// XScale, the program's only window: sixteen channel boxes, the time-span and range inputs with their
// buttons, the two information buttons and the plot. It owns the acquisition state and the plot's state
// for its whole life and runs every handler on the user-interface thread.

#include "acquisition/AcquisitionState.h"
#include "acquisition/DevicePace.h"
#include "display/PlotState.h"
#include "driver/AnsiCodePage.h"
#include "driver/DriverApi.h"
#include "driver/TimedDriver.h"
#include "ui/ChannelBox.h"

#include <QString>
#include <QWidget>
#include <array>
#include <optional>

class QLineEdit;
class QPushButton;
class QTimer;

namespace xscale::driver {
class DriverBindingError;
}

namespace xscale::ui {

class MessageBoxes;
class PlotSurface;

class XScale final : public QWidget {
    Q_OBJECT

public:
    XScale(driver::DriverApi& driver, MessageBoxes& boxes, driver::AnsiCodePage codePage,
           QWidget* parent = nullptr);
    // The ticks' driver calls, and so the device's pace, timed on `clock`, which outlives the window.
    XScale(driver::DriverApi& driver, MessageBoxes& boxes, driver::AnsiCodePage codePage,
           const driver::SteadyClock& clock, QWidget* parent = nullptr);
    ~XScale() override;

    // The start-up sequence, once, before the window is first shown.
    void load();

    // Set once the program has been told to end (the no-hardware stop or a missing driver function).
    bool hasEnded() const { return ended_; }
    int exitStatus() const { return exitStatus_; }

    const acquisition::AcquisitionState& state() const { return state_; }
    // What the plot shows: the block, its view, the hold, the hidden channels, the notices' facts.
    const display::PlotState& plot() const { return plot_; }

    // Held, no tick opens the device, and the plot, the means, the tooltips and the readout stay on the
    // last block; a range applied redraws it at once, a time span applied waits for the first block after.
    bool displayHeld() const { return plot_.held(); }
    void holdDisplay();
    void resumeDisplay();

    // The controls, by the names the window's users and tests know them by.
    ChannelBox* Value(int index) const { return values_.at(static_cast<std::size_t>(index)); }
    QPushButton* SetTimeLength = nullptr;
    QLineEdit* TimeLength = nullptr;
    QPushButton* SetYScale = nullptr;
    QLineEdit* YScale = nullptr;
    QPushButton* GetInformation = nullptr;
    QPushButton* SesUserInformation = nullptr;
    PlotSurface* Picture1 = nullptr;
    QTimer* Timer1 = nullptr;

    static constexpr int kNoHardwareStatus = 2;
    static constexpr int kDriverMissingStatus = 1;

signals:
    // The program is to end now with this exit status; the window has stopped all its work.
    void programEnded(int status);

protected:
    void showEvent(QShowEvent* event) override;
    // No tick starts, and no queued input runs, once the window is closing: the program ends when the
    // tick under way has returned.
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void onTimer();
    // Hands the plot what the last read delivered; the means of a block it takes.
    void showArrival();
    void showMeans();
    void toggleHold();
    // A time span's block length from now on, the plot showing the whole of its block.
    void takeSampleCount(int32_t sampleCount);
    void onSetTimeLength();
    void onSetYScale();
    void onGetInformation();
    void onSesUserInformation();
    // The read just made, to the device's pace and on to the plot.
    void takePace();
    // A box up or the display held: no read is due, and the device is not idle.
    void notePause();
    void showDriverReport();
    // Opens the device, exchanges one text and shows it, the device open until the box is dismissed.
    template <typename Command> void runInformationCommand(Command command);

    // Shows a box with no tick running behind it; ticks resume once it is dismissed.
    void inform(const QString& text);
    void noHardwareStop();
    void driverMissingStop(const driver::DriverBindingError& error);
    void endProgram(int status);
    // Runs a handler's device work, turning a missing driver library or function into its stop.
    template <typename Work> void withDriver(Work&& work);

    driver::DriverApi& driver_;
    // The ticks' calls go through it; start-up's and the information commands' do not.
    driver::TimedDriver timed_;
    acquisition::DevicePace pace_;
    MessageBoxes& boxes_;
    driver::AnsiCodePage codePage_;
    acquisition::AcquisitionState state_;
    // The controls listen to it: the window deletes them before it goes.
    display::PlotState plot_;
    std::array<ChannelBox*, 16> values_{};
    bool opened_ = false;
    bool boxShown_ = false;
    bool closing_ = false;
    // Set while a tick takes the input that queued behind the last one, so that none starts inside it.
    bool ticking_ = false;
    bool ended_ = false;
    // Whether ticks ran when the display was held, so that they run again once it goes on.
    bool ticksBeforeHold_ = false;
    // The box whose tooltip shows its channel's statistics, refreshed with each block; null while none.
    ChannelBox* statisticsShown_ = nullptr;
    int exitStatus_ = 0;
};

} // namespace xscale::ui
