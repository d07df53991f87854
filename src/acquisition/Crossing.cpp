#include "acquisition/Crossing.h"

#include <cmath>
#include <cstddef>

namespace xscale::acquisition {

std::optional<double> findCrossing(const double* volts, int32_t channels, int32_t samples,
                                   const CrossingSearch& search) {
    if (volts == nullptr || search.channel < 0 || search.channel >= channels || samples < 2 ||
        !std::isfinite(search.level) || !(search.hysteresis >= 0) || !(search.viewWidth > 0)) {
        return std::nullopt;
    }
    const double earliest = search.position * search.viewWidth;
    const double latest = samples - (1 - search.position) * search.viewWidth;
    const bool rising = search.edge != TriggerEdge::Falling;
    const bool falling = search.edge != TriggerEdge::Rising;
    const double* v = volts + search.channel;
    const auto at = [v, channels](int32_t k) { return v[static_cast<std::ptrdiff_t>(k) * channels]; };
    bool armedBelow = false;
    bool armedAbove = false;
    for (int32_t k = 0; k < samples; ++k) {
        const double now = at(k);
        std::optional<double> instant;
        if (rising && armedBelow && now >= search.level && at(k - 1) < search.level) {
            instant = (k - 1) + (search.level - at(k - 1)) / (now - at(k - 1));
            armedBelow = false;
        } else if (falling && armedAbove && now <= search.level && at(k - 1) > search.level) {
            instant = (k - 1) + (at(k - 1) - search.level) / (at(k - 1) - now);
            armedAbove = false;
        }
        if (instant) {
            if (*instant > latest) {
                return std::nullopt;
            }
            if (*instant >= earliest) {
                return instant;
            }
        }
        armedBelow = armedBelow || now <= search.level - search.hysteresis;
        armedAbove = armedAbove || now >= search.level + search.hysteresis;
    }
    return std::nullopt;
}

} // namespace xscale::acquisition
