#pragma once
// A driver whose every call answers 0 and touches nothing; a fake overrides the calls it answers
// otherwise.

#include "driver/DriverApi.h"

namespace xscale::fakes {

class QuietDriver : public driver::DriverApi {
public:
    // QZT_DataIn: int32_t dataIn(int32_t* samples, int32_t count, int32_t handle) override {
    //     ignore(samples, count, handle); return int32_t{}; }
#define XSCALE_ANSWER_ZERO(result, name, method, parameters, arguments)                                      \
    result method parameters override {                                                                      \
        ignore arguments;                                                                                    \
        return result{};                                                                                     \
    }
    QZT_DRIVER_FUNCTIONS(XSCALE_ANSWER_ZERO)
#undef XSCALE_ANSWER_ZERO

private:
    static void ignore(const auto&...) {}
};

} // namespace xscale::fakes
