#pragma once
// A driver whose every call answers 0 and touches nothing; a fake overrides the calls it answers
// otherwise.

#include "driver/DriverApi.h"

namespace xscale::fakes {

class QuietDriver : public driver::DriverApi {
public:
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
